#pragma once
// One published device's stream node on the PipeWire server: made when the server is there, and
// made again, from its spec and feed, whenever the server or its session manager comes back.
//
// A source's process callback runs on the server's real-time thread: it asks the feed for the
// period the server requests and hands the rate the feed answers to the stream's resampler
// (SPA_PROP_rate), only when it changed. A sink's runs on the thread loop and hands the feed what
// was played. make() and destroy() run with the thread loop locked.
#include "platform/audio/SoundServer.h"

#include <spa/utils/hook.h>

#include <memory>

struct pw_core;
struct pw_stream;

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
    float appliedRate_ = 1.0f;  // the process callback's alone
};

}  // namespace vm
