#pragma once
// A JACK client of the test on the application's output ports: it records what they carry, in the
// cycle the application wrote it, each buffer stamped with the monotonic time of its cycle's
// start. It can also play a tone into the application's input ports, as a sound card's capture
// would, and it wakes a waiting thread once per cycle (a pacer that follows the server's clock).
// The process callback only copies into storage made beforehand and posts a semaphore.
#include <jack/jack.h>
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vm::test {

class JackListener {
public:
    explicit JackListener(double seconds = 12);
    ~JackListener();
    JackListener(const JackListener&) = delete;
    JackListener& operator=(const JackListener&) = delete;

    // Opens a client on the running server (JACK_DEFAULT_SERVER), connects its two inputs to the
    // first two output ports of another client than the server and itself, and, with a tone
    // asked for, its output to that client's input ports. False with the reason in `error`.
    bool start(double toneHz = 0, float toneAmplitude = 0);
    void stop();

    // Recording starts empty when asked and keeps at most the seconds given at construction.
    void record(bool on);
    std::size_t recordedFrames() const { return frames_.load(); }
    // The recorded samples of one channel (0 left, 1 right), and when each frame reached the port.
    std::vector<float> channel(int c) const;
    double frameTimeMs(std::size_t frame) const;  // monotonic clock, milliseconds
    double sampleRate() const { return rate_; }

    // Waits up to `limit` for the next cycle; false when none came.
    bool waitCycle(std::chrono::milliseconds limit);
    // Cycles the server reported late (an xrun: some client, the application's or this one, did
    // not finish in time, and the ports carried what was there), since the start.
    std::size_t xruns() const { return xruns_.load(); }
    // Where in the recording the server reported each xrun of the recording's time: the frame
    // count then, a few periods after the cycle it lost, since the report comes later.
    std::vector<std::size_t> xrunFrames() const;

    std::string error;

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* in_[2] = {nullptr, nullptr};
    jack_port_t* out_ = nullptr;
    double rate_ = 48000;
    double toneHz_ = 0;
    float toneAmplitude_ = 0;
    std::uint64_t tonePhase_ = 0;
    std::vector<float> samples_[2];
    std::vector<std::int64_t> cycleStartNs_;  // per recorded frame block start
    std::vector<std::uint32_t> cycleFirstFrame_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<std::size_t> cycles_{0};
    std::atomic<std::size_t> xruns_{0};
    mutable std::mutex xrunMutex_;
    std::vector<std::size_t> xrunFrames_;
    std::atomic<bool> recording_{false};
    sem_t cycle_;
};

}  // namespace vm::test
