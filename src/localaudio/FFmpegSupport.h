#pragma once
// What the MPEG-4 file reader and writer share of FFmpeg's libraries: the libraries kept quiet
// (their own log lines would break the program's log format; failures reach our callers as
// status codes and texts instead), the text of an FFmpeg error number, and owners that free the
// libraries' objects.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>

namespace vm::ffmpeg {

// Silences the libraries' logging; safe to call any number of times from any thread.
void quietLibraries();

// The text of an error number the libraries answer (AVERROR(...)).
std::string errorText(int error);

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

}  // namespace vm::ffmpeg
