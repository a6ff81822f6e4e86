#pragma once
// How many discovery announcements are let through: each sender (by address) may send a short
// burst, then a few a second, and all senders together a bounded number a second, so that no host
// of the network, nor many hosts at once, can make the program parse and list without end. A
// radio announces itself once a second. Token buckets on the dispatch clock; the table of senders
// is bounded too (the idle ones go first). Not thread-safe: one queue asks.
#include "platform/core/DispatchClock.h"

#include <cstddef>
#include <string>
#include <unordered_map>

namespace vm {

class AnnouncementBudget {
public:
    struct Limits {
        double perSender = 10;    // a second, once a sender's burst is spent
        double senderBurst = 20;  // at once
        double total = 200;       // a second, all senders together
        double totalBurst = 400;
        std::size_t mostSenders = 1024;
    };

    AnnouncementBudget() : AnnouncementBudget(Limits{}) {}
    explicit AnnouncementBudget(Limits limits);

    // True when an announcement of `sender` may be handled now (it is counted); false when it is
    // to be dropped.
    bool take(const std::string& sender, DispatchClock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        DispatchClock::time_point last;
    };
    static bool take(Bucket& bucket, double rate, double burst, DispatchClock::time_point now);
    void makeRoomForASender(DispatchClock::time_point now);

    Limits limits_;
    Bucket total_;
    std::unordered_map<std::string, Bucket> senders_;
};

}  // namespace vm
