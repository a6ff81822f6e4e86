#pragma once
// MPEG-4 AAC read through FFmpeg's libraries: an MP4 file (.m4a, .mp4) or an ADTS stream (.aac).
// Only those two containers and the AAC decoder are let near the file, and only through the
// local file protocol. The encoder's priming frames and the padding of the last packet are
// dropped as an MP4 file's edit list says, so what is read is what was recorded, frame for frame
// (an ADTS stream has no edit list: it is read as it was encoded).
//
// A seek starts decoding two packets before the frame asked for (AAC needs the packet before a
// frame to decode it) and drops what comes before that frame.
#include "localaudio/FFmpegSupport.h"
#include "localaudio/SoundFileReader.h"

#include <vector>

namespace vm {

class M4AFileReader : public SoundFileReader {
public:
    // Null when the file is neither MP4 nor ADTS ('typ?'), or holds no AAC audio that decodes.
    static std::unique_ptr<M4AFileReader> open(const std::string& path, OSStatus* status,
                                               std::string* reason);
    ~M4AFileReader() override;
    M4AFileReader(const M4AFileReader&) = delete;
    M4AFileReader& operator=(const M4AFileReader&) = delete;

    AudioStreamBasicDescription fileFormat() const override { return format_; }
    std::int64_t totalFrames() const override { return frames_; }
    std::map<std::string, std::string> metadata() const override { return metadata_; }
    std::uint32_t readFloat(float* interleaved, std::uint32_t frames) override;
    std::int64_t tell() const override { return position_; }
    bool seek(std::int64_t frame) override;
    OSStatus close() override;

private:
    M4AFileReader() = default;
    OSStatus openFile(const std::string& path, std::string* reason);
    // Decodes the next frame into pending_; false at the end of the file.
    bool decodeMore();
    void takeFrame();

    AVFormatContext* demuxer_ = nullptr;
    ffmpeg::CodecContextPtr decoder_;
    ffmpeg::PacketPtr packet_;
    ffmpeg::FramePtr frame_;
    int stream_ = -1;
    AudioStreamBasicDescription format_{};
    std::uint32_t channels_ = 0;
    std::int64_t frames_ = 0;
    bool exactLength_ = false;  // frames_ is the file's own count, not an estimate
    std::map<std::string, std::string> metadata_;

    std::vector<float> pending_;  // decoded interleaved frames not read yet
    std::size_t pendingAt_ = 0;   // the first of them, in samples
    std::int64_t position_ = 0;   // the frame the next read starts with
    std::int64_t decodedTo_ = 0;  // the frame after the last one decoded
    std::int64_t dropUntil_ = 0;  // after a seek: decoded frames before this one are dropped
    bool inputEnded_ = false;     // the demuxer is empty and the decoder told so
};

}  // namespace vm
