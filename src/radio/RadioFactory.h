#pragma once
// Discovery of the radios on the local network: listens for their announcements on UDP port
// 4992, keeps one record per serial number, ages out radios that fall silent (a warning after
// 5 s, removal after 30 s) and tells `radioListChanged` when the list changes (with the record
// added or replaced last, or none after removals).
//
// Whatever the network sends, the work stays bounded: announcements beyond a sender's budget (and
// the budget of all senders together, AnnouncementBudget) are dropped on the socket's queue before
// they reach the main queue, while the radios the program knows (the open one or the one it waits
// for, the saved one) have budgets of their own; the table holds at most kMostRadios radios, the
// one heard longest ago making room for a newcomer, except the radios to keep; and the list change
// is told at most once per kListChangeInterval, for every change since.
//
// Any host can announce any serial number, and send it from any source address. An announcement
// is the radio's own only from the address it names (its "ip"): one sent from another address is
// ignored before the budget, with a line in the log at most once a minute. The record of the
// radio the program holds (or, holding none, of the saved one) is replaced only by an
// announcement of it as it was chosen (from its address with its model, and its name unless it
// is open): while it is open, always; otherwise as long as it has been heard within
// kSilenceWarning (a radio that moved, or a host that says it is the radio, is listed once the
// radio has fallen silent). Another host announcing its serial number is logged once per sender
// address. A copy of its announcement that names another port does not replace its record
// either: the port is kept among the radio's announced ports, which the program tries when a
// connection fails. The port the radio was opened at last is apart: it stays among those ports
// (first) whatever copies name, an announcement naming it replaces a record that names another,
// and a record that names it is never replaced by one naming another.
//
// Built once on the main thread: the socket reports, the ageing timer and the list changes run on
// the main queue. The list may be read from any thread.
#include "net/UdpSocket.h"
#include "net/UdpSocketDelegate.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/Event.h"
#include "platform/core/LogRateLimit.h"
#include "platform/core/Mutex.h"
#include "radio/AnnouncementBudget.h"
#include "radio/DiscoveredRadios.h"
#include "radio/RadioIdentity.h"
#include "radio/RadioInstance.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vm {

// The DoroLink server's list of remote radios changed (posted by the server; object: the last
// radio of a new list, or none).
inline constexpr const char* kAvailableRadioListChanged =
    "com.velmorasoftware.doro.available_radio_list_changed";

class RadioFactory : public UdpSocketDelegate,
                     public DiscoveredRadios,
                     public std::enable_shared_from_this<RadioFactory> {
public:
    static constexpr std::uint16_t kDiscoveryPort = 4992;
    static constexpr double kSilenceWarning = 5.0;
    static constexpr double kSilenceTimeout = 30.0;
    // Many times what an operator owns; the radios to keep are never dropped to make room.
    static constexpr std::size_t kMostRadios = 64;
    static constexpr std::chrono::milliseconds kListChangeInterval{250};

    // Starts listening on `port` of every interface (0: any free port, for tests); nullptr, with
    // a log line, when the port cannot be bound.
    static std::shared_ptr<RadioFactory> create(std::uint16_t port = kDiscoveryPort);
    ~RadioFactory() override;

    // The port the listener bound.
    std::uint16_t localPort() const { return localPort_; }
    // A snapshot of the records, in no particular order.
    std::vector<std::shared_ptr<RadioInstance>> availableRadioInstances() const override;
    // Enters one announcement, sent from the address `sender`, into the table.
    void radioFound(std::shared_ptr<RadioInstance> record, const std::string& sender = "");

    // The radios the program knows.
    struct KeptRadios {
        RadioIdentity held;  // the open radio, or the lost one the program waits for
        bool heldOpen = false;
        RadioIdentity saved;  // the radio opened last, as saved (perhaps by name only)
        int savedPort = 0;    // the command port it was opened at last (0: not known)
    };
    // From now on: their announcements have budgets of their own; neither is dropped to make
    // room (the saved one by serial number, or the one of its name heard last); and the held
    // radio's record (or the saved one's) is kept from other hosts.
    void keepRadios(KeptRadios kept);
    // The command ports to try for `radio` (as the program holds or saved it): the one it was
    // opened at last, its record's, then the others that announcements of it named within
    // kSilenceTimeout, most recent first.
    std::vector<int> announcedPorts(const RadioIdentity& radio) const;
    // The record of a serial number replaced by an edited copy; false without such a record.
    bool editRecord(const std::string& serial, const RadioRecordEdit& edit) override;
    // The ageing step, every second.
    void radioTimeoutCheck();
    // Empties the table, closes the socket and stops the timer.
    void close();

    void udpSocketDidReceiveData(UdpSocket& sock, const Bytes& data, const SocketAddress& address,
                                 const std::any& filterContext) override;

    int debugLogLevel = 0;  // kept; not consulted
    // The list changed, on the main queue: the record added or replaced last, or none after
    // removals.
    Event<std::shared_ptr<RadioInstance>> radioListChanged;

private:
    struct Private {};

public:
    explicit RadioFactory(Private) {}

private:
    bool start(std::uint16_t port);
    // On the socket's queue: whether the sender's announcement is handled.
    bool withinBudget(const Bytes& data, const SocketAddress& address);
    // The radio whose record other hosts cannot replace: the held one, else the saved one.
    const RadioIdentity& guarded() const;
    // Under the lock: the port the guarded radio was opened at last (0: not known).
    int openedPort() const;
    // Under the lock: whether the record, announced by `sender`, is kept out of the table as
    // another host announcing the guarded radio's serial number (logged once per sender), or as
    // a copy of its announcement naming another port (kept among its announced ports).
    bool fromAnotherHost(const RadioInstance& known, const RadioInstance& record,
                         const std::string& sender);
    // Under the lock: `port`, named by a copy of the guarded radio's announcement (`known` its
    // record), is kept among its announced ports (logged once per port).
    void keepOtherPort(const RadioInstance& known, int port, const std::string& from,
                       DispatchClock::time_point now);
    // Under the lock: the radio heard longest ago that is not kept leaves the table.
    void makeRoom();
    // The list change told, at most once per interval.
    void listChanged(std::shared_ptr<RadioInstance> record);
    void postListChange();

    std::shared_ptr<UdpSocket> udpSocket_;
    DispatchQueuePtr socketQueue_;
    AnnouncementBudget budget_;  // the socket queue's
    std::size_t dropped_ = 0;  // the socket queue's: announcements over the budget, not logged yet
    LogRateLimit dropLog_{std::chrono::seconds(10)};
    // The socket queue's: announcements sent from another address than the one they name.
    std::size_t misaddressed_ = 0;
    LogRateLimit misaddressedLog_{std::chrono::minutes(1)};
    DispatchSourcePtr timeoutTimer_;
    std::uint16_t localPort_ = 0;
    mutable Mutex mutex_;  // guards the table
    std::map<std::string, std::shared_ptr<RadioInstance>> discoveredRadios_;
    KeptRadios kept_;
    // The senders logged as other hosts announcing the guarded radio's serial number.
    std::set<std::string> otherHostsLogged_;
    // The other ports that copies of the guarded radio's announcement named (a few, latest last).
    struct AnnouncedPort {
        int port;
        DispatchClock::time_point heard;
    };
    static constexpr std::size_t kMostPorts = 4;
    std::vector<AnnouncedPort> otherPorts_;
    std::set<int> otherPortsLogged_;
    // The list change waiting to be posted, and when the last one was.
    bool postQueued_ = false;
    std::shared_ptr<RadioInstance> changed_;
    DispatchClock::time_point lastPost_{};
};

}  // namespace vm
