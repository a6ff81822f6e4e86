// What the program shows of a session's connection: the session controller opens the radio and
// acts on its states; the app controller answers it as its host. A radio opened clears the status
// lines and names itself in the chooser; a refused GUI bind asks the operator; the end of a
// session is told to the operator and shown over the last spectrum. A connection that fails is
// first tried again at the other ports that announcements of the radio named, and a radio lost is
// waited for: the discovery room's (KnownRadios.h).
#include "app/shell/AppDelegate.h"

#include "app/panels/RadioControlsController.h"
#include "app/shell/KnownRadios.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "dorolink/RemoteRadioServer.h"
#include "platform/ui/Alert.h"
#include "session/SessionController.h"

namespace vm {

bool AppDelegate::connectToDoroRadio(const std::shared_ptr<RadioInstance>& radio,
                                     const std::string& ip, std::uint16_t port, bool wan) {
    const bool opened = rooms_.sessionController->connectToDoroRadio(radio, ip, port, wan);
    state_.inhibitAutoConnect = false;
    if (!opened) {
        if (radio) {
            rooms_.radioControls->adjustRadioControls();
        }
        return false;
    }
    adjustSessionControls();
    rooms_.knownRadios->radioOpened(*radio, port);
    return true;
}

void AppDelegate::sessionStateReported(const std::shared_ptr<Radio>& radio, std::uint32_t state) {
    switch (state) {
        case kStateDisconnected:
        case kStateConnectFailed:
        case kStateDisconnectedByPeer:
            rooms_.prefsWindow->radioPage().setDoroLinkBusy(false);
            break;
        default: rooms_.knownRadios->sessionStateReported(radio, state); break;
    }
}

// The radio has no room for another GUI client: the user may disconnect the others, try again
// as it is, or leave the session connected but not bound.
SessionHost::InUseAnswer AppDelegate::askRadioInUse(const std::shared_ptr<Radio>& radio) {
    const auto instance = radio->radioInstance();
    Alert alert;
    alert.setAppearance(state_.window_appearance);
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

// The end of a session (states 0, 6, 7 and 9), some time after it was reported.
void AppDelegate::sessionEnded(const std::shared_ptr<Radio>& radio, std::uint32_t state) {
    if (state == kStateConnectFailed && rooms_.knownRadios->tryAnotherAnnouncedPort(radio)) {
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
                radios, rooms_.sessionController->connectTimeString());
            if (state == kStateConnectFailed) {
                showNotificationWithTitle("Connection failed",
                                          "Connection with:" + title + " failed");
            }
            break;
        case kStateTimedOut:
            if (const auto instance = radio->radioInstance();
                instance && instance->wanRadio.value_or(false) && rooms_.wanServer) {
                rooms_.wanServer->removeRadio(textOf(instance->serialNum));
            }
            log("radioConnectionStateChange:{}, {} available radios", title, radios);
            showNotificationWithTitle("Radio timed out", title + " has timed out");
            break;
        default: return;
    }
    rooms_.sessionController->radioClosed();
    // The last spectrum stays on screen, dimmed with the reason, so it does not pass for live.
    showEndOfSession(state == kStateConnectFailed ? "Radio Connection Failed"
                     : state == kStateTimedOut    ? "Radio Timed Out"
                                                  : "Radio Disconnected");
    if (state == kStateDisconnectedByPeer) {
        showNotificationWithTitle("Radio disconnected",
                                  title + " was disconnected by a remote peer");
    }
    rooms_.knownRadios->radioLost(radio);
}

std::string AppDelegate::chooserTitle() const {
    return rooms_.mainControls->radioPortNamePopUp->title();
}

std::size_t AppDelegate::localRadioCount() const {
    return rooms_.radioFactory ? rooms_.radioFactory->availableRadioInstances().size() : 0;
}

}  // namespace vm
