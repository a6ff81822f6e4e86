#include "platform/audio/FillRateControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vm {

void FillRateControl::reset(std::uint32_t sampleRate) {
    sampleRate_ = std::max<std::uint32_t>(sampleRate, 1);
    rate_ = 1.0;
    drift_ = 0;
    drain_ = 0;
    excess_ = 0;
    haveLast_ = false;
    lastPeriod_ = 0;
    startWindow();
}

void FillRateControl::startWindow() {
    windowFrames_ = 0;
    weightedError_ = 0;
    lowest_ = std::numeric_limits<double>::infinity();
    highest_ = -std::numeric_limits<double>::infinity();
}

double FillRateControl::update(double fillFrames, double targetFrames, std::uint32_t periodFrames) {
    // The resampler asks for a frame more or less from period to period; another quantum of the
    // server moves the period (and the target) by more than a millisecond.
    if (std::fabs(double(periodFrames) - double(lastPeriod_)) > 0.001 * sampleRate_) {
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
        return rate_;
    }
    const double seconds = windowFrames_ / sampleRate_;
    const double mean = weightedError_ / windowFrames_;
    // What the drain took from the fill in this window.
    const double drained = drain_ * windowFrames_;
    excess_ = excess_ > 0 ? std::max(0.0, excess_ - drained) : std::min(0.0, excess_ - drained);
    const bool clean = highest_ - lowest_ <= kJitterSeconds * sampleRate_;
    startWindow();
    if (!clean) {
        return rate_;
    }
    if (haveLast_ && std::fabs(mean - (lastMean_ - drained)) > kStepSeconds * sampleRate_) {
        excess_ += mean - (lastMean_ - drained);
    }
    lastMean_ = mean;
    haveLast_ = true;
    // The loop on the fill less the excess; the integral learns only near the target.
    const double distance = mean - excess_;
    const double linear = kLinearSeconds * sampleRate_;
    const double a = 1.0 / kLoopSeconds;
    const double kp = 2 * a / sampleRate_;  // critically damped
    const double ki = a * a / sampleRate_;
    drift_ += ki * std::clamp(distance, -linear, linear) * seconds;
    const double proportional = std::clamp(kp * distance, -kMaxProportional, kMaxProportional);
    drain_ = excess_ > 0 ? kDrainRate : excess_ < 0 ? -kDrainRate : 0;
    const double wanted = drift_ + proportional + drain_;
    const double limited = std::clamp(wanted, -kMaxCorrection, kMaxCorrection);
    if (limited != wanted) {
        // At the limit the estimate is held back to it: a long excursion is not wound up.
        drift_ = std::clamp(limited - proportional - drain_, -kMaxCorrection, kMaxCorrection);
    }
    rate_ = 1 + limited;
    return rate_;
}

}  // namespace vm
