/*
 * Stores each Radio preferences check box as it changes, and passes the debug and mute choices on
 * to the session. create builds the object inside a shared pointer before connecting, because the
 * weak pointer that each connection holds can only be taken from one. The two queries read the
 * page through a guarded pointer and answer off, or none, once the page is destroyed.
 */
#include "app/shell/PreferenceChoices.h"

#include "app/control/SliceMuting.h"
#include "app/windows/RadioPrefsPage.h"
#include "platform/ui/Appearance.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "session/ClientSession.h"

namespace vm {

std::shared_ptr<PreferenceChoices> PreferenceChoices::create(
    RadioPrefsPage& page, std::shared_ptr<const ClientSession> session) {
    // The constructor is private, so every instance lives in a shared pointer; connectPage's
    // weak_from_this would give an empty weak pointer if it were called from the constructor.
    std::shared_ptr<PreferenceChoices> choices(new PreferenceChoices(page, std::move(session)));
    choices->connectPage();
    return choices;
}

PreferenceChoices::PreferenceChoices(RadioPrefsPage& page,
                                     std::shared_ptr<const ClientSession> session)
    : page_(&page), session_(std::move(session)) {}

void PreferenceChoices::connectPage() {
    std::weak_ptr<PreferenceChoices> weak = weak_from_this();
    // Wraps a bool member in a slot that locks the weak pointer first, so a box toggled after this
    // object is gone does nothing instead of calling a freed object.
    const auto route = [weak](void (PreferenceChoices::*action)(bool)) {
        return [weak, action](bool on) {
            if (const auto self = weak.lock()) {
                ((*self).*action)(on);
            }
        };
    };
    RadioPrefsPage* page = page_.data();
    // The page is also each connection's context object, so the connections end when the page is
    // destroyed.
    QObject::connect(page, &RadioPrefsPage::debugChanged, page,
                     route(&PreferenceChoices::debugChanged));
    QObject::connect(page, &RadioPrefsPage::checkForUpdatesChanged, page,
                     route(&PreferenceChoices::checkForUpdatesChanged));
    QObject::connect(page, &RadioPrefsPage::autoConnectChanged, page,
                     route(&PreferenceChoices::autoConnectChanged));
    QObject::connect(page, &RadioPrefsPage::tuneTrvlCheckBoxChanged, page,
                     route(&PreferenceChoices::tuneTrvlCheckBoxChanged));
    QObject::connect(page, &RadioPrefsPage::muteAlternateVFOCheckBoxChanged, page,
                     route(&PreferenceChoices::muteAlternateVFOCheckBoxChanged));
    QObject::connect(page, &RadioPrefsPage::hideHudInBackgroundChanged, page,
                     route(&PreferenceChoices::hideHudInBackgroundChanged));
}

void PreferenceChoices::debugChanged(bool on) {
    prefs::store(prefs::debugState, on);
    // With no radio open, only the stored preference changes; with one open, on sets level 2 and
    // off sets level 1.
    if (const auto radio = facetOf<RadioState>(session_->radio())) {
        radio->debugLogLevel.set(on ? 2 : 1);
    }
}

void PreferenceChoices::checkForUpdatesChanged(bool on) {
    prefs::store(prefs::checkForUpdates, on);
}

void PreferenceChoices::autoConnectChanged(bool on) { prefs::store(prefs::autoConnect, on); }

void PreferenceChoices::tuneTrvlCheckBoxChanged(bool on) { prefs::store(prefs::tuneTrvl, on); }

void PreferenceChoices::muteAlternateVFOCheckBoxChanged(bool on) {
    prefs::store(prefs::muteAlternateAudio, on);
    muteAllButActive(*session_, on);
}

void PreferenceChoices::hideHudInBackgroundChanged(bool on) {
    prefs::store(prefs::hideHudInBackground, on);
}

bool PreferenceChoices::debugEnabled() const { return page_ && page_->debugEnabled(); }

std::optional<QPalette> PreferenceChoices::windowAppearance() const {
    if (!page_) {
        return std::nullopt;
    }
    return desiredAppearanceObject(page_->darkWindows());
}

}  // namespace vm
