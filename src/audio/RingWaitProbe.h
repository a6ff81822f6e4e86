#pragma once
// How long the audio of each packet waits in the receive ring: from the moment its samples are
// written to the start of the render that begins to play (or cut) its first frame. This is the
// player's own share of the latency, apart from the network, the decoder's onset and the output
// cycle's phase, and what the latency trim is judged by. Each wait is also split in two: the
// cycle's phase (from the writing to the start of the first render after it, which a packet waits
// whatever the ring holds) and what the ring held it for beyond that (whole renders that played
// what lay before it: the margin's share).
//
// The producer records each packet's first frame (its count of frames written so far) and the
// time; the render side tells after each render how many frames the ring has given up in all,
// and each packet whose first frame is among them gets its wait. Both sides only touch atomics and
// fixed arrays: a packet recorded while 256 are pending is not measured, and a reader keeps up
// with the last 8192 waits.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vm {

class RingWaitProbe {
public:
    static constexpr std::size_t kPending = 256;
    static constexpr std::size_t kWaits = 8192;

    // Producer: a packet whose first frame is `firstFrame` went into the ring at `ns` (steady
    // clock).
    void written(std::uint64_t firstFrame, std::int64_t ns);
    // Render thread: the ring has given up `framesTaken` frames in all since it was made, up to
    // the end of the render that started at `ns`.
    void rendered(std::uint64_t framesTaken, std::int64_t ns);

    // Waits measured so far (a count that only grows), and those after the first `from`, in
    // milliseconds (at most the last kWaits): whole, or the part beyond the cycle's phase.
    std::uint64_t count() const { return count_.load(std::memory_order_acquire); }
    std::vector<double> waitsMs(std::uint64_t from) const { return read(waitsMs_, from); }
    std::vector<double> heldMs(std::uint64_t from) const { return read(heldMs_, from); }

private:
    using Waits = std::array<std::atomic<float>, kWaits>;
    std::vector<double> read(const Waits& waits, std::uint64_t from) const;

    struct Written {
        std::uint64_t firstFrame = 0;
        std::int64_t ns = 0;
    };
    std::array<Written, kPending> pending_{};
    std::atomic<std::uint64_t> pendingHead_{0};  // producer
    std::atomic<std::uint64_t> pendingTail_{0};  // render thread
    // Render thread: the start of the first render after each pending packet was written, set
    // for those before `firstRendered_`.
    std::array<std::int64_t, kPending> firstRenderNs_{};
    std::uint64_t firstRendered_ = 0;
    Waits waitsMs_{};
    Waits heldMs_{};
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace vm
