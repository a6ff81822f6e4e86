#pragma once
// The desktop's PipeWire server (libpipewire-0.3), on a thread loop of its own
// ("velmora-pipewire"). Each published device is one stream node: a source is an output stream of
// media class "Audio/Source" whose real-time process callback asks the feed for each period and
// passes the rate it answers to the stream's resampler (SPA_PROP_rate); a sink is an input stream
// of media class "Audio/Sink" whose process callback, on the loop's thread, hands what was played
// to the feed. Both offer interleaved 32-bit float at the device's rate; the server converts.
//
// Without a server the status says why (one log line per change) and the connection is tried again
// every second; published devices wait for it. When the server goes away the streams go with it and
// are made again once it is back; when the session manager comes back (its "default" metadata
// object appears again) every stream is made again, so that the new manager configures it.
//
// While it runs, it is the program's granter of real-time priority (platform/core/RealTime.h): the
// context's thread utilities of its module-rt, as its own data thread gets it.
//
// Threads: any thread may call; the loop's lock guards the state. Devices hold the server.
#include "platform/audio/SoundServer.h"

#include <memory>
#include <string>
#include <vector>

struct pw_thread_loop;

namespace vm {

class PipeWireServer : public SoundServer, public std::enable_shared_from_this<PipeWireServer> {
public:
    // Starts the loop and the first connection attempt (which does not wait for an answer).
    static std::shared_ptr<PipeWireServer> start(const std::string& clientName);
    ~PipeWireServer() override;
    PipeWireServer(const PipeWireServer&) = delete;
    PipeWireServer& operator=(const PipeWireServer&) = delete;

    std::shared_ptr<SoundDevice> publishSource(const SoundDeviceSpec& spec,
                                               std::shared_ptr<SoundSourceFeed> feed) override;
    std::shared_ptr<SoundDevice> publishSink(const SoundDeviceSpec& spec,
                                             std::shared_ptr<SoundSinkFeed> feed) override;
    SoundServerStatus status() const override;
    void setStatusListener(std::function<void(const SoundServerStatus&)> listener) override;

    // How many times the devices were made again for a returning session manager (for tests).
    int sessionManagerReturns() const;
    // The calling thread at real-time priority, as the context's module-rt grants it.
    bool makeThisThreadRealTime(int priority);

private:
    struct Connection;  // the context, the core, its registry and their listeners
    class Device;

    explicit PipeWireServer(const std::string& clientName);
    // With the loop locked: each of these runs on the loop's thread or under its lock.
    void connect();
    void disconnect();
    void scheduleRetry(int milliseconds);
    void setStatus(SoundServerStatus status);
    void makeStreams();
    void destroyStreams();
    void sessionManagerAppeared(std::uint32_t id);
    void sessionManagerRemoved(std::uint32_t id);
    std::shared_ptr<SoundDevice> publish(const SoundDeviceSpec& spec,
                                         std::shared_ptr<SoundSourceFeed> sourceFeed,
                                         std::shared_ptr<SoundSinkFeed> sinkFeed);
    void withdraw(Device* device);

    const std::string clientName_;
    pw_thread_loop* loop_ = nullptr;
    std::unique_ptr<Connection> connection_;
    std::vector<Device*> devices_;
    SoundServerStatus status_;
    bool statusKnown_ = false;
    std::function<void(const SoundServerStatus&)> listener_;
    int sessionManagerReturns_ = 0;
};

}  // namespace vm
