// Where things stand between the program and the radios, on screen: the chooser's text while
// nothing is chosen, the status lines and, while no radio is open, what to do across the first
// panadapter (see StationState.h). Said again as the session opens and ends, as the radio list
// changes and once discovery has listened long enough to say that no radio answers. A session
// that ended by itself says why over the views instead; the list's changes leave that standing
// until the operator acts or a session opens.
#include "app/shell/AppDelegate.h"

#include "app/panels/PanadapterController.h"
#include "app/shell/StationState.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "display/views/PanAdapterView.h"
#include "display/views/WaterFallView.h"
#include "dorolink/RemoteRadioServer.h"
#include "platform/ui/PopUpButton.h"

namespace vm {

namespace {

using namespace std::chrono_literals;

// Radios announce themselves every second: after this long with none listed, none answers.
constexpr auto kDiscoveryListen = 3s;

}  // namespace

void AppDelegate::startListeningForRadios() {
    discoveryStarted_ = DispatchClock::now();
    DispatchQueue::main()->after(kDiscoveryListen, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->showStationState(false);
        }
    });
}

void AppDelegate::showStationState(bool overEndOfSession) {
    const std::size_t listed =
        (rooms_.radioFactory ? rooms_.radioFactory->availableRadioInstances().size() : 0) +
        (rooms_.wanServer ? rooms_.wanServer->remoteRadios().size() : 0);
    const bool stillLooking =
        !rooms_.radioFactory || DispatchClock::now() - discoveryStarted_ < kDiscoveryListen;
    const StationState state =
        stationState(rooms_.session->radio() != nullptr, listed, stillLooking);
    const StationStateTexts texts = stationStateTexts(
        state, rooms_.radioFactory ? rooms_.radioFactory->localPort() : options_.discoveryPort);
    PopUpButton& chooser = *rooms_.mainControls->radioPortNamePopUp;
    chooser.setPlaceholderText(QString::fromStdString(texts.chooser));
    PanadapterController& first = *rooms_.panadapters[0];
    if (state == StationState::radioOpen) {
        // The chooser shows the radio open, however it was opened.
        const auto instance = rooms_.session->record();
        if (chooser.title().empty() && instance) {
            setPopupFromRadioName(textOf(instance->name), instance->wanRadio.value_or(false));
        }
        setStatusLines({});
        // How the last session ended stays over its pictures until the new one's pans lift it.
        if (!endOfSessionShown_) {
            first.panAdapterView->setOfflineReason({});
        }
        return;
    }
    if (endOfSessionShown_ && !overEndOfSession) {
        return;
    }
    endOfSessionShown_ = false;
    setStatusLines(QString::fromStdString(texts.status));
    first.panAdapterView->setOfflineReason(QString::fromStdString(texts.advice));
    first.waterFallView->setOfflineReason({});
}

void AppDelegate::showEndOfSession(const std::string& text) {
    endOfSessionShown_ = true;
    const QString reason = QString::fromStdString(text);
    setStatusLines(reason);
    for (const auto& panadapter : rooms_.panadapters) {
        if (panadapter) {
            panadapter->panAdapterView->setOfflineReason(reason);
            panadapter->waterFallView->setOfflineReason(reason);
        }
    }
}

void AppDelegate::setStatusLines(const QString& text) {
    rooms_.panadapters[0]->velmoraSDRWindow->frameStatus->setText(text);
    rooms_.prefsWindow->radioPage().setStatusText(text);
}

}  // namespace vm
