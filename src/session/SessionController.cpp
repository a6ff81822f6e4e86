// Connecting a radio: the session is created with the controller as its delegate, and the
// connection states it reports drive the rest: the GUI bind with the saved client id once
// connected, the start-up chain once bound, the question to the operator when the radio has no
// room for another GUI client, and the end of the session with a word to the operator.
#include "session/SessionController.h"

#include "session/SessionRadioReports.h"

#include "display/Panafall.h"
#include "objects/Slice.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioInstance.h"
#include "radio/RadioPanSliceCommands.h"
#include "session/ClientSession.h"
#include "session/ConnectionTexts.h"

namespace vm {

namespace {

using namespace std::chrono_literals;

constexpr auto kBindDelay = 100ms;
constexpr auto kDisconnectDelay = 100ms;
constexpr auto kFailureDelay = 1s;
constexpr auto kRebindDelay = 5s;

std::string dashes(std::size_t count) { return std::string(count, '-'); }

}  // namespace

std::shared_ptr<SessionController> SessionController::create(std::shared_ptr<ClientSession> session,
                                                             std::weak_ptr<SessionHost> host,
                                                             Options options) {
    return std::shared_ptr<SessionController>(
        new SessionController(std::move(session), std::move(host), std::move(options)));
}

SessionController::SessionController(std::shared_ptr<ClientSession> session,
                                     std::weak_ptr<SessionHost> host, Options options)
    : session_(std::move(session)), host_(std::move(host)), options_(std::move(options)) {}

SessionController::~SessionController() { stopListening(); }

bool SessionController::connectToDoroRadio(const std::shared_ptr<RadioInstance>& radio,
                                           const std::string& ip, std::uint16_t port, bool wan) {
    if (!radio) {
        log("connectToDoroRadio:no radio instance");
        return false;
    }
    log("connectToDoroRadio:[{}] wan:[{}] {}", textOf(radio->serialNum), int(wan), dashes(67));
    // A session that a quicker second choice replaces before it finished opening is ended here,
    // so that two quick choices never leave two sessions with the radio.
    if (session_->radio()) {
        log("connectToDoroRadio:closing the unfinished session:[{}]",
            session_->radio()->radioName().value_or(""));
        radioClosed();
    }
    // The session's own record says whether it is a DoroLink session; `wan` is only logged.
    auto opened = Radio::create(radio, ip, port, weak_from_this(), options_.programName,
                                debug() ? 2 : 1, options_.attach);
    if (!opened) {
        log("connectToDoroRadio:failed");
        return false;
    }
    connectionStart_ = std::chrono::system_clock::now();
    listenToRadio(opened);
    // The new session has reported nothing yet.
    session_->open(std::move(opened));
    return true;
}

void SessionController::radioConnectionStateChange(const std::shared_ptr<Radio>& radio,
                                                   std::uint32_t state) {
    // A session that is no longer the open one (closed, replaced) changes nothing.
    if (!radio || radio != session_->radio()) {
        return;
    }
    if (debug()) {
        const auto instance = radio->radioInstance();
        log("radioConnectionStateChange:name:[{}] call:[{}] sn:[{}] firmware:[{}] state:[{} - {}] "
            "connection time:[{}]",
            instance ? textOf(instance->name) : "", instance ? textOf(instance->callsign) : "",
            instance ? textOf(instance->serialNum) : "", instance ? textOf(instance->version) : "",
            state, connectionStateText(state), connectTimeString());
    }
    // The session reads its state when the report runs, so two quick changes can arrive as two
    // reports of the later state. A state is acted on once; only a refused bind may repeat, as
    // each retry is refused anew.
    if (state == static_cast<std::uint32_t>(session_->connectionState()) &&
        state != kStateTooManyGuiClients) {
        return;
    }
    session_->setConnectionState(static_cast<int>(state));
    const auto host = host_.lock();
    if (!host) {
        return;
    }
    host->sessionStateReported(radio, state);
    std::weak_ptr<SessionHost> weakHost = host_;
    std::weak_ptr<ClientSession> weakSession = session_;
    auto later = [weakHost, weakSession, radio, state](DispatchClock::duration delay) {
        DispatchQueue::main()->after(delay, [weakHost, weakSession, radio, state] {
            const auto ending = weakHost.lock();
            const auto session = weakSession.lock();
            if (ending && session && radio == session->radio()) {
                ending->sessionEnded(radio, state);
            }
        });
    };
    std::weak_ptr<SessionController> weak = weak_from_this();
    switch (state) {
        case kStateDisconnected: later(kDisconnectDelay); break;
        case kStateConnected: {
            log("connected, setGuiClient {}", dashes(54));
            std::weak_ptr<Radio> bound = radio;
            options_.bindQueue->after(kBindDelay, [weak, bound] {
                if (auto self = weak.lock()) {
                    self->guiBind(bound);
                }
            });
            break;
        }
        case kStateConnectedAsGui:
            log("Connected as Gui {}", dashes(61));
            startupRadio(radio);
            break;
        case kStateConnectFailed:
        case kStateDisconnectedByPeer:
        case kStateTimedOut: later(kFailureDelay); break;
        case kStateTooManyGuiClients: askRadioInUse(radio); break;
        default: break;
    }
}

// On the bind queue: the saved client id lets the radio give this program its own settings
// again.
void SessionController::guiBind(const std::weak_ptr<Radio>& weakRadio) {
    if (startupsStopped_) {
        log("guiBind:quitting: not bound");
        return;
    }
    if (const auto radio = weakRadio.lock()) {
        radio->clients().connectAsGui(savedClientId(*radio));
    }
}

std::string SessionController::savedClientId(const Radio& radio) const {
    const auto instance = radio.radioInstance();
    const std::string key = radio.clients().clientIdPrefsKey();
    if (!instance || !instance->supportsV3_API || key.empty()) {
        return "";
    }
    const Defaults& defaults = Defaults::standard();
    const std::optional<std::string> value =
        defaults.object(key) ? defaults.stringForKey(key)
                             : defaults.stringForKey(std::string(prefs::ourClientId.name));
    if (!value) {
        return "";
    }
    log("savedClientId:prefsKey:[{}] val:[{}]", key, *value);
    return *value;
}

void SessionController::askRadioInUse(const std::shared_ptr<Radio>& radio) {
    const auto host = host_.lock();
    const SessionHost::InUseAnswer answer =
        host ? host->askRadioInUse(radio) : SessionHost::InUseAnswer::cancel;
    if (answer == SessionHost::InUseAnswer::cancel) {
        log("Cancel: {}", dashes(53));
        return;
    }
    if (answer == SessionHost::InUseAnswer::disconnectOthers) {
        log("DisconnectAllGuiClients: {}", dashes(53));
        radio->clients().disconnectClientByHandle(std::nullopt);
    }
    std::weak_ptr<SessionController> weak = weak_from_this();
    std::weak_ptr<Radio> bound = radio;
    options_.bindQueue->after(kRebindDelay, [weak, bound] {
        log("setGuiClient {}", dashes(65));
        if (auto self = weak.lock()) {
            self->guiBind(bound);
        }
    });
}

void SessionController::removeOurResourcesFromRadio() {
    const auto radio = session_->radio();
    if (!radio) {
        return;
    }
    // A transmission a room keyed ends first, while the radio still has what it transmits on.
    session_->leave();
    for (const auto& slice : session_->slices()) {
        radio->panSlices().cmdRemoveSlice(slice->thisSliceNumber());
    }
    for (const auto& pan : session_->pans()) {
        radio->panSlices().cmdRemovePanafall(pan->streamId());
    }
}

void SessionController::stopStartups() { startupsStopped_ = true; }

void SessionController::radioClosed(std::shared_ptr<void> keepUntilDisconnected, bool displayGone) {
    log("{}", dashes(73));
    log("radioClosed start cleanup");
    // The rooms let go of the radio while it can still be told, then of the emptied session.
    const std::shared_ptr<Radio> radio = displayGone ? session_->radio() : session_->close();
    stopListening();
    if (radio) {
        radio->close(std::move(keepUntilDisconnected));
    }
    log("radioClosed cleanup done");
    log("{}", dashes(73));
}

std::string SessionController::connectTimeString() const {
    if (!connectionStart_) {
        return elapsedTimeString(std::chrono::seconds(0));
    }
    return elapsedTimeString(std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now() - *connectionStart_));
}

}  // namespace vm
