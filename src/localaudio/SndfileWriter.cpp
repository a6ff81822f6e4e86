/*
 * Maps an AudioFileTypeID and linear-PCM description to a libsndfile format code, and writes float
 * frames in that format to a caller's descriptor. finish closes the SNDFILE, after which writes
 * return kAudioFileNotOpenError.
 */
#include "localaudio/SndfileWriter.h"

#include <sndfile.h>

namespace vm {

int soundFileFormatFor(AudioFileTypeID type, const AudioStreamBasicDescription& format) {
    int major = 0;
    if (type == kAudioFileAIFFType) {
        major = SF_FORMAT_AIFF;
    } else if (type == kAudioFileWAVEType) {
        major = SF_FORMAT_WAV;
    }
    // Types other than AIFF and WAVE, and non-PCM formats, give 0.
    if (major == 0 || format.mFormatID != kAudioFormatLinearPCM) {
        return 0;
    }
    const bool isFloat = format.mFormatFlags & kAudioFormatFlagIsFloat;
    int subtype = 0;
    switch (format.mBitsPerChannel) {
        // 8-bit WAVE is unsigned, 8-bit AIFF signed.
        case 8: subtype = major == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8; break;
        case 16: subtype = SF_FORMAT_PCM_16; break;
        case 24: subtype = SF_FORMAT_PCM_24; break;
        case 32: subtype = isFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_32; break;
        // 64-bit integer has no subtype here, so it gives 0.
        case 64: subtype = isFloat ? SF_FORMAT_DOUBLE : 0; break;
        default: break;
    }
    // A float flag with fewer than 32 bits is rejected: 16-bit float picks PCM_16 above but
    // returns 0 here.
    if (subtype == 0 || (isFloat && format.mBitsPerChannel < 32)) {
        return 0;
    }
    SF_INFO info{};
    info.format = major | subtype;
    info.samplerate = int(format.mSampleRate);
    info.channels = int(format.mChannelsPerFrame);
    // libsndfile validates the whole combination; for example WAV|PCM_16 at 48000 Hz with 2
    // channels passes.
    return sf_format_check(&info) ? info.format : 0;
}

std::unique_ptr<SndfileWriter> SndfileWriter::create(int descriptor, int soundFileFormat,
                                                     const AudioStreamBasicDescription& format,
                                                     OSStatus* status, std::string* reason) {
    SF_INFO info{};
    info.format = soundFileFormat;
    info.samplerate = int(format.mSampleRate);
    info.channels = int(format.mChannelsPerFrame);
    // SF_FALSE leaves the descriptor open when sf_close runs; the caller keeps it.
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
    // A short write count counts as a failure.
    if (sf_writef_float(file_, interleaved, frames) == sf_count_t(frames)) {
        return 0;
    }
    reason_ = sf_strerror(file_);
    const OSStatus status = statusFromSoundFileError(sf_error(file_));
    // If the mapped status is 0, kAudioFileUnspecifiedError is returned so a failure never reads
    // as success.
    return status ? status : kAudioFileUnspecifiedError;
}

OSStatus SndfileWriter::finish() {
    if (!file_) {
        return kAudioFileNotOpenError;
    }
    const int error = sf_close(file_);
    // Cleared even when close fails, so neither finish nor the destructor closes the handle twice.
    file_ = nullptr;
    if (error != 0) {
        reason_ = sf_error_number(error);
    }
    return statusFromSoundFileError(error);
}

}  // namespace vm
