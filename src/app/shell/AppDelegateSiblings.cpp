// What the sibling-application bridge reaches outside its own state and the client session: the
// panadapters and the operator's choices on the preferences pages.
#include "app/shell/AppDelegate.h"

#include "app/panels/PanadapterController.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "radio/Radio.h"
#include "radio/RadioInstance.h"

namespace vm {

void AppDelegate::centerPan(const std::string& streamId, double mhz) {
    if (const std::shared_ptr<Panafall> pan = streamIdToPan(streamId)) {
        pan->setCenter(static_cast<float>(mhz));
    }
}

bool AppDelegate::panadapterDragging() const {
    for (const auto& panadapter : panadapters) {
        if (panadapter && panadapter->panAdapterView &&
            panadapter->panAdapterView->dragStartMHz() != 0) {
            return true;
        }
    }
    return false;
}

void AppDelegate::spotsChanged() {
    for (const auto& panadapter : panadapters) {
        if (panadapter && panadapter->panAdapterView) {
            panadapter->panAdapterView->update();
        }
    }
}

bool AppDelegate::tuneLoggerOn() const { return prefsWindow->radioPage().tuneTrvl(); }
bool AppDelegate::loggerSpotsOn() const { return prefsWindow->panadapterPage().trvlSpots(); }
bool AppDelegate::narrowFmForSatellite() const {
    return prefsWindow->panadapterPage().zenithorNarrowFm();
}

}  // namespace vm
