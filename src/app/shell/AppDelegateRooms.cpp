// The controller's side of the composition root (Rooms.cpp): each of its making steps is called
// here, at its step of the start, with what the controller hands it (its hosts, its queues, its
// state and its own steps).
#include "app/shell/AppDelegate.h"

#include "platform/core/Log.h"

#include <QCoreApplication>

namespace vm {

void AppDelegate::makeRoomsOfWindows() {
    // The controller is handed as both hosts the windows need, through weak pointers, so the rooms
    // do not keep it alive.
    rooms_.makeWindows({weak_from_this(), weak_from_this(), state_, dataFilesPath});
}

void AppDelegate::makeRoomsOfStation() {
    // The session host is converted to a weak pointer of the SessionHost base explicitly; the
    // other hosts are the same controller, converted implicitly.
    rooms_.makeStation({.sessionHost = std::weak_ptr<SessionHost>(weak_from_this()),
                        .debug =
                            [weak = weak_from_this()] {
                                // The debug check answers false once the controller is gone,
                                // rather than touching a destroyed object.
                                const auto self = weak.lock();
                                return self && self->debugEnabled();
                            },
                        .loopbackStreams = options_.loopbackStreams,
                        .bindQueue = state_.kbrx_background_queue,
                        .knobQueue = kbrx_dorocontrol_queue,
                        .siblingQueue = kbrx_zenithor_queue,
                        .sideToneQueue = kbrx_sidetone_queue,
                        .knobHost = weak_from_this(),
                        .radioTableHost = weak_from_this(),
                        .radiosHost = weak_from_this(),
                        .endHost = weak_from_this(),
                        .state = state_,
                        .endEventLoop = options_.endEventLoop ? options_.endEventLoop
                                                              : [] { QCoreApplication::quit(); }});
}

void AppDelegate::makeRoomsAtLaunch() {
    // Wraps a member function of the controller, such as discoveryStarted, into a callable that
    // does nothing once the controller has been destroyed.
    const auto step = [weak = weak_from_this()](void (AppDelegate::*action)()) {
        return [weak, action] {
            if (const auto self = weak.lock()) {
                ((*self).*action)();
            }
        };
    };
    rooms_.launch(
        {.windowsHost = weak_from_this(),
         .discoveryPort = options_.discoveryPort,
         .discoveryStarted = step(&AppDelegate::discoveryStarted),
         .notice =
             [weak = weak_from_this()](const std::string& title, const std::string& text) {
                 // A notice arriving after the controller is gone is dropped.
                 if (const auto self = weak.lock()) {
                     self->showNotificationWithTitle(title, text);
                 }
             },
         .loginView = options_.loginView,
         .state = state_,
         .redBulb = redBulb,
         .ticks = {step(&AppDelegate::refreshEachSecond),
                   step(&AppDelegate::adjustQuickRecordDisplay), step(&AppDelegate::oneMinute)}});
}

}  // namespace vm
