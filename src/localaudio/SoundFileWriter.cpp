/*
 * Chooses the module that writes a file. AAC in an M4A file goes to the m4a module; every other
 * pair goes to the libsndfile module, which decides for itself whether it can store it.
 */
#include "localaudio/SoundFileWriter.h"

#include "localaudio/SoundFileModule.h"

namespace vm {

namespace {

bool isM4A(AudioFileTypeID type, const AudioStreamBasicDescription& format) {
    return type == kAudioFileM4AType && format.mFormatID == kAudioFormatMPEG4AAC;
}

}  // namespace

// M4A with AAC is accepted without loading any module; every other pair is put to the libsndfile
// module.
bool canWriteSoundFile(AudioFileTypeID type, const AudioStreamBasicDescription& format) {
    return isM4A(type, format) || sndfileCanWrite(type, format);
}

std::unique_ptr<SoundFileWriter> makeSoundFileWriter(int descriptor, AudioFileTypeID type,
                                                     const AudioStreamBasicDescription& format,
                                                     OSStatus* status, std::string* reason) {
    return createModuleWriter(isM4A(type, format) ? SoundFileModule::m4a : SoundFileModule::sndfile,
                              descriptor, type, format, status, reason);
}

}  // namespace vm
