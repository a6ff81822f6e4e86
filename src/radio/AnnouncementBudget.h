#pragma once
// How many discovery announcements are let through: each sender (by address) may send a short
// burst, then a few a second, and all senders together a bounded number a second, so that no host
// of the network, nor many hosts at once, can make the program parse and list without end. A
// radio announces itself once a second. Token buckets on the dispatch clock; the table of senders
// is bounded too (the idle ones go first).
//
// The radios the program knows (the open one, the one it waits for, the saved one) are apart: the
// announcements that say they come from such a radio (its serial number, address, model and
// name) have budgets of their own, one for the port it was opened at (whatever else is
// announced) and one for each other port they name (a few), and so do those from its address
// with its model under another name (the radio renamed, or a copy), and the other announcements
// of its serial number. A flood of other radios, from whatever address (a UDP
// source address is forged at will), never crowds them out; a host that announces a known serial
// number as another radio spends only the budget of those others, and one that copies the radio's
// announcement naming another port or name only the budget of that copy. Not thread-safe: one
// queue asks.
#include "platform/core/DispatchClock.h"
#include "radio/RadioIdentity.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

    // The radios known from now on, each with the command port it was opened at (0: none known; a
    // radio known only by name, as a saved radio of an older preferences file is, is matched by
    // its name). Each has a burst and a rate as a sender has, for itself and for the others of its
    // serial number.
    void setKnownRadios(const std::vector<AnnouncedRadio>& radios);

    // True when an announcement of `sender`, saying `announced` (nothing when it could not be
    // read), may be handled now (it is counted); false when it is to be dropped.
    bool take(const std::string& sender, const std::optional<AnnouncedRadio>& announced,
              DispatchClock::time_point now);

    // The ports of a known radio's announcements, besides the one it was opened at, that have
    // budgets of their own; announcements naming yet another port draw from the budget of the
    // other announcements of its serial number.
    static constexpr std::size_t kMostPorts = 4;

private:
    struct Bucket {
        double tokens = 0;
        DispatchClock::time_point last;
    };
    struct PortBucket {
        int port = 0;
        Bucket bucket;
    };
    struct KnownRadio {
        RadioIdentity radio;
        PortBucket opened;               // the port it was opened at, kept whatever else is named
        std::vector<PortBucket> itself;  // by the other ports they name, at most kMostPorts
        Bucket renamed;                  // from its address with its model, under another name
        Bucket others;                   // the other announcements of its serial number
    };
    static bool take(Bucket& bucket, double rate, double burst, DispatchClock::time_point now);
    void makeRoomForASender(DispatchClock::time_point now);
    // The bucket of a known radio that the announcement draws from; null for any other.
    Bucket* knownBucket(const AnnouncedRadio& announced, DispatchClock::time_point now);

    Limits limits_;
    Bucket total_;
    std::unordered_map<std::string, Bucket> senders_;
    std::vector<KnownRadio> known_;
};

}  // namespace vm
