#pragma once
// A delay-locked loop that holds a buffer between two clocks at a steady fill by the rate at which
// its consumer takes the frames (more than 1 drains the buffer faster). The rate moves smoothly
// and by a few ppm at a time, so that the resampler it drives never changes the pitch audibly, and
// nothing is ever dropped or played twice: whatever moves the fill (the clocks drifting apart, the
// consumer stalling and taking nothing for a while, its period changing) is absorbed by the rate.
//
// The fill is judged over windows of kWindowSeconds; a window whose fill spans more than
// kJitterSeconds (a step inside it, or a burst of late packets) teaches nothing and leaves the rate
// as it was. Two things move the mean of the others:
// - a step: the mean more than kStepSeconds away from the last window's (the consumer stalled, the
//   producer lost frames, the consumer's period moved the target). The step is added to the
//   excess, which the rate drains at kDrainRate (an 80 ms stall in about seventeen minutes, a
//   change of pitch nobody hears) while the loop goes on following the clocks;
// - the clocks' drift, which a proportional-integral loop of time constant kLoopSeconds follows on
//   the fill less the excess: its integral is the estimate of the drift, learned only from a
//   distance within kLinearSeconds of the target, so that nothing winds it up; its proportional
//   term never moves the rate more than kMaxProportional.
// The whole rate stays within kMaxCorrection of 1.
//
// Threads: one, the consumer's; no allocation, no lock.
#include <cstdint>

namespace vm {

class FillRateControl {
public:
    static constexpr double kMaxCorrection = 0.001;
    // With the drain, the most the rate leaves the drift estimate: 140 ppm.
    static constexpr double kMaxProportional = 0.000060;
    static constexpr double kDrainRate = 0.000080;
    static constexpr double kWindowSeconds = 0.25;
    static constexpr double kStepSeconds = 0.012;
    static constexpr double kJitterSeconds = 0.024;
    static constexpr double kLinearSeconds = 0.012;
    // Slow: the fill measured before each period moves by whole packets as the packets' phase
    // against the periods slides, and each packet moves the rate by only a few tens of ppm.
    static constexpr double kLoopSeconds = 180;

    // Starts again at rate 1, the drift unknown and no excess, for a buffer at `sampleRate`.
    void reset(std::uint32_t sampleRate);
    // The fill (frames held) before the coming period of `periodFrames` was taken, and the fill
    // wanted there; answers the rate from now on. A period more than a millisecond longer or
    // shorter than the last (the server's quantum changed) starts the window again.
    double update(double fillFrames, double targetFrames, std::uint32_t periodFrames);
    double rate() const { return rate_; }
    // The estimate of the producer's clock against the consumer's (0.0001: 100 ppm fast).
    double drift() const { return drift_; }
    // What steps left over the target (frames, less than 0 under it) and the rate still drains.
    double excess() const { return excess_; }

private:
    void startWindow();

    double sampleRate_ = 1;
    double rate_ = 1.0;
    double drift_ = 0;
    double drain_ = 0;  // the part of the rate that drains the excess
    double excess_ = 0;
    double lastMean_ = 0;
    bool haveLast_ = false;
    std::uint32_t lastPeriod_ = 0;
    double windowFrames_ = 0;   // the consumer's frames at rate 1 in this window so far
    double weightedError_ = 0;  // the fill's distance from the target, times those frames
    double lowest_ = 0;
    double highest_ = 0;
};

}  // namespace vm
