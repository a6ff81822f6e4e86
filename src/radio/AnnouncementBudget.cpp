// Token buckets for the discovery announcements, per sender and for all senders together.
#include "radio/AnnouncementBudget.h"

#include <algorithm>

namespace vm {

AnnouncementBudget::AnnouncementBudget(Limits limits)
    : limits_(limits), total_{limits.totalBurst, DispatchClock::now()} {}

bool AnnouncementBudget::take(Bucket& bucket, double rate, double burst,
                              DispatchClock::time_point now) {
    const double elapsed = std::max(0.0, Seconds(now - bucket.last).count());
    bucket.tokens = std::min(burst, bucket.tokens + elapsed * rate);
    bucket.last = now;
    if (bucket.tokens < 1) {
        return false;
    }
    bucket.tokens -= 1;
    return true;
}

// Senders whose bucket has filled again are forgotten (they start full when heard anew); when
// every sender is busy, all are.
void AnnouncementBudget::makeRoomForASender(DispatchClock::time_point now) {
    const double refill = limits_.senderBurst / limits_.perSender;
    std::erase_if(senders_, [&](const auto& entry) {
        return Seconds(now - entry.second.last).count() >= refill;
    });
    if (senders_.size() >= limits_.mostSenders) {
        senders_.clear();
    }
}

bool AnnouncementBudget::take(const std::string& sender, DispatchClock::time_point now) {
    auto found = senders_.find(sender);
    if (found == senders_.end()) {
        if (senders_.size() >= limits_.mostSenders) {
            makeRoomForASender(now);
        }
        found = senders_.emplace(sender, Bucket{limits_.senderBurst, now}).first;
    }
    if (!take(found->second, limits_.perSender, limits_.senderBurst, now)) {
        return false;
    }
    return take(total_, limits_.total, limits_.totalBurst, now);
}

}  // namespace vm
