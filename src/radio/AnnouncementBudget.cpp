// Token buckets for the discovery announcements: per sender, for all senders together, and for
// the radios the program knows.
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

void AnnouncementBudget::setKnownRadios(const std::vector<RadioIdentity>& radios) {
    std::vector<KnownRadio> known;
    for (const RadioIdentity& radio : radios) {
        const auto same = [&](const KnownRadio& k) {
            return radio.serial.empty() ? k.radio.serial.empty() && k.radio.name == radio.name
                                        : k.radio.announcedBy(radio);
        };
        if (radio.empty() || std::any_of(known.begin(), known.end(), same)) {
            continue;
        }
        // A radio known before keeps what it has spent.
        const auto before = std::find_if(known_.begin(), known_.end(), same);
        const Bucket full{limits_.senderBurst, DispatchClock::now()};
        known.push_back(before != known_.end() ? *before : KnownRadio{radio, full, full});
    }
    known_ = std::move(known);
}

AnnouncementBudget::Bucket* AnnouncementBudget::knownBucket(const RadioIdentity& announced) {
    Bucket* others = nullptr;
    for (KnownRadio& known : known_) {
        const RadioIdentity& radio = known.radio;
        if (radio.serial.empty() ? radio.name == announced.name : radio.announcedBy(announced)) {
            return &known.itself;
        }
        if (!others && !radio.serial.empty() && radio.serial == announced.serial) {
            others = &known.others;
        }
    }
    return others;
}

bool AnnouncementBudget::take(const std::string& sender,
                              const std::optional<RadioIdentity>& announced,
                              DispatchClock::time_point now) {
    if (Bucket* known = announced ? knownBucket(*announced) : nullptr) {
        return take(*known, limits_.perSender, limits_.senderBurst, now);
    }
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
