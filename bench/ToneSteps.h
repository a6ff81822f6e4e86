#pragma once
// What a recording of a steady tone shows of the path it came through: each millisecond's phase
// against the tone's nominal frequency (the mean of the signal times e^(-j 2 pi f t) over the
// millisecond, a whole number of the tone's cycles at 1 kHz), then
// - phase jumps: a millisecond whose phase moved more than 0.1 rad from the last one (a single
//   sample skipped or repeated at 48 kHz moves a 1 kHz tone by 0.13 rad; a clock offset of
//   1,000 ppm moves it by 0.006 rad a millisecond), and silent milliseconds (a gap);
// - 0.25 s windows: the frequency from the phase moved over the window, as ppm of the tone's, and
//   how many are beyond 200 ppm after the first `settleSeconds`; each window's figure is kept,
//   from the recording's start.
// A step shows as one jump, or as two in neighbouring milliseconds when it falls inside one:
// steps() counts jumps closer than 10 ms as one.
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace vm::bench {

struct ToneSteps {
    int phaseJumps = 0;
    std::vector<double> jumpSeconds;  // where, and by how many of the recording's samples
    std::vector<double> jumpSamples;
    int silentMilliseconds = 0;
    std::vector<double> silentSeconds;  // where each silent millisecond begins
    int windows = 0;
    int windowsOver200Ppm = 0;
    double worstWindowPpm = 0;
    std::vector<double> windowsPpm;  // every 0.25 s window, from the start
    // The silent milliseconds in runs: where each run begins (seconds) and how many it holds.
    std::vector<std::pair<double, int>> silences() const {
        std::vector<std::pair<double, int>> runs;
        for (const double at : silentSeconds) {
            if (!runs.empty() && at - runs.back().first < 0.0015 * runs.back().second + 0.0005) {
                ++runs.back().second;
            } else {
                runs.emplace_back(at, 1);
            }
        }
        return runs;
    }
    // The steps (jumps closer than 10 ms counted once) from `from` to `to` seconds.
    int steps(double from, double to) const {
        int count = 0;
        double last = -1;
        for (const double at : jumpSeconds) {
            if (at >= from && at < to && (last < 0 || at - last >= 0.010)) {
                ++count;
            }
            last = at;
        }
        return count;
    }
};

inline ToneSteps toneSteps(const std::vector<float>& mono, double rate, double hz, double level,
                           double settleSeconds) {
    ToneSteps result;
    const auto block = std::size_t(std::lround(rate / 1000));
    std::vector<double> phases;  // unwrapped, one a millisecond
    double last = 0;
    for (std::size_t at = 0; at + block <= mono.size(); at += block) {
        std::complex<double> sum;
        for (std::size_t i = at; i < at + block; ++i) {
            const double angle = -2 * std::numbers::pi * hz * double(i) / rate;
            sum += double(mono[i]) * std::polar(1.0, angle);
        }
        const double magnitude = 2 * std::abs(sum) / double(block);
        if (magnitude < level / 4) {
            ++result.silentMilliseconds;
            result.silentSeconds.push_back(double(at) / rate);
            continue;
        }
        double phase = std::arg(sum);
        if (!phases.empty()) {
            double moved = std::remainder(phase - last, 2 * std::numbers::pi);
            if (std::fabs(moved) > 0.1) {
                ++result.phaseJumps;
                result.jumpSeconds.push_back(double(at) / rate);
                result.jumpSamples.push_back(moved / (2 * std::numbers::pi * hz) * rate);
            }
            phase = phases.back() + moved;
        }
        last = std::arg(sum);
        phases.push_back(phase);
    }
    const std::size_t window = 250;
    const auto settled = std::size_t(settleSeconds * 1000);
    for (std::size_t at = 0; at + window < phases.size(); at += window) {
        const double hzOff = (phases[at + window] - phases[at]) / (2 * std::numbers::pi * 0.25);
        const double ppm = std::fabs(hzOff / hz * 1e6);
        result.windowsPpm.push_back(ppm);
        if (at < settled) {
            continue;
        }
        ++result.windows;
        result.worstWindowPpm = std::max(result.worstWindowPpm, ppm);
        if (ppm > 200) {
            ++result.windowsOver200Ppm;
        }
    }
    return result;
}

}  // namespace vm::bench
