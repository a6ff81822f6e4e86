// Sleep and wake against the simulated radio: sleep ends the session (the radio no longer open,
// its connection closed) and the wake opens the same radio again once it is listed. With a login
// manager of the test's own, the system's sleep waits until the radio's connection has closed.
#include "ConnectingFixture.h"

#include "radio/RadioConnection.h"
#include "session/SessionController.h"
#include "support/FakeLogind.h"
#include "support/LogCapture.h"
#include "support/PrivateBus.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::runEventsUntil;

using SleepWake = test::ConnectingFixture;

TEST_F(SleepWake, SleepClosesTheSessionAndWakeReopensTheSameRadio) {
    launch();
    connectAsGui();
    test::LogCapture capture;
    test::ProgramRig::receiveSleepNote(*controller);
    EXPECT_TRUE(controller->state().was_connected);
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
    EXPECT_TRUE(capture.contains("receiveSleepNote: Closing DoroSDR"));
    ASSERT_TRUE(runEventsUntil([&] { return !sim->sessionOpen(); })) << "the radio saw the close";

    test::ProgramRig::receiveWakeNote(*controller);
    advance(500ms);
    EXPECT_EQ(controller->rooms().session->radio(), nullptr)
        << "nothing opens before the wake settles";
    advance(600ms);
    // The first session's flags still stand: wait for the wake's own steps, one after another.
    ASSERT_TRUE(runEventsUntil([&] { return !controller->state().sleeping; }))
        << "the wake's task ran";
    ASSERT_TRUE(runEventsUntil([&] { return sim->sessionCount() == 2; }))
        << "the radio saw a second session";
    ASSERT_TRUE(runEventsUntil([&] {
        return controller->rooms().session->radio() &&
               controller->rooms().session->radio()->connection().radioConnectionState() ==
                   kStateConnectedAsGui;
    })) << "the new session bound as a GUI client";
    EXPECT_TRUE(capture.contains("receiveWakeNote: reopen [" + sim->identity().nickname + "]"));
}

TEST_F(SleepWake, SleepWithoutARadioOpensNothingAtWake) {
    launch();
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil(
        [&] { return !controller->rooms().radioFactory->availableRadioInstances().empty(); }));
    test::ProgramRig::receiveSleepNote(*controller);
    EXPECT_FALSE(controller->state().was_connected);
    test::ProgramRig::receiveWakeNote(*controller);
    advance(1100ms);
    // The wake's task may reach the main queue after a barrier queued in the same step.
    EXPECT_TRUE(runEventsUntil([&] { return !controller->state().sleeping; }));
    test::mainQueueBarrier();
    EXPECT_EQ(controller->rooms().session->radio(), nullptr);
}

TEST_F(SleepWake, TheSystemSleepsOnceTheConnectionHasClosedAndWakesToTheSameRadio) {
    test::PrivateBus systemBus;
    ASSERT_TRUE(systemBus.started()) << systemBus.failure();
    const auto address = QString::fromStdString(systemBus.address());
    {
        test::FakeLogind logind(QDBusConnection::connectToBus(address, "logind"));
        ASSERT_TRUE(logind.serving());
        loginManagerBus = systemBus.address();
        launch();
        // The program holds a delay inhibitor, and so hears PrepareForSleep, from its start.
        ASSERT_TRUE(runEventsUntil([&] { return logind.inhibitions.size() == 1; }));
        connectAsGui();
        test::LogCapture capture;

        ASSERT_TRUE(logind.prepareForSleep(true));
        ASSERT_TRUE(runEventsUntil([&] { return controller->state().sleeping; }));
        EXPECT_EQ(controller->rooms().session->radio(), nullptr);
        EXPECT_TRUE(capture.contains("receiveSleepNote: Closing DoroSDR"));
        ASSERT_TRUE(logind.ended(0, 5000)) << "the inhibitor goes once the connection has closed";
        EXPECT_TRUE(capture.contains("Radio close"));
        ASSERT_TRUE(runEventsUntil([&] { return !sim->sessionOpen(); }))
            << "the radio saw the close";

        ASSERT_TRUE(logind.prepareForSleep(false));
        ASSERT_TRUE(runEventsUntil(
            [&] { return capture.contains("receiveWakeNote: PrepareForSleep, connected:YES"); }));
        advance(std::chrono::milliseconds(1100));
        ASSERT_TRUE(runEventsUntil([&] { return !controller->state().sleeping; }))
            << "the wake's task ran";
        ASSERT_TRUE(runEventsUntil([&] {
            return sim->sessionCount() == 2 && controller->rooms().session->radio() &&
                   controller->rooms().session->radio()->connection().radioConnectionState() ==
                       kStateConnectedAsGui;
        })) << "the radio opened again and bound as a GUI client";
        ASSERT_TRUE(runEventsUntil([&] { return logind.inhibitions.size() == 2; }))
            << "a new inhibitor for the next sleep";
        EXPECT_FALSE(logind.ended(1, 0));
        controller->rooms().sessionController->radioClosed();
        controller.reset();
    }
    QDBusConnection::disconnectFromBus("logind");
    QDBusConnection::disconnectFromBus("login-manager");
}

}  // namespace
}  // namespace vm
