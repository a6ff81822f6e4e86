// Quitting: the session's start-up stopped, the radio left clean (its non-permanent notch
// filters, this client's slices and panadapters), the profiles saved once the start-up chain had
// loaded them, the session, the DoroLink server and the knob closed, and only then the event loop
// ended; a safety answer ends it 30 s after the request whatever happens. An alert that is open
// meanwhile is declined, never waited for. On the way out the window frames, tabs, open windows
// and band stacks are saved, and a save of the settings that failed is told; what waits to be
// saved is saved as the quit begins, too, as a logout may take the display or the process before
// the quit is done. A lost display saves first and then takes the steps of this way that wait for
// no answer and touch no window, at once (displayLost).
#include "app/shell/AppDelegate.h"
#include "session/SessionController.h"

#include "app/control/DoroControlController.h"
#include "app/dorolink/DoroLinkAuthWebController.h"
#include "app/memory/BandStackController.h"
#include "app/memory/ProfileController.h"
#include "app/memory/TransverterAntennas.h"
#include "app/panels/PanadapterController.h"
#include "app/shell/WindowsAndTabsSave.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/TnfPanel.h"
#include "app/windows/TransverterPrefsPage.h"
#include "dorolink/WanServer.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/Log.h"
#include "platform/core/SaveSoon.h"
#include "platform/ui/Alert.h"
#include "prefs/PreferenceValues.h"
#include "radio/Radio.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/TNF.h"
#include "session/ConnectionTexts.h"

#include <QCoreApplication>

namespace vm {

namespace {

using namespace std::chrono_literals;

constexpr auto kSafetyReply = 30s;
constexpr auto kRemovalPoll = 100ms;
constexpr auto kRemovalLimit = 5s;
constexpr auto kQuitCloseDelay = 250ms;
// How long a lost display waits for the radio's connection to write what was sent and close.
constexpr auto kLostDisplayCloseLimit = 1000ms;

}  // namespace

void AppDelegate::quit() {
    if (quitRequested_) {
        return;
    }
    quitRequested_ = true;
    SaveSoon::saveAllNow();
    cancelRadioReturn("Quit");
    // A quit asked while an alert waits (SIGTERM, the desktop session's end) does not wait for
    // the user: the alert is declined, and the quit chain goes on outside its modal loop.
    Alert::endOpenAlerts();
    if (applicationShouldTerminate() == TerminateReply::now) {
        endEventLoop();
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    replyToApplicationShouldTerminate = [weak](bool yes) {
        if (const auto self = weak.lock(); self && yes) {
            self->endEventLoop();
        }
    };
}

void AppDelegate::endEventLoop() {
    eventLoopEnding_ = true;
    applicationWillTerminate();
    // An alert opened on the way out would keep its window, and so the event loop, from closing.
    Alert::endOpenAlerts();
    if (options_.endEventLoop) {
        options_.endEventLoop();
    } else {
        QCoreApplication::quit();
    }
}

bool AppDelegate::mainWindowShouldClose() {
    quit();
    return eventLoopEnding_;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    log("AppDelegate:applicationShouldTerminate: {}", std::string(65, '-'));
    if (!startupComplete) {
        return TerminateReply::now;
    }
    // A session that has just started tells the radio nothing more: what the quit cleans up is
    // all the radio is left with.
    sessionController->stopStartups();
    removeNotchFiltersForQuit();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::main()->after(kSafetyReply, [weak] {
        const auto self = weak.lock();
        if (self && self->replyToApplicationShouldTerminate) {
            log("applicationShouldTerminate:waited 20 seconds before "
                "replyToApplicationShouldTerminate");
            std::exchange(self->replyToApplicationShouldTerminate, nullptr)(true);
        }
    });
    profileController->saveProfileNames();
    profileController->saveProfiles();
    profileController->waitForProfile(ProfileController::ProfileWait::allSaved, [weak](bool saved) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        log("{}", saved ? "applicationShouldTerminate: All Profiles saved"
                        : "applicationShouldTerminate: Save All Profiles failed");
        self->sessionController->removeOurResourcesFromRadio();
        self->removeResourcesThenClose();
    });
    return TerminateReply::later;
}

void AppDelegate::removeNotchFiltersForQuit() {
    if (!session->radio()) {
        return;
    }
    std::vector<std::int32_t> removable;
    session->radio()->tnfs()->with([&](auto& list) {
        for (const auto& tnf : list) {
            if (!tnf->permanent) {
                removable.push_back(tnf->tnf_id);
            }
        }
    });
    for (const std::int32_t id : removable) {
        log("applicationShouldTerminate:removing tnf id:[{}]", id);
        session->radio()->xvtrTnf().removeTNF(id);
    }
}

// The radio's reports of the deleted slices and panadapters empty the two lists on the main
// queue, so they are polled there, without blocking it, until empty or for 5 s.
void AppDelegate::removeResourcesThenClose() {
    if (session->pans().empty() && session->slices().empty()) {
        closeForQuitLater();
        return;
    }
    log("applicationShouldTerminate:removeOurResourcesFromRadio:pans {} slices {}",
        session->pans().size(), session->slices().size());
    pollRemoval(DispatchClock::now());
}

void AppDelegate::pollRemoval(DispatchClock::time_point start) {
    const auto elapsed = DispatchClock::now() - start;
    const bool removed = session->pans().empty() && session->slices().empty();
    if (!removed && elapsed <= kRemovalLimit) {
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        DispatchQueue::main()->after(kRemovalPoll, [weak, start] {
            if (const auto self = weak.lock()) {
                self->pollRemoval(start);
            }
        });
        return;
    }
    if (!removed) {
        log("applicationShouldTerminate:removeOurResourcesFromRadio: timed out");
    }
    log("applicationShouldTerminate:removeOurResourcesFromRadio: {:f} ms. elapsed",
        std::chrono::duration<double, std::milli>(elapsed).count());
    closeForQuitLater();
}

void AppDelegate::closeForQuitLater() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::main()->after(kQuitCloseDelay, [weak] {
        if (const auto self = weak.lock()) {
            self->closeForQuit();
        }
    });
}

void AppDelegate::closeForQuit() {
    if (session->radio()) {
        TransverterAntennas::saveAntennas();
    }
    sessionController->radioClosed();
    if (doroLinkAuthWebController && prefsWindow->radioPage().useDoroLink()) {
        if (const auto& server = doroLinkAuthWebController->wanServer()) {
            server->disconnectWanServer();
        }
        prefsWindow->radioPage().setNetworkTestEnabled(false);
    }
    quitting = true;
    if (doroControl) {
        doroControl->close(/*quittingAwake=*/!sleeping);
    }
    closeDoroSDR();
}

// Every step after the display is known lost leaves the windows as they are (no title, frame,
// alert or window shown or hidden): the display is gone, and so the saves come first.
void AppDelegate::displayLost() {
    log("displayLost: the connection to the display broke: velmoraSDR ends now");
    displayLost_ = true;
    SaveSoon::saveAllNow();
    if (startupComplete && !quitRequested_) {
        profileController->saveProfileNames();
    }
    if (!eventLoopEnding_) {
        eventLoopEnding_ = true;
        applicationWillTerminate();
    }
    // What the quit tells the radio, unless a quit under way has told it already.
    if (startupComplete && !quitRequested_) {
        sessionController->stopStartups();
        removeNotchFiltersForQuit();
        sessionController->removeOurResourcesFromRadio();
    }
    if (session->radio()) {
        const auto closed = std::make_shared<DispatchSemaphore>();
        sessionController->radioClosed(
            std::shared_ptr<void>(nullptr, [closed](void*) { closed->signal(); }),
            /*displayGone=*/true);
        if (!closed->wait(kLostDisplayCloseLimit)) {
            log("displayLost: the radio's connection did not close within {} ms",
                kLostDisplayCloseLimit.count());
        }
    }
}

void AppDelegate::applicationWillTerminate() {
    log("applicationWillTerminate");
    cleanUpAndGo();
}

void AppDelegate::cleanUpAndGo() {
    log("cleanUpAndGo");
    for (const auto& pan : panadapters) {
        if (!pan) {
            continue;  // a window never made keeps the frame saved before
        }
        Window& frame = *pan->velmoraSDRWindow;
        if (frame.isVisible() && !frame.frameAutosaveName().empty()) {
            frame.saveFrame();
        }
    }
    serialPortMonitor_.reset();
    prefs::store(prefs::debugState, debugEnabled());
    bandStackController->saveStackDictionary();
    // The last word on the tabs and the windows open: the windows closing as the program ends do
    // not count.
    windowsAndTabsSave_.reset();
    saveTabs();
    saveWindowsOpen();
    printUpTime();
    tellSettingsNotSaved();
}

void AppDelegate::saveTabs() {
    prefs::store(prefs::prefsTabView, prefsWindow->selectedTab());
    prefs::store(prefs::xvtrTabView, prefsWindow->transverterPage().selectedTransverterTab());
    prefs::store(prefs::sliceTabView, prefsWindow->slicePage().selectedTab());
    prefs::store(prefs::panadapterTabView, prefsWindow->panadapterPage().selectedTab());
}

void AppDelegate::saveWindowsOpen() {
    for (const auto& [key, w] : windowsKeptOpen()) {
        prefs::store(key, w->isVisible());
    }
}

void AppDelegate::printUpTime() {
    log("Uptime: {}", elapsedTimeString(std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now() - startupTime)));
}

}  // namespace vm
