// The operator's choices on the preferences pages that the sibling-application bridge follows.
#include "app/shell/AppDelegate.h"

#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"

namespace vm {

bool AppDelegate::tuneLoggerOn() const { return prefsWindow->radioPage().tuneTrvl(); }
bool AppDelegate::loggerSpotsOn() const { return prefsWindow->panadapterPage().trvlSpots(); }
bool AppDelegate::narrowFmForSatellite() const {
    return prefsWindow->panadapterPage().zenithorNarrowFm();
}

}  // namespace vm
