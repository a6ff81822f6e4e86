#pragma once
// A stream's process calls as the sound server's graph makes them, read from the graph's clock at
// each call:
// - the graph ran again without calling the stream (it stalled, or fell behind and skipped
//   cycles): the time it passed over, reported with the next call served;
// - after a stall, calls where the recorders of a source will not hear what it gives. The graph's
//   driver runs the cycles it owes back to back, the source first among its nodes: the source is
//   called two or three times within a fraction of a millisecond, each time at the position the
//   driver has reached, and the recorders run once, after the last, and take what the source gave
//   last. Asked for a new period each time, the source would lose all but the last; asked in a
//   cycle already served, likewise. A source serves the first call of such a burst and gives
//   nothing at the others, so that the graph keeps the period it was given (a call less than an
//   eighth of a cycle, and less than a millisecond, after the last one served).
//
// Threads: the process callback's alone, and restart() between its calls.
#include <cstdint>

namespace vm {

// The graph's clock at a call: its position and this cycle's length in its samples, and its rate
// (seconds a sample: num / denom).
struct GraphClock {
    std::uint64_t position = 0;
    std::uint64_t duration = 0;
    std::uint32_t rateNum = 1;
    std::uint32_t rateDenom = 0;
};

class GraphCycles {
public:
    // A call this soon after the last one served, in cycles and at most in seconds, is part of a
    // burst of catching up.
    static constexpr double kBurstCycles = 0.125;
    static constexpr double kLongestBurstGapSeconds = 0.001;

    struct Call {
        bool served = true;        // false: a source gives nothing
        double missedSeconds = 0;  // the graph ran on without the stream since its last call served
        double cycleSeconds = 0;   // this cycle's length; 0 when the clock does not say
    };
    // A call at `clock`, `now` monotonic nanoseconds; `source` for a stream that gives periods.
    Call call(const GraphClock& clock, std::uint64_t now, bool source);
    // The stream was paused and streams again: the position starts anew (no stall).
    void restart() { served_ = false; }

private:
    bool served_ = false;  // a cycle was served at lastPosition_
    std::uint64_t lastPosition_ = 0;
    std::uint64_t lastDuration_ = 0;
    std::uint64_t lastServedAt_ = 0;  // monotonic nanoseconds
};

}  // namespace vm
