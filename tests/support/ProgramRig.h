#pragma once
// What a whole-program test stages in the app controller before it acts, each a named step: the
// controller hands its rooms and state out to read only, and a test sets nothing through them.
// Main thread only, as the controller.
#include "app/shell/AppDelegate.h"
#include "app/shell/AppTimers.h"
#include "dorolink/RemoteRadioServer.h"

#include <functional>
#include <memory>
#include <utility>

namespace vm::test {

class ProgramRig {
public:
    // The heartbeat, one-minute and debug log size timers stopped: nothing writes between the
    // changes a case makes.
    static void stopTimers(AppDelegate& app) { app.appTimers.reset(); }
    // A DoroLink server of the test's own in place of the one the login made.
    static void useDoroLinkServer(AppDelegate& app, std::shared_ptr<RemoteRadioServer> server) {
        app.wanServer = std::move(server);
    }
    // A quit under way (or none), answered through `reply`.
    static void stageQuit(AppDelegate& app, bool quitting, std::function<void(bool)> reply = {}) {
        app.quitting = quitting;
        app.replyToApplicationShouldTerminate = std::move(reply);
    }
    // The launch not finished yet.
    static void launchUnfinished(AppDelegate& app) { app.startupComplete = false; }
    // The radio's start-up not finished yet, as the chooser leaves it before an open.
    static void radioStartupUnfinished(AppDelegate& app) { app.radioStartupComplete = false; }
};

}  // namespace vm::test
