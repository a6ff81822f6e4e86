// Connecting a radio from the application, against the simulated radio with the application
// offscreen: the chooser, the automatic open of the last radio, the GUI bind with the saved client
// id, the start-up chain of profile loads, the radio in use, and a dropped link.
#include "ConnectingFixture.h"
#include "support/sim/SimLines.h"

#include "app/memory/ProfileController.h"
#include "app/panels/RadioControlsController.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Slider.h"
#include "radio/Radio.h"
#include "radio/SimSessionFixture.h"
#include "session/SessionController.h"
#include "support/LogCapture.h"
#include "support/ProgramRig.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimRadio.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::FakeRemoteRadios;
using test::runEventsUntil;
using Connecting = test::ConnectingFixture;

// Seeds what a previous session would have saved: the last radio's name, a client id under
// "client_" plus the serial, and under the serial itself the three profile names. The test then
// follows the automatic open from the announce through the bind and the profile loads to the
// station name.
TEST_F(Connecting, TheLastRadioOpensByItselfBindsWithItsSavedIdAndLoadsItsProfilesInTurn) {
    Defaults& defaults = Defaults::standard();
    defaults.set("dororadio_radio_name", std::string("SimRadio"));
    defaults.set("client_" + serial, std::string("6F1B2C3D-SAVED"));
    defaults.set(serial, PlistDict{{"saved_profile_name", "Contest"},
                                   {"saved_tx_profile_name", "Low power"},
                                   {"saved_mic_profile_name", "Headset"}});
    // The capture starts before launch, so it also records the log lines the start-up writes when
    // the radio is announced.
    test::LogCapture capture;
    launch();
    ASSERT_TRUE(announce());
    // Announcing is asynchronous, so the test waits for the chooser to list the radio. Only then
    // are its entries compared: the radio, an empty-titled entry, then "Disconnect".
    ASSERT_TRUE(runEventsUntil([&] { return chooser().indexOfItemWithTitle("SimRadio") >= 0; }));
    EXPECT_EQ(chooserTitles(), (std::vector<std::string>{"SimRadio", "", "Disconnect"}));
    EXPECT_TRUE(prefsControl<QPushButton>("auth_net_button").isEnabled());
    EXPECT_TRUE(capture.contains("radioFactoryNotification:auto open [SimRadio]"));
    // The flag is set while the automatic open is pending; the check after the 1 s step shows it
    // is cleared once opening starts.
    EXPECT_TRUE(controller->state().inhibitAutoConnect);

    // The open waits 0.5 s, then the chooser's 1 s: the clock is moved, nobody waits.
    advance(500ms);
    EXPECT_TRUE(
        runEventsUntil([&] { return capture.contains("radioChanged:selectedRadio:[SimRadio]"); }));
    // After the first 0.5 s the radio has only been selected. A session count of zero shows that
    // the simulator has not yet been reached.
    EXPECT_EQ(sim->sessionCount(), 0);
    // The chooser's own 1 s delay; 1.5 s of clock in total separate the announce from the open.
    advance(1s);
    EXPECT_TRUE(
        runEventsUntil([&] { return capture.contains("radioChanged:openning:[SimRadio]"); }));
    EXPECT_FALSE(controller->state().inhibitAutoConnect);
    // Opening by itself rewrites the same last-radio name rather than clearing it.
    EXPECT_EQ(defaults.stringForKey("dororadio_radio_name"), "SimRadio");

    // The bind carries the id saved under "client_" plus the serial, not a new one.
    ASSERT_TRUE(runEventsUntil([&] { return sent("client gui 6F1B2C3D-SAVED"); }));
    // State 4 is the value the session also holds after connectAsGui in
    // ReportsOfAnotherSessionChangeNothing. The saved-id log line is checked only once this state
    // is reached.
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().session->connectionState() == 4; }));
    EXPECT_TRUE(
        capture.contains("savedClientId:prefsKey:[client_" + serial + "] val:[6F1B2C3D-SAVED]"));
    ASSERT_TRUE(runEventsUntil([&] { return sent("client station velmoraSDR"); }));
    EXPECT_TRUE(controller->state().radioStartupComplete);

    // The loads in their order, each after the bind, then the subscriptions and the station.
    const auto texts = sim->commandTexts();
    // Finds a command at or after index from and returns texts.size() when there is none. Each
    // search below starts at the previous result, so one missing or out-of-order command pushes
    // every later index to texts.size(). For example, if the mic load came before the global load,
    // the search from global finds nothing, and station ends up equal to size.
    auto at = [&](const std::string& command, std::size_t from) {
        return std::size_t(std::find(texts.begin() + from, texts.end(), command) - texts.begin());
    };
    const std::size_t bind = at("client gui 6F1B2C3D-SAVED", 0);
    const std::size_t global = at("profile global load \"Contest\"", bind);
    const std::size_t mic = at("profile mic load \"Headset\"", global);
    const std::size_t tx = at("profile transmit load \"Low power\"", mic);
    const std::size_t pans = at("sub pan all", tx);
    const std::size_t clients = at("sub client all", pans);
    const std::size_t station = at("client station velmoraSDR", clients);
    // This single check covers the whole chain traced above.
    EXPECT_LT(station, texts.size());
    // The commands show what was asked; these log lines show that each answer was taken as loaded.
    for (const char* line :
         {"startupRadio:Loading savedProfileName:[Contest]",
          "startupRadio:Global Profile:[Contest] loaded",
          "startupRadio:Mic Profile:[Headset] loaded", "startupRadio:Tx Profile:[Low power] loaded",
          "startupRadio:ourPreferedStationName:[velmoraSDR]"}) {
        EXPECT_TRUE(capture.contains(line)) << line;
    }
    // Once the session is open, the chooser's title names the radio it opened.
    EXPECT_EQ(chooser().title(), "SimRadio");
}

// No last radio name is saved here, so the test connects by hand. The global load is given no
// answer at all and the mic load a refusal, so each way out of a load's wait is exercised.
TEST_F(Connecting, EachLoadWaitsForTheRadiosAnswerAndARefusalOrTimeOutDoesNotStopTheChain) {
    Defaults::standard().set(serial, PlistDict{{"saved_profile_name", "Contest"},
                                               {"saved_tx_profile_name", "Low power"},
                                               {"saved_mic_profile_name", "Headset"}});
    // With no reply, the only thing that can end the global load's wait is its time-out.
    sim->reply("profile global load \"Contest\"", sim::SimReply::none());
    sim->reply("profile mic load \"Headset\"", {"50000015", ""});
    test::LogCapture capture;
    launch();
    ASSERT_TRUE(announce());
    connect();
    ASSERT_TRUE(runEventsUntil([&] { return sent("profile global load \"Contest\""); }));

    // Not confirmed: 14 s on, the microphone profile has still not been asked for.
    advance(14s);
    // Makes sure every command the client has sent so far has reached the simulator. Without it,
    // the EXPECT_FALSE below could pass only because the mic load was still in flight.
    test::commandBarrier(*controller->rooms().session->radio(), *sim);
    EXPECT_FALSE(sent("profile mic load \"Headset\""));
    // Together with the 14 s step, this places the load's time-out after 14 s and no later than 16
    // s.
    advance(2s);
    ASSERT_TRUE(runEventsUntil([&] { return sent("profile mic load \"Headset\""); }));
    // A load that times out is logged as failed, and the chain moves on to the next profile.
    EXPECT_TRUE(capture.contains("startupRadio:Global Profile:[Contest] failed"));

    // Refused: the chain goes on at once, without waiting for a time-out.
    ASSERT_TRUE(runEventsUntil([&] { return controller->state().radioStartupComplete; }));
    // The refused mic load is logged as failed, yet the transmit profile after it still loads.
    EXPECT_TRUE(capture.contains("startupRadio:Mic Profile:[Headset] failed"));
    EXPECT_TRUE(capture.contains("startupRadio:Tx Profile:[Low power] loaded"));
    ASSERT_TRUE(runEventsUntil([&] { return sent("client station velmoraSDR"); }));
}

// Saves a client id and a station name to show that a radio reporting an older version uses
// neither.
TEST_F(Connecting, AnOlderRadioBindsWithoutAnIdAndKeepsItsStationName) {
    sim::SimRadioOptions older;
    older.identity.version = "2.4.9.0";
    sim = sim::SimRadio::start(older);
    ASSERT_TRUE(sim);
    sim->scriptStartupReplies();
    Defaults::standard().set("client_" + serial, std::string("6F1B2C3D-SAVED"));
    Defaults::standard().set("multidoro_station_name", std::string("Shack"));
    launch();
    connectAsGui();
    // Waits for the pan subscription, then uses the command barrier so the counts below see every
    // command sent so far.
    ASSERT_TRUE(runEventsUntil([&] { return sent("sub pan all"); }));
    test::commandBarrier(*controller->rooms().session->radio(), *sim);
    // An exact match: the bind is the bare "client gui", with no id after it.
    EXPECT_TRUE(sent("client gui"));
    EXPECT_EQ(count("client gui 6F1B2C3D-SAVED"), 0u);
    EXPECT_EQ(count("client station Shack"), 0u);
    EXPECT_EQ(count("sub client all"), 1u) << "only the start-up's own subscription";
    // With no saved profile names, the global load asks for "Default".
    EXPECT_TRUE(sent("profile global load \"Default\""));
    EXPECT_FALSE(controller->rooms().profileController->profilesKeptByRadio());
}

// Every bind is refused at first. When the alert shows, the responder records its texts and
// buttons, scripts the next bind to succeed with the simulator's client id, and answers 2. Button
// indexes follow the order OK, Cancel, Connect, so 1 means Cancel in the next test.
TEST_F(Connecting, ARadioInUseAsksTheUserAndConnectBindsAgainFiveSecondsLater) {
    sim->replyPrefix("client gui", {"50000016", ""});
    std::vector<std::string> asked;
    Alert::setTestResponder([&](Alert& alert) {
        asked = {alert.messageText(), alert.informativeText()};
        asked.insert(asked.end(), alert.buttonTitles().begin(), alert.buttonTitles().end());
        sim->replyPrefix("client gui", {"0", sim->identity().clientId});
        return 2;  // "Connect"
    });
    test::LogCapture capture;
    launch();
    auto fields = sim->discoveryFields();
    // The in-use host set here is the name that appears in the alert's question.
    sim::setField(fields, "inuse_host", "shack-pc");
    sim::setField(fields, "status", "In_Use");
    ASSERT_TRUE(announce(fields));
    connect();
    ASSERT_TRUE(runEventsUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, (std::vector<std::string>{"Radio is in use",
                                               "Do you want to disconnect shack-pc running on "
                                               "SimRadio ?",
                                               "OK", "Cancel", "Connect"}));
    // After the user answers Connect, the session holds state 8 until the retry succeeds.
    EXPECT_EQ(controller->rooms().session->connectionState(), 8);
    EXPECT_FALSE(sent("client disconnect")) << "Connect disconnects nobody";

    // The retry is timed on the background queue. After 4.5 s only the first bind has been sent;
    // one more second brings the second bind, so the retry falls between 4.5 s and 5.5 s.
    test::advanceBarrier(controller->state().kbrx_background_queue, 4500ms);
    test::commandBarrier(*controller->rooms().session->radio(), *sim);
    EXPECT_EQ(count("client gui"), 1u);
    test::advanceBarrier(controller->state().kbrx_background_queue, 1s);
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().session->connectionState() == 4; }));
    EXPECT_EQ(count("client gui"), 2u);
    EXPECT_TRUE(capture.contains("setGuiClient " + std::string(65, '-')));
}

// The first answer is 0 (OK), which sends "client disconnect". The answer is then changed to 1
// (Cancel) before the retry, which is refused again.
TEST_F(Connecting, OkDisconnectsTheOtherClientsAndCancelLeavesTheSessionUnbound) {
    sim->replyPrefix("client gui", {"50000016", ""});
    int answer = 0;
    int asked = 0;
    Alert::setTestResponder([&](Alert&) {
        ++asked;
        return answer;
    });
    launch();
    ASSERT_TRUE(announce());
    connect();
    ASSERT_TRUE(runEventsUntil([&] { return asked == 1; }));
    ASSERT_TRUE(runEventsUntil([&] { return sent("client disconnect"); }));
    answer = 1;  // "Cancel" when the retry is refused again
    // The retry 5 s later is refused again, and the user is asked a second time.
    test::advanceBarrier(controller->state().kbrx_background_queue, 5s);
    ASSERT_TRUE(runEventsUntil([&] { return asked == 2; }));
    // Ten more seconds with no third bind show that nothing retries after Cancel, while the
    // session keeps its radio and state 8.
    test::advanceBarrier(controller->state().kbrx_background_queue, 10s);
    test::commandBarrier(*controller->rooms().session->radio(), *sim);
    EXPECT_EQ(count("client gui"), 2u) << "nothing retries after Cancel";
    EXPECT_EQ(controller->rooms().session->connectionState(), 8);
    EXPECT_TRUE(controller->rooms().session->radio()) << "the session stays connected";
}

TEST_F(Connecting, ADroppedLinkIsReportedToTheUserAndEndsTheSession) {
    launch();
    connectAsGui();
    // Keeps the session's radio so the test can show it survives the drop until the 1 s step.
    const auto session = controller->rooms().session->radio();
    test::LogCapture capture;
    ASSERT_TRUE(sim->closeSession());
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().session->connectionState() == 9; }));
    // Right after the drop the state is 9 but the session still holds its radio; only the 1 s
    // advance below clears it.
    EXPECT_EQ(controller->rooms().session->radio(), session) << "the session ends a second later";
    advance(1s);
    ASSERT_TRUE(runEventsUntil([&] {
        return test::notificationServer().received("Radio disconnected",
                                                   "SimRadio was disconnected by a remote peer");
    }));
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
    EXPECT_EQ(panadapter(0).velmoraSDRWindow->frameStatus->text().toStdString(),
              "Radio Disconnected");
    EXPECT_EQ(prefsControl<QLabel>("frameStatus1").text().toStdString(), "Radio Disconnected");
    // Only the prefix of the connection time is matched, since its seconds depend on how long the
    // test ran.
    EXPECT_TRUE(
        capture.contains("radioConnectionStateChange:SimRadio, 1 available radios, connection "
                         "time:[0 days, 00:00:"));
    EXPECT_TRUE(capture.contains("radioClosed cleanup done"));

    // The closed session's own report of state 0 comes later and changes nothing.
    test::mainQueueBarrier();
    // The state stays 9, and the second "has disconnected" notification is never posted.
    EXPECT_EQ(controller->rooms().session->connectionState(), 9);
    EXPECT_FALSE(
        test::notificationServer().received("Radio disconnected", "SimRadio has disconnected"));
}

// The radio's own controls follow the open session from its connect to its end.
TEST_F(Connecting, TheRadiosControlsFollowTheSessionUntilItEnds) {
    // The save button starts disabled because there is no session yet.
    launch();
    const auto& saveButton = prefsControl<ImageButton>("saveGlobalProfileButton");
    EXPECT_FALSE(saveButton.isEnabled());
    connectAsGui();
    EXPECT_EQ(controller->rooms().radioControls->radio(), controller->rooms().session->radio());
    EXPECT_TRUE(saveButton.isEnabled());
    // A status line from the simulator reaches the power slider through the controls bound to the
    // session's radio.
    ASSERT_TRUE(sim->sendStatus("transmit rfpower=77"));
    ASSERT_TRUE(
        runEventsUntil([&] { return prefsControl<Slider>("powerSlider").doubleValue() == 77; }));

    ASSERT_TRUE(sim->closeSession());
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().session->connectionState() == 9; }));
    // The same one-second delay as in the dropped-link test, after which the controls let go of
    // the radio.
    advance(1s);
    ASSERT_TRUE(runEventsUntil([&] { return controller->rooms().session->radio() == nullptr; }));
    EXPECT_EQ(controller->rooms().radioControls->radio(), nullptr);
    EXPECT_FALSE(saveButton.isEnabled());
}

TEST_F(Connecting, ReportsOfAnotherSessionChangeNothing) {
    launch();
    connectAsGui();
    // A second radio, created detached, that is not the session's radio.
    const auto other =
        Radio::createDetached(std::make_shared<RadioInstance>(), {}, "velmoraSDR", 1);
    int alerts = 0;
    Alert::setTestResponder([&](Alert&) {
        ++alerts;
        return 1;
    });
    // Reports states 0, 8 and 9 for that other radio; none of them may touch the open session.
    for (std::uint32_t state : {0u, 8u, 9u}) {
        controller->rooms().sessionController->radioConnectionStateChange(other, state);
    }
    // Covers the one-second delay that a real drop waits before it ends the session.
    advance(1s);
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(controller->rooms().session->connectionState(), 4);
    EXPECT_TRUE(controller->rooms().session->radio());
}

// Saves the last radio's name and registers the fake remote list before the 20 s step, so that
// only the late announce keeps the radio from opening.
TEST_F(Connecting, TheChooserListsLocalThenRemoteRadiosAndOffersNoOpenAfterTwentySeconds) {
    Defaults::standard().set("dororadio_radio_name", std::string("SimRadio"));
    launch();
    auto remote = std::make_shared<FakeRemoteRadios>();
    remote->radios = {test::remoteRadio("Remote", "Available"),
                      test::remoteRadio("SimRadio", "In_Use")};
    test::ProgramRig::useDoroLinkServer(*controller, remote);

    // 20 s after start-up a radio that appears is listed but not opened.
    advance(20s);
    test::LogCapture capture;
    ASSERT_TRUE(announce());
    // Six entries: the local radio, an empty entry, the two remote ones marked "(R)", another
    // empty entry, and "Disconnect".
    ASSERT_TRUE(runEventsUntil([&] { return chooser().count() == 6; }));
    EXPECT_EQ(chooserTitles(), (std::vector<std::string>{"SimRadio", "", "Remote (R)",
                                                         "SimRadio (R)", "", "Disconnect"}))
        << "a remote radio named like a local one gets its own entry";
    EXPECT_FALSE(capture.contains("auto open"));
    EXPECT_FALSE(controller->state().inhibitAutoConnect);

    // Free radios bold, radios in use italic.
    const QFont free = chooser().itemData(2, Qt::FontRole).value<QFont>();
    // Entry 2 is "Remote" (status Available) and entry 3 is "SimRadio (R)" (status In_Use).
    const QFont busy = chooser().itemData(3, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(free.bold());
    EXPECT_FALSE(free.italic());
    EXPECT_TRUE(busy.italic());
    EXPECT_FALSE(busy.bold());

    // The same name: the local radio wins; a remote title maps to the remote radio.
    EXPECT_EQ(test::ProgramRig::getRadioInstanceFromName(*controller, "SimRadio")->wanRadio,
              std::nullopt);
    chooser().selectItemWithTitle("SimRadio (R)");
    EXPECT_EQ(test::ProgramRig::getRadioInstanceFromPopup(*controller, chooser()),
              remote->radios[1]);
    EXPECT_TRUE(
        capture.contains("getRadioInstanceFromPopup:[SimRadio (R)] radioInstance.name:[SimRadio]"));

    // A rebuild keeps the selection by title; choosing a remote radio asks the server for it.
    NotificationCenter::defaultCenter().post(kAvailableRadioListChanged);
    // Lets the rebuild posted above run on the main queue before the title is checked.
    test::mainQueueBarrier();
    EXPECT_EQ(chooser().title(), "SimRadio (R)");
    chooser().sendAction();  // the user's choice
    // The chooser's 1 s delay before it opens. The request then carries the serial "R-SimRadio"
    // that remoteRadio built.
    advance(1s);
    EXPECT_TRUE(runEventsUntil([&] { return !remote->connectRequests.empty(); }));
    EXPECT_EQ(remote->connectRequests, std::vector<std::string>{"R-SimRadio"});
    EXPECT_TRUE(runEventsUntil([] {
        return test::notificationServer().received("Connecting", "Connecting to SimRadio");
    }));

    // No radio at all: no "Disconnect" entry.
    remote->radios.clear();
    // Closing the factory drops the local radio, and the remote list is already empty. The rebuilt
    // chooser is therefore empty, with no "Disconnect" entry, and the network button is disabled.
    controller->rooms().radioFactory->close();
    NotificationCenter::defaultCenter().post(kAvailableRadioListChanged);
    test::mainQueueBarrier();
    EXPECT_EQ(chooser().count(), 0);
    EXPECT_FALSE(prefsControl<QPushButton>("auth_net_button").isEnabled());
}

// With auto_connect set to 0, the start-up still logs "auto open" for the saved name. Even 2 s
// later, past the 1.5 s the open takes in the first test, no radio is changed and no session is
// started.
TEST_F(Connecting, WithAutoConnectOffTheLastRadioIsOnlySelected) {
    Defaults::standard().set("dororadio_radio_name", std::string("SimRadio"));
    Defaults::standard().set("auto_connect", std::int64_t{0});
    test::LogCapture capture;
    launch();
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil([&] { return capture.contains("auto open [SimRadio]"); }));
    advance(2s);
    EXPECT_FALSE(capture.contains("radioChanged"));
    EXPECT_EQ(sim->sessionCount(), 0);
    EXPECT_EQ(chooser().title(), "SimRadio");
}

// Connects twice before the first session is bound; the second connect closes the unfinished first
// one.
TEST_F(Connecting, ASessionReplacedBeforeItFinishedOpeningIsClosed) {
    launch();
    ASSERT_TRUE(announce());
    test::LogCapture capture;
    connect();
    // A weak pointer, so the test itself does not keep the first session alive; the inequality
    // holds whether or not that session still exists.
    const std::weak_ptr<Radio> first = controller->rooms().session->radio();
    connect();  // a second choice before the first session was bound
    EXPECT_TRUE(capture.contains("connectToDoroRadio:closing the unfinished session"));
    EXPECT_NE(controller->rooms().session->radio(), first.lock());
    ASSERT_TRUE(runEventsUntil([&] { return controller->state().radioStartupComplete; }));
    // The first connection may be closed before it reached the radio, or reach it after the
    // second: one session stays, and it is the one the controller talks to.
    EXPECT_TRUE(runEventsUntil([&] { return sim->liveSessionCount() == 1; }));
    // A slice owned by the simulator's client handle is counted only by the session that received
    // it. This shows the surviving session is the one the controller holds.
    ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
        0, "in_use=1 RF_frequency=14.074000 mode=USB client_handle=0x" + sim->identity().handle)));
    EXPECT_TRUE(runEventsUntil([&] { return controller->rooms().session->slices().size() == 1; }))
        << "the session kept is the controller's";
}

// The transmit load gets no answer. The session is then closed while waiting for it, and 16 s
// pass, beyond the 14–16 s time-out measured earlier.
TEST_F(Connecting, ASessionEndedDuringTheLastProfileWaitNeverCompletes) {
    Defaults::standard().set(serial, PlistDict{{"saved_profile_name", "Contest"},
                                               {"saved_tx_profile_name", "Low power"},
                                               {"saved_mic_profile_name", "Headset"}});
    sim->reply("profile transmit load \"Low power\"", sim::SimReply::none());
    test::LogCapture capture;
    launch();
    ASSERT_TRUE(announce());
    connect();
    ASSERT_TRUE(runEventsUntil([&] { return sent("profile transmit load \"Low power\""); }));
    controller->rooms().sessionController->radioClosed();
    advance(16s);
    test::mainQueueBarrier();
    EXPECT_TRUE(capture.contains("startupRadio:Tx Profile:[Low power]"));
    // The time-out that fires after the close does not finish the start-up.
    EXPECT_FALSE(controller->state().radioStartupComplete);
    EXPECT_FALSE(capture.contains("radioStartupComplete in"));
}

// A first start: a radio listed is not yet chosen, so the chooser and the status lines ask for
// the choice, and MOX is off rather than armed. Radio > Disconnect ends a session as the
// chooser's "Disconnect" entry does, and the chooser and the status lines ask again.
TEST_F(Connecting, AFirstStartAsksForTheRadioAndDisconnectAsksAgain) {
    // Nothing is saved, so the announced radio is listed but not chosen.
    launch();
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil([&] { return chooser().count() > 0; }));
    const auto status = [&] {
        return panadapter(0).velmoraSDRWindow->frameStatus->text().toStdString();
    };
    EXPECT_EQ(chooser().title(), "");
    EXPECT_EQ(chooser().placeholderText(), QStringLiteral("Choose your radio"));
    EXPECT_EQ(status(), "No Radio Connected: choose your radio");
    EXPECT_EQ(prefsControl<QLabel>("frameStatus1").text().toStdString(), status());
    EXPECT_FALSE(mainControls().transmitButton->isEnabled());
    PanadapterWindow& window = *panadapter(0).velmoraSDRWindow;
    // Enlarges the window to at least 1200×700 for the screenshot; expandedTo keeps any larger
    // size.
    window.resize(window.size().expandedTo(QSize(1200, 700)));
    test::saveScreenshot(window, QStringLiteral("first_start_choose_your_radio.png"),
                         window.palette().window().color());

    test::LogCapture capture;
    connect();
    // Waits for the session to come up before the chooser and the transmit button are checked.
    ASSERT_TRUE(runEventsUntil([&] { return controller->rooms().session->sessionUp(); }));
    EXPECT_EQ(chooser().title(), "SimRadio") << "the chooser shows the radio open";
    EXPECT_TRUE(mainControls().transmitButton->isEnabled());
    ASSERT_TRUE(mainMenus().disconnectMenuItem->isEnabled());
    mainMenus().disconnectMenuItem->trigger();
    // The menu item clears the session at once, unlike a dropped link, which waits one second.
    EXPECT_FALSE(controller->rooms().session->radio());
    EXPECT_TRUE(capture.contains("radioChanged:selectedRadio:[Disconnect]"));
    EXPECT_TRUE(capture.contains("userDisconnect: disconnect:[SimRadio]"));
    EXPECT_TRUE(runEventsUntil([] {
        return test::notificationServer().received("Radio disconnected",
                                                   "SimRadio disconnected by user");
    }));
    // After the disconnect the chooser goes back to an empty title instead of showing
    // "Disconnect", and the status line asks for a radio again.
    EXPECT_EQ(chooser().title(), "") << "the chooser asks again, rather than show the command";
    EXPECT_EQ(status(), "No Radio Connected: choose your radio");
    EXPECT_FALSE(mainMenus().disconnectMenuItem->isEnabled());
    EXPECT_FALSE(mainControls().transmitButton->isEnabled());
}

}  // namespace
}  // namespace vm
