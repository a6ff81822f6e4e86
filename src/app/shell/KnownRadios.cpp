// The discovery room's steps: the radios discovery keeps, the saved radio and its port, the
// ports tried after a failed connection, and the watch for a lost radio (a main-queue check every
// 0.25 s: a record's `lastSeen` is main-queue state).
#include "app/shell/KnownRadios.h"

#include "app/shell/ShellState.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/UserNotice.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioConnection.h"
#include "radio/RadioFacets.h"
#include "radio/RadioFactory.h"
#include "radio/RadioState.h"
#include "session/ClientSession.h"
#include "session/SessionController.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace vm {

namespace {

using namespace std::chrono_literals;

// How long a lost radio is waited for: a radio's restart, a router's.
constexpr auto kReturnWindow = 120s;
// How often discovery is looked at meanwhile.
constexpr auto kReturnCheck = 250ms;

// The record of a session's radio; none without a radio.
std::shared_ptr<RadioInstance> recordOf(const std::shared_ptr<Radio>& radio) {
    // A radio without the state facet has no record, and callers treat that as no radio.
    const auto state = facetOf<RadioState>(radio);
    return state ? state->radioInstance() : nullptr;
}

}  // namespace

std::shared_ptr<KnownRadios> KnownRadios::create(std::shared_ptr<const ClientSession> session,
                                                 std::weak_ptr<SessionController> life,
                                                 std::weak_ptr<UserNotice> notice,
                                                 const ShellState& state,
                                                 std::weak_ptr<KnownRadiosHost> host) {
    // The constructor is private, so the room is made here with new; being owned by a shared_ptr
    // lets checkForLostRadio take weak_from_this.
    return std::shared_ptr<KnownRadios>(new KnownRadios(std::move(session), std::move(life),
                                                        std::move(notice), state, std::move(host)));
}

KnownRadios::KnownRadios(std::shared_ptr<const ClientSession> session,
                         std::weak_ptr<SessionController> life, std::weak_ptr<UserNotice> notice,
                         const ShellState& state, std::weak_ptr<KnownRadiosHost> host)
    : session_(std::move(session)),
      life_(std::move(life)),
      notice_(std::move(notice)),
      state_(state),
      host_(std::move(host)) {}

RadioIdentity KnownRadios::savedRadio() {
    return {prefs::read(prefs::lastRadioSerial), prefs::read(prefs::lastRadioAddress),
            prefs::read(prefs::lastRadioModel), prefs::read(prefs::lastRadioName)};
}

void KnownRadios::useDiscovery(std::weak_ptr<RadioFactory> discovery) {
    discovery_ = std::move(discovery);
    keepInDiscovery();
}

// Called after every change to what is kept; without discovery there is nothing to tell.
void KnownRadios::keepInDiscovery() {
    const auto discovery = discovery_.lock();
    if (!discovery) {
        return;
    }
    RadioFactory::KeptRadios kept;
    if (const auto instance = session_->record()) {
        // A WAN radio is not held. An open local radio is held as open, and a lost one waited for
        // is held but not open.
        if (!instance->wanRadio.value_or(false)) {
            kept.held = RadioIdentity::of(*instance);
            kept.heldOpen = true;
        }
    } else if (lostRadio_) {
        kept.held = lostRadio_->radio;
    }
    kept.saved = savedRadio();
    kept.savedPort = prefs::read(prefs::lastRadioPort);
    discovery->keepRadios(std::move(kept));
}

void KnownRadios::radioOpened(const RadioInstance& radio, std::uint16_t port) {
    // Tries are counted per serial and address: opens of the same radio at 4992 and then 4993
    // leave {4992, 4993}, while another radio starts the list afresh.
    if (portsTried_.serial != textOf(radio.serialNum) ||
        portsTried_.address != textOf(radio.ipAddress)) {
        portsTried_ = {textOf(radio.serialNum), textOf(radio.ipAddress), {}};
    }
    portsTried_.ports.push_back(port);
    log("connectToDoroRadio:saving radio name:[{}]", textOf(radio.name));
    // A different radio forgets the saved port, which is stored again once this one connects.
    if (prefs::read(prefs::lastRadioSerial) != textOf(radio.serialNum) ||
        prefs::read(prefs::lastRadioAddress) != textOf(radio.ipAddress)) {
        prefs::store(prefs::lastRadioPort, 0);  // known once this one is connected to
    }
    prefs::store(prefs::lastRadioName, textOf(radio.name));
    // What it says of itself: at the next start its announcements pass discovery's budget.
    prefs::store(prefs::lastRadioSerial, textOf(radio.serialNum));
    prefs::store(prefs::lastRadioAddress, textOf(radio.ipAddress));
    prefs::store(prefs::lastRadioModel, textOf(radio.model));
    keepInDiscovery();
}

void KnownRadios::sessionStateReported(const std::shared_ptr<Radio>& radio, std::uint32_t state) {
    if (state == kStateConnected) {
        portsTried_ = {};
        // The port that answered is the radio's, whatever copies of its announcement name.
        const auto instance = recordOf(radio);
        // The port is saved only for a local radio with a port above zero that is still the saved
        // one by serial number.
        if (instance && !instance->wanRadio.value_or(false) && instance->port.value_or(0) > 0 &&
            textOf(instance->serialNum) == prefs::read(prefs::lastRadioSerial)) {
            prefs::store(prefs::lastRadioPort, *instance->port);
            keepInDiscovery();
        }
    } else if (state == kStateConnectedAsGui && lostRadio_) {
        log("radioLost:[{}] reopened", lostRadio_->radio.name);
        // Moving the watch number makes the check already scheduled return at once.
        lostRadio_.reset();
        ++radioReturnWatch_;
    }
}

bool KnownRadios::tryAnotherAnnouncedPort(const std::shared_ptr<Radio>& radio) {
    const auto instance = recordOf(radio);
    const auto discovery = discovery_.lock();
    const auto host = host_.lock();
    if (!instance || instance->wanRadio.value_or(false) || !discovery || !host ||
        state_.quitRequested || state_.sleeping) {
        return false;
    }
    const auto ports = discovery->announcedPorts(RadioIdentity::of(*instance));
    // The first announced port from 1 to 65535 that was not tried wins: announced {4992, 5000}
    // with 4992 tried gives 5000.
    const auto untried = std::find_if(ports.begin(), ports.end(), [&](int port) {
        return port > 0 && port <= 0xFFFF &&
               std::find(portsTried_.ports.begin(), portsTried_.ports.end(), port) ==
                   portsTried_.ports.end();
    });
    if (untried == ports.end()) {
        portsTried_ = {};  // the next open tries them all again
        return false;
    }
    log("connectToDoroRadio:[{}] no connection at port [{}]: trying port [{}], which it announced "
        "too",
        textOf(instance->name), instance->port.value_or(0), *untried);
    // The failed session is closed before the other port is opened.
    if (const auto life = life_.lock()) {
        life->radioClosed();
    }
    // A copy carries the new port, so the record discovery holds keeps its own.
    auto other = std::make_shared<RadioInstance>(*instance);
    other->port = *untried;
    return host->connectToDoroRadio(other, textOf(other->ipAddress),
                                    static_cast<std::uint16_t>(*untried), false);
}

void KnownRadios::radioLost(const std::shared_ptr<Radio>& radio) {
    const auto instance = recordOf(radio);
    // A WAN radio, one with no serial number, or no discovery leaves nothing to watch.
    if (!instance || instance->wanRadio.value_or(false) || textOf(instance->serialNum).empty() ||
        state_.quitRequested || state_.sleeping || discovery_.expired()) {
        return;
    }
    const auto now = DispatchClock::now();
    // A reopen that failed goes on waiting within the first loss's window.
    const RadioIdentity radioLost = RadioIdentity::of(*instance);
    const bool watching = lostRadio_ && lostRadio_->radio == radioLost;
    // A loss of the same radio keeps the first deadline: lost at 0 s, reopened, then lost again at
    // 50 s, it is waited for until 120 s, and the log says 70 s.
    const auto deadline = watching ? lostRadio_->deadline : now + kReturnWindow;
    // lostAt is now, so only announcements heard after this loss count, and the change told before
    // is forgotten.
    lostRadio_ = LostRadio{radioLost, now, deadline, {}};
    keepInDiscovery();
    log("radioLost:[{}] serial:[{}] address:[{}] model:[{}]: reopened when it announces itself so "
        "within {} s",
        radioLost.name, radioLost.serial, radioLost.address, radioLost.model,
        std::chrono::duration_cast<std::chrono::seconds>(deadline - now).count());
    // A loss of the radio already watched keeps the check loop that is running; only a new watch
    // starts one.
    if (!watching) {
        const unsigned watch = ++radioReturnWatch_;
        checkForLostRadio(watch);
    }
}

void KnownRadios::checkForLostRadio(unsigned watch) {
    // A check from an ended watch, or with nothing lost, stops the loop.
    if (watch != radioReturnWatch_ || !lostRadio_) {
        return;
    }
    const auto now = DispatchClock::now();
    if (now >= lostRadio_->deadline) {
        log("radioLost:[{}] not heard again: no longer waited for", lostRadio_->radio.name);
        lostRadio_.reset();
        ++radioReturnWatch_;
        keepInDiscovery();
        return;
    }
    // The next check is scheduled before the early returns below, so they keep the loop going; the
    // weak pointer ends it once the room is gone.
    std::weak_ptr<KnownRadios> weak = weak_from_this();
    DispatchQueue::main()->after(kReturnCheck, [weak, watch] {
        if (auto self = weak.lock()) {
            self->checkForLostRadio(watch);
        }
    });
    const auto discovery = discovery_.lock();
    const auto host = host_.lock();
    if (session_->radio() || state_.sleeping || state_.quitRequested || !discovery || !host) {
        return;  // a reopen is under way, or nothing may open now
    }
    // Heard since it was lost: an announcement after the session's end.
    std::shared_ptr<RadioInstance> back;
    // A missing lastSeen counts as the clock's epoch and so is never after the loss; of several
    // matching records the last one listed is taken.
    for (const auto& radio : discovery->availableRadioInstances()) {
        if (radio && textOf(radio->serialNum) == lostRadio_->radio.serial &&
            radio->lastSeen.value_or(DispatchClock::time_point{}) > lostRadio_->lostAt) {
            back = radio;
        }
    }
    if (!back) {
        return;  // not heard yet
    }
    // A radio announcing differently is not opened: the change is told once and the watch goes on.
    if (!lostRadio_->radio.sameAs(*back)) {
        showRadioChanged(fmt::format("radioLost:[{}]", lostRadio_->radio.name),
                         lostRadio_->radio.changeTo(*back), lostRadio_->changeShown);
        return;
    }
    // Not yet in the chooser: tried again at the next check.
    if (!host->chooseRadio(back)) {
        return;  // not listed in the chooser yet
    }
    // Until it is lost again, the same announcement opens nothing more.
    lostRadio_->lostAt = DispatchClock::time_point::max();
    const std::string text = "Radio " + textOf(back->name) + " is back: reconnecting";
    log("{}", text);
    tell("Reconnecting", text);
    host->showEndOfSession(text);
}

void KnownRadios::showRadioChanged(const std::string& who, const std::string& change,
                                   std::string& shown) {
    // Keeping the last change in `shown` tells each change once, however many checks see it.
    if (change.empty() || change == shown) {
        return;
    }
    shown = change;
    log("{} not reopened: {}", who, change);
    tell("Radio not reopened", change + ": choose it to connect");
    if (const auto host = host_.lock()) {
        host->showEndOfSession(change);
    }
}

std::shared_ptr<RadioInstance> KnownRadios::listedAsItself(const RadioIdentity& radio,
                                                           std::string* change) const {
    const auto host = host_.lock();
    if (!host) {
        return nullptr;
    }
    // A radio saved without a serial number can only be looked up by name.
    if (radio.serial.empty()) {
        return host->getRadioInstanceFromName(radio.name);
    }
    for (const auto& record : host->doroLinkRadios()) {
        if (record && textOf(record->serialNum) == radio.serial &&
            textOf(record->name) == radio.name) {
            return record;
        }
    }
    const auto discovery = discovery_.lock();
    std::shared_ptr<RadioInstance> other;
    // A record that is the radio as chosen is returned at once; one that only shares its serial
    // number is remembered, the last listed, to say what changed.
    for (const auto& record : discovery ? discovery->availableRadioInstances()
                                        : std::vector<std::shared_ptr<RadioInstance>>{}) {
        if (record && radio.sameAs(*record)) {
            return record;
        }
        if (record && textOf(record->serialNum) == radio.serial) {
            other = record;
        }
    }
    // `change` is left untouched when no record has the serial number.
    if (other && change) {
        *change = radio.changeTo(*other);
    }
    return nullptr;
}

void KnownRadios::cancelRadioReturn(const char* why) {
    // Without a watch the reason is not logged and discovery is not told again.
    if (!lostRadio_) {
        return;
    }
    log("radioLost:[{}] no longer waited for: {}", lostRadio_->radio.name, why);
    lostRadio_.reset();
    ++radioReturnWatch_;
    keepInDiscovery();
}

void KnownRadios::tell(const std::string& title, const std::string& text) const {
    // With the notice gone, nothing is shown.
    if (const auto notice = notice_.lock()) {
        notice->show(title, text);
    }
}

}  // namespace vm
