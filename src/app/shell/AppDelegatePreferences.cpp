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
#include "radio/Radio.h"

#include <QGuiApplication>

namespace vm {

void AppDelegate::setDbmSliderRanges() {
    for (const auto& panadapter : panadapters) {
        if (panadapter) {
            panadapter->setDbmSliderRanges();
        }
    }
}

// The preferences window restores its own pages; the controller adds the rows of its other
// windows and what follows from the restored choices.
void AppDelegate::restorePreferences() {
    prefsWindow->restore();
    panadapterWindows->restoreSettings();
    cwxWindow->cwxLiveCheckBox->setState(prefs::read(prefs::cwxLive));
    for (const auto& panel : slicePanelControllers) {
        panel->restorePreferences();
    }
    selectChoice(mainControls->tuneModePopup, prefs::tuneMode);
}

// The offer to start without connecting: Shift held while the program starts.
void AppDelegate::restoreAutoConnect() {
    RadioPrefsPage& radio = prefsWindow->radioPage();
    if (QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)) {
        Alert alert;
        alert.setAppearance(window_appearance);
        alert.setMessageText("Do you want to disable Auto Connect ?");
        alert.setInformativeText("You can re-enable it in the Radio prefs");
        alert.addButtonWithTitle("Disable");
        alert.addButtonWithTitle("Cancel");
        if (alert.runModal() == Alert::firstButtonReturn) {
            radio.setAutoConnect(false);
            prefs::store(prefs::autoConnect, false);
        }
    }
    log("auto_connect:[{}]", radio.autoConnect() ? 1 : 0);
}

void AppDelegate::darkWindowsChanged() {
    const bool dark = prefsWindow->radioPage().darkWindows();
    prefs::store(prefs::darkWindows, dark);
    window_appearance = preferenceChoices->windowAppearance();
    for (const auto& panadapter : panadapters) {
        if (panadapter) {
            panadapter->velmoraSDRWindow->setPalette(*window_appearance);
        }
    }
    for (QWidget* w :
         {static_cast<QWidget*>(prefsWindow.get()), static_cast<QWidget*>(cwxWindow.get()),
          static_cast<QWidget*>(memoryPanel.get()), static_cast<QWidget*>(tnfPanel.get()),
          static_cast<QWidget*>(hud.get()), static_cast<QWidget*>(splitWindow.get())}) {
        w->setPalette(*window_appearance);
    }
    if (doroLinkAuthWebController) {
        doroLinkAuthWebController->netTest().netWindow().setPalette(*window_appearance);
    }
    // Dark windows take the light glyphs, light windows the dark ones.
    const QImage& save = dark ? saveButtonLight : saveButtonDark;
    const QImage& add = dark ? addButtonLight : addButtonDark;
    const QImage& remove = dark ? deleteButtonLight : deleteButtonDark;
    const QImage& go = dark ? goButtonLight : goButtonDark;
    prefsWindow->setButtonImages(save, add, remove, go);
    for (auto* b : {memoryPanel->memoryAddButton, tnfPanel->tnfAddButton}) {
        b->setImage(add);
    }
    for (auto* b : {memoryPanel->memoryDeleteButton, tnfPanel->tnfDeleteButton}) {
        b->setImage(remove);
    }
    memoryPanel->memoryGoButton->setImage(go);
    if (windowDelegates) {
        windowDelegates->adjustPrefsWindow();
    }
}

}  // namespace vm
