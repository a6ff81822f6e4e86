#pragma once
// One published device's stream node on the PipeWire server: made when the server is there, and
// made again, from its spec and feed, whenever the server or its session manager comes back.
//
// A source's process callback runs on the server's real-time thread: it asks the feed for the
// period the server requests and hands the rate the feed answers to the stream's resampler
// (SPA_PROP_rate), only when it changed. A sink's runs on the thread loop and hands the feed what
// was played. make() and destroy() run with the thread loop locked.
//
// The graph's clock position tells a source's callback two things the feed hears of:
// - the graph ran again without asking for the source (the server stalled, or fell behind and
//   skipped cycles): the time it passed over (cyclesMissed);
// - the server asked a second time in the cycle it had already been given (after a stall the
//   callback is called twice for one cycle, and the graph keeps only the last period it was
//   given): it gets a copy of the period it was just given, and the feed is not asked
//   (periodGivenAgain). Asking the feed would take a period the recorders never hear.
#include "platform/audio/SoundServer.h"

#include <spa/utils/hook.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct pw_core;
struct pw_stream;
struct spa_io_position;

namespace vm {

class PipeWireStream {
public:
    PipeWireStream(SoundDeviceSpec spec, std::shared_ptr<SoundSourceFeed> sourceFeed,
                   std::shared_ptr<SoundSinkFeed> sinkFeed);
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    const SoundDeviceSpec& spec() const { return spec_; }
    void make(pw_core* core);
    void destroy();

private:
    void processSource();
    void processSink();
    void stateChanged(int state, const char* error);

    const SoundDeviceSpec spec_;
    const std::shared_ptr<SoundSourceFeed> sourceFeed_;
    const std::shared_ptr<SoundSinkFeed> sinkFeed_;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};
    // The graph's position, as the stream's io_changed gives it.
    std::atomic<spa_io_position*> position_{nullptr};
    std::atomic<bool> resumed_{false};  // streaming again: the position starts anew
    // The process callback's alone:
    float appliedRate_ = 1.0f;
    bool positioned_ = false;  // a period was given at lastPosition_
    std::uint64_t lastPosition_ = 0;
    std::uint64_t lastDuration_ = 0;
    std::vector<float> lastPeriod_;  // what the last period held, room made with the stream
    std::uint32_t lastFrames_ = 0;
};

}  // namespace vm
