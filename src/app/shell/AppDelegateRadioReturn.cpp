// A radio that comes back: when the session with a local radio ends without the operator closing
// it (the radio rebooted, the link dropped, a router restarted), the program watches discovery
// for that radio for a short while. A radio is known by its serial number and what it said of
// itself when it was chosen (address, model, name): once it announces itself again so, the
// operator is told ("Radio <name> is back: reconnecting") and it is opened as after a wake:
// selected in the chooser and opened by the chooser's own steps, the start-up chain then bringing
// the session back with the panadapters and slices the radio gives this client. Anything else
// that announces its serial number (the radio at a new address, as after a DHCP change, or
// another host under another name or model) is opened by the operator only: the status line
// says what changed ("SimRadio now announces from 10.0.0.7"). The operator's Disconnect (the
// chooser's entry or the menu), Quit, another choice in the chooser, and the end of the watch
// cancel it.
#include "app/shell/AppDelegate.h"

#include "dorolink/RemoteRadioServer.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "radio/Radio.h"

namespace vm {

namespace {

using namespace std::chrono_literals;

// How long a lost radio is waited for: a radio's restart, a router's.
constexpr auto kReturnWindow = 120s;
// How often discovery is looked at meanwhile.
constexpr auto kReturnCheck = 250ms;

}  // namespace

void AppDelegate::keepRadiosInDiscovery() {
    if (!radioFactory) {
        return;
    }
    RadioFactory::KeptRadios kept;
    if (const auto instance = session->radio() ? session->radio()->radioInstance() : nullptr) {
        if (!instance->wanRadio.value_or(false)) {
            kept.held = RadioIdentity::of(*instance);
            kept.heldOpen = true;
        }
    } else if (lostRadio_) {
        kept.held = lostRadio_->radio;
    }
    kept.saved = {prefs::read(prefs::lastRadioSerial), prefs::read(prefs::lastRadioAddress),
                  prefs::read(prefs::lastRadioModel), prefs::read(prefs::lastRadioName)};
    kept.savedPort = prefs::read(prefs::lastRadioPort);
    radioFactory->keepRadios(std::move(kept));
}

void AppDelegate::radioLost(const std::shared_ptr<Radio>& radio) {
    const auto instance = radio ? radio->radioInstance() : nullptr;
    if (!instance || instance->wanRadio.value_or(false) || textOf(instance->serialNum).empty() ||
        quitRequested_ || sleeping || !radioFactory) {
        return;
    }
    const auto now = DispatchClock::now();
    // A reopen that failed goes on waiting within the first loss's window.
    const RadioIdentity radioLost = RadioIdentity::of(*instance);
    const bool watching = lostRadio_ && lostRadio_->radio == radioLost;
    const auto deadline = watching ? lostRadio_->deadline : now + kReturnWindow;
    lostRadio_ = LostRadio{radioLost, now, deadline, {}};
    keepRadiosInDiscovery();
    log("radioLost:[{}] serial:[{}] address:[{}] model:[{}]: reopened when it announces itself so "
        "within {} s",
        radioLost.name, radioLost.serial, radioLost.address, radioLost.model,
        std::chrono::duration_cast<std::chrono::seconds>(deadline - now).count());
    if (!watching) {
        const unsigned watch = ++radioReturnWatch_;
        checkForLostRadio(watch);
    }
}

void AppDelegate::checkForLostRadio(unsigned watch) {
    if (watch != radioReturnWatch_ || !lostRadio_) {
        return;
    }
    const auto now = DispatchClock::now();
    if (now >= lostRadio_->deadline) {
        log("radioLost:[{}] not heard again: no longer waited for", lostRadio_->radio.name);
        lostRadio_.reset();
        ++radioReturnWatch_;
        keepRadiosInDiscovery();
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::main()->after(kReturnCheck, [weak, watch] {
        if (auto self = weak.lock()) {
            self->checkForLostRadio(watch);
        }
    });
    if (session->radio() || sleeping || quitRequested_) {
        return;  // a reopen is under way, or nothing may open now
    }
    // Heard since it was lost: an announcement after the session's end.
    std::shared_ptr<RadioInstance> back;
    for (const auto& radio : radioFactory->availableRadioInstances()) {
        if (radio && textOf(radio->serialNum) == lostRadio_->radio.serial &&
            radio->lastSeen.value_or(DispatchClock::time_point{}) > lostRadio_->lostAt) {
            back = radio;
        }
    }
    if (!back) {
        return;  // not heard yet
    }
    if (!lostRadio_->radio.sameAs(*back)) {
        showRadioChanged(fmt::format("radioLost:[{}]", lostRadio_->radio.name),
                         lostRadio_->radio.changeTo(*back), lostRadio_->changeShown);
        return;
    }
    if (!chooseRadio(back)) {
        return;  // not listed in the chooser yet
    }
    // Until it is lost again, the same announcement opens nothing more.
    lostRadio_->lostAt = DispatchClock::time_point::max();
    const std::string text = "Radio " + textOf(back->name) + " is back: reconnecting";
    log("{}", text);
    showNotificationWithTitle("Reconnecting", text);
    showEndOfSession(text);
}

void AppDelegate::showRadioChanged(const std::string& who, const std::string& change,
                                   std::string& shown) {
    if (change.empty() || change == shown) {
        return;
    }
    shown = change;
    log("{} not reopened: {}", who, change);
    showNotificationWithTitle("Radio not reopened", change + ": choose it to connect");
    showEndOfSession(change);
}

std::shared_ptr<RadioInstance> AppDelegate::listedAsItself(const RadioIdentity& radio,
                                                           std::string* change) const {
    if (radio.serial.empty()) {
        return getRadioInstanceFromName(radio.name);
    }
    if (wanServer) {
        for (const auto& record : wanServer->remoteRadios()) {
            if (record && textOf(record->serialNum) == radio.serial &&
                textOf(record->name) == radio.name) {
                return record;
            }
        }
    }
    std::shared_ptr<RadioInstance> other;
    for (const auto& record : radioFactory ? radioFactory->availableRadioInstances()
                                           : std::vector<std::shared_ptr<RadioInstance>>{}) {
        if (record && radio.sameAs(*record)) {
            return record;
        }
        if (record && textOf(record->serialNum) == radio.serial) {
            other = record;
        }
    }
    if (other && change) {
        *change = radio.changeTo(*other);
    }
    return nullptr;
}

void AppDelegate::cancelRadioReturn(const char* why) {
    ++openRequests_;
    if (!lostRadio_) {
        return;
    }
    log("radioLost:[{}] no longer waited for: {}", lostRadio_->radio.name, why);
    lostRadio_.reset();
    ++radioReturnWatch_;
    keepRadiosInDiscovery();
}

}  // namespace vm
