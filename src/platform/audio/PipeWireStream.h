#pragma once
// One published device's stream node on the PipeWire server: made when the server is there, and
// made again, from its spec and feed, whenever the server or its session manager comes back.
//
// Both kinds process on the server's real-time thread. A source's callback asks the feed for the
// period the server requests and hands the rate the feed answers to the stream's resampler
// (SPA_PROP_rate), only when it changed. A sink's hands the feed what was played. make() and
// destroy() run with the thread loop locked.
//
// The graph's clock tells each callback that the graph ran again without it (the server stalled,
// or fell behind and skipped cycles): the feed hears the time passed over (cyclesMissed). A
// source's callback is also called, after a stall, where the recorders will not hear what it gives
// (GraphCycles.h): there it gives nothing (periodWithheld), and the graph keeps the period it has,
// the one the recorders then hear. A period given there would be taken from the feed and never
// heard (a whole cycle lost), and the same period given again would reach the stream's resampler
// twice (a click).
#include "platform/audio/GraphCycles.h"
#include "platform/audio/SoundServer.h"

#include <spa/utils/hook.h>

#include <atomic>
#include <cstdint>
#include <memory>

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
    // The graph's clock at this callback.
    GraphCycles::Call nextCall();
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
    GraphCycles cycles_;
};

}  // namespace vm
