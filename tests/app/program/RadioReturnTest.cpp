// A radio that comes back: the simulated radio killed in the middle of a session and started
// again. The program reopens it once it announces itself, with the operator told, and is back in
// its session with the panadapter and slice the radio gives it; the operator's Disconnect and a
// radio the operator closed open nothing.
#include "ConnectingFixture.h"

#include "app/windows/PanadapterWindow.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimStation.h"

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
            return controller->session->pans().size() == 1 &&
                   controller->session->slices().size() == 1;
        }));
    }
    // The radio killed: its sockets go with it, and the program sees its session end.
    void killRadio() {
        radioPort = sim->commandPort();
        sim.reset();
        ASSERT_TRUE(runEventsUntil([&] { return controller->session->radio() == nullptr; }));
    }
    bool backInSession() {
        return controller->session->radio() &&
               controller->session->radio()->radioConnectionState() == kStateConnectedAsGui &&
               controller->radioStartupComplete && controller->session->pans().size() == 1 &&
               controller->session->slices().size() == 1;
    }

    std::uint16_t radioPort = 0;
};

TEST_F(RadioReturn, ARadioKilledAndStartedAgainIsReopenedOnceItAnnouncesItself) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    test::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(killRadio());
    EXPECT_TRUE(controller->waitingForLostRadio());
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
    EXPECT_FALSE(controller->waitingForLostRadio());
}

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
    ASSERT_NO_FATAL_FAILURE(killRadio());
    ASSERT_TRUE(controller->waitingForLostRadio());
    GetParam().act(*controller, chooser());
    EXPECT_FALSE(controller->waitingForLostRadio());

    startRadio(radioPort);
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil(
        [&] { return !controller->radioFactory->availableRadioInstances().empty(); }));
    test::advanceBarrier(DispatchQueue::main(), 2s);
    test::mainQueueBarrier();
    EXPECT_EQ(sim->sessionCount(), 0);
    EXPECT_EQ(controller->session->radio(), nullptr);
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
    chooser().selectItemWithTitle("Disconnect");
    chooser().sendAction();
    ASSERT_EQ(controller->session->radio(), nullptr);
    EXPECT_FALSE(controller->waitingForLostRadio());
    ASSERT_TRUE(announce());
    test::advanceBarrier(DispatchQueue::main(), 2s);
    test::mainQueueBarrier();
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_EQ(controller->session->radio(), nullptr);
}

// The wait ends: a radio heard after it is not reopened by itself.
TEST_F(RadioReturn, TheWaitEndsAfterItsTimeOut) {
    ASSERT_NO_FATAL_FAILURE(openRadio());
    test::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(killRadio());
    ASSERT_TRUE(controller->waitingForLostRadio());
    DispatchClock::advance(121s);
    ASSERT_TRUE(runEventsUntil([&] { return !controller->waitingForLostRadio(); }));
    EXPECT_TRUE(capture.contains("radioLost:[SimRadio] not heard again: no longer waited for"));
    startRadio(radioPort);
    ASSERT_TRUE(announce());
    test::advanceBarrier(DispatchQueue::main(), 2s);
    test::mainQueueBarrier();
    EXPECT_EQ(sim->sessionCount(), 0);
}

}  // namespace
}  // namespace vm
