#pragma once
// The desktop's sound server as the program publishes devices on it: sources that other programs
// record from (the program supplies their audio) and sinks that other programs play into (the
// program takes what they play). The program runs on PipeWire (PipeWireServer); tests use a server
// of their own, without a sound server.
//
// A device stays published while its handle lives; the server makes it again by itself when the
// server or its session manager comes back. Feeds are called on the server's real-time thread
// (they never wait), apart from restarted().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vm {

struct SoundDeviceSpec {
    std::string name;         // how programs name the device ("node.name")
    std::string description;  // what a person reads
    std::uint32_t sampleRate = 48000;
    std::uint32_t channels = 2;  // interleaved 32-bit float
    int priority = 1;            // the session manager's choice of default device: low stays out
};

class SoundSourceFeed {
public:
    virtual ~SoundSourceFeed() = default;
    // Fills `frames` interleaved frames. Answers the rate at which the server takes the source's
    // frames from now on: 1 is the source's own rate, more than 1 takes them faster.
    virtual double render(float* out, std::uint32_t frames) = 0;
    // The server takes frames again after a pause (nothing recorded the source meanwhile).
    virtual void restarted() = 0;
    // The server's graph ran on for `seconds` without asking for the source (it stalled, or fell
    // behind and skipped cycles). Called on the real-time thread before the next render().
    virtual void cyclesMissed(double seconds) = 0;
    // The server asked for a period no recorder would hear, and was given none (the graph keeps
    // the period it has): a second time in a cycle already served, or again right after one as it
    // runs the cycles it owes back to back after a stall. render() was not called for it; the
    // time such a cycle stood for is reported with the next cyclesMissed(). On the real-time
    // thread.
    virtual void periodWithheld() = 0;
};

class SoundSinkFeed {
public:
    virtual ~SoundSinkFeed() = default;
    // `frames` interleaved frames that programs played into the sink, part or all of a cycle of
    // the server's graph of `cycle` frames (at the sink's rate; 0 when the graph does not say).
    // On the real-time thread.
    virtual void capture(const float* in, std::uint32_t frames, std::uint32_t cycle) = 0;
    // The server's graph ran on for `seconds` without handing the sink anything. On the real-time
    // thread, before the next capture().
    virtual void cyclesMissed(double seconds) = 0;
};

// A published device; dropping the handle takes it off the server.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual const SoundDeviceSpec& spec() const = 0;
};

struct SoundServerStatus {
    bool connected = false;
    std::string reason;  // why not, when not connected
    bool operator==(const SoundServerStatus&) const = default;
};

class SoundServer {
public:
    virtual ~SoundServer() = default;
    // Published now when the server is there, else as soon as it is.
    virtual std::shared_ptr<SoundDevice> publishSource(const SoundDeviceSpec& spec,
                                                       std::shared_ptr<SoundSourceFeed> feed) = 0;
    virtual std::shared_ptr<SoundDevice> publishSink(const SoundDeviceSpec& spec,
                                                     std::shared_ptr<SoundSinkFeed> feed) = 0;
    virtual SoundServerStatus status() const = 0;
    // Called on the server's thread with every change of the status, and once at once.
    virtual void setStatusListener(std::function<void(const SoundServerStatus&)> listener) = 0;
};

}  // namespace vm
