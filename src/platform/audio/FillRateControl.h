#pragma once
// Holds a buffer between two clocks at a steady fill by the rate at which its consumer takes the
// frames (more than 1 drains the buffer faster), and tells apart the two things that move the
// fill: the clocks drifting apart (a slow ramp, a few frames a second) and a step (the consumer
// stalled and took nothing for a while, packets were lost, the consumer's period changed).
//
// The fill is judged over windows of kWindowSeconds. A window whose lowest fill is more than
// kStepSeconds over the target is a step up, one whose highest is more than that under it a step
// down: update() then names the whole blocks of kBlockSeconds to drop or to repeat at once (that
// bring the window's mean back to the target), and
// the loop learns nothing from that window, nor from one whose fill spans more than two steps
// (a step inside it, or a burst of late packets). Otherwise the window's mean distance from the
// target feeds a proportional-integral loop, slower than critically damped, whose integral is
// the estimate of the clocks' drift: it settles on the drift without overshoot, and a fill that
// jitters moves the rate by a few ppm a frame. The rate stays within kMaxCorrection of 1 (at that
// limit the integral is held back to it, so a long excursion is not wound up into a swing the other
// way).
//
// Threads: one, the consumer's; no allocation, no lock.
#include <cstdint>

namespace vm {

class FillRateControl {
public:
    static constexpr double kMaxCorrection = 0.001;
    static constexpr double kWindowSeconds = 0.25;
    static constexpr double kStepSeconds = 0.012;
    static constexpr double kBlockSeconds = 0.001;
    // The loop's time constant: the drift estimate reaches 95 % of a new drift in about four.
    static constexpr double kLoopSeconds = 30;

    // What a period's update asks of the consumer besides the rate: frames to drop from the
    // buffer (positive) or to play again (negative), whole blocks, at once.
    struct Step {
        double rate = 1.0;
        std::int64_t correction = 0;
    };

    // Starts again at rate 1, the drift unknown, for a buffer at `sampleRate`.
    void reset(std::uint32_t sampleRate);
    // The fill (frames held) before the coming period of `periodFrames` was taken, and the fill
    // wanted there. A period more than a block longer or shorter than the last (the server's
    // quantum changed) starts the window again: its target moved with it, a step if anything.
    Step update(double fillFrames, double targetFrames, std::uint32_t periodFrames);
    double rate() const { return rate_; }
    // The estimate of the producer's clock against the consumer's (0.0001: 100 ppm fast).
    double drift() const { return drift_; }

private:
    void startWindow();

    double sampleRate_ = 1;
    double rate_ = 1.0;
    double drift_ = 0;
    std::uint32_t lastPeriod_ = 0;
    double windowFrames_ = 0;   // the consumer's frames at rate 1 in this window so far
    double weightedError_ = 0;  // the fill's distance from the target, times those frames
    double lowest_ = 0;
    double highest_ = 0;
};

}  // namespace vm
