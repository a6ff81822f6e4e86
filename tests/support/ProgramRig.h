#pragma once
// What a whole-program test stages in the app controller before it acts, each a named step: the
// controller hands its rooms and state out to read only, and a test sets nothing through them.
// Main thread only, as the controller.
#include "app/shell/AppDelegate.h"
#include "app/shell/AppTimers.h"
#include "app/shell/ProgramEnd.h"
#include "dorolink/RemoteRadioServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vm::test {

class ProgramRig {
public:
    // The heartbeat, one-minute and debug log size timers stopped: nothing writes between the
    // changes a case makes.
    static void stopTimers(AppDelegate& app) { app.rooms_.appTimers.reset(); }
    // A DoroLink server of the test's own in place of the one the login made.
    static void useDoroLinkServer(AppDelegate& app, std::shared_ptr<RemoteRadioServer> server) {
        app.rooms_.wanServer = std::move(server);
    }
    // A quit under way (or none), answered through `reply`.
    static void stageQuit(AppDelegate& app, bool quitting, std::function<void(bool)> reply = {}) {
        app.state_.quitting = quitting;
        app.state_.replyToApplicationShouldTerminate = std::move(reply);
    }
    // The launch not finished yet.
    static void launchUnfinished(AppDelegate& app) { app.state_.startupComplete = false; }
    // The radio's start-up not finished yet, as the chooser leaves it before an open.
    static void radioStartupUnfinished(AppDelegate& app) {
        app.state_.radioStartupComplete = false;
    }

    // What reaches the controller from outside the windows, as the program hands it over: a link
    // of the program's scheme, the system going to sleep and waking, a radio opened as the
    // chooser, the radio table and the start-up open it.
    static void handleURLEvent(AppDelegate& app, const std::string& url) {
        app.handleURLEvent(url);
    }
    static void receiveSleepNote(AppDelegate& app) { app.receiveSleepNote(); }
    static void receiveWakeNote(AppDelegate& app) { app.receiveWakeNote(); }
    static bool connectToDoroRadio(AppDelegate& app, const std::shared_ptr<RadioInstance>& radio,
                                   const std::string& ip, std::uint16_t port, bool wan) {
        return app.connectToDoroRadio(radio, ip, port, wan);
    }
    // Once no radio is open, a pending quit answered.
    static void closeDoroSDR(AppDelegate& app) { app.rooms_.programEnd->closeDoroSDR(); }
    // The radio the chooser's entry stands for, and the one listed under a name.
    static std::shared_ptr<RadioInstance> getRadioInstanceFromPopup(const AppDelegate& app,
                                                                    const PopUpButton& popup) {
        return app.getRadioInstanceFromPopup(popup);
    }
    static std::shared_ptr<RadioInstance> getRadioInstanceFromName(const AppDelegate& app,
                                                                   const std::string& name) {
        return app.getRadioInstanceFromName(name);
    }
    // A notice to the operator, as a room of the controller tells one.
    static void showNotificationWithTitle(AppDelegate& app, const std::string& title,
                                          const std::string& text) {
        app.showNotificationWithTitle(title, text);
    }
};

}  // namespace vm::test
