#pragma once
// A stream's process calls as the sound server's graph makes them, read from the graph's clock at
// each call:
// - the graph ran again without calling the stream (it stalled, or fell behind and skipped
//   cycles): the time it passed over, reported with the next call served;
// - after a stall, a call where the recorders of a source will not hear what it gives: a second
//   call in the cycle already served, or a call in a cycle the graph runs only to run the next at
//   once as it catches up (the next cycle was due, by the graph's clock, before this one was
//   called). A source gives nothing there, and the graph keeps the period it has.
//
// Threads: the process callback's alone, and restart() between its calls.
#include <cstdint>

namespace vm {

// The graph's clock at a call: its position and this cycle's length in its samples, its rate
// (seconds a sample: num / denom), and when this cycle and the next began or begin (monotonic
// nanoseconds).
struct GraphClock {
    std::uint64_t position = 0;
    std::uint64_t duration = 0;
    std::uint32_t rateNum = 1;
    std::uint32_t rateDenom = 0;
    std::uint64_t nsec = 0;
    std::uint64_t nextNsec = 0;
};

class GraphCycles {
public:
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
};

}  // namespace vm
