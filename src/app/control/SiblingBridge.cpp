// The bridge's life, what it listens to, the siblings' presence and what it sends.
#include "app/control/SiblingBridge.h"

#include "app/control/PanViews.h"
#include "app/control/SiblingValues.h"
#include "app/control/SliceRequest.h"
#include "app/windows/SiblingChoices.h"
#include "objects/Slice.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/Log.h"
#include "platform/ui/BusNames.h"
#include "radio/RadioInstance.h"
#include "session/ClientSession.h"

#include <QDBusMessage>

#include <cstdlib>

namespace vm {

using namespace std::chrono_literals;

// Construction goes through a shared_ptr so that weak_from_this works. restoreBandPlan runs only
// once the bridge is owned that way. Observers are registered separately, through
// registerDistributedNotifications.
std::shared_ptr<SiblingBridge> SiblingBridge::create(DistributedNotificationCenter& center,
                                                     QDBusConnection bus,
                                                     DispatchQueuePtr kbrx_zenithor_queue,
                                                     std::shared_ptr<const ClientSession> session,
                                                     Around around) {
    std::shared_ptr<SiblingBridge> bridge(new SiblingBridge(center, std::move(bus),
                                                            std::move(kbrx_zenithor_queue),
                                                            std::move(session), std::move(around)));
    bridge->restoreBandPlan();
    return bridge;
}

SiblingBridge::SiblingBridge(DistributedNotificationCenter& center, QDBusConnection bus,
                             DispatchQueuePtr queue, std::shared_ptr<const ClientSession> session,
                             Around around)
    : center_(center),
      bus_(std::move(bus)),
      kbrx_zenithor_queue_(std::move(queue)),
      session_(std::move(session)),
      around_(std::move(around)),
      lastPurge_(std::chrono::system_clock::now()) {}

bool SiblingBridge::debugEnabled() const { return debugOn(around_.debug); }

SiblingBridge::~SiblingBridge() {
    for (const auto token : observers_) {
        center_.removeObserver(token);
    }
}

// Each observer's closure holds only a weak pointer, so a notification after the bridge is gone is
// dropped. route captures `this` but is used only during this call. Each token is kept for the
// destructor.
void SiblingBridge::registerDistributedNotifications() {
    std::weak_ptr<SiblingBridge> weak = weak_from_this();
    auto route = [this, weak](const char* name, void (SiblingBridge::*handler)(const PlistDict&)) {
        observers_.push_back(
            center_.addObserver(name, [weak, handler](const DistributedNotification& note) {
                if (const auto self = weak.lock()) {
                    ((*self).*handler)(note.userInfo);
                }
            }));
    };
    route("com.velmorasoftware.tune_doro_satellite", &SiblingBridge::satellite);
    // The spot reset carries no payload, so it calls resetSpots directly instead of going through
    // route.
    observers_.push_back(center_.addObserver("com.velmorasoftware.reset_dx_spots",
                                             [weak](const DistributedNotification&) {
                                                 if (const auto self = weak.lock()) {
                                                     self->resetSpots();
                                                 }
                                             }));
    route("com.velmorasoftware.new_dx_spot", &SiblingBridge::newSpotNotification);
    route("com.velmorasoftware.band_plan", &SiblingBridge::loadBandPlan);
    route("com.velmorasoftware.center_pan", &SiblingBridge::centerPanNotification);
}

void SiblingBridge::start() { checkSiblings(true); }

// Both flags are refreshed only here. Until the next check, the methods below skip sending to a
// sibling whose flag is false.
void SiblingBridge::checkSiblings(bool log) {
    zenithorRunning_ = busNameHasOwner(kTrackerBusName, bus_);
    isTrvlRunning_ = busNameHasOwner(kLoggerBusName, bus_);
    if (log) {
        // A program on the bus tells us no version of its own.
        for (const auto& [name, running] :
             {std::pair{"Zenithor", zenithorRunning_}, std::pair{"Tarvelo", isTrvlRunning_}}) {
            if (running) {
                vm::log("appIsRunning:{} Version {} is running", name, "unknown");
            }
        }
    }
}

void SiblingBridge::heartBeat() {
    const SiblingChoices* choices = around_.choices;
    if (!choices) {
        return;
    }
    const Date now = std::chrono::system_clock::now();
    // Spots age once more than 60 s have passed since the last purge, even when no GUI connection
    // is open.
    if (choices->loggerSpotsOn() && now - lastPurge_ > 60s) {
        ageTRVLSpots();
        lastPurge_ = now;
    }
    if (!session_->connectedAsGui()) {
        return;
    }
    const auto active = session_->activeSlice();
    // The logger is tuned only for a remote GUI connection with an active slice and the
    // logger-tuning choice on.
    if (!active || !session_->isRemote() || !choices->tuneLoggerOn()) {
        return;
    }
    const std::string frequency = active->sliceFrequency().value_or("");
    std::string split = "0";
    const auto transmit = session_->transmitSlice();
    // The split is given in kHz. For example, transmit 14.205 and receive 14.200 give 0.005 ×
    // 1000, which {:g} prints as "5". Without a separate transmit slice it stays "0".
    if (transmit && transmit != active) {
        const double tx = std::strtod(transmit->sliceFrequency().value_or("0").c_str(), nullptr);
        const double rx = std::strtod(frequency.c_str(), nullptr);
        split = fmt::format("{:g}", (tx - rx) * 1000);
    }
    tuneTrvlToMhz(frequency, active->sliceMode().value_or(""), split);
}

void SiblingBridge::post(const std::string& name, const PlistDict& userInfo) {
    center_.post(name, kObject, userInfo);
}

void SiblingBridge::requestUpdateFromTRVL() {
    if (!isTrvlRunning_) {
        return;
    }
    log("Request update from Tarvelo");
    post("com.velmorasoftware.request_update", {});
}

void SiblingBridge::tellNewRemoteRadio(const RadioInstance& radio) {
    if (!isTrvlRunning_) {
        return;
    }
    if (debugEnabled()) {
        log("Tell Tarvelo about the new remote radio:name:{}, serial number:{}",
            radio.name.value_or(""), radio.serialNum.value_or(""));
    }
    // Empty fields are left out of the notification.
    PlistDict info;
    for (const auto& [key, value] : {std::pair{"serialNum", radio.serialNum.value_or("")},
                                     std::pair{"name", radio.name.value_or("")},
                                     std::pair{"status", radio.status.value_or("")}}) {
        if (!value.empty()) {
            info[key] = value;
        }
    }
    post("com.velmorasoftware.new_remote_radio", info);
}

void SiblingBridge::fineTuned(bool active, double stepMHz) {
    if (!zenithorRunning_) {
        return;
    }
    // Sent only while the tracker was found running at the last check.
    post("com.velmorasoftware.doro_fine_tune", {{"active", active}, {"stepMHz", stepMHz}});
    if (debugEnabled()) {
        log("fineTuneHz:notification:active:[{}] stepMHz[{:g}]", int(active), stepMHz);
    }
}

void SiblingBridge::sMeterBarChanged(int bar) {
    if (zenithorRunning_) {
        post("com.velmorasoftware.doro_s_meter", {{"newValue", bar}});
    }
}

// Calls the logger only when its tuning is wanted and it is running, and no pan is being dragged.
// The operator must not have tuned within the last second, and the frequency or the split must
// have changed.
void SiblingBridge::tuneTrvlToMhz(const std::string& mhz, const std::string& mode,
                                  const std::string& split) {
    const SiblingChoices* choices = around_.choices;
    if (!choices || mhz.empty() || mode.empty() || split.empty() || !choices->tuneLoggerOn() ||
        !isTrvlRunning_) {
        return;
    }
    if (const auto pans = around_.pans.lock(); pans && pans->panadapterDragging()) {
        return;
    }
    const auto tuning = around_.tuning.lock();
    if (tuning && std::chrono::system_clock::now() - tuning->timeOfLastTuning() <= 1s) {
        return;
    }
    const double frequency = std::strtod(mhz.c_str(), nullptr);
    // Compares the parsed frequency exactly, which works because the same text always parses to
    // the same double.
    if (lastTarveloFrequency_ == frequency && lastSplit_ == split) {
        return;  // the mode alone is not worth a call
    }
    lastTarveloFrequency_ = frequency;
    lastSplit_ = split;
    // Typed arguments in order on one connection, answered by nobody: the logger takes them
    // when it can, and nothing here waits for it.
    callLogger("setLogFrequency", mhz);
    callLogger("setLogMode", mode);
    callLogger("setSplitKhz", split);
}

// setAutoStartService(false) keeps the call from launching the logger. Only a failure to queue the
// message is logged, since no reply is awaited.
void SiblingBridge::callLogger(const char* method, const std::string& value) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLoggerBusName, kLoggerPath, kLoggerInterface, method);
    call << QString::fromStdString(value);
    call.setAutoStartService(false);
    if (!bus_.send(call)) {
        log("tuneTrvlToMhz:{}:[{}] not sent:{}", method, value,
            bus_.lastError().message().toStdString());
    }
}

}  // namespace vm
