#pragma once
// A plain tone source beside the program's, of the same shape (a PipeWire stream node of media
// class "Audio/Source", real-time processing, 32-bit float stereo at the DAX rate) but with nothing
// between its callback and the graph: each period is the next of a 1 kHz sine at the DAX channel's
// level, counted from the frames given so far, with no rate control. Recorded beside the program's
// source, it tells what the graph does to any source from what it does to ours. It counts the
// calls where ours withholds its period (a later call of a burst of catching up, or one at a
// position already served) and gives a new period at each. On request its next period begins with
// a mark, as the simulated radio's: a packet's worth of samples at 0.9 in place of the tone, which
// goes on after it where it would have been.
#include "audio/DAXAudio.h"
#include "support/sim/SimDax.h"

#include "LoopStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <string>

namespace vm::bench {

class PlainToneSource : public LoopStream {
public:
    explicit PlainToneSource(const std::string& name)
        : LoopStream(name.c_str(), pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS,
                                                     "Audio/Source", PW_KEY_NODE_NAME, name.c_str(),
                                                     PW_KEY_PRIORITY_SESSION, "1", nullptr)) {
        connect(PW_DIRECTION_OUTPUT, DAXAudio::kSampleRate, PW_STREAM_FLAG_NONE);
    }
    ~PlainToneSource() override { close(); }
    void mark() { markPending_.store(true); }

private:
    void process(pw_buffer& buffer) override {
        spa_data& d = buffer.buffer->datas[0];
        if (!d.data) {
            return;
        }
        std::uint32_t frames = d.maxsize / 8;
        if (buffer.requested > 0) {
            frames = std::min<std::uint32_t>(frames, std::uint32_t(buffer.requested));
        }
        auto* out = static_cast<float*>(d.data);
        const double step = 2 * std::numbers::pi * 1000 / DAXAudio::kSampleRate;
        const std::uint32_t marked =
            markPending_.exchange(false) ? std::uint32_t(sim::SimDax::kFramesPerPacket) : 0;
        for (std::uint32_t f = 0; f < frames; ++f, ++frame_) {
            const auto sample =
                f < marked ? 0.9f
                           : float(sim::SimDax::kAmplitude *
                                   std::sin(step * double(frame_ % DAXAudio::kSampleRate)));
            out[2 * f] = out[2 * f + 1] = sample;
        }
        d.chunk->offset = 0;
        d.chunk->stride = 8;
        d.chunk->size = frames * 8;
    }

    std::atomic<bool> markPending_{false};
    std::uint64_t frame_ = 0;  // the data thread's
};

}  // namespace vm::bench
