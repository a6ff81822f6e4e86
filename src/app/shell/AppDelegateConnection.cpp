// What the program shows of a session's connection: the session controller opens the radio and
// acts on its states; the app controller answers it as its host. A radio opened clears the status
// lines and names itself in the chooser; a refused GUI bind asks the operator; the end of a
// session is told to the operator and shown over the last spectrum. A connection that fails is
// first tried again at the other ports that announcements of the radio named (a host of the
// network can copy its announcement with another port), each once, before the operator is told;
// the port it was opened at last comes first of them, so that a port only copies named is never
// tried twice before it.
#include "app/shell/AppDelegate.h"

#include "app/panels/RadioControlsController.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "dorolink/RemoteRadioServer.h"
#include "platform/ui/Alert.h"
#include "prefs/PreferenceValues.h"
#include "session/SessionController.h"

#include <algorithm>

namespace vm {

bool AppDelegate::connectToDoroRadio(const std::shared_ptr<RadioInstance>& radio,
                                     const std::string& ip, std::uint16_t port, bool wan) {
    const bool opened = sessionController->connectToDoroRadio(radio, ip, port, wan);
    inhibitAutoConnect = false;
    if (!opened) {
        if (radio) {
            radioControls->adjustRadioControls();
        }
        return false;
    }
    adjustSessionControls();
    if (portsTried_.serial != textOf(radio->serialNum) ||
        portsTried_.address != textOf(radio->ipAddress)) {
        portsTried_ = {textOf(radio->serialNum), textOf(radio->ipAddress), {}};
    }
    portsTried_.ports.push_back(port);
    log("connectToDoroRadio:saving radio name:[{}]", textOf(radio->name));
    if (prefs::read(prefs::lastRadioSerial) != textOf(radio->serialNum) ||
        prefs::read(prefs::lastRadioAddress) != textOf(radio->ipAddress)) {
        prefs::store(prefs::lastRadioPort, 0);  // known once this one is connected to
    }
    prefs::store(prefs::lastRadioName, textOf(radio->name));
    // What it says of itself: at the next start its announcements pass discovery's budget.
    prefs::store(prefs::lastRadioSerial, textOf(radio->serialNum));
    prefs::store(prefs::lastRadioAddress, textOf(radio->ipAddress));
    prefs::store(prefs::lastRadioModel, textOf(radio->model));
    keepRadiosInDiscovery();
    return true;
}

void AppDelegate::sessionStateReported(const std::shared_ptr<Radio>& radio, std::uint32_t state) {
    switch (state) {
        case kStateDisconnected:
        case kStateConnectFailed:
        case kStateDisconnectedByPeer: prefsWindow->radioPage().setDoroLinkBusy(false); break;
        case kStateConnected: {
            portsTried_ = {};
            // The port that answered is the radio's, whatever copies of its announcement name.
            const auto instance = radio ? radio->radioInstance() : nullptr;
            if (instance && !instance->wanRadio.value_or(false) && instance->port.value_or(0) > 0 &&
                textOf(instance->serialNum) == prefs::read(prefs::lastRadioSerial)) {
                prefs::store(prefs::lastRadioPort, *instance->port);
                keepRadiosInDiscovery();
            }
            break;
        }
        case kStateConnectedAsGui:
            if (lostRadio_) {
                log("radioLost:[{}] reopened", lostRadio_->radio.name);
                lostRadio_.reset();
                ++radioReturnWatch_;
            }
            break;
        default: break;
    }
}

// The radio has no room for another GUI client: the user may disconnect the others, try again
// as it is, or leave the session connected but not bound.
SessionHost::InUseAnswer AppDelegate::askRadioInUse(const std::shared_ptr<Radio>& radio) {
    const auto instance = radio->radioInstance();
    Alert alert;
    alert.setAppearance(window_appearance);
    alert.setAlertStyle(Alert::Style::warning);
    alert.setMessageText("Radio is in use");
    alert.setInformativeText(
        "Do you want to disconnect " + (instance ? textOf(instance->inUseHost) : std::string()) +
        " running on " + (instance ? textOf(instance->name) : std::string()) + " ?");
    alert.addButtonWithTitle("OK");
    alert.addButtonWithTitle("Cancel");
    alert.addButtonWithTitle("Connect");
    const int answer = alert.runModal();
    return answer == Alert::firstButtonReturn       ? InUseAnswer::disconnectOthers
           : answer == Alert::firstButtonReturn + 1 ? InUseAnswer::cancel
                                                    : InUseAnswer::bindAgain;
}

bool AppDelegate::tryAnotherAnnouncedPort(const std::shared_ptr<Radio>& radio) {
    const auto instance = radio ? radio->radioInstance() : nullptr;
    if (!instance || instance->wanRadio.value_or(false) || !radioFactory || quitRequested_ ||
        sleeping) {
        return false;
    }
    const auto ports = radioFactory->announcedPorts(RadioIdentity::of(*instance));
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
    sessionController->radioClosed();
    auto other = std::make_shared<RadioInstance>(*instance);
    other->port = *untried;
    return connectToDoroRadio(other, textOf(other->ipAddress), static_cast<std::uint16_t>(*untried),
                              false);
}

// The end of a session (states 0, 6, 7 and 9), some time after it was reported.
void AppDelegate::sessionEnded(const std::shared_ptr<Radio>& radio, std::uint32_t state) {
    if (state == kStateConnectFailed && tryAnotherAnnouncedPort(radio)) {
        return;
    }
    const std::string title = chooserTitle();
    const std::size_t radios = localRadioCount();
    switch (state) {
        case kStateDisconnected:
            showNotificationWithTitle("Radio disconnected", title + " has disconnected");
            log("radioConnectionStateChange:{}, {} available radios", title, radios);
            break;
        case kStateDisconnectedByPeer:
        case kStateConnectFailed:
            log("radioConnectionStateChange:{}, {} available radios, connection time:[{}]", title,
                radios, sessionController->connectTimeString());
            if (state == kStateConnectFailed) {
                showNotificationWithTitle("Connection failed",
                                          "Connection with:" + title + " failed");
            }
            break;
        case kStateTimedOut:
            if (const auto instance = radio->radioInstance();
                instance && instance->wanRadio.value_or(false) && wanServer) {
                wanServer->removeRadio(textOf(instance->serialNum));
            }
            log("radioConnectionStateChange:{}, {} available radios", title, radios);
            showNotificationWithTitle("Radio timed out", title + " has timed out");
            break;
        default: return;
    }
    sessionController->radioClosed();
    // The last spectrum stays on screen, dimmed with the reason, so it does not pass for live.
    showEndOfSession(state == kStateConnectFailed ? "Radio Connection Failed"
                     : state == kStateTimedOut    ? "Radio Timed Out"
                                                  : "Radio Disconnected");
    if (state == kStateDisconnectedByPeer) {
        showNotificationWithTitle("Radio disconnected",
                                  title + " was disconnected by a remote peer");
    }
    radioLost(radio);
}

std::string AppDelegate::chooserTitle() const { return mainControls->radioPortNamePopUp->title(); }

std::size_t AppDelegate::localRadioCount() const {
    return radioFactory ? radioFactory->availableRadioInstances().size() : 0;
}

}  // namespace vm
