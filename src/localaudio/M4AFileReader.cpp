#include "localaudio/M4AFileReader.h"

#include "localaudio/SoundFileFormat.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>

namespace vm {

namespace {

// Decoding after a seek starts this many frames before the frame asked for.
constexpr std::int64_t kSeekPreroll = 2 * 1024;
constexpr std::uint32_t kMaximumChannels = 8;
// A length the file claims beyond this (about 290 days at 44100 Hz) is taken as this, so the
// times and frame counts derived from it stay in range.
constexpr std::int64_t kMaximumFrames = std::int64_t(1) << 40;

// The container's tags under the names the program's files use.
const std::pair<const char*, const char*> kMp4MetadataKeys[] = {
    {"title", "title"},       {"artist", "artist"},       {"album", "album"},
    {"comment", "comment"},   {"date", "date"},           {"genre", "genre"},
    {"track", "tracknumber"}, {"copyright", "copyright"}, {"encoder", "software"},
    {"license", "license"},
};

AVDictionary* options(const char* key, const char* value) {
    AVDictionary* dictionary = nullptr;
    av_dict_set(&dictionary, key, value, 0);
    return dictionary;
}

}  // namespace

std::unique_ptr<M4AFileReader> M4AFileReader::open(const std::string& path, OSStatus* status,
                                                   std::string* reason) {
    ffmpeg::quietLibraries();
    std::unique_ptr<M4AFileReader> reader(new M4AFileReader);
    *status = reader->openFile(path, reason);
    return *status == 0 ? std::move(reader) : nullptr;
}

M4AFileReader::~M4AFileReader() { close(); }

OSStatus M4AFileReader::close() {
    if (demuxer_) {
        AVIOContext* io = demuxer_->pb;
        avformat_close_input(&demuxer_);
        avio_closep(&io);
    }
    return 0;
}

OSStatus M4AFileReader::openFile(const std::string& path, std::string* reason) {
    // The file is opened and its kind recognised here, so that no other demuxer reads it.
    const std::string url = "file:" + path;
    AVIOContext* io = nullptr;
    AVDictionary* protocols = options("protocol_whitelist", "file");
    int error = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &protocols);
    av_dict_free(&protocols);
    if (error < 0) {
        *reason = ffmpeg::errorText(error);
        return kAudioFilePermissionsError;
    }
    const AVInputFormat* kind = nullptr;
    // By its bytes alone: a name ending in ".m4a" makes nothing an MPEG-4 file.
    error = av_probe_input_buffer2(io, &kind, "", nullptr, 0, 0);
    if (error < 0 || !kind ||
        (kind != av_find_input_format("mov") && kind != av_find_input_format("aac"))) {
        avio_closep(&io);
        *reason = "The file is neither MPEG-4 nor AAC.";
        return kAudioFileUnsupportedFileTypeError;
    }
    demuxer_ = avformat_alloc_context();
    if (!demuxer_) {
        avio_closep(&io);
        *reason = "Out of memory";
        return kAudioFileUnspecifiedError;
    }
    demuxer_->pb = io;
    demuxer_->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* codecs = options("codec_whitelist", "aac");
    error = avformat_open_input(&demuxer_, url.c_str(), kind, &codecs);
    av_dict_free(&codecs);
    if (error < 0) {
        avio_closep(&io);  // the failed open freed the demuxer but not the file
        *reason = ffmpeg::errorText(error);
        return kAudioFileInvalidFileError;
    }
    const AVCodec* codec = avcodec_find_decoder_by_name("aac");
    if (avformat_find_stream_info(demuxer_, nullptr) < 0 || !codec) {
        *reason = "The file holds no audio that can be read.";
        return kAudioFileInvalidFileError;
    }
    stream_ = av_find_best_stream(demuxer_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVStream* stream = stream_ >= 0 ? demuxer_->streams[stream_] : nullptr;
    if (!stream || stream->codecpar->codec_id != AV_CODEC_ID_AAC) {
        *reason = "The file holds no AAC audio.";
        return kAudioFileInvalidFileError;
    }
    const int rate = stream->codecpar->sample_rate;
    channels_ = std::uint32_t(std::max(stream->codecpar->ch_layout.nb_channels, 0));
    decoder_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!decoder_ || !packet_ || !frame_) {
        *reason = "Out of memory";
        return kAudioFileUnspecifiedError;
    }
    if (rate <= 0 || channels_ == 0 || channels_ > kMaximumChannels ||
        avcodec_parameters_to_context(decoder_.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
        *reason = "The AAC audio cannot be decoded.";
        return kAudioFileInvalidFileError;
    }
    format_.mFormatID = kAudioFormatMPEG4AAC;
    format_.mSampleRate = rate;
    format_.mChannelsPerFrame = channels_;
    completeAudioFormat(&format_);
    if (stream->duration != AV_NOPTS_VALUE) {
        frames_ = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
        // An MP4 file's length is exact (its edit list); an ADTS stream's is an estimate.
        exactLength_ = kind != av_find_input_format("aac");
    } else if (demuxer_->duration != AV_NOPTS_VALUE) {
        frames_ = av_rescale_q(demuxer_->duration, AV_TIME_BASE_Q, AVRational{1, rate});
    }
    frames_ = std::clamp<std::int64_t>(frames_, 0, kMaximumFrames);
    for (const auto& [key, name] : kMp4MetadataKeys) {
        if (const AVDictionaryEntry* entry = av_dict_get(demuxer_->metadata, key, nullptr, 0)) {
            metadata_[name] = entry->value;
        }
    }
    return 0;
}

std::uint32_t M4AFileReader::readFloat(float* interleaved, std::uint32_t frames) {
    if (exactLength_) {
        // The last packet decodes to a whole block, past the end the file gives.
        frames = std::uint32_t(std::clamp<std::int64_t>(frames_ - position_, 0, frames));
    }
    std::uint32_t done = 0;
    while (done < frames) {
        const auto held = std::uint32_t((pending_.size() - pendingAt_) / channels_);
        if (held == 0) {
            if (!decodeMore()) {
                break;
            }
            continue;
        }
        const std::uint32_t n = std::min(held, frames - done);
        std::copy_n(pending_.begin() + std::ptrdiff_t(pendingAt_), std::size_t(n) * channels_,
                    interleaved + std::size_t(done) * channels_);
        pendingAt_ += std::size_t(n) * channels_;
        done += n;
    }
    position_ += done;
    return done;
}

bool M4AFileReader::decodeMore() {
    if (!demuxer_) {
        return false;
    }
    for (;;) {
        int error = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (error == 0) {
            takeFrame();
            av_frame_unref(frame_.get());
            if (pendingAt_ < pending_.size()) {
                return true;
            }
            continue;
        }
        if (error != AVERROR(EAGAIN) || inputEnded_) {
            return false;  // the end, or a decoder that cannot go on
        }
        error = av_read_frame(demuxer_, packet_.get());
        if (error < 0) {
            avcodec_send_packet(decoder_.get(), nullptr);
            inputEnded_ = true;
            continue;
        }
        if (packet_->stream_index == stream_) {
            // A packet that does not decode is skipped, as a player would.
            avcodec_send_packet(decoder_.get(), packet_.get());
        }
        av_packet_unref(packet_.get());
    }
}

// Appends the decoded frame, interleaved, less what lies before a seek's frame. A frame of
// another layout or rate than the file's first is dropped.
void M4AFileReader::takeFrame() {
    const AVFrame& frame = *frame_;
    const int frames = frame.nb_samples;
    const bool planar = frame.format == AV_SAMPLE_FMT_FLTP;
    if (frames <= 0 || std::uint32_t(frame.ch_layout.nb_channels) != channels_ ||
        frame.sample_rate != int(format_.mSampleRate) ||
        (!planar && frame.format != AV_SAMPLE_FMT_FLT)) {
        return;
    }
    std::int64_t start = decodedTo_;
    if (frame.pts != AV_NOPTS_VALUE) {
        start = av_rescale_q(frame.pts, demuxer_->streams[stream_]->time_base,
                             AVRational{1, frame.sample_rate});
    }
    decodedTo_ = start + frames;
    const auto skip = int(std::clamp<std::int64_t>(dropUntil_ - start, 0, frames));
    if (pendingAt_ == pending_.size()) {
        pending_.clear();
        pendingAt_ = 0;
    }
    const std::size_t at = pending_.size();
    pending_.resize(at + std::size_t(frames - skip) * channels_);
    for (int f = skip; f < frames; ++f) {
        for (std::uint32_t c = 0; c < channels_; ++c) {
            const auto* samples =
                reinterpret_cast<const float*>(frame.extended_data[planar ? c : 0]);
            pending_[at + std::size_t(f - skip) * channels_ + c] =
                planar ? samples[f] : samples[std::size_t(f) * channels_ + c];
        }
    }
}

bool M4AFileReader::seek(std::int64_t frame) {
    if (!demuxer_) {
        return false;
    }
    frame = std::max<std::int64_t>(frame, 0);
    const std::int64_t from = frame - kSeekPreroll;
    AVStream* stream = demuxer_->streams[stream_];
    // Before the first frame lie the encoder's priming packets: a seek near the start goes back
    // to the first of them, whose priming the demuxer then drops again.
    std::int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (const AVIndexEntry* entry = avformat_index_get_entry(stream, 0)) {
        first = std::min(first, entry->timestamp);
    }
    const std::int64_t timestamp = std::max(
        first, av_rescale_q(from, AVRational{1, int(format_.mSampleRate)}, stream->time_base));
    if (av_seek_frame(demuxer_, stream_, timestamp, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    avcodec_flush_buffers(decoder_.get());
    pending_.clear();
    pendingAt_ = 0;
    inputEnded_ = false;
    decodedTo_ = from;
    dropUntil_ = frame;
    position_ = frame;
    return true;
}

}  // namespace vm
