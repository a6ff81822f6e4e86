#include "platform/audio/FillRateControl.h"

#include <algorithm>

namespace vm {

FillRateControl::FillRateControl() { spa_dll_init(&dll_); }

void FillRateControl::reset(std::uint32_t periodFrames, std::uint32_t sampleRate) {
    spa_dll_init(&dll_);
    periodFrames_ = std::max<std::uint32_t>(periodFrames, 1);
    sampleRate_ = std::max<std::uint32_t>(sampleRate, 1);
    spa_dll_set_bw(&dll_, SPA_DLL_BW_MIN, periodFrames_, sampleRate_);
    rate_ = 1.0;
}

double FillRateControl::update(double fillFrames, double targetFrames, std::uint32_t periodFrames) {
    if (periodFrames != periodFrames_ && periodFrames > 0) {
        // A new period length (the server changed its quantum): the loop keeps its state.
        periodFrames_ = periodFrames;
        spa_dll_set_bw(&dll_, SPA_DLL_BW_MIN, periodFrames_, sampleRate_);
    }
    // One period's worth of error at most, so a late burst of frames cannot swing the rate.
    const double limit = double(periodFrames_);
    const double error = std::clamp(targetFrames - fillFrames, -limit, limit);
    rate_ = spa_dll_update(&dll_, error);
    const double limited = std::clamp(rate_, 1 - kMaxCorrection, 1 + kMaxCorrection);
    if (limited != rate_) {
        // The rate is 1 - (z2 + z3): the integrator takes what keeps it at the limit.
        dll_.z3 = 1 - limited - dll_.z2;
        rate_ = limited;
    }
    return rate_;
}

}  // namespace vm
