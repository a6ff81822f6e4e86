#pragma once
// The life of a session: the radio opened with the controller as its delegate, the connection
// states it reports acted on (the GUI bind with the saved client id once connected, the start-up
// chain once bound, the operator's answer when the radio has no room for another GUI client, the
// end of the session), the slices and panadapters the radio reports listed in the session when
// they are this client's, and the end of the session. The rooms hear all of it from the session
// (ClientSession::subscribe); what the operator is told, and the profile loads, go through the
// host. Main thread.
#include "platform/core/DispatchQueue.h"
#include "platform/core/Event.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Radio.h"
#include "radio/RadioDelegate.h"
#include "session/SessionHost.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vm {

class ClientSession;
class Panafall;
class SessionDaxStreams;
class SessionRadioReports;
class Slice;
struct Notification;
struct RadioInstance;

class SessionController : public RadioDelegate,
                          public std::enable_shared_from_this<SessionController> {
public:
    struct Options {
        std::string programName;
        // The debug switch: more log lines, and the session's own at level 2.
        std::function<bool()> debug;
        // What a new session attaches to read the radio's objects.
        Radio::Attach attach;
        // Where the GUI bind runs, away from the main queue.
        DispatchQueuePtr bindQueue;
    };

    static std::shared_ptr<SessionController> create(std::shared_ptr<ClientSession> session,
                                                     std::weak_ptr<SessionHost> host,
                                                     Options options);
    ~SessionController() override;
    SessionController(const SessionController&) = delete;
    SessionController& operator=(const SessionController&) = delete;

    // Opens the radio at `ip`:`port`; a session that has not finished opening is closed first.
    // False when no session could be made.
    bool connectToDoroRadio(const std::shared_ptr<RadioInstance>& radio, const std::string& ip,
                            std::uint16_t port, bool wan);
    void radioConnectionStateChange(const std::shared_ptr<Radio>& radio,
                                    std::uint32_t state) override;
    // The single end of every session: the rooms let go, the lists are emptied and the radio's
    // connection closed; `keepUntilDisconnected` is let go once it has closed. With the display
    // gone (the program ends without it) the rooms are not told: all they would change is on a
    // screen that is no more, and a window touched then could end the process before it is done.
    void radioClosed(std::shared_ptr<void> keepUntilDisconnected = nullptr,
                     bool displayGone = false);
    // Asks the radio to remove this client's slices and panadapters; does not wait.
    void removeOurResourcesFromRadio();
    // The program is quitting: a session that is not yet bound is not bound any more, and the
    // start-up chain tells the radio nothing more (no further profile load, subscription or
    // station name), so the radio gives this client nothing after the quit has cleaned up.
    void stopStartups();

    // The radio's reports of a slice or panadapter made or dropped (its events `sliceCreated`
    // and `sliceDeleted`, "PanafallCreated"...): listed in the session, or dropped from it, when
    // they are this client's.
    void sliceCreatedNotification(const std::shared_ptr<Slice>& slice);
    void sliceDeletedNotification(const std::shared_ptr<Slice>& slice);
    void panafallCreatedNotification(const Notification& notification);
    void panafallDeletedNotification(const Notification& notification);

    // "1 day, 02:03:04" since the radio was opened.
    std::string connectTimeString() const;

private:
    SessionController(std::shared_ptr<ClientSession> session, std::weak_ptr<SessionHost> host,
                      Options options);
    bool debug() const { return options_.debug && options_.debug(); }
    // Listens to the reports of the session of `radio`.
    void listenToRadio(const std::shared_ptr<Radio>& radio);
    void stopListening();
    void guiBind(const std::weak_ptr<Radio>& radio);
    std::string savedClientId(const Radio& radio) const;
    void askRadioInUse(const std::shared_ptr<Radio>& radio);
    void startupRadio(const std::shared_ptr<Radio>& radio);
    void finishStartup(const std::shared_ptr<Radio>& radio);
    // The name of the open radio, "" without one.
    std::string ourRadioName() const;
    bool isOurs(const Slice& slice, const char* report) const;

    std::shared_ptr<ClientSession> session_;
    std::weak_ptr<SessionHost> host_;
    Options options_;
    std::vector<NotificationCenter::Token> listening_;
    std::vector<EventSubscription> slicesHeard_;
    std::shared_ptr<SessionDaxStreams> daxStreams_;
    std::unique_ptr<SessionRadioReports> radioReports_;
    std::optional<std::chrono::system_clock::time_point> connectionStart_;
    // Read on the bind queue too.
    std::atomic<bool> startupsStopped_{false};
};

}  // namespace vm
