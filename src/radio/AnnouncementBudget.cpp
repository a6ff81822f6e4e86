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

void AnnouncementBudget::setKnownRadios(const std::vector<AnnouncedRadio>& radios) {
    std::vector<KnownRadio> known;
    for (const auto& entry : radios) {
        // Plain names: clang 14 cannot capture a structured binding in a lambda.
        const auto& radio = entry.radio;
        const int opened = entry.port;
        const auto same = [&](const KnownRadio& k) {
            return radio.serial.empty() ? k.radio.serial.empty() && k.radio.name == radio.name
                                        : k.radio.announcedBy(radio);
        };
        if (radio.empty()) {
            continue;
        }
        if (const auto listed = std::find_if(known.begin(), known.end(), same);
            listed != known.end()) {
            listed->opened.port = listed->opened.port != 0 ? listed->opened.port : opened;
            continue;
        }
        // A radio known before keeps what it has spent.
        const auto before = std::find_if(known_.begin(), known_.end(), same);
        const Bucket full{limits_.senderBurst, DispatchClock::now()};
        known.push_back(before != known_.end() ? *before
                                               : KnownRadio{radio, {0, full}, {}, full, full});
        KnownRadio& added = known.back();
        if (added.opened.port != opened) {
            // A port only copies named until now is no longer one of the others.
            std::erase_if(added.itself, [&](const PortBucket& p) { return p.port == opened; });
            added.opened = {opened, full};
        }
    }
    known_ = std::move(known);
}

// Each port the radio is announced with under its name has a bucket of its own, which starts
// full: a copy of its announcement naming another port, sent as fast as it can be, spends only
// its own. The port it was opened at always has its bucket; past a few other ports, the others of
// its serial number pay.
AnnouncementBudget::Bucket* AnnouncementBudget::knownBucket(const AnnouncedRadio& announced,
                                                            DispatchClock::time_point now) {
    Bucket* others = nullptr;
    for (KnownRadio& known : known_) {
        const RadioIdentity& radio = known.radio;
        const bool ours = radio.serial.empty() ? radio.name == announced.radio.name
                                               : radio.announcedBy(announced.radio);
        if (ours && radio.name != announced.radio.name) {
            return &known.renamed;
        }
        if (ours && known.opened.port != 0 && announced.port == known.opened.port) {
            return &known.opened.bucket;
        }
        if (ours) {
            auto& ports = known.itself;
            const auto found = std::find_if(ports.begin(), ports.end(), [&](const auto& p) {
                return p.port == announced.port;
            });
            if (found != ports.end()) {
                return &found->bucket;
            }
            if (ports.size() >= kMostPorts) {
                return &known.others;
            }
            ports.push_back({announced.port, {limits_.senderBurst, now}});
            return &ports.back().bucket;
        }
        if (!others && !radio.serial.empty() && radio.serial == announced.radio.serial) {
            others = &known.others;
        }
    }
    return others;
}

bool AnnouncementBudget::take(const std::string& sender,
                              const std::optional<AnnouncedRadio>& announced,
                              DispatchClock::time_point now) {
    if (Bucket* known = announced ? knownBucket(*announced, now) : nullptr) {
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
