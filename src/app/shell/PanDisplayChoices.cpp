// The Panadapters tab's display choices and the Meters tab's panel source, stored and acted on.
#include "app/shell/PanDisplayChoices.h"

#include "app/control/SiblingBridge.h"
#include "app/shell/PanadapterViews.h"
#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioStartup.h"
#include "radio/RadioState.h"
#include "session/ClientSession.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace vm {

namespace {

// The spot list's lock is held by a drawing pass or a spot line for moments only.
constexpr auto kSpotLockWait = std::chrono::milliseconds(100);

}  // namespace

// The constructor is private and wiring runs after construction, because connectPages needs
// weak_from_this, which works only once the shared_ptr owns the object.
std::shared_ptr<PanDisplayChoices> PanDisplayChoices::create(
    PanadapterPrefsPage& page, MetersPrefsPage& meters,
    std::shared_ptr<const ClientSession> session, Around around) {
    auto choices = std::shared_ptr<PanDisplayChoices>(
        new PanDisplayChoices(std::move(session), std::move(around)));
    choices->connectPages(page, meters);
    return choices;
}

PanDisplayChoices::PanDisplayChoices(std::shared_ptr<const ClientSession> session, Around around)
    : session_(std::move(session)), around_(std::move(around)) {}

void PanDisplayChoices::connectPages(PanadapterPrefsPage& page, MetersPrefsPage& meters) {
    const std::weak_ptr<PanDisplayChoices> weak = weak_from_this();
    // Builds a bool slot for a member function. Each slot holds only a weak pointer, so a press
    // after this object is gone does nothing.
    const auto route = [weak](void (PanDisplayChoices::*action)(bool)) {
        return [weak, action](bool on) {
            if (const auto self = weak.lock()) {
                ((*self).*action)(on);
            }
        };
    };
    // Each page is the context of its connections, so Qt drops them when the page is destroyed.
    QObject::connect(&page, &PanadapterPrefsPage::trvlSpotsButtonPressed, &page,
                     route(&PanDisplayChoices::trvlSpotsButtonPressed));
    QObject::connect(&page, &PanadapterPrefsPage::radioSpotsButtonPressed, &page,
                     route(&PanDisplayChoices::radioSpotsButtonPressed));
    QObject::connect(&page, &PanadapterPrefsPage::zenithorNFMButtonPressed, &page,
                     route(&PanDisplayChoices::zenithorNFMButtonPressed));
    QObject::connect(&page, &PanadapterPrefsPage::memoryShowCBPressed, &page,
                     route(&PanDisplayChoices::memoryShowCBPressed));
    QObject::connect(&meters, &MetersPrefsPage::meterPanelPopUpChanged, &meters,
                     [weak](const std::string& title) {
                         if (const auto self = weak.lock()) {
                             self->meterPanelPopUpChanged(title);
                         }
                     });
}

void PanDisplayChoices::trvlSpotsButtonPressed(bool on) {
    prefs::store(prefs::displayTrvlSpots, on);
    // The choice is stored first. The sibling is asked for a TRVL update only when spots are
    // turned on, and the panadapters redraw either way.
    if (const auto siblings = around_.siblings.lock(); on && siblings) {
        siblings->requestUpdateFromTRVL();
    }
    redrawPanadapters();
}

void PanDisplayChoices::radioSpotsButtonPressed(bool on) {
    prefs::store(prefs::displayRadioSpots, on);
    if (const auto radio = facetOf<RadioState>(session_->radio())) {
        // The spot list is cleared on every press, on or off, so the panadapters drop the spots
        // already shown.
        NamedLock& lock = *radio->radio_spots_lock();
        // The wait is bounded at 100 ms so a held lock cannot stall the main thread.
        if (lock.tryLockFor(kSpotLockWait)) {
            // adopt_lock hands the already held mutex to unique_lock, which releases it when this
            // block ends.
            std::unique_lock hold(lock.mutex, std::adopt_lock);
            radio->radio_spots()->clear();
        } else {
            // On timeout the old spots stay in the list.
            log("radioSpotsButtonPressed:failed to lock radio_spots");
        }
        if (on) {
            // Turning spots on asks the radio for all spots again.
            facetOf<RadioStartup>(session_->radio())->subscribe("spots all");
        }
    }
    redrawPanadapters();
}

void PanDisplayChoices::zenithorNFMButtonPressed(bool on) {
    // Only stored; nothing is redrawn for this choice.
    prefs::store(prefs::zenithorNarrowFm, on);
}

void PanDisplayChoices::memoryShowCBPressed(bool on) {
    prefs::store(prefs::displayMemories, on);
    redrawPanadapters();
}

void PanDisplayChoices::meterPanelPopUpChanged(const std::string& title) {
    prefs::store(prefs::meterPanelPopup, title);
}

void PanDisplayChoices::redrawPanadapters() {
    // Without the views nothing redraws, but the stored choices still stand.
    if (const auto views = around_.views.lock()) {
        views->spotsChanged();
    }
}

}  // namespace vm
