#pragma once
// What the DAX transmit sink read, on its way to the radio. The sound server's graph hands the
// frames over a cycle at a time, whenever it runs; the radio plays them at its own rate from what
// it has received. Between the two, a ring: the frames go in as the graph hands them over, and out
// to the radio a packet at a time at the radio's rate, by the clock, from the moment the ring holds
// a cushion of a few of the graph's cycles, and at least kLeastCushionSeconds (on a busy machine
// the graph passes over the sink for 50 to 150 ms now and then, whatever its cycle). A cycle the
// graph did not run (it stalled, or passed over one) is absorbed by the cushion: the radio
// receives every frame, in order, at its rate, with no gap. When the ring runs dry the sending
// stops until the cushion is there again: either the program stopped playing (nothing more comes
// before the unkey), or the graph left the sink alone for longer than the cushion, and then, as
// frames come again, the radio has heard a gap: an underrun, counted, and the cushion is a step
// larger from then on, up to a limit.
//
// Every frame read is sent once or counted: dropped (the ring full, or read after the last was
// sent) or not sent (handed on, but the socket did not take its packet); none is sent twice. A
// sender that comes late catches up a few packets at a time (kMostPacketsAtOnce), never in a burst
// that the radio's own buffer, or the way to it, could not take.
//
// Threads: write() on the sound server's real-time thread (no lock, no allocation); the rest on
// the sender's side, one call at a time; the figures from any thread.
#include "localaudio/RingBuffer.h"
#include "platform/core/DispatchClock.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace vm {

class DaxTransmitBuffer {
public:
    static constexpr std::uint32_t kChannels = 2;
    static constexpr std::uint32_t kBytesPerFrame = kChannels * sizeof(float);
    // Frames sent at a time: the radio's own DAX packet.
    static constexpr std::uint32_t kPacketFrames = 128;
    // The cushion, in the longest cycles of the graph since the transmission began.
    static constexpr std::uint32_t kCushionCycles = 3;
    static constexpr double kLeastCushionSeconds = 0.150;
    static constexpr double kCushionStepSeconds = 0.020;
    static constexpr double kLargestGrowthSeconds = 0.200;
    static constexpr double kRingSeconds = 2.0;
    static constexpr std::uint32_t kMostPacketsAtOnce = 4;
    // Interleaved stereo frames handed on to the radio, and how many; answers how many of them
    // left.
    using Send = std::function<std::uint32_t(const float*, std::uint32_t)>;

    // `leastCushionSeconds`: the least cushion, whatever the graph's cycle.
    explicit DaxTransmitBuffer(std::uint32_t sampleRate,
                               double leastCushionSeconds = kLeastCushionSeconds);
    ~DaxTransmitBuffer();
    DaxTransmitBuffer(const DaxTransmitBuffer&) = delete;
    DaxTransmitBuffer& operator=(const DaxTransmitBuffer&) = delete;

    // The graph's thread: frames (interleaved stereo) of one of its cycles of `cycle` frames (the
    // graph may hand a cycle over in parts; 0 when it does not say, and then the part is taken
    // for the cycle).
    void write(const float* frames, std::uint32_t count, std::uint32_t cycle);

    // Sends what is due at `now`: from once the cushion is held, a packet for each packet's time
    // since then, the first at once. A sender that comes late sends kMostPacketsAtOnce of what
    // it owes, and the rest at its next calls.
    void send(DispatchClock::time_point now, const Send& send);
    // Sends everything held at once, in order: the transmission ends.
    void flush(const Send& send);
    // A new transmission: empty (what was left is counted dropped), waiting for the cushion.
    void reset();

    // Frames the sending waits for before it starts (or starts again after an underrun).
    std::uint32_t cushionFrames() const { return cushion(extra_.load()); }
    std::uint32_t heldFrames() const;
    std::uint64_t framesRead() const { return read_.load(); }
    std::uint64_t framesSent() const { return sent_.load(); }
    std::uint64_t framesDropped() const { return dropped_.load(); }
    std::uint64_t framesNotSent() const { return notSent_.load(); }
    std::uint64_t underruns() const { return underruns_.load(); }

private:
    // Hands on `frames` from the ring's tail.
    void take(std::uint32_t frames, const Send& send);
    // The cushion with `extra` frames of growth, and the growth after one more underrun.
    std::uint32_t cushion(std::uint32_t extra) const;
    std::uint32_t growth() const;

    const std::uint32_t sampleRate_;
    const std::uint32_t leastCushion_;
    RingBuffer ring_;
    bool ready_ = false;
    std::atomic<std::uint32_t> largestCycle_{0};  // since the transmission began
    std::atomic<std::uint32_t> extra_{0};         // the steps the cushion grew by after underruns
    // The sender's:
    bool sending_ = false;
    bool dry_ = false;  // the ring ran dry in this transmission, and nothing came since
    DispatchClock::time_point start_{};
    std::uint64_t paced_ = 0;  // frames sent since start_
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> notSent_{0};
    std::atomic<std::uint64_t> underruns_{0};
};

}  // namespace vm
