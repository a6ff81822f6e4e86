#pragma once
// A recording of a steady tone judged for what a listener hears (ToneEvents.h), on the machine's
// clock: a capture stream's recording (MarkRecorder) has a time at every place; a file recorded
// from the same source (pw-record, parec) is put on the clock by the marks both took.
#include "support/sim/SimDax.h"

#include "DaxRig.h"
#include "ToneEvents.h"
#include "ToneSteps.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vm::bench {

constexpr double kJudgedRate = 48000;

// A recording of one source: its events (steps and silences) and its silences alone, and its
// marks, on the machine's clock, and where its marks are in it (seconds).
struct Judged {
    std::string name;
    ToneSteps steps;
    std::vector<Clock::time_point> events;
    std::vector<Clock::time_point> silences;
    std::vector<Clock::time_point> marks;
    std::vector<double> markSeconds;
};

namespace judging {

// The recording's events from `settleSeconds` on, each put on the clock by `place`.
inline void placeEvents(Judged& judged, double settleSeconds,
                        const std::function<Clock::time_point(double)>& place) {
    for (const bool silencesOnly : {false, true}) {
        auto& into = silencesOnly ? judged.silences : judged.events;
        for (const double at :
             toneEvents(judged.steps, judged.markSeconds, settleSeconds, silencesOnly)) {
            into.push_back(place(at));
        }
    }
}

inline Judged judged(const std::string& name, const std::vector<float>& samples) {
    return {name, toneSteps(samples, kJudgedRate, 1000, sim::SimDax::kAmplitude, 5),
            {},   {},
            {},   markStarts(samples, kJudgedRate)};
}

}  // namespace judging

// A capture stream's recording: every place in it has a time. Events from `settleSeconds` on.
inline Judged judgeCapture(const std::string& name, MarkRecorder& recorder, double settleSeconds) {
    Judged judged = judging::judged(name, recorder.kept());
    const auto place = [&](double at) { return recorder.timeOf(std::size_t(at * kJudgedRate)); };
    judging::placeEvents(judged, settleSeconds, place);
    for (const double at : judged.markSeconds) {
        judged.marks.push_back(place(at));
    }
    return judged;
}

// A file's recording of the source the capture stream took, put on the clock by their marks: a
// place in the file is that far from the last mark before it (the first mark for a place before
// every mark) as the same place in the capture stream's recording, which has a time. A file that
// holds fewer marks began after the first ones.
inline Judged judgeFile(const std::string& name, const std::vector<float>& samples,
                        const Judged& capture, const MarkRecorder& recorder, double settleSeconds) {
    Judged judged = judging::judged(name, samples);
    const auto& marks = judged.markSeconds;
    if (marks.size() > capture.markSeconds.size() || marks.empty()) {
        std::fprintf(stderr, "%s: %zu marks, the capture stream %zu: not put on the clock\n",
                     name.c_str(), marks.size(), capture.markSeconds.size());
        return judged;
    }
    // A file begun late lacks the first marks.
    const std::size_t first = capture.markSeconds.size() - marks.size();
    judging::placeEvents(judged, settleSeconds, [&](double at) {
        std::size_t k = 0;
        while (k + 1 < marks.size() && marks[k + 1] <= at) {
            ++k;
        }
        const double there = capture.markSeconds[first + k] + (at - marks[k]);
        return recorder.timeOf(std::size_t(std::max(there, 0.0) * kJudgedRate));
    });
    judged.marks = capture.marks;
    return judged;
}

}  // namespace vm::bench
