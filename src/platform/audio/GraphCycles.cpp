/*
 * Decides per process call whether a source serves it and how long the graph ran on without the
 * stream, judged against the position, duration and time of the last call served.
 */
#include "platform/audio/GraphCycles.h"

#include <algorithm>

namespace vm {

GraphCycles::Call GraphCycles::call(const GraphClock& clock, std::uint64_t now, bool source) {
    Call call;
    double secondsPerSample = 0;
    if (clock.rateDenom > 0) {
        secondsPerSample = double(clock.rateNum) / clock.rateDenom;
        call.cycleSeconds = double(clock.duration) * secondsPerSample;
    }
    // An unserved call returns before the state below is updated, so missed time is still measured
    // from the last served cycle. At 48000 Hz with 1024-sample cycles, an eighth is about 2.7 ms,
    // so the 1 ms cap sets the burst.
    if (source && served_) {
        const auto burst = std::uint64_t(
            std::min(call.cycleSeconds * kBurstCycles, kLongestBurstGapSeconds) * 1e9);
        if (clock.position == lastPosition_ || now < lastServedAt_ + burst) {
            return {false, 0, call.cycleSeconds};
        }
    }
    // Last served at 1000 for 256 samples, now at 1768: 512 samples missed.
    if (served_ && clock.position > lastPosition_ + lastDuration_) {
        call.missedSeconds =
            double(clock.position - lastPosition_ - lastDuration_) * secondsPerSample;
    }
    served_ = true;
    lastPosition_ = clock.position;
    lastDuration_ = clock.duration;
    lastServedAt_ = now;
    return call;
}

}  // namespace vm
