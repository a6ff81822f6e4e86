#include "localaudio/SndfileWriter.h"

#include <sndfile.h>

namespace vm {

std::unique_ptr<SndfileWriter> SndfileWriter::create(int descriptor, int soundFileFormat,
                                                     const AudioStreamBasicDescription& format,
                                                     OSStatus* status, std::string* reason) {
    SF_INFO info{};
    info.format = soundFileFormat;
    info.samplerate = int(format.mSampleRate);
    info.channels = int(format.mChannelsPerFrame);
    SNDFILE* file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        *status = statusFromSoundFileError(sf_error(nullptr));
        *reason = sf_strerror(nullptr);
        return nullptr;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::unique_ptr<SndfileWriter>(new SndfileWriter(file));
}

SndfileWriter::~SndfileWriter() {
    if (file_) {
        sf_close(file_);
    }
}

OSStatus SndfileWriter::writeFrames(const float* interleaved, std::uint32_t frames) {
    if (!file_) {
        return kAudioFileNotOpenError;
    }
    if (sf_writef_float(file_, interleaved, frames) == sf_count_t(frames)) {
        return 0;
    }
    reason_ = sf_strerror(file_);
    const OSStatus status = statusFromSoundFileError(sf_error(file_));
    return status ? status : kAudioFileUnspecifiedError;
}

OSStatus SndfileWriter::finish() {
    if (!file_) {
        return kAudioFileNotOpenError;
    }
    const int error = sf_close(file_);
    file_ = nullptr;
    if (error != 0) {
        reason_ = sf_error_number(error);
    }
    return statusFromSoundFileError(error);
}

}  // namespace vm
