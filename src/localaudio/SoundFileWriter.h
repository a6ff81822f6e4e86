#pragma once
// Writes interleaved 32-bit float frames, at a file's own rate and channel count, into a new
// sound file on an open descriptor: linear PCM in AIFF or WAVE through libsndfile, or MPEG-4 AAC
// in an .m4a file through FFmpeg's libraries. The caller owns the descriptor (and so names,
// syncs and renames the file).
#include "localaudio/SoundFileFormat.h"
#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vm {

class SoundFileWriter {
public:
    virtual ~SoundFileWriter() = default;
    // Appends `frames` frames; a failure answers its status and failureReason() says why.
    virtual OSStatus writeFrames(const float* interleaved, std::uint32_t frames) = 0;
    // Completes the file (headers, index, what the encoder still holds). Call once; nothing may
    // be written after it.
    virtual OSStatus finish() = 0;
    virtual std::string failureReason() const = 0;
};

// Whether `format` can be stored in a file of `type` at all (before any file is made).
bool canWriteSoundFile(AudioFileTypeID type, const AudioStreamBasicDescription& format);

// A writer for a file of `type` holding `format` on `descriptor`, or null with the status and
// the reason.
std::unique_ptr<SoundFileWriter> makeSoundFileWriter(int descriptor, AudioFileTypeID type,
                                                     const AudioStreamBasicDescription& format,
                                                     OSStatus* status, std::string* reason);

}  // namespace vm
