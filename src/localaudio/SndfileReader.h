#pragma once
// What libsndfile opens, read through it. Integer files read as float span -1 to 1 whatever their
// width.
#include "localaudio/SoundFileReader.h"

typedef struct sf_private_tag SNDFILE;

namespace vm {

class SndfileReader : public SoundFileReader {
public:
    // Null when libsndfile does not open the file; `status` is 'typ?' for a file it does not
    // recognise.
    static std::unique_ptr<SndfileReader> open(const std::string& path, OSStatus* status,
                                               std::string* reason);
    ~SndfileReader() override;
    SndfileReader(const SndfileReader&) = delete;
    SndfileReader& operator=(const SndfileReader&) = delete;

    AudioStreamBasicDescription fileFormat() const override { return format_; }
    std::int64_t totalFrames() const override { return frames_; }
    std::map<std::string, std::string> metadata() const override { return metadata_; }
    std::uint32_t readFloat(float* interleaved, std::uint32_t frames) override;
    std::int64_t tell() const override;
    bool seek(std::int64_t frame) override;
    OSStatus close() override;

private:
    explicit SndfileReader(SNDFILE* file) : file_(file) {}

    SNDFILE* file_;
    AudioStreamBasicDescription format_{};
    std::int64_t frames_ = 0;
    std::map<std::string, std::string> metadata_;
};

}  // namespace vm
