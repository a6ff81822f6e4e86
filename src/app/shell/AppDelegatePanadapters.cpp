// The four panadapters as the app controller holds them: made once with the windows, each with
// its settings page from the preferences and the views' way to the controller.
#include "app/shell/AppDelegate.h"

#include "app/control/PanLookups.h"
#include "app/panels/PanadapterController.h"
#include "app/shell/AppDisplayController.h"
#include "app/shell/PreferenceChoices.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "display/Panafall.h"
#include "radio/ClientLimits.h"
#include "radio/Radio.h"

namespace vm {

void AppDelegate::createPanadapters() {
    displayController_ = std::make_unique<AppDisplayController>(*this);
    for (int pan = 0; pan < kPanadapters; ++pan) {
        panadapters[std::size_t(pan)] = PanadapterController::create(
            pan, {preferenceChoices, *session, prefsWindow->panadapterPage()}, *displayController_,
            prefsWindow->panadapterPage().settings(pan));
    }
}

PanadapterController* AppDelegate::panadapterFor(const Panafall& pan) const {
    const int index = lookups::streamToInt(pan.streamId());
    return index >= 0 && index < kPanadapters ? panadapters[std::size_t(index)].get() : nullptr;
}

}  // namespace vm
