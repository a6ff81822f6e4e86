#pragma once
// Linear PCM into an AIFF or WAVE file through libsndfile. Integer files clip rather than wrap
// around.
#include "localaudio/SoundFileWriter.h"

typedef struct sf_private_tag SNDFILE;

namespace vm {

// The libsndfile format that stores linear PCM of `format` in a file of `type` (AIFF or WAVE),
// or 0 when there is none.
int soundFileFormatFor(AudioFileTypeID type, const AudioStreamBasicDescription& format);

class SndfileWriter : public SoundFileWriter {
public:
    // Null when libsndfile cannot write that format there.
    static std::unique_ptr<SndfileWriter> create(int descriptor, int soundFileFormat,
                                                 const AudioStreamBasicDescription& format,
                                                 OSStatus* status, std::string* reason);
    ~SndfileWriter() override;
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;

    OSStatus writeFrames(const float* interleaved, std::uint32_t frames) override;
    OSStatus finish() override;
    std::string failureReason() const override { return reason_; }

private:
    explicit SndfileWriter(SNDFILE* file) : file_(file) {}

    SNDFILE* file_;
    std::string reason_;
};

}  // namespace vm
