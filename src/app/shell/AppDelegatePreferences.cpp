// The ranges of the level sliders, the preferences restored into their controls at start-up, and
// the window appearance.
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"

#include "app/control/CatServerController.h"
#include "app/dorolink/DoroLinkAuthWebController.h"
#include "app/dorolink/NetTestController.h"
#include "app/panels/PanadapterController.h"
#include "app/panels/SlicePanelController.h"
#include "app/shell/PreferenceChoices.h"
#include "app/shell/WindowDelegates.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanSettingsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferenceRows.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SplitWindow.h"
#include "app/windows/TnfPanel.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "prefs/PreferenceValues.h"
#include "radio/ClientLimits.h"

#include <QGuiApplication>

namespace vm {

// Each panadapter sets its own slider ranges; empty slots in the list are skipped.
void AppDelegate::setDbmSliderRanges() {
    for (const auto& panadapter : rooms_.panadapters) {
        if (panadapter) {
            panadapter->setDbmSliderRanges();
        }
    }
}

// The preferences window restores its own pages; the controller adds the rows of its other
// windows and what follows from the restored choices.
void AppDelegate::restorePreferences() {
    // The preferences window's own pages come first, then the panadapter windows' settings, the
    // CWX live box and each slice panel. The tune mode pop-up comes last.
    rooms_.prefsWindow->restore();
    rooms_.panadapterWindows->restoreSettings();
    rooms_.cwxWindow->cwxLiveCheckBox->setState(prefs::read(prefs::cwxLive));
    for (const auto& panel : rooms_.slicePanelControllers) {
        panel->restorePreferences();
    }
    selectChoice(rooms_.mainControls->tuneModePopup, prefs::tuneMode);
}

// The offer to start without connecting: Shift held while the program starts.
void AppDelegate::restoreAutoConnect() {
    RadioPrefsPage& radio = rooms_.prefsWindow->radioPage();
    // The keyboard is read at the moment this runs. Holding Shift then asks whether to switch Auto
    // Connect off.
    if (QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)) {
        Alert alert;
        alert.setAppearance(state_.window_appearance);
        alert.setMessageText("Do you want to disable Auto Connect ?");
        alert.setInformativeText("You can re-enable it in the Radio prefs");
        alert.addButtonWithTitle("Disable");
        alert.addButtonWithTitle("Cancel");
        // Only the first button, Disable, turns Auto Connect off on the page and in the stored
        // preferences. Cancel leaves both unchanged. The log line then records the resulting
        // state.
        if (alert.runModal() == Alert::firstButtonReturn) {
            radio.setAutoConnect(false);
            prefs::store(prefs::autoConnect, false);
        }
    }
    log("auto_connect:[{}]", radio.autoConnect() ? 1 : 0);
}

// Stores the dark-windows choice and gets the new appearance from the preference choices. It
// applies that appearance to every panadapter window, six fixed windows and, when the DoroLink
// controller exists, its network test window.
void AppDelegate::darkWindowsChanged() {
    const bool dark = rooms_.prefsWindow->radioPage().darkWindows();
    prefs::store(prefs::darkWindows, dark);
    state_.window_appearance = rooms_.preferenceChoices->windowAppearance();
    for (const auto& panadapter : rooms_.panadapters) {
        if (panadapter) {
            panadapter->velmoraSDRWindow->setPalette(*state_.window_appearance);
        }
    }
    for (QWidget* w :
         {static_cast<QWidget*>(rooms_.prefsWindow.get()),
          static_cast<QWidget*>(rooms_.cwxWindow.get()),
          static_cast<QWidget*>(rooms_.memoryPanel.get()),
          static_cast<QWidget*>(rooms_.tnfPanel.get()), static_cast<QWidget*>(rooms_.hud.get()),
          static_cast<QWidget*>(rooms_.splitWindow.get())}) {
        w->setPalette(*state_.window_appearance);
    }
    if (rooms_.doroLinkAuthWebController) {
        rooms_.doroLinkAuthWebController->netTest().netWindow().setPalette(
            *state_.window_appearance);
    }
    // Dark windows take the light glyphs, light windows the dark ones.
    const QImage& save = dark ? saveButtonLight : saveButtonDark;
    const QImage& add = dark ? addButtonLight : addButtonDark;
    const QImage& remove = dark ? deleteButtonLight : deleteButtonDark;
    const QImage& go = dark ? goButtonLight : goButtonDark;
    // The preferences window receives all four button images at once and places them itself.
    rooms_.prefsWindow->setButtonImages(save, add, remove, go);
    // The memory and TNF panels share the same add and delete images.
    for (auto* b : {rooms_.memoryPanel->memoryAddButton, rooms_.tnfPanel->tnfAddButton}) {
        b->setImage(add);
    }
    for (auto* b : {rooms_.memoryPanel->memoryDeleteButton, rooms_.tnfPanel->tnfDeleteButton}) {
        b->setImage(remove);
    }
    rooms_.memoryPanel->memoryGoButton->setImage(go);
    // The window handling adjusts the preferences window last, after every palette and image has
    // changed.
    if (rooms_.windowDelegates) {
        rooms_.windowDelegates->adjustPrefsWindow();
    }
}

}  // namespace vm
