// What the app controller does with the four slice panels (made in Rooms.cpp): what follows a
// slice the session announces active: with "mute alternate audio" on, the
// other slices are muted (SliceMuting.h), and the links waiting for an active slice are tuned.
#include "app/shell/AppDelegate.h"

#include "app/control/SliceMuting.h"
#include "app/panels/SlicePanelController.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"

namespace vm {

void AppDelegate::activeSliceFollowUp() {
    if (rooms_.prefsWindow->radioPage().muteAlternateVFO()) {
        muteAllButActive(*rooms_.session, true);
    }
    applyPendingTuneLinks();
}

void AppDelegate::adjustModeControls() {
    for (const auto& controller : rooms_.slicePanelControllers) {
        controller->adjustModeControls();
    }
}

}  // namespace vm
