#pragma once
// The events a listener hears in a recording of a steady tone (ToneSteps.h): each step (phase
// jumps closer than 10 ms counted once) and each run of silent milliseconds, apart from the marks
// the benchmarks send (runs of samples above 0.7, which the tone never reaches), and when they
// happened on the machine's clock.
#include "ToneSteps.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace vm::bench {

// Where each mark begins in a recording, in seconds.
inline std::vector<double> markStarts(const std::vector<float>& mono, double rate) {
    std::vector<double> starts;
    bool in = false;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const bool marked = mono[i] > 0.7f;
        if (marked && !in) {
            starts.push_back(double(i) / rate);
        }
        in = marked;
    }
    return starts;
}

// The recording's events from `from` seconds on, in seconds, none within a mark's own time; with
// `silencesOnly`, its silences alone.
inline std::vector<double> toneEvents(const ToneSteps& steps, const std::vector<double>& marks,
                                      double from, bool silencesOnly = false) {
    const auto nearAMark = [&](double at) {
        return std::any_of(marks.begin(), marks.end(),
                           [&](double mark) { return at > mark - 0.005 && at < mark + 0.016; });
    };
    std::vector<double> events;
    double last = -1;
    for (const double at : silencesOnly ? std::vector<double>() : steps.jumpSeconds) {
        if (at >= from && (last < 0 || at - last >= 0.010) && !nearAMark(at)) {
            events.push_back(at);
        }
        last = at;
    }
    for (const auto& [at, ms] : steps.silences()) {
        if (at >= from && !nearAMark(at)) {
            events.push_back(at);
        }
    }
    std::sort(events.begin(), events.end());
    return events;
}

// A recording's events on the machine's clock.
using Timeline = std::function<std::chrono::steady_clock::time_point(double seconds)>;

// How many of `events` have none of `others` within `window` seconds.
inline int unmatched(const std::vector<std::chrono::steady_clock::time_point>& events,
                     const std::vector<std::chrono::steady_clock::time_point>& others,
                     double window) {
    int count = 0;
    for (const auto at : events) {
        const bool matched = std::any_of(others.begin(), others.end(), [&](auto other) {
            return std::chrono::abs(std::chrono::duration<double>(at - other)).count() <= window;
        });
        count += matched ? 0 : 1;
    }
    return count;
}

}  // namespace vm::bench
