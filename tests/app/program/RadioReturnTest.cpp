// A radio that comes back: the simulated radio killed in the middle of a session and started
// again. The program reopens it once it announces itself as it was chosen, with the operator
// told, and is back in its session with the panadapter and slice the radio gives it; another host
// announcing its serial number, or the radio at a new address, is shown to the operator and
// opened only by the operator's choice, with one session; the operator's Disconnect and a radio
// the operator closed open nothing.
#include "ConnectingFixture.h"
#include "RefusingPort.h"

#include "app/windows/PanadapterWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "display/views/PanAdapterView.h"
#include "platform/core/Defaults.h"
#include "radio/RadioConnection.h"
#include "radio/RadioFactory.h"
#include "support/LogCapture.h"
#include "support/ProgramRig.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimStation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QLabel>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::runEventsUntil;

class RadioReturn : public test::ConnectingFixture {
protected:
    // The radio on `port` (0: any), giving each client that binds a panadapter and slice A, as
    // a radio does from its saved state.
    void startRadio(std::uint16_t port = 0) {
        sim::SimRadioOptions options;
        options.commandPort = port;
        sim = sim::SimRadio::start(options);
        ASSERT_TRUE(sim);
        sim->scriptStartupReplies();
        sim::actAsStation(*sim);
    }
    // Launched, the radio announced and opened, its panadapter and slice there.
    void openRadio() {
        startRadio();
        launch();
        connectAsGui();
        ASSERT_TRUE(runEventsUntil([&] {
            return controller->rooms().session->pans().size() == 1 &&
                   controller->rooms().session->slices().size() == 1;
        }));
    }
    // The radio killed: its sockets go with it, and the program sees its session end.
    void killRadio() {
        radioPort = sim->commandPort();
        sim.reset();
        ASSERT_TRUE(
            runEventsUntil([&] { return controller->rooms().session->radio() == nullptr; }));
    }
    // Another simulated radio of the same serial number on 127.0.0.3 (the radio moved, or
    // another host): the name and model given, or the radio's own.
    std::unique_ptr<sim::SimRadio> startElsewhere(const std::string& name = "",
                                                  const std::string& model = "") {
        sim::SimRadioOptions options;
        options.address = "127.0.0.3";
        // The radio's own serial number (its simulation has the default identity).
        if (!name.empty()) {
            options.identity.nickname = name;
            options.identity.model = model;
        }
        auto other = sim::SimRadio::start(options);
        EXPECT_TRUE(other);
        if (other) {
            other->scriptStartupReplies();
            sim::actAsStation(*other);
        }
        return other;
    }
    bool announceFrom(sim::SimRadio& radio) {
        return radio.announce({"127.0.0.1", controller->rooms().radioFactory->localPort()});
    }
    std::string statusLine() {
        return panadapter(0).velmoraSDRWindow->frameStatus->text().toStdString();
    }
    // Whatever was scheduled to open (a choice opens 1 s later) has run.
    void letOpensRun() {
        test::advanceBarrier(DispatchQueue::main(), 2s);
        test::mainQueueBarrier();
    }
    bool backInSession() {
        return controller->rooms().session->radio() &&
               controller->rooms().session->radio()->connection().radioConnectionState() ==
                   kStateConnectedAsGui &&
               controller->state().radioStartupComplete &&
               controller->rooms().session->pans().size() == 1 &&
               controller->rooms().session->slices().size() == 1;
    }

    std::uint16_t radioPort = 0;
};

TEST_F(RadioReturn, ARadioKilledAndStartedAgainIsReopenedOnceItAnnouncesItself) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    test::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(killRadio());
    EXPECT_TRUE(capture.contains("radioLost:[SimRadio] serial:"));
    EXPECT_EQ(panadapter(0).velmoraSDRWindow->frameStatus->text().toStdString(),
              "Radio Disconnected");

    startRadio(radioPort);
    const auto announced = std::chrono::steady_clock::now();
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil([&] { return backInSession(); }))
        << "the program back in its session, with its panadapter and slice";
    const auto took = std::chrono::steady_clock::now() - announced;
    EXPECT_LT(took, 10s) << std::chrono::duration<double>(took).count() << " s";
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_TRUE(capture.contains("Radio SimRadio is back: reconnecting"));
    EXPECT_TRUE(test::notificationServer().received("Reconnecting",
                                                    "Radio SimRadio is back: reconnecting"));
    EXPECT_TRUE(capture.contains("radioLost:[SimRadio] reopened"));
}

// The radio killed, and another host announcing its serial number from another address, under its
// name or another: shown to the operator, never opened; the saved radio's name stays. The radio
// back from its own address is reopened while the other host goes on announcing, and the other
// host changes nothing of the open radio's record.
struct Impostor {
    const char* name;
    const char* radioName;  // "": the radio's own
    const char* model;
    const char* change;  // what the operator is told
};
void PrintTo(const Impostor& impostor, std::ostream* os) { *os << impostor.name; }

class LostRadioImpostor : public RadioReturn, public ::testing::WithParamInterface<Impostor> {};

TEST_P(LostRadioImpostor, IsShownToTheOperatorAndTheRadioItselfIsReopened) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    test::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(killRadio());
    // The radio falls silent; another host announces its serial number.
    advance(6s);
    const auto impostor = startElsewhere(GetParam().radioName, GetParam().model);
    ASSERT_TRUE(impostor && announceFrom(*impostor));
    // Told to the operator, or (as it once was) opened.
    ASSERT_TRUE(runEventsUntil(
        [&] { return statusLine() == GetParam().change || impostor->sessionCount() > 0; }));
    EXPECT_EQ(impostor->sessionCount(), 0) << "the other host was opened";
    EXPECT_EQ(statusLine(), GetParam().change);
    EXPECT_EQ(panadapter(0).panAdapterView->offlineReason().toStdString(), GetParam().change);
    EXPECT_TRUE(runEventsUntil([&] {
        return test::notificationServer().received(
            "Radio not reopened", std::string(GetParam().change) + ": choose it to connect");
    }));
    letOpensRun();
    EXPECT_EQ(impostor->sessionCount(), 0);
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
    EXPECT_FALSE(capture.contains("radioLost:[SimRadio] not heard again"));
    EXPECT_FALSE(capture.contains("radioLost:[SimRadio] no longer waited for"));
    EXPECT_EQ(Defaults::standard().stringForKey("dororadio_radio_name"), "SimRadio");
    EXPECT_FALSE(capture.contains("is back: reconnecting"));

    // The radio back from its own address, the other host announcing too.
    startRadio(radioPort);
    ASSERT_TRUE(announce());
    ASSERT_TRUE(announceFrom(*impostor));
    ASSERT_TRUE(runEventsUntil([&] { return backInSession(); }));
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_TRUE(capture.contains("Radio SimRadio is back: reconnecting"));

    // Open: the other host's announcements change nothing of its record.
    ASSERT_TRUE(announceFrom(*impostor));
    const auto another = startElsewhere("Another", "DORO-1");
    ASSERT_TRUE(announceFrom(*another));  // after the first host's: a barrier for it
    ASSERT_TRUE(runEventsUntil(
        [&] { return capture.contains("another host announces serial [" + serial + "] from"); }));
    test::mainQueueBarrier();
    const auto records = controller->rooms().radioFactory->availableRadioInstances();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front()->ipAddress, "127.0.0.1");
    EXPECT_EQ(records.front()->name, "SimRadio");
    letOpensRun();
    EXPECT_EQ(impostor->sessionCount(), 0);
    EXPECT_EQ(Defaults::standard().stringForKey("dororadio_radio_name"), "SimRadio");
}

INSTANTIATE_TEST_SUITE_P(
    AnotherHost, LostRadioImpostor,
    ::testing::Values(Impostor{"UnderItsName", "", "", "SimRadio now announces from 127.0.0.3"},
                      Impostor{"UnderAnotherNameAndModel", "EvilRadio", "DORO-9999",
                               "SimRadio now announces from 127.0.0.3 as EvilRadio, model "
                               "DORO-9999"}),
    [](const ::testing::TestParamInfo<Impostor>& impostor) {
        return std::string(impostor.param.name);
    });

// One session per open, within the start's automatic open too (which once opened the returning
// radio a second time, dropping the first session 0.3 s in): the radio back from its address with
// its news (a call sign) is reopened by itself once; moved to a new address, it waits for the
// operator's choice, which opens it once.
struct Return {
    const char* name;
    bool moved;
};
void PrintTo(const Return& back, std::ostream* os) { *os << back.name; }

class RadioReturnOnce : public RadioReturn, public ::testing::WithParamInterface<Return> {};

TEST_P(RadioReturnOnce, OpensOneSession) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    ASSERT_TRUE(controller->rooms().prefsWindow->radioPage().autoConnect());
    test::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(killRadio());
    advance(6s);
    std::unique_ptr<sim::SimRadio> moved;
    sim::SimRadio* back = nullptr;
    if (GetParam().moved) {
        moved = startElsewhere();
        back = moved.get();
        ASSERT_TRUE(back && announceFrom(*back));
        ASSERT_TRUE(runEventsUntil(
            [&] { return statusLine() == "SimRadio now announces from 127.0.0.3"; }));
        letOpensRun();
        EXPECT_EQ(back->sessionCount(), 0) << "not without the operator";
        chooser().selectItemWithTitle("SimRadio");
        chooser().sendAction();
    } else {
        startRadio(radioPort);
        back = sim.get();
        auto fields = sim->discoveryFields();
        sim::setField(fields, "callsign", "N1NEW");
        ASSERT_TRUE(announce(fields));
    }
    ASSERT_TRUE(runEventsUntil([&] {
        return controller->rooms().session->radio() &&
               controller->rooms().session->radio()->connection().radioConnectionState() ==
                   kStateConnectedAsGui &&
               controller->state().radioStartupComplete;
    }));
    letOpensRun();
    EXPECT_EQ(back->sessionCount(), 1);
    EXPECT_FALSE(capture.contains("closing the unfinished session"));
    EXPECT_EQ(textOf(controller->rooms().session->radio()->radioInstance()->ipAddress),
              back->address());
}

INSTANTIATE_TEST_SUITE_P(WithinTheStartsAutomaticOpen, RadioReturnOnce,
                         ::testing::Values(Return{"FromItsAddress", false},
                                           Return{"MovedAndChosenByTheOperator", true}),
                         [](const ::testing::TestParamInfo<Return>& back) {
                             return std::string(back.param.name);
                         });

// The operator's Disconnect in the chooser, or Quit, while the program waits for the radio: the
// radio's return opens nothing.
struct Cancel {
    const char* name;
    void (*act)(AppDelegate& controller, PopUpButton& chooser);
};
void PrintTo(const Cancel& cancel, std::ostream* os) { *os << cancel.name; }

class RadioReturnCancelled : public RadioReturn, public ::testing::WithParamInterface<Cancel> {};

TEST_P(RadioReturnCancelled, TheRadiosReturnOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    test::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(killRadio());
    ASSERT_TRUE(capture.contains("radioLost:[SimRadio] serial:"));
    GetParam().act(*controller, chooser());
    EXPECT_TRUE(capture.contains("radioLost:[SimRadio] no longer waited for: "));

    startRadio(radioPort);
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil(
        [&] { return !controller->rooms().radioFactory->availableRadioInstances().empty(); }));
    test::advanceBarrier(DispatchQueue::main(), 2s);
    test::mainQueueBarrier();
    EXPECT_EQ(sim->sessionCount(), 0);
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByTheOperator, RadioReturnCancelled,
                         ::testing::Values(Cancel{"Disconnect",
                                                  [](AppDelegate&, PopUpButton& chooser) {
                                                      chooser.selectItemWithTitle("Disconnect");
                                                      chooser.sendAction();
                                                  }},
                                           Cancel{"Quit", [](AppDelegate& controller,
                                                             PopUpButton&) { controller.quit(); }}),
                         [](const ::testing::TestParamInfo<Cancel>& cancel) {
                             return std::string(cancel.param.name);
                         });

// A radio the operator closed is not one the program lost.
TEST_F(RadioReturn, ARadioTheOperatorClosedIsNotReopened) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    test::LogCapture capture;
    chooser().selectItemWithTitle("Disconnect");
    chooser().sendAction();
    ASSERT_EQ(controller->rooms().session->radio(), nullptr);
    EXPECT_FALSE(capture.contains("radioLost:"));
    ASSERT_TRUE(announce());
    test::advanceBarrier(DispatchQueue::main(), 2s);
    test::mainQueueBarrier();
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
}

// The wait ends: a radio heard after it is not reopened by itself.
TEST_F(RadioReturn, TheWaitEndsAfterItsTimeOut) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    test::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(killRadio());
    ASSERT_TRUE(capture.contains("radioLost:[SimRadio] serial:"));
    DispatchClock::advance(121s);
    ASSERT_TRUE(runEventsUntil([&] {
        return capture.contains("radioLost:[SimRadio] not heard again: no longer waited for");
    }));
    startRadio(radioPort);
    ASSERT_TRUE(announce());
    test::advanceBarrier(DispatchQueue::main(), 2s);
    test::mainQueueBarrier();
    EXPECT_EQ(sim->sessionCount(), 0);
}

// The radio opened by itself at start (the saved one) and after a wake (the one sleep closed)
// only as the operator chose it: another host announcing its serial number from another address
// under its name is shown to the operator and never opened; the radio itself, announced after it,
// is opened.
struct ByItself {
    const char* name;
    bool afterWake;
};
void PrintTo(const ByItself& road, std::ostream* os) { *os << road.name; }

class RadioOpenedByItself : public RadioReturn, public ::testing::WithParamInterface<ByItself> {};

TEST_P(RadioOpenedByItself, OnlyAsItWasChosen) {
    if (GetParam().afterWake) {
        ASSERT_NO_FATAL_FAILURE(openRadio());
        test::ProgramRig::receiveSleepNote(*controller);
        // The program has closed its side too before the radio goes: a radio lost halfway
        // through the close leaves the close to its time-outs.
        ASSERT_TRUE(runEventsUntil([&] {
            return !sim->sessionOpen() && controller->rooms().session->radio() == nullptr;
        }));
        ASSERT_NO_FATAL_FAILURE(killRadio());
        advance(6s);  // fallen silent: until then its record is kept from other hosts
    } else {
        // Chosen in an earlier run: its identity saved.
        startRadio();
        radioPort = sim->commandPort();
        Defaults& defaults = Defaults::standard();
        defaults.set("dororadio_radio_name", std::string("SimRadio"));
        defaults.set("dororadio_radio_serial", sim->identity().serial);
        defaults.set("dororadio_radio_address", sim->address());
        defaults.set("dororadio_radio_model", sim->identity().model);
        sim.reset();
        launch();
    }
    test::LogCapture capture;
    const auto impostor = startElsewhere();
    ASSERT_TRUE(impostor && announceFrom(*impostor));
    if (GetParam().afterWake) {
        // The program woke once the other host's announcement is listed: one read later, from
        // the list of before the sleep, is the radio's own as it was, rightly reopened.
        ASSERT_TRUE(runEventsUntil([&] {
            const auto listed = controller->rooms().radioFactory->availableRadioInstances();
            return std::any_of(listed.begin(), listed.end(),
                               [](const auto& radio) { return radio->ipAddress == "127.0.0.3"; });
        }));
        test::ProgramRig::receiveWakeNote(*controller);
        advance(1100ms);
        ASSERT_TRUE(runEventsUntil([&] { return !controller->state().sleeping; }));
    }
    const std::string change = "SimRadio now announces from 127.0.0.3";
    ASSERT_TRUE(
        runEventsUntil([&] { return statusLine() == change || impostor->sessionCount() > 0; }));
    EXPECT_EQ(impostor->sessionCount(), 0) << "the other host was opened";
    EXPECT_TRUE(runEventsUntil([&] {
        return test::notificationServer().received("Radio not reopened",
                                                   change + ": choose it to connect");
    }));
    letOpensRun();
    EXPECT_EQ(impostor->sessionCount(), 0);
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);

    startRadio(radioPort);
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil([&] { return backInSession(); }));
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_EQ(impostor->sessionCount(), 0);
    EXPECT_EQ(Defaults::standard().stringForKey("dororadio_radio_address"), sim->address());
}

INSTANTIATE_TEST_SUITE_P(SavedOrSlept, RadioOpenedByItself,
                         ::testing::Values(ByItself{"AtStart", false},
                                           ByItself{"AfterAWake", true}),
                         [](const ::testing::TestParamInfo<ByItself>& road) {
                             return std::string(road.param.name);
                         });

// A copy of the saved radio's announcement from the radio's own address naming another port (one
// that refuses), heard before the radio's own: the program opens the copy's record at the start,
// fails to connect and, before the operator is told, tries the port the radio announced. One
// session, and no failure shown.
TEST_F(RadioReturn, AnotherAnnouncedPortIsTriedWhenTheConnectionFails) {
    const test::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    startRadio();
    Defaults& defaults = Defaults::standard();
    defaults.set("dororadio_radio_name", std::string("SimRadio"));
    defaults.set("dororadio_radio_serial", sim->identity().serial);
    defaults.set("dororadio_radio_address", sim->address());
    defaults.set("dororadio_radio_model", sim->identity().model);
    launch();
    test::LogCapture capture;
    auto copy = sim->discoveryFields();
    sim::setField(copy, "port", std::to_string(refusing.port()));
    ASSERT_TRUE(announce(copy));
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil([&] { return backInSession(); }));
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_TRUE(capture.contains(
        fmt::format("connectToDoroRadio:[SimRadio] no connection at port [{}]: trying port [{}]",
                    refusing.port(), sim->commandPort())));
    EXPECT_FALSE(capture.contains("available radios, connection time")) << "a failure was told";
    EXPECT_NE(statusLine(), "Radio Connection Failed");
}

}  // namespace
}  // namespace vm
