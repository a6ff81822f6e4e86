// The controller's side of its periodic timers: the display steps of each second (titles, tabs,
// uptime, steppers), the panadapter views' heartbeat, and the minute's presence check and band
// stack.
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"

#include "app/memory/BandStackController.h"
#include "app/panels/PanadapterController.h"
#include "app/panels/SliceMenuActions.h"
#include "app/panels/SlicePanelController.h"
#include "app/panels/TuningController.h"
#include "app/shell/KnownRadios.h"
#include "app/shell/WindowDelegates.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/StationPrefsPage.h"
#include "objects/Slice.h"
#include "session/ConnectionTexts.h"

#include <QPointer>

#include <chrono>

namespace vm {

using namespace std::chrono_literals;

namespace {

// The preferences' tabs that the timers look at.
constexpr int kSlicesTab = 2;
constexpr int kStationTab = 3;

}  // namespace

void AppDelegate::adjustQuickRecordDisplay() {
    const Date now = std::chrono::system_clock::now();
    const std::shared_ptr<Slice> slices[] = {rooms_.session->slice(0), rooms_.session->slice(1)};
    for (std::size_t index = 0; index < 2; ++index) {
        if (slices[index] && rooms_.slicePanelControllers[index]) {
            rooms_.slicePanelControllers[index]->adjustQuickRecordDisplay(*slices[index], now);
        }
    }
}

void AppDelegate::refreshEachSecond() {
    if (rooms_.prefsWindow->panelVisible(kStationTab)) {
        rooms_.prefsWindow->stationPage().setUptime(upTimeString());
    }
    adjustPanTabTitles();
    if (rooms_.prefsWindow->panelVisible(kSlicesTab)) {
        adjustSliceTabTitles();
    }
    adjustHudTitle();
    rooms_.sliceMenu->adjustPanafallMenu();
    rooms_.panadapterWindows->adjustControls();
}

std::string AppDelegate::upTimeString() const {
    return elapsedTimeString(std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now() - startupTime));
}

void AppDelegate::adjustSliceTabTitles() {
    for (std::size_t index = 0; index < std::size_t(kSlicePanels); ++index) {
        const std::shared_ptr<Slice> slice =
            index < rooms_.session->slices().size() ? rooms_.session->slices()[index] : nullptr;
        rooms_.prefsWindow->slicePage().setTabTitle(
            int(index), slice ? QStringLiteral("Slice %1")
                                    .arg(QString::fromStdString(slice->sliceTitle().value_or("")))
                              : QStringLiteral("Off"));
    }
}

void AppDelegate::adjustPanTabTitles() {
    rooms_.menus->disconnectMenuItem->setEnabled(rooms_.session->radio() != nullptr);
    // Tab n holds the settings of window n: it carries the band of the pan shown there, which is
    // not the n-th of the list once a pan before it has gone.
    for (std::size_t index = 0; index < std::size_t(kPanadapters); ++index) {
        const std::shared_ptr<Panafall> pan =
            rooms_.panadapters[index] ? rooms_.panadapters[index]->panafall : nullptr;
        // A window without a pan names no band.
        const std::string name = rooms_.session->panNameForPan(pan);
        rooms_.prefsWindow->panadapterPage().setPanTabTitle(
            int(index), pan ? QString::fromStdString(name) : QStringLiteral("Off"));
        if (rooms_.windowDelegates && rooms_.panadapters[index]) {
            rooms_.windowDelegates->titlePanWindow(int(index), name);
        }
    }
}

void AppDelegate::oneMinute() {
    if (!rooms_.session->radio()) {
        // What an ended session said gives way, unless its radio is still awaited.
        showStationState(!rooms_.knownRadios->waitingForLostRadio());
        return;
    }
    if (std::chrono::system_clock::now() - rooms_.tuning->timeOfLastTuning() > 60s) {
        rooms_.bandStackController->saveActiveInBandStack();
    }
}

}  // namespace vm
