// What the panadapters show beside the radio's spectrum: the logger's spots, the radio's spots
// and the memories, switched by the check boxes of the Panadapters preferences, and the narrow FM
// choice for satellite tuning kept with them; and the meter panel's source.
#include "app/shell/AppDelegate.h"

#include "app/control/SiblingBridge.h"
#include "app/panels/PanadapterController.h"
#include "app/shell/PanadapterViews.h"
#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "display/views/PanAdapterView.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "radio/Radio.h"
#include "radio/RadioStartup.h"

#include <chrono>
#include <mutex>

namespace vm {

namespace {

// The spot list's lock is held by a drawing pass or a spot line for moments only.
constexpr auto kSpotLockWait = std::chrono::milliseconds(100);

}  // namespace

// Connects the Panadapters and Meters preference controls to the controller. Each slot holds a
// weak pointer and uses its page as the Qt context.
void AppDelegate::connectPanDisplayChoices() {
    PanadapterPrefsPage* page = &prefsWindow->panadapterPage();
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    // route turns a bool-taking member function into a slot that calls it only while the
    // controller is still alive.
    const auto route = [weak](void (AppDelegate::*action)(bool)) {
        return [weak, action](bool on) {
            if (const auto self = weak.lock()) {
                ((*self).*action)(on);
            }
        };
    };
    QObject::connect(page, &PanadapterPrefsPage::trvlSpotsButtonPressed, page,
                     route(&AppDelegate::trvlSpotsButtonPressed));
    QObject::connect(page, &PanadapterPrefsPage::radioSpotsButtonPressed, page,
                     route(&AppDelegate::radioSpotsButtonPressed));
    QObject::connect(page, &PanadapterPrefsPage::zenithorNFMButtonPressed, page,
                     route(&AppDelegate::zenithorNFMButtonPressed));
    QObject::connect(page, &PanadapterPrefsPage::memoryShowCBPressed, page,
                     route(&AppDelegate::memoryShowCBPressed));
    MetersPrefsPage* meters = &prefsWindow->metersPage();
    QObject::connect(meters, &MetersPrefsPage::meterPanelPopUpChanged, meters,
                     [weak](const std::string& title) {
                         if (const auto self = weak.lock()) {
                             self->meterPanelPopUpChanged(title);
                         }
                     });
}

// The choice is stored first. An update from the logger is asked for only when spots are switched
// on and a sibling bridge exists. The panadapters redraw in both cases.
void AppDelegate::trvlSpotsButtonPressed(bool on) {
    prefs::store(prefs::displayTrvlSpots, on);
    if (on && siblingBridge) {
        siblingBridge->requestUpdateFromTRVL();
    }
    redrawPanadapters();
}

// With a radio, the radio's spot list is emptied in both cases. Switching on then subscribes to
// all spots again. Without a radio the choice is only stored and the panadapters redrawn.
void AppDelegate::radioSpotsButtonPressed(bool on) {
    prefs::store(prefs::displayRadioSpots, on);
    if (session->radio()) {
        NamedLock& lock = *session->radio()->radio_spots_lock();
        // Waits at most kSpotLockWait. The unique_lock then adopts the already held mutex, so it
        // is released at the end of the block. If the wait fails, the list is left as it is and
        // only a log line is written.
        if (lock.tryLockFor(kSpotLockWait)) {
            std::unique_lock hold(lock.mutex, std::adopt_lock);
            session->radio()->radio_spots()->clear();
        } else {
            log("radioSpotsButtonPressed:failed to lock radio_spots");
        }
        if (on) {
            session->radio()->startup().subscribe("spots all");
        }
    }
    redrawPanadapters();
}

// Only stored; nothing on screen depends on it here, so there is no redraw.
void AppDelegate::zenithorNFMButtonPressed(bool on) { prefs::store(prefs::zenithorNarrowFm, on); }

void AppDelegate::memoryShowCBPressed(bool on) {
    prefs::store(prefs::displayMemories, on);
    redrawPanadapters();
}

// The meter panel's source is stored by its title.
void AppDelegate::meterPanelPopUpChanged(const std::string& title) {
    prefs::store(prefs::meterPanelPopup, title);
}

// Every redraw goes through the panadapter views' spotsChanged, which is reached from all three
// spot and memory switches.
void AppDelegate::redrawPanadapters() { panadapterViews->spotsChanged(); }

}  // namespace vm
