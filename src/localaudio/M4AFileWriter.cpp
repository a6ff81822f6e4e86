/*
 * Encodes interleaved float frames to AAC with FFmpeg and muxes them as MP4 through custom I/O
 * callbacks that write to and seek the caller's descriptor. create runs setUp, which builds the
 * muxer, its I/O context, the encoder, a packet and a planar block, then writes the header.
 * writeFrames deinterleaves into the block and calls encode each time the block fills. finish
 * sends the last partial block, drains the encoder with a null frame and writes the trailer. Every
 * failure goes through fail, which sets done_, so later writeFrames and finish calls return
 * kAudioFileNotOpenError.
 */
#include "localaudio/M4AFileWriter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vm {

namespace {

// Size of the av_malloc'd buffer handed to avio_alloc_context; the destructor releases it through
// the I/O context.
constexpr int kIOBufferSize = 1 << 16;

}  // namespace

std::unique_ptr<M4AFileWriter> M4AFileWriter::create(int descriptor,
                                                     const AudioStreamBasicDescription& format,
                                                     OSStatus* status, std::string* reason) {
    ffmpeg::quietLibraries();
    std::unique_ptr<M4AFileWriter> writer(new M4AFileWriter(descriptor));
    *status = writer->setUp(format);
    if (*status != 0) {
        *reason = writer->reason_;
        return nullptr;
    }
    return writer;
}

// Frees pb->buffer rather than the original pointer, since avio may have replaced it. The trailer
// is not written here and descriptor_ is not closed.
M4AFileWriter::~M4AFileWriter() {
    if (muxer_) {
        if (muxer_->pb) {
            av_freep(&muxer_->pb->buffer);
            avio_context_free(&muxer_->pb);
        }
        avformat_free_context(muxer_);
    }
}

// An error of 0 means there is no FFmpeg code, so the reason is just the step text. Otherwise
// FFmpeg's text is appended, for example "The file could not be written: " followed by that text.
OSStatus M4AFileWriter::fail(OSStatus status, const char* step, int error) {
    done_ = true;
    reason_ = error ? fmt::format("{}: {}", step, ffmpeg::errorText(error)) : step;
    return status;
}

OSStatus M4AFileWriter::setUp(const AudioStreamBasicDescription& format) {
    channels_ = format.mChannelsPerFrame;
    const auto rate = int(format.mSampleRate);
    // Rejects non-integral rates: 44100.0 passes, but 22050.5 truncates to 22050, which no longer
    // equals the original, so it fails.
    if (channels_ == 0 || channels_ > 8 || rate <= 0 || double(rate) != format.mSampleRate) {
        return fail(kAudioFormatUnsupportedError, "AAC cannot hold that rate and channel count", 0);
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (avformat_alloc_output_context2(&muxer_, nullptr, "ipod", nullptr) < 0 || !codec) {
        return fail(kAudioFormatUnsupportedError, "There is no AAC encoder or MP4 muxer", 0);
    }
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIOBufferSize));
    // Passing this as opaque lets the static callbacks find descriptor_. The write flag is 1 and
    // there is no read callback.
    muxer_->pb = buffer ? avio_alloc_context(buffer, kIOBufferSize, 1, this, nullptr,
                                             &M4AFileWriter::writeBytes, &M4AFileWriter::seekBytes)
                        : nullptr;
    // If avio_alloc_context failed, nothing owns the buffer yet, so it is freed here. av_free of
    // null does nothing.
    if (!muxer_->pb) {
        av_free(buffer);
        return fail(kAudioFileUnspecifiedError, "Out of memory", 0);
    }
    // Marks pb as caller-owned, so avformat_free_context leaves it for the destructor.
    muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;

    encoder_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    block_.reset(av_frame_alloc());
    if (!encoder_ || !packet_ || !block_) {
        return fail(kAudioFileUnspecifiedError, "Out of memory", 0);
    }
    encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder_->sample_rate = rate;
    av_channel_layout_default(&encoder_->ch_layout, int(channels_));
    // For stereo, 64000 × 2 gives 128000 bit/s.
    encoder_->bit_rate = kBitRatePerChannel * channels_;
    // A 1/rate time base makes each pts a frame count.
    encoder_->time_base = AVRational{1, rate};
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) {
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (const int error = avcodec_open2(encoder_.get(), codec, nullptr); error < 0) {
        return fail(kAudioFormatUnsupportedError, "The AAC encoder refused the format", error);
    }
    // The stream is created after avcodec_open2, so codecpar receives the opened encoder's
    // parameters.
    stream_ = avformat_new_stream(muxer_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, encoder_.get()) < 0) {
        return fail(kAudioFileUnspecifiedError, "Out of memory", 0);
    }
    stream_->time_base = encoder_->time_base;

    block_->format = AV_SAMPLE_FMT_FLTP;
    block_->sample_rate = rate;
    // frame_size is known only once the encoder is open. The buffer is sized for a full block;
    // encode shrinks nb_samples for a short last block.
    block_->nb_samples = encoder_->frame_size;
    if (av_channel_layout_copy(&block_->ch_layout, &encoder_->ch_layout) < 0 ||
        av_frame_get_buffer(block_.get(), 0) < 0) {
        return fail(kAudioFileUnspecifiedError, "Out of memory", 0);
    }
    if (const int error = avformat_write_header(muxer_, nullptr); error < 0) {
        return fail(kAudioFileUnspecifiedError, "The file could not be started", error);
    }
    headerWritten_ = true;
    return 0;
}

// Each pass copies min(remaining, frame_size − filled_) frames. With frame_size 1024, filled_ 1000
// and 100 frames, it copies 24, encodes the block, then copies 76 into the next block.
OSStatus M4AFileWriter::writeFrames(const float* interleaved, std::uint32_t frames) {
    if (done_) {
        return kAudioFileNotOpenError;
    }
    std::uint32_t taken = 0;
    while (taken < frames) {
        if (filled_ == 0) {
            // Runs at the start of each block because the encoder may still reference the previous
            // block's buffers; writing into them would alter audio already sent.
            if (const int error = av_frame_make_writable(block_.get()); error < 0) {
                return fail(kAudioFileUnspecifiedError, "Out of memory", error);
            }
        }
        const auto n =
            std::min<std::uint32_t>(frames - taken, std::uint32_t(encoder_->frame_size - filled_));
        for (std::uint32_t c = 0; c < channels_; ++c) {
            // Sample for channel c of frame taken+f sits at (taken+f)·channels + c in the
            // interleaved input.
            auto* plane = reinterpret_cast<float*>(block_->extended_data[c]) + filled_;
            const float* from = interleaved + std::size_t(taken) * channels_ + c;
            for (std::uint32_t f = 0; f < n; ++f) {
                plane[f] = from[std::size_t(f) * channels_];
            }
        }
        filled_ += int(n);
        taken += n;
        if (filled_ == encoder_->frame_size) {
            if (const OSStatus status = encode(block_.get()); status != 0) {
                return status;
            }
        }
    }
    return 0;
}

OSStatus M4AFileWriter::encode(AVFrame* block) {
    if (block) {
        // nb_samples equals filled_, so a short final block is sized correctly. The pts then
        // advances by the frames sent and the block is emptied.
        block->nb_samples = filled_;
        block->pts = nextPts_;
        nextPts_ += filled_;
        filled_ = 0;
    }
    // A null frame puts the encoder into draining mode, after which it only returns its remaining
    // packets.
    int error = avcodec_send_frame(encoder_.get(), block);
    if (error < 0) {
        return fail(kAudioFileUnspecifiedError, "The AAC encoder failed", error);
    }
    while ((error = avcodec_receive_packet(encoder_.get(), packet_.get())) == 0) {
        // avformat_write_header may have changed the stream's time base from the one set in setUp,
        // so timestamps are converted.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        error = av_write_frame(muxer_, packet_.get());
        av_packet_unref(packet_.get());
        if (error < 0) {
            return fail(kAudioFileUnspecifiedError, "The file could not be written", error);
        }
    }
    // EAGAIN means the encoder wants more input and EOF means it is fully drained; any other code
    // is a failure.
    if (error != AVERROR(EAGAIN) && error != AVERROR_EOF) {
        return fail(kAudioFileUnspecifiedError, "The AAC encoder failed", error);
    }
    return 0;
}

OSStatus M4AFileWriter::finish() {
    if (done_) {
        return kAudioFileNotOpenError;
    }
    // The order matters: the short block first, then the drain, then the trailer, whose index must
    // cover every packet.
    if (filled_ > 0) {
        if (const OSStatus status = encode(block_.get()); status != 0) {
            return status;
        }
    }
    if (const OSStatus status = encode(nullptr); status != 0) {
        return status;
    }
    // Set before the trailer, so no further writes are accepted whatever its outcome.
    done_ = true;
    if (const int error = av_write_trailer(muxer_); error < 0) {
        return fail(kAudioFileUnspecifiedError, "The file could not be completed", error);
    }
    // Pushes the remaining buffered bytes through writeBytes; failures there are recorded in
    // pb->error.
    avio_flush(muxer_->pb);
    if (muxer_->pb->error < 0) {
        return fail(kAudioFileUnspecifiedError, "The file could not be completed",
                    muxer_->pb->error);
    }
    return 0;
}

// Loops until all size bytes are written and retries on EINTR. A zero-byte write is reported as
// EIO rather than retried forever.
int M4AFileWriter::writeBytes(void* opaque, std::uint8_t* bytes, int size) {
    const int descriptor = static_cast<M4AFileWriter*>(opaque)->descriptor_;
    int written = 0;
    while (written < size) {
        const ssize_t n = ::write(descriptor, bytes + written, std::size_t(size - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? AVERROR(errno) : AVERROR(EIO);
        }
        written += int(n);
    }
    return written;
}

std::int64_t M4AFileWriter::seekBytes(void* opaque, std::int64_t offset, int whence) {
    const int descriptor = static_cast<M4AFileWriter*>(opaque)->descriptor_;
    // AVSEEK_SIZE asks for the file size, answered from fstat without moving the offset.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(descriptor, &status) == 0 ? std::int64_t(status.st_size) : AVERROR(errno);
    }
    // The AVSEEK_FORCE bit is stripped, so lseek receives a plain SEEK_SET, SEEK_CUR or SEEK_END.
    const off_t at = ::lseek(descriptor, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : std::int64_t(at);
}

}  // namespace vm
