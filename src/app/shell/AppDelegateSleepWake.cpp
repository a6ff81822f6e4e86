// The computer's sleep and wake: sleep ends the radio's session (through the one session-end
// path) and closes the knob; after the wake the knob reopens and the same radio is opened again
// as soon as discovery (or the DoroLink server) lists it. The system's sleep waits for the lock
// that sleep hands over: without a session it goes when the handler returns, with one when the
// session's connection has closed.
#include "app/shell/AppDelegate.h"
#include "session/SessionController.h"

#include "app/control/DoroControlController.h"
#include "app/shell/KnownRadios.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "platform/core/Log.h"

namespace vm {

void AppDelegate::receiveSleepNote(std::shared_ptr<void> sleepLock) {
    state_.was_connected =
        rooms_.radioFactory && rooms_.session->radio() && rooms_.session->connectionState() == 4;
    state_.sleeping = true;
    log("receiveSleepNote: {}, connected:{}", "PrepareForSleep",
        state_.was_connected ? "YES" : "NO");
    state_.doro_control_connected = rooms_.prefsWindow->knobPage().doroControl();
    if (state_.doro_control_connected) {
        log("receiveSleepNote: Closing DoroControl");
        rooms_.doroControl->openCloseDoroControl(false);
    }
    if (state_.was_connected) {
        log("receiveSleepNote: Closing DoroSDR");
        const auto instance = rooms_.session->record();
        reopenAfterWake_ = instance ? RadioIdentity::of(*instance) : RadioIdentity{};
        reopenAfterWakeIsRemote_ = instance && instance->wanRadio.value_or(false);
        // The system sleeps once the connection has closed and the radio has heard the close.
        rooms_.sessionController->radioClosed(std::move(sleepLock));
    }
}

void AppDelegate::receiveWakeNote() {
    log("receiveWakeNote: {}, connected:{}", "PrepareForSleep",
        state_.was_connected ? "YES" : "NO");
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::main()->after(std::chrono::seconds(1), [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->state_.sleeping = false;
        if (self->state_.was_connected) {
            log("receiveWakeNote: Open DoroSDR");
            self->openDoroSDR();
            self->reopenRadioAfterWake();
        }
        KnobPrefsPage& knob = self->rooms_.prefsWindow->knobPage();
        knob.reloadSerialPorts();
        knob.restoreSerialPort();
        if (self->state_.doro_control_connected) {
            knob.setDoroControl(true);
            log("receiveWakeNote: Open DoroControl");
            self->rooms_.doroControl->openCloseDoroControl(true);
        }
    });
}

bool AppDelegate::reopenRadioAfterWake() {
    if (reopenAfterWake_.empty() || state_.sleeping || rooms_.session->radio()) {
        return false;
    }
    // Opened by itself only as it was: what else announces its serial number is the operator's
    // to choose.
    std::string change;
    const auto radio = rooms_.knownRadios->listedAsItself(reopenAfterWake_, &change);
    if (!radio) {
        rooms_.knownRadios->showRadioChanged(
            fmt::format("receiveWakeNote:[{}]", reopenAfterWake_.name), change, radioChangeShown_);
        return false;  // tried again when the radio list changes
    }
    const std::string name = std::exchange(reopenAfterWake_, RadioIdentity{}).name;
    radioChangeShown_.clear();
    log("receiveWakeNote: reopen [{}]", name);
    setPopupFromRadioName(name, reopenAfterWakeIsRemote_);
    autoOpen(radio, name, reopenAfterWakeIsRemote_);
    return true;
}

}  // namespace vm
