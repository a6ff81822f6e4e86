#pragma once
// Holds a buffer between two clocks at a steady fill by the rate at which its consumer takes the
// frames: a delay-locked loop turns the difference between the wanted fill and the fill, measured
// once a period, into a rate near 1 (more than 1 drains the buffer faster). The loop is the sound
// server's own (spa/utils/dll.h), with its narrowest bandwidth, so the rate moves slowly and a
// fill that jitters from period to period barely moves it. The rate stays within kMaxCorrection of
// 1; at that limit the loop's integrator is held back to it, so a long excursion of the fill (a
// stalled consumer, a burst of late packets) is not wound up into a swing the other way.
//
// Threads: one, the consumer's.
#include <spa/utils/dll.h>

#include <cstdint>

namespace vm {

class FillRateControl {
public:
    static constexpr double kMaxCorrection = 0.005;

    FillRateControl();
    // Starts again at rate 1 for periods of `periodFrames` at `sampleRate`.
    void reset(std::uint32_t periodFrames, std::uint32_t sampleRate);
    // The rate for the coming period, from the fill measured before it was taken.
    double update(double fillFrames, double targetFrames, std::uint32_t periodFrames);
    double rate() const { return rate_; }

private:
    spa_dll dll_{};
    std::uint32_t periodFrames_ = 0;
    std::uint32_t sampleRate_ = 0;
    double rate_ = 1.0;
};

}  // namespace vm
