#pragma once
// MPEG-4 AAC (low complexity) in an .m4a file, encoded by FFmpeg's own AAC encoder and written by
// its MP4 muxer in the iTunes audio flavour (brand "M4A "), through a descriptor the caller owns.
// The frames are gathered into the encoder's 1024-frame blocks; finish() encodes the last, short
// block, drains the encoder and writes the index, without which the file is unreadable: a file
// that was not finished is never a good recording.
//
// Bit rate: 64 kbit/s per channel (128 kbit/s for stereo), a high quality for voice.
#include "localaudio/FFmpegSupport.h"
#include "localaudio/SoundFileWriter.h"

namespace vm {

class M4AFileWriter : public SoundFileWriter {
public:
    static constexpr std::int64_t kBitRatePerChannel = 64000;

    // Null when the encoder or the muxer cannot be set up for that rate and channel count.
    static std::unique_ptr<M4AFileWriter> create(int descriptor,
                                                 const AudioStreamBasicDescription& format,
                                                 OSStatus* status, std::string* reason);
    ~M4AFileWriter() override;
    M4AFileWriter(const M4AFileWriter&) = delete;
    M4AFileWriter& operator=(const M4AFileWriter&) = delete;

    OSStatus writeFrames(const float* interleaved, std::uint32_t frames) override;
    OSStatus finish() override;
    std::string failureReason() const override { return reason_; }

private:
    explicit M4AFileWriter(int descriptor) : descriptor_(descriptor) {}
    OSStatus setUp(const AudioStreamBasicDescription& format);
    // Hands the block (null: the end) to the encoder and writes every packet it gives back.
    OSStatus encode(AVFrame* block);
    OSStatus fail(OSStatus status, const char* step, int error);

    static int writeBytes(void* opaque, std::uint8_t* bytes, int size);
    static std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence);

    int descriptor_;
    AVFormatContext* muxer_ = nullptr;
    ffmpeg::CodecContextPtr encoder_;
    AVStream* stream_ = nullptr;
    ffmpeg::FramePtr block_;  // the encoder block being filled
    ffmpeg::PacketPtr packet_;
    std::uint32_t channels_ = 0;
    int filled_ = 0;  // frames in block_
    std::int64_t nextPts_ = 0;
    bool headerWritten_ = false;
    bool done_ = false;  // finished, or failed: nothing more is written
    std::string reason_;
};

}  // namespace vm
