#include "platform/audio/GraphCycles.h"

namespace vm {

GraphCycles::Call GraphCycles::call(const GraphClock& clock, std::uint64_t now, bool source) {
    if (source) {
        const bool again = served_ && clock.position == lastPosition_;
        const bool catchingUp = clock.nextNsec > clock.nsec && now > clock.nextNsec;
        if (again || catchingUp) {
            return {false, 0};
        }
    }
    Call call;
    if (clock.rateDenom > 0) {
        const double secondsPerSample = double(clock.rateNum) / clock.rateDenom;
        call.cycleSeconds = double(clock.duration) * secondsPerSample;
        if (served_ && clock.position > lastPosition_ + lastDuration_) {
            call.missedSeconds =
                double(clock.position - lastPosition_ - lastDuration_) * secondsPerSample;
        }
    }
    served_ = true;
    lastPosition_ = clock.position;
    lastDuration_ = clock.duration;
    return call;
}

}  // namespace vm
