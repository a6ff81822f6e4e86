#include "platform/audio/FillRateControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vm {

namespace {

// Damping above 1: the drift estimate approaches a new drift from one side.
constexpr double kDamping = 1.25;

}  // namespace

void FillRateControl::reset(std::uint32_t sampleRate) {
    sampleRate_ = std::max<std::uint32_t>(sampleRate, 1);
    rate_ = 1.0;
    drift_ = 0;
    lastPeriod_ = 0;
    startWindow();
}

void FillRateControl::startWindow() {
    windowFrames_ = 0;
    weightedError_ = 0;
    lowest_ = std::numeric_limits<double>::infinity();
    highest_ = -std::numeric_limits<double>::infinity();
}

FillRateControl::Step FillRateControl::update(double fillFrames, double targetFrames,
                                              std::uint32_t periodFrames) {
    // The resampler asks for a frame more or less from period to period; another quantum of the
    // server moves the period (and the target) by more than a block.
    if (std::fabs(double(periodFrames) - double(lastPeriod_)) > kBlockSeconds * sampleRate_) {
        lastPeriod_ = periodFrames;
        startWindow();
    }
    const double error = fillFrames - targetFrames;
    lowest_ = std::min(lowest_, error);
    highest_ = std::max(highest_, error);
    const double frames = periodFrames / rate_;
    windowFrames_ += frames;
    weightedError_ += error * frames;
    if (windowFrames_ < kWindowSeconds * sampleRate_) {
        return {rate_, 0};
    }
    const double seconds = windowFrames_ / sampleRate_;
    const double step = kStepSeconds * sampleRate_;
    const double block = std::max(1.0, std::round(kBlockSeconds * sampleRate_));
    // The mean is what the loop holds at the target, and what a step brings back to it.
    const double mean = weightedError_ / windowFrames_;
    Step result{rate_, 0};
    if (lowest_ > step) {
        result.correction = std::int64_t(std::floor(mean / block) * block);
    } else if (highest_ < -step) {
        result.correction = -std::int64_t(std::floor(-mean / block) * block);
    } else if (highest_ - lowest_ <= 2 * step) {
        // A surplus is drained by a faster rate. A window that spans more than two steps holds
        // one (the next window shows it whole) or a burst of late packets: it teaches nothing.
        const double measured = std::clamp(mean, -step, step);
        const double a = 1.0 / kLoopSeconds;
        const double kp = 2 * kDamping * a / sampleRate_;
        const double ki = a * a / sampleRate_;
        drift_ += ki * measured * seconds;
        const double proportional = kp * measured;
        const double wanted = drift_ + proportional;
        const double limited = std::clamp(wanted, -kMaxCorrection, kMaxCorrection);
        if (limited != wanted) {
            drift_ = std::clamp(limited - proportional, -kMaxCorrection, kMaxCorrection);
        }
        rate_ = 1 + limited;
        result.rate = rate_;
    }
    startWindow();
    return result;
}

}  // namespace vm
