// The four panadapters as the app controller holds them: the first made with the windows, the
// others when their pan first arrives, each with its settings page from the preferences and the
// views' way to the controller.
#include "app/shell/AppDelegate.h"

#include "app/panels/PanadapterController.h"
#include "app/shell/AppDisplayController.h"
#include "app/shell/PreferenceChoices.h"
#include "app/shell/WindowDelegates.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PanSettingsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "lookups/PanLookups.h"
#include "radio/ClientLimits.h"
#include "radio/Radio.h"

namespace vm {

namespace {

std::shared_ptr<PanadapterController> newPanadapter(int pan, PanadapterController::Around around,
                                                    DisplayController& display,
                                                    PanadapterPrefsPage& page) {
    return PanadapterController::create(pan, around, display, page.settings(pan));
}

}  // namespace

// The operator sees the first window from the start; a window loads only for a pan that shows
// in it, so that a radio's pans do not hold up the start or the first spectrum.
void AppDelegate::createPanadapters() {
    displayController_ = std::make_unique<AppDisplayController>(rooms(), state());
    PanadapterPrefsPage& page = prefsWindow->panadapterPage();
    panadapters[0] =
        newPanadapter(0, {preferenceChoices, *session, page}, *displayController_, page);
    for (int pan = 1; pan < kPanadapters; ++pan) {
        makePanadapterOnSettingsUse(pan);
    }
}

PanadapterController& AppDelegate::makePanadapter(int pan) {
    std::shared_ptr<PanadapterController>& made = panadapters.at(std::size_t(pan));
    if (made) {
        return *made;
    }
    PanadapterPrefsPage& page = prefsWindow->panadapterPage();
    made = newPanadapter(pan, {preferenceChoices, *session, page}, *displayController_, page);
    made->panAdapterView->setContextMenu(menus->panContextMenu());
    made->setDbmSliderRanges();
    restorePanadapter(*made);
    if (window_appearance) {
        made->velmoraSDRWindow->setPalette(*window_appearance);
    }
    if (windowDelegates) {
        windowDelegates->addPanWindow(pan, *made->velmoraSDRWindow, made->panAdapterView);
    }
    adjustPanafallControls();
    return *made;
}

void AppDelegate::restorePanadapter(PanadapterController& panadapter) {
    panadapter.setMaxBandwidth(prefsWindow->panadapterPage().maxBandwidth(panadapter.panIndex()));
    panadapter.adjustPanadapterViews();
}

void AppDelegate::makePanadapterOnSettingsUse(int pan) {
    const PanSettingsPage& settings = *prefsWindow->panadapterPage().settings(pan);
    const auto makeOn = [weak = weak_from_this(), pan](auto* control, auto signal,
                                                       void (PanadapterController::*action)()) {
        // The panadapter connects its own handler as it is made: that one runs from the next
        // action on.
        QObject::connect(control, signal, control, [weak, pan, action] {
            const auto self = weak.lock();
            if (self && !self->panadapters[std::size_t(pan)]) {
                (self->makePanadapter(pan).*action)();
            }
        });
    };
    using C = PanadapterController;
    makeOn(settings.daxIqPopup, &PopUpButton::action, &C::daxIqPopupChanged);
    makeOn(settings.maxBandwidthPopup, &PopUpButton::action, &C::maxBandwidthPopupChanged);
    makeOn(settings.viewProportion, &Slider::action, &C::viewSliderMoved);
}

// A new pan takes the first free window rather than the one its stream id would number: the
// radio numbers the pans of all its clients together and reuses numbers, so that by number a
// client's first pan could open in window 2 and leave the main window empty, or land in a window
// that shows another pan already.
std::optional<int> AppDelegate::panadapterIndexFor(const std::shared_ptr<Panafall>& pan) const {
    if (const PanadapterController* shown = panadapterShowing(panadapters, pan)) {
        return shown->panIndex();
    }
    for (int index = 0; index < kPanadapters; ++index) {
        const auto& panadapter = panadapters[std::size_t(index)];
        if (!panadapter || !panadapter->panafall) {
            return index;
        }
    }
    return std::nullopt;
}

PanadapterController* AppDelegate::panadapterFor(const std::shared_ptr<Panafall>& pan) const {
    const std::optional<int> index = panadapterIndexFor(pan);
    return index ? panadapters[std::size_t(*index)].get() : nullptr;
}

}  // namespace vm
