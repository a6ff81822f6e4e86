/*
 * Connects the Audio page's DAX check box and status line to a DaxDevices object. `create` builds
 * the controller, wires the page's check-box signal and the devices' change listener through weak
 * pointers, and shows the status once. A check-box change stores the preference and enables or
 * disables the devices. Each device change redraws the status line through `daxDevicesStatusText`.
 * `restore` applies the page's value, and the destructor clears the change listener.
 */
#include "app/audio/DaxDevicesController.h"

#include "app/audio/DaxDevicesStatus.h"
#include "app/windows/AudioPrefsPage.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"

namespace vm {

std::shared_ptr<DaxDevicesController> DaxDevicesController::create(
    AudioPrefsPage& page, std::shared_ptr<const ClientSession> session,
    DaxDevices::ServerMaker makeServer) {
    // The constructor is private, so `make_shared` cannot reach it and `new` is used instead.
    std::shared_ptr<DaxDevicesController> room(
        new DaxDevicesController(page, std::move(session), std::move(makeServer)));
    std::weak_ptr<DaxDevicesController> weak = room;
    // The page is the connection's context, so Qt drops the connection with the page. The weak
    // pointer skips the call once the controller is gone.
    QObject::connect(&page, &AudioPrefsPage::daxDevicesCheckBoxChanged, &page, [weak](bool on) {
        if (const auto self = weak.lock()) {
            self->daxDevicesCheckBoxChanged(on);
        }
    });
    room->devices_->setChangeListener([weak] {
        if (const auto self = weak.lock()) {
            self->showStatus();
        }
    });
    // Shows the status once, since the listener only fires on later changes.
    room->showStatus();
    return room;
}

DaxDevicesController::DaxDevicesController(AudioPrefsPage& page,
                                           std::shared_ptr<const ClientSession> session,
                                           DaxDevices::ServerMaker makeServer)
    : page_(&page), devices_(DaxDevices::create(std::move(session), std::move(makeServer))) {}

// Clears the listener so the devices stop calling back into a controller being destroyed.
DaxDevicesController::~DaxDevicesController() { devices_->setChangeListener(nullptr); }

void DaxDevicesController::restore() {
    // `page_` is a QPointer: it reads null once the page is destroyed, and then nothing is
    // restored.
    if (page_) {
        devices_->setEnabled(page_->daxDevices());
    }
}

void DaxDevicesController::daxDevicesCheckBoxChanged(bool on) {
    log("daxDevicesCheckBoxChanged:daxDevicesCheckBox:[{}]", on ? 1 : 0);
    // Stored before the devices change, so the preference follows the box even if enabling has no
    // visible effect yet.
    prefs::store(prefs::daxDevices, on);
    devices_->setEnabled(on);
}

void DaxDevicesController::showStatus() {
    if (page_) {
        page_->showDaxDevicesStatus(daxDevicesStatusText(*devices_));
    }
}

}  // namespace vm
