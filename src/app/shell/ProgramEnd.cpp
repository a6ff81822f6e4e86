// The quit chain and the lost display, step by step: the quit asks, cleans the radio up, saves
// the profiles, closes and answers; a lost display saves, tells the radio and closes at once.
#include "app/shell/ProgramEnd.h"

#include "app/control/DoroControlController.h"
#include "app/dorolink/DoroLinkAuthWebController.h"
#include "app/memory/ProfileController.h"
#include "app/memory/TransverterAntennas.h"
#include "app/shell/ShellState.h"
#include "app/windows/RadioPrefsPage.h"
#include "dorolink/WanServer.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/Log.h"
#include "platform/core/SaveSoon.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "radio/RadioFacets.h"
#include "radio/RadioFactory.h"
#include "radio/RadioState.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/TNF.h"
#include "session/ClientSession.h"
#include "session/SessionController.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

std::shared_ptr<ProgramEnd> ProgramEnd::create(std::shared_ptr<const ClientSession> session,
                                               ShellState& state, Around around,
                                               std::weak_ptr<ProgramEndHost> host) {
    return std::shared_ptr<ProgramEnd>(
        new ProgramEnd(std::move(session), state, std::move(around), std::move(host)));
}

ProgramEnd::ProgramEnd(std::shared_ptr<const ClientSession> session, ShellState& state,
                       Around around, std::weak_ptr<ProgramEndHost> host)
    : session_(std::move(session)),
      state_(state),
      around_(std::move(around)),
      host_(std::move(host)) {}

void ProgramEnd::readFrom(std::weak_ptr<const RadioFactory> discovery,
                          std::weak_ptr<DoroLinkAuthWebController> login) {
    discovery_ = std::move(discovery);
    login_ = std::move(login);
}

void ProgramEnd::quitOnMainWindowClose(Window& mainWindow) {
    // The program ends only through the quit chain, which leaves the radio clean and saves the
    // preferences: closing the main window takes that way, and closing the last window does
    // not end the program by itself.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    mainWindow.setShouldClose([weak = weak_from_this()] {
        const auto self = weak.lock();
        return !self || self->mainWindowShouldClose();
    });
}

void ProgramEnd::quit() {
    if (state_.quitRequested) {
        return;
    }
    state_.quitRequested = true;
    SaveSoon::saveAllNow();
    if (const auto host = host_.lock()) {
        host->cancelRadioReturn("Quit");
    }
    // A quit asked while an alert waits (SIGTERM, the desktop session's end) does not wait for
    // the user: the alert is declined, and the quit chain goes on outside its modal loop.
    Alert::endOpenAlerts();
    if (applicationShouldTerminate() == TerminateReply::now) {
        endEventLoop();
        return;
    }
    std::weak_ptr<ProgramEnd> weak = weak_from_this();
    state_.replyToApplicationShouldTerminate = [weak](bool yes) {
        if (const auto self = weak.lock(); self && yes) {
            self->endEventLoop();
        }
    };
}

void ProgramEnd::endEventLoop() {
    eventLoopEnding_ = true;
    applicationWillTerminate();
    // An alert opened on the way out would keep its window, and so the event loop, from closing.
    Alert::endOpenAlerts();
    around_.endEventLoop();
}

bool ProgramEnd::mainWindowShouldClose() {
    quit();
    return eventLoopEnding_;
}

ProgramEnd::TerminateReply ProgramEnd::applicationShouldTerminate() {
    log("AppDelegate:applicationShouldTerminate: {}", std::string(65, '-'));
    const auto controller = around_.sessionController.lock();
    const auto profiles = around_.profiles.lock();
    if (!state_.startupComplete || !controller || !profiles) {
        return TerminateReply::now;
    }
    // A session that has just started tells the radio nothing more: what the quit cleans up is
    // all the radio is left with.
    controller->stopStartups();
    removeNotchFiltersForQuit();
    std::weak_ptr<ProgramEnd> weak = weak_from_this();
    DispatchQueue::main()->after(kSafetyReply, [weak] {
        const auto self = weak.lock();
        if (self && self->state_.replyToApplicationShouldTerminate) {
            log("applicationShouldTerminate:waited 20 seconds before "
                "replyToApplicationShouldTerminate");
            std::exchange(self->state_.replyToApplicationShouldTerminate, nullptr)(true);
        }
    });
    profiles->saveProfileNames();
    profiles->saveProfiles();
    profiles->waitForProfile(ProfileController::ProfileWait::allSaved, [weak](bool saved) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        log("{}", saved ? "applicationShouldTerminate: All Profiles saved"
                        : "applicationShouldTerminate: Save All Profiles failed");
        if (const auto life = self->around_.sessionController.lock()) {
            life->removeOurResourcesFromRadio();
        }
        self->removeResourcesThenClose();
    });
    return TerminateReply::later;
}

void ProgramEnd::removeNotchFiltersForQuit() {
    const auto radio = facetOf<RadioState>(session_->radio());
    const auto notches = facetOf<RadioXvtrTnfCommands>(session_->radio());
    if (!radio || !notches) {
        return;
    }
    std::vector<std::int32_t> removable;
    radio->tnfs()->with([&](auto& list) {
        for (const auto& tnf : list) {
            if (!tnf->permanent) {
                removable.push_back(tnf->tnf_id);
            }
        }
    });
    for (const std::int32_t id : removable) {
        log("applicationShouldTerminate:removing tnf id:[{}]", id);
        notches->removeTNF(id);
    }
}

// The radio's reports of the deleted slices and panadapters empty the two lists on the main
// queue, so they are polled there, without blocking it, until empty or for 5 s.
void ProgramEnd::removeResourcesThenClose() {
    if (session_->pans().empty() && session_->slices().empty()) {
        closeForQuitLater();
        return;
    }
    log("applicationShouldTerminate:removeOurResourcesFromRadio:pans {} slices {}",
        session_->pans().size(), session_->slices().size());
    pollRemoval(DispatchClock::now());
}

void ProgramEnd::pollRemoval(DispatchClock::time_point start) {
    const auto elapsed = DispatchClock::now() - start;
    const bool removed = session_->pans().empty() && session_->slices().empty();
    if (!removed && elapsed <= kRemovalLimit) {
        std::weak_ptr<ProgramEnd> weak = weak_from_this();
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

void ProgramEnd::closeForQuitLater() {
    std::weak_ptr<ProgramEnd> weak = weak_from_this();
    DispatchQueue::main()->after(kQuitCloseDelay, [weak] {
        if (const auto self = weak.lock()) {
            self->closeForQuit();
        }
    });
}

void ProgramEnd::closeForQuit() {
    if (session_->radio()) {
        TransverterAntennas::saveAntennas();
    }
    if (const auto controller = around_.sessionController.lock()) {
        controller->radioClosed();
    }
    if (const auto login = login_.lock(); login && around_.radioPage.useDoroLink()) {
        if (const auto& server = login->wanServer()) {
            server->disconnectWanServer();
        }
        around_.radioPage.setNetworkTestEnabled(false);
    }
    state_.quitting = true;
    if (const auto knob = around_.knob.lock()) {
        knob->close(/*quittingAwake=*/!state_.sleeping);
    }
    closeDoroSDR();
}

void ProgramEnd::closeDoroSDR() {
    log("closeDoroSDR:quitting:[{}]", int(state_.quitting));
    const auto discovery = discovery_.lock();
    if (discovery && session_->radio()) {
        return;
    }
    log("{}", discovery ? "closeDoroSDR:No Open Radio" : "closeDoroSDR:already closed");
    if (!state_.quitting) {
        return;
    }
    log("closeDoroSDR:replyToApplicationShouldTerminate");
    std::weak_ptr<ProgramEnd> weak = weak_from_this();
    DispatchQueue::main()->async([weak] {
        const auto self = weak.lock();
        if (self && self->state_.replyToApplicationShouldTerminate) {
            std::exchange(self->state_.replyToApplicationShouldTerminate, nullptr)(true);
        }
    });
}

// Every step after the display is known lost leaves the windows as they are (no title, frame,
// alert or window shown or hidden): the display is gone, and so the saves come first.
void ProgramEnd::displayLost() {
    log("displayLost: the connection to the display broke: velmoraSDR ends now");
    displayLost_ = true;
    SaveSoon::saveAllNow();
    const auto controller = around_.sessionController.lock();
    if (const auto profiles = around_.profiles.lock();
        profiles && state_.startupComplete && !state_.quitRequested) {
        profiles->saveProfileNames();
    }
    if (!eventLoopEnding_) {
        eventLoopEnding_ = true;
        applicationWillTerminate();
    }
    // What the quit tells the radio, unless a quit under way has told it already.
    if (controller && state_.startupComplete && !state_.quitRequested) {
        controller->stopStartups();
        removeNotchFiltersForQuit();
        controller->removeOurResourcesFromRadio();
    }
    if (controller && session_->radio()) {
        const auto closed = std::make_shared<DispatchSemaphore>();
        controller->radioClosed(
            std::shared_ptr<void>(nullptr, [closed](void*) { closed->signal(); }),
            /*displayGone=*/true);
        if (!closed->wait(kLostDisplayCloseLimit)) {
            log("displayLost: the radio's connection did not close within {} ms",
                kLostDisplayCloseLimit.count());
        }
    }
}

void ProgramEnd::applicationWillTerminate() {
    log("applicationWillTerminate");
    if (const auto host = host_.lock()) {
        host->cleanUpAndGo(displayLost_);
    }
}

}  // namespace vm
