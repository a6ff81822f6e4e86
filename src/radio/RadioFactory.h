#pragma once
// Discovery of the radios on the local network: listens for their announcements on UDP port
// 4992, keeps one record per serial number, ages out radios that fall silent (a warning after
// 5 s, removal after 30 s) and posts "com.velmorasoftware.doro.available_radio_list_changed"
// when the list changes (object: the record added or replaced last, or none after removals).
//
// Whatever the network sends, the work stays bounded: announcements beyond a sender's budget (and
// the budget of all senders together, AnnouncementBudget) are dropped on the socket's queue before
// they reach the main queue; the table holds at most kMostRadios radios, the one heard longest ago
// making room for a newcomer, except the radios to keep (the open one, the saved one); and the
// list change is posted at most once per kListChangeInterval, for every change since.
//
// Built once on the main thread: the socket reports, the ageing timer and the posts run on the
// main queue. The list may be read from any thread.
#include "net/UdpSocket.h"
#include "net/UdpSocketDelegate.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/LogRateLimit.h"
#include "radio/AnnouncementBudget.h"
#include "radio/DiscoveredRadios.h"
#include "radio/RadioInstance.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vm {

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
    // Enters one announcement into the table.
    void radioFound(std::shared_ptr<RadioInstance> record);
    // The radios never dropped to make room: the one of this serial number (the open radio) and
    // the one of this name heard last (the saved radio). Empty texts keep none.
    void keepRadios(std::string serial, std::string name);
    // The record of a serial number replaced by an edited copy; false without such a record.
    bool editRecord(const std::string& serial, const RadioRecordEdit& edit) override;
    // The ageing step, every second.
    void radioTimeoutCheck();
    // Empties the table, closes the socket and stops the timer.
    void close();

    void udpSocketDidReceiveData(UdpSocket& sock, const Bytes& data, const SocketAddress& address,
                                 const std::any& filterContext) override;

    int debugLogLevel = 0;  // kept; not consulted

private:
    struct Private {};

public:
    explicit RadioFactory(Private) {}

private:
    bool start(std::uint16_t port);
    // On the socket's queue: whether the sender's announcement is handled.
    bool withinBudget(const SocketAddress& address);
    // Under the lock: the radio heard longest ago that is not kept leaves the table.
    void makeRoom();
    // The list change posted, at most once per interval.
    void listChanged(std::shared_ptr<RadioInstance> record);
    void postListChange();

    std::shared_ptr<UdpSocket> udpSocket_;
    DispatchQueuePtr socketQueue_;
    AnnouncementBudget budget_;  // the socket queue's
    std::size_t dropped_ = 0;  // the socket queue's: announcements over the budget, not logged yet
    LogRateLimit dropLog_{std::chrono::seconds(10)};
    DispatchSourcePtr timeoutTimer_;
    std::uint16_t localPort_ = 0;
    mutable std::mutex mutex_;  // guards the table
    std::map<std::string, std::shared_ptr<RadioInstance>> discoveredRadios_;
    std::string keptSerial_, keptName_;
    // The list change waiting to be posted, and when the last one was.
    bool postQueued_ = false;
    std::shared_ptr<RadioInstance> changed_;
    DispatchClock::time_point lastPost_{};
};

}  // namespace vm
