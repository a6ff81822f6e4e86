#include "localaudio/SoundFileWriter.h"

#include "localaudio/M4AModule.h"
#include "localaudio/SndfileWriter.h"

namespace vm {

namespace {

bool isM4A(AudioFileTypeID type, const AudioStreamBasicDescription& format) {
    return type == kAudioFileM4AType && format.mFormatID == kAudioFormatMPEG4AAC;
}

}  // namespace

bool canWriteSoundFile(AudioFileTypeID type, const AudioStreamBasicDescription& format) {
    return isM4A(type, format) || soundFileFormatFor(type, format) != 0;
}

std::unique_ptr<SoundFileWriter> makeSoundFileWriter(int descriptor, AudioFileTypeID type,
                                                     const AudioStreamBasicDescription& format,
                                                     OSStatus* status, std::string* reason) {
    if (isM4A(type, format)) {
        return m4a::createWriter(descriptor, format, status, reason);
    }
    return SndfileWriter::create(descriptor, soundFileFormatFor(type, format), format, status,
                                 reason);
}

}  // namespace vm
