// What the controller listens to for the whole run, and the images the controls show first.
#include "app/shell/AppDelegate.h"

#include "app/shell/WindowDelegates.h"
#include "app/windows/HudWindow.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"

#include <QGuiApplication>

namespace vm {

// Two named notifications arrive on the main queue and go to authProcessComplete and
// remoteRadioReady. Their tokens are kept in observers_. Each handler holds only a weak pointer to
// the controller.
void AppDelegate::registerObservers() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    observers_.push_back(NotificationCenter::defaultCenter().addObserver(
        "com.velmorasoftware.doro.auth.process.complete", nullptr, DispatchQueue::main(),
        [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->authProcessComplete(notification);
            }
        }));
    observers_.push_back(NotificationCenter::defaultCenter().addObserver(
        "com.velmorasoftware.doro.remote.radio.ready", nullptr, DispatchQueue::main(),
        [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->remoteRadioReady(notification);
            }
        }));
    // The heads-up window is the connection's context, so Qt drops the connection if that window
    // is destroyed.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, rooms_.hud.get(),
                     [weak](Qt::ApplicationState state) {
                         if (auto self = weak.lock()) {
                             self->applicationStateChanged(state == Qt::ApplicationActive);
                         }
                     });
}

// The heads-up display leaves the screen with the application when the operator asked for that,
// and the preferences window floats only while the application is active.
void AppDelegate::applicationStateChanged(bool active) {
    // The window handling may not exist yet; when it does, it hears of both activation and
    // resignation.
    if (rooms_.windowDelegates) {
        if (active) {
            rooms_.windowDelegates->applicationDidBecomeActive();
        } else {
            rooms_.windowDelegates->applicationWillResignActive();
        }
    }
    // hudHiddenInBackground_ marks a heads-up display hidden by this code. On return only that one
    // is shown again. If the display was already hidden when the application went to the
    // background, the flag stays false and the display stays hidden.
    if (!active && rooms_.prefsWindow->radioPage().hideHudInBackground() &&
        rooms_.hud->isVisible()) {
        rooms_.hud->hide();
        hudHiddenInBackground_ = true;
    } else if (active && hudHiddenInBackground_) {
        rooms_.hud->show();
        hudHiddenInBackground_ = false;
    }
}

// Sets the starting images: grey bulbs for the poll, tune, RIT and XIT buttons, the DoroLink
// server lamp and the knob lamp, and the dark red image for transmit.
void AppDelegate::showInitialImages() {
    rooms_.mainControls->pollButton->setImage(state_.greyBulb);
    rooms_.mainControls->transmitButton->setImage(red_button_dark);
    rooms_.mainControls->tuneButton->setImage(state_.greyBulb);
    rooms_.hud->hudRitButton->setImage(state_.greyBulb);
    rooms_.hud->hudXitButton->setImage(state_.greyBulb);
    rooms_.prefsWindow->radioPage().setDoroLinkServerImage(state_.greyBulb);
    rooms_.prefsWindow->knobPage().setLightImage(state_.greyBulb);
}

}  // namespace vm
