#pragma once
// Lets a line that may repeat many times a second (a dropped packet, an under-run) reach the
// debug log at most once per interval: the first event is written at once, later ones only when
// the interval since the last written line has passed. Lock-free; any thread may ask.
#include "platform/core/DispatchClock.h"

#include <atomic>
#include <limits>

namespace vm {

class LogRateLimit {
public:
    explicit LogRateLimit(DispatchClock::duration interval) : interval_(interval.count()) {}

    // True when a line may be written now; the caller writes it (with the counts it carries).
    bool due() {
        const auto now = DispatchClock::now().time_since_epoch().count();
        auto last = last_.load(std::memory_order_relaxed);
        if (last != kNever && now - last < interval_) {
            return false;
        }
        return last_.compare_exchange_strong(last, now, std::memory_order_relaxed);
    }

private:
    static constexpr DispatchClock::rep kNever = std::numeric_limits<DispatchClock::rep>::min();
    const DispatchClock::rep interval_;
    std::atomic<DispatchClock::rep> last_{kNever};
};

}  // namespace vm
