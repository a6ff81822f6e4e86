// Quitting against the simulated radio: the radio is left clean (non-permanent notch filters,
// this client's slices and panadapters), the profiles saved, and the event loop ended once the
// radio confirms or, when it does not answer, after the removal wait; SIGTERM, SIGINT and SIGHUP
// take the same way;
// a quit before the launch finished ends at once.
#include "ConnectingFixture.h"

#include "app/shell/QuitRequests.h"
#include "app/shell/WindowsAndTabsSave.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "platform/core/Defaults.h"
#include "radio/TNF.h"
#include "support/LogCapture.h"
#include "support/ProgramRig.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimLines.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::runEventsUntil;

using test::kPan;

class Quit : public test::ConnectingFixture {
protected:
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }

    // A bound session with one panadapter, slice 0 on it, a notch filter that goes and one
    // that stays, and a current global profile.
    void openSession() {
        launch();
        connectAsGui();
        ASSERT_TRUE(sim->sendStatus(sim::panStatus(
            kPan, "center=14.100000 bandwidth=0.200000 band=20 waterfall=0x42000000 " + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(0x42000000, "line_duration=80")));
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0, "in_use=1 RF_frequency=14.074000 mode=USB pan=0x40000000 " + ours())));
        ASSERT_TRUE(sim->sendStatus("tnf 1 freq=14.05 depth=1 width=0.0001 permanent=0"));
        ASSERT_TRUE(sim->sendStatus("tnf 2 freq=14.06 depth=1 width=0.0001 permanent=1"));
        ASSERT_TRUE(runEventsUntil([&] {
            std::size_t tnfs = 0;
            controller->rooms().session->radio()->tnfs()->with(
                [&](auto& list) { tnfs = list.size(); });
            return controller->rooms().session->slices().size() == 1 &&
                   controller->rooms().session->pans().size() == 1 && tnfs == 2;
        }));
        controller->rooms().session->radio()->currentGlobalProfile.set(std::string("Contest"));
    }
    // Lets the profile saves run their course (they are sent a quarter second apart).
    void saveProfilesThrough() {
        ASSERT_TRUE(runEventsUntil([&] { return sent("profile global save \"Contest\""); }));
        advance(250ms);
        advance(250ms);
    }
    // The radio reports slice 0 and the panadapter deleted, as it does after their removal.
    void radioConfirmsTheRemovals() {
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(0, "in_use=0")));
        ASSERT_TRUE(sim->sendStatus(sim::displayRemovedStatus("pan", kPan)));
    }
};

TEST_F(Quit, LeavesTheRadioCleanThenEndsOnTheRadiosConfirmation) {
    openSession();
    Defaults::standard().set("lastActiveTXAnt", std::string("ant2"));
    test::LogCapture capture;
    controller->quit();
    EXPECT_EQ(eventLoopEnds, 0) << "the loop waits for the radio";
    // The removals go out on the radio's queue: everything sent before a marker has arrived.
    test::commandBarrier(*controller->rooms().session->radio(), *sim);
    EXPECT_TRUE(sent("tnf remove 1"));
    EXPECT_FALSE(sent("tnf remove 2")) << "a permanent filter stays on the radio";
    saveProfilesThrough();
    ASSERT_TRUE(runEventsUntil(
        [&] { return sent("slice remove 0") && sent("display pan remove 0x40000000"); }));
    EXPECT_TRUE(capture.contains("applicationShouldTerminate: All Profiles saved"));
    const auto names = Defaults::standard().dictionaryForKey(serial);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->at("saved_profile_name"), PlistValue("Contest"));

    radioConfirmsTheRemovals();
    ASSERT_TRUE(runEventsUntil([&] { return eventLoopEnds == 1; }));
    EXPECT_FALSE(capture.contains("timed out"));
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
    EXPECT_TRUE(controller->state().quitting);
    EXPECT_TRUE(capture.contains("closeDoroSDR:replyToApplicationShouldTerminate"));
    EXPECT_TRUE(capture.contains("applicationWillTerminate"));
    EXPECT_TRUE(Defaults::standard().boolForKey("prefs_window_visible").has_value());
    // The antennas kept for the next session: as stored, "ant1" for one not stored.
    EXPECT_EQ(Defaults::standard().stringForKey("lastActiveTXAnt"), "ant2");
    EXPECT_EQ(Defaults::standard().stringForKey("lastAlternateRXAnt"), "ant1");

    controller->quit();  // the loop has ended already: a second request does nothing
    test::mainQueueBarrier();
    EXPECT_EQ(eventLoopEnds, 1);
}

// SIGTERM, SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal closing) take the Quit menu's
// way: the radio left clean, its session closed, the quit-time preferences written.
class QuitBySignal : public Quit, public ::testing::WithParamInterface<int> {};

TEST_P(QuitBySignal, LeavesTheRadioCleanAndClosesTheSessionAsTheQuitMenuDoes) {
    openSession();
    const QuitRequests requests([this] { controller->quit(); });
    ASSERT_TRUE(requests.signalInstalled());
    ASSERT_FALSE(Defaults::standard().boolForKey("prefs_window_visible").has_value());
    test::LogCapture capture;
    ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
    ASSERT_TRUE(runEventsUntil([&] { return capture.contains("applicationShouldTerminate:"); }));
    test::commandBarrier(*controller->rooms().session->radio(), *sim);
    EXPECT_TRUE(sent("tnf remove 1"));
    saveProfilesThrough();
    ASSERT_TRUE(runEventsUntil(
        [&] { return sent("slice remove 0") && sent("display pan remove 0x40000000"); }));
    radioConfirmsTheRemovals();
    ASSERT_TRUE(runEventsUntil([&] { return eventLoopEnds == 1; }));
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
    EXPECT_TRUE(capture.contains("closeDoroSDR:replyToApplicationShouldTerminate"));
    EXPECT_TRUE(capture.contains("applicationWillTerminate"));
    EXPECT_TRUE(Defaults::standard().boolForKey("prefs_window_visible").has_value());
    EXPECT_EQ(Defaults::standard().stringForKey("lastAlternateRXAnt"), "ant1");
    EXPECT_TRUE(runEventsUntil([&] { return !sim->sessionOpen(); })) << "the radio saw the close";
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitBySignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& named) {
                             return std::string(::sigabbrev_np(named.param));
                         });

// The main window's close button takes the Quit menu's way out, whatever other window is open:
// the window stays while the radio is left clean, and closes as the program ends.
TEST_F(Quit, ClosingTheMainWindowLeavesTheRadioCleanAndSavesAsTheQuitMenuDoes) {
    openSession();
    Window& mainWindow = *panadapter(0).velmoraSDRWindow;
    controller->rooms().prefsWindow->show();
    test::LogCapture capture;
    EXPECT_FALSE(mainWindow.close()) << "the window waits for the quit chain";
    EXPECT_TRUE(mainWindow.isVisible());
    test::commandBarrier(*controller->rooms().session->radio(), *sim);
    EXPECT_TRUE(sent("tnf remove 1"));
    saveProfilesThrough();
    ASSERT_TRUE(runEventsUntil(
        [&] { return sent("slice remove 0") && sent("display pan remove 0x40000000"); }));
    EXPECT_EQ(count("display pan remove 0x40000000"), 1u);
    EXPECT_FALSE(mainWindow.close()) << "a second click waits for the same quit";
    radioConfirmsTheRemovals();
    ASSERT_TRUE(runEventsUntil([&] { return eventLoopEnds == 1; }));
    EXPECT_TRUE(capture.contains("closeDoroSDR:replyToApplicationShouldTerminate"));
    EXPECT_EQ(Defaults::standard().boolForKey("prefs_window_visible"), true);
    EXPECT_TRUE(Defaults::standard().integerForKey("prefs_tab_view").has_value());
    EXPECT_TRUE(mainWindow.close()) << "the program is ending: the window goes";
}

TEST_F(Quit, ClosingTheMainWindowWithoutARadioSavesTheTabsAndOpenWindows) {
    launch();
    ASSERT_FALSE(Defaults::standard().boolForKey("prefs_window_visible").has_value());
    EXPECT_FALSE(panadapter(0).velmoraSDRWindow->close());
    ASSERT_TRUE(runEventsUntil([&] { return eventLoopEnds == 1; }));
    EXPECT_EQ(Defaults::standard().boolForKey("prefs_window_visible"), false);
    EXPECT_TRUE(Defaults::standard().integerForKey("slice_tab_view").has_value());
}

// The tabs chosen and the windows opened or closed are kept shortly after the operator changes
// them, not only at the quit: an end of any kind loses at most the last two seconds of them.
TEST_F(Quit, TabsAndOpenWindowsAreKeptShortlyAfterTheyChange) {
    launch();
    PreferencesWindow& prefs = *controller->rooms().prefsWindow;
    prefs.show();
    prefs.selectTab(PreferencesWindow::cwTab);
    controller->rooms().memoryPanel->show();
    test::advanceBarrier(DispatchQueue::main(), 1s);
    EXPECT_FALSE(Defaults::standard().boolForKey("memory_window_visible").has_value())
        << "kept once the changes settle";
    test::advanceBarrier(DispatchQueue::main(), 1s);
    ASSERT_TRUE(runEventsUntil(
        [&] { return Defaults::standard().boolForKey("memory_window_visible") == true; }));
    EXPECT_EQ(Defaults::standard().boolForKey("prefs_window_visible"), true);
    EXPECT_EQ(Defaults::standard().integerForKey("prefs_tab_view"), PreferencesWindow::cwTab);
    EXPECT_EQ(Defaults::standard().boolForKey("tnf_window_visible"), false);

    controller->rooms().memoryPanel->close();
    test::advanceBarrier(DispatchQueue::main(), WindowsAndTabsSave::kDelay);
    EXPECT_TRUE(runEventsUntil(
        [&] { return Defaults::standard().boolForKey("memory_window_visible") == false; }));
}

TEST_F(Quit, ARadioThatNeverConfirmsIsGivenUpAfterFiveSeconds) {
    openSession();
    test::LogCapture capture;
    controller->quit();
    saveProfilesThrough();
    ASSERT_TRUE(runEventsUntil([&] { return sent("slice remove 0"); }));
    ASSERT_TRUE(runEventsUntil(
        [&] { return capture.contains("removeOurResourcesFromRadio:pans 1 slices 1"); }));
    advance(2s);
    EXPECT_EQ(eventLoopEnds, 0) << "still waiting for the radio";
    advance(3500ms);
    ASSERT_TRUE(runEventsUntil([&] { return capture.contains("timed out"); }));
    advance(300ms);
    ASSERT_TRUE(runEventsUntil([&] { return eventLoopEnds == 1; }));
    EXPECT_FALSE(capture.contains("waited 20 seconds")) << "well before the safety answer";
}

// A quit while the start-up chain still waits for the radio to load the saved global profile
// (here the empty name a faulty quit once kept): nothing is saved that the chain has not loaded,
// the quit waits for no profile answer (no time passes for the 15 s waits), the chain asks the
// radio for nothing more, and the names kept for the next session stay.
TEST_F(Quit, BeforeTheStartupChainHasLoadedTheProfilesSavesNothingAndWaitsForNoAnswer) {
    const PlistDict kept{{"saved_profile_name", std::string()},
                         {"saved_tx_profile_name", std::string("Barefoot")},
                         {"saved_mic_profile_name", std::string("Headset")}};
    Defaults::standard().set(serial, kept);
    sim->reply("profile global load \"\"", sim::SimReply::none());
    launch();
    ASSERT_TRUE(announce());
    connect();
    ASSERT_TRUE(runEventsUntil([&] { return sent("profile global load \"\""); }));
    test::LogCapture capture;
    controller->quit();
    ASSERT_TRUE(runEventsUntil(
        [&] { return capture.contains("applicationShouldTerminate: Save All Profiles failed"); }));
    advance(250ms);  // the close follows a quarter second after the removals
    ASSERT_TRUE(runEventsUntil([&] { return eventLoopEnds == 1; }));
    EXPECT_FALSE(capture.contains("waited 20 seconds"));
    EXPECT_TRUE(capture.contains("waitForAllSaved:nothing is being saved"));
    EXPECT_EQ(Defaults::standard().dictionaryForKey(serial), kept);
    ASSERT_TRUE(runEventsUntil([&] { return !sim->sessionOpen(); }));
    for (const std::string& command : sim->commandTexts()) {
        const bool loadOrSave =
            command.starts_with("profile") && (command.find(" load ") != std::string::npos ||
                                               command.find(" save ") != std::string::npos);
        EXPECT_FALSE(loadOrSave && command != "profile global load \"\"") << command;
        EXPECT_FALSE(command.starts_with("sub pan")) << command;
    }
}

TEST_F(Quit, BeforeTheLaunchFinishedEndsAtOnceAndTouchesNothing) {
    openSession();
    test::ProgramRig::launchUnfinished(*controller);
    controller->quit();
    EXPECT_EQ(eventLoopEnds, 1);
    test::mainQueueBarrier();
    EXPECT_FALSE(sent("tnf remove 1"));
    EXPECT_FALSE(sent("slice remove 0"));
    EXPECT_NE(controller->rooms().session->radio(), nullptr);
}

}  // namespace
}  // namespace vm
