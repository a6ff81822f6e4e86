// The controller's part of the program's end: its last saves on the way out (the window frames,
// tabs, open windows, the debug switch and band stacks, the uptime logged) and a save of the
// settings that failed told. The quit chain and a lost display are the end's room (ProgramEnd.h).
#include "app/shell/AppDelegate.h"

#include "app/memory/BandStackController.h"
#include "app/panels/PanadapterController.h"
#include "app/shell/ProgramEnd.h"
#include "app/shell/WindowsAndTabsSave.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/TransverterPrefsPage.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "session/ConnectionTexts.h"

namespace vm {

// The quit and a lost display are the end's room (ProgramEnd.h); `main` and the tests reach
// them here.
void AppDelegate::quit() {
    if (rooms_.programEnd) {
        rooms_.programEnd->quit();
    }
}

void AppDelegate::displayLost() {
    if (rooms_.programEnd) {
        rooms_.programEnd->displayLost();
    }
}

void AppDelegate::cleanUpAndGo(bool displayGone) {
    log("cleanUpAndGo");
    for (const auto& pan : rooms_.panadapters) {
        if (!pan) {
            continue;  // a window never made keeps the frame saved before
        }
        Window& frame = *pan->velmoraSDRWindow;
        if (frame.isVisible() && !frame.frameAutosaveName().empty()) {
            frame.saveFrame();
        }
    }
    serialPortMonitor_.reset();
    prefs::store(prefs::debugState, debugEnabled());
    rooms_.bandStackController->saveStackDictionary();
    // The last word on the tabs and the windows open: the windows closing as the program ends do
    // not count.
    windowsAndTabsSave_.reset();
    saveTabs();
    saveWindowsOpen();
    printUpTime();
    tellSettingsNotSaved(displayGone);
}

void AppDelegate::saveTabs() {
    prefs::store(prefs::prefsTabView, rooms_.prefsWindow->selectedTab());
    prefs::store(prefs::xvtrTabView,
                 rooms_.prefsWindow->transverterPage().selectedTransverterTab());
    prefs::store(prefs::sliceTabView, rooms_.prefsWindow->slicePage().selectedTab());
    prefs::store(prefs::panadapterTabView, rooms_.prefsWindow->panadapterPage().selectedTab());
}

void AppDelegate::saveWindowsOpen() {
    for (const auto& [key, w] : windowsKeptOpen()) {
        prefs::store(key, w->isVisible());
    }
}

void AppDelegate::printUpTime() {
    log("Uptime: {}", elapsedTimeString(std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now() - startupTime)));
}

}  // namespace vm
