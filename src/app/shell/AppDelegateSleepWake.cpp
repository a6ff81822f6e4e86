// The computer's sleep and wake: sleep ends the radio's session (through the one session-end
// path) and closes the knob; after the wake the knob reopens and the same radio is opened again
// as soon as discovery (or the DoroLink server) lists it. The system's sleep waits for the lock
// that sleep hands over: without a session it goes when the handler returns, with one when the
// session's connection has closed.
#include "app/shell/AppDelegate.h"
#include "session/SessionController.h"

#include "app/control/DoroControlController.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"

namespace vm {

void AppDelegate::receiveSleepNote(std::shared_ptr<void> sleepLock) {
    was_connected = radioFactory && session->radio() && session->connectionState() == 4;
    sleeping = true;
    log("receiveSleepNote: {}, connected:{}", "PrepareForSleep", was_connected ? "YES" : "NO");
    doro_control_connected = prefsWindow->knobPage().doroControl();
    if (doro_control_connected) {
        log("receiveSleepNote: Closing DoroControl");
        doroControl->openCloseDoroControl(false);
    }
    if (was_connected) {
        log("receiveSleepNote: Closing DoroSDR");
        const auto instance = session->radio()->radioInstance();
        reopenAfterWake_ = instance ? RadioIdentity::of(*instance) : RadioIdentity{};
        reopenAfterWakeIsRemote_ = instance && instance->wanRadio.value_or(false);
        // The system sleeps once the connection has closed and the radio has heard the close.
        sessionController->radioClosed(std::move(sleepLock));
    }
}

void AppDelegate::receiveWakeNote() {
    log("receiveWakeNote: {}, connected:{}", "PrepareForSleep", was_connected ? "YES" : "NO");
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::main()->after(std::chrono::seconds(1), [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->sleeping = false;
        if (self->was_connected) {
            log("receiveWakeNote: Open DoroSDR");
            self->openDoroSDR();
            self->reopenRadioAfterWake();
        }
        KnobPrefsPage& knob = self->prefsWindow->knobPage();
        knob.reloadSerialPorts();
        knob.restoreSerialPort();
        if (self->doro_control_connected) {
            knob.setDoroControl(true);
            log("receiveWakeNote: Open DoroControl");
            self->doroControl->openCloseDoroControl(true);
        }
    });
}

bool AppDelegate::reopenRadioAfterWake() {
    if (reopenAfterWake_.empty() || sleeping || session->radio()) {
        return false;
    }
    // Opened by itself only as it was: what else announces its serial number is the operator's
    // to choose.
    std::string change;
    const auto radio = listedAsItself(reopenAfterWake_, &change);
    if (!radio) {
        showRadioChanged(fmt::format("receiveWakeNote:[{}]", reopenAfterWake_.name), change,
                         radioChangeShown_);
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
