// The CAT server in the application, driven by Debian's rigctl (hamlib's network rig, model 2) as
// the programs built on it drive it, against the simulated radio: the operator switches the server
// on in Preferences > Radio, and each rigctl command reaches the radio as the command the program's
// own controls send. The status line follows, and the choice is kept across a restart.
#include "ConnectingFixture.h"

#include "app/control/CatServer.h"
#include "app/control/CatServerController.h"
#include "app/windows/RadioPrefsPage.h"
#include "cat/CatTestClient.h"
#include "cat/RadioCatStation.h"
#include "objects/Meter.h"
#include "objects/Slice.h"
#include "platform/core/Process.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/TextField.h"
#include "session/SessionController.h"
#include "support/LoopbackPort.h"
#include "support/sim/SimLines.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace vm {
namespace {

using test::runEventsUntil;

constexpr int kLevelMeter = 12;

class CatServerOnScreen : public test::ConnectingFixture {
protected:
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }

    // This client's slice A (slice 0, active, transmitting, with its level meter) and slice B.
    void reportSlices() {
        ASSERT_TRUE(sim->sendStatus(sim::meterStatus(
            {.number = kLevelMeter, .sliceNum = 0, .name = "LEVEL", .unit = "dBm"})));
        const std::string modes = "mode_list=LSB,USB,CW,AM,SAM,FM,DIGU,DIGL,RTTY ";
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0,
            "in_use=1 RF_frequency=14.074000 mode=USB filter_lo=100 filter_hi=2900 active=1 "
            "tx=1 index_letter=A " +
                modes + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            1,
            "in_use=1 RF_frequency=7.074000 mode=DIGU filter_lo=0 filter_hi=3000 active=0 "
            "tx=0 index_letter=B " +
                modes + ours())));
        ASSERT_TRUE(
            runEventsUntil([&] { return controller->rooms().session->slices().size() == 2; }));
    }

    // What the operator does: the port typed into its field, then the server switched on.
    void switchOn(std::uint16_t chosen) {
        controller->rooms().prefsWindow->show();
        prefsControl<QTabWidget>("prefsTabView").setCurrentIndex(0);
        auto& field = prefsControl<TextField>("catServerPortField");
        field.setFocus();
        field.selectAll();
        QTest::keyClicks(&field, QString::number(chosen));
        QTest::keyClick(&field, Qt::Key_Return);
        prefsControl<CheckBox>("catServerCheckBox").click();
        ASSERT_TRUE(runEventsUntil([&] { return status().startsWith("Listening"); }))
            << status().toStdString();
    }
    QString status() { return prefsControl<QLabel>("catServerStatus").text(); }

    // Debian's rigctl with the network rig at the server: its output (standard output and
    // error), or nothing when it did not end well. The main queue runs meanwhile.
    std::optional<std::string> rigctl(std::vector<std::string> commands) {
        std::vector<std::string> arguments{"-m", "2", "-r", "127.0.0.1:" + std::to_string(port)};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        auto run = std::async(std::launch::async,
                              [arguments] { return runProcess("rigctl", arguments, Seconds(60)); });
        EXPECT_TRUE(runEventsUntil([&] {
                        return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                    }) ||
                    run.wait_for(std::chrono::seconds(60)) == std::future_status::ready);
        const ProcessResult result = run.get();
        EXPECT_TRUE(result.started) << "rigctl is missing: scripts/deps.sh installs it";
        if (result.exitCode != 0 || result.output.find("error") != std::string::npos) {
            ADD_FAILURE() << "rigctl " << commands.front() << " ended with " << result.exitCode
                          << ":\n"
                          << result.output;
            return std::nullopt;
        }
        return result.output;
    }
    // The commands the radio received from the `from`th on, without the keep-alive.
    std::vector<std::string> commandsFrom(std::size_t from) {
        auto texts = sim->commandTexts();
        texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(std::min(from, texts.size())));
        std::erase(texts, "ping");
        return texts;
    }

    void start() {
        ASSERT_NO_FATAL_FAILURE(launch());
        connectAsGui();
        ASSERT_NO_FATAL_FAILURE(reportSlices());
        port = test::unusedLoopbackPort();
        ASSERT_NO_FATAL_FAILURE(switchOn(port));
        mark = sim->commandTexts().size();
    }

    std::uint16_t port = 0;
    std::size_t mark = 0;
};

using Sent = std::vector<std::string>;

TEST_F(CatServerOnScreen, RigctlTunesTheActiveSliceAndSetsItsModeAndFilter) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(rigctl({"F", "14076000"}));
    ASSERT_TRUE(sim->waitForCommand("slice tune 0 14.076000"));
    EXPECT_EQ(rigctl({"f"}), "14076000\n");
    EXPECT_EQ(controller->rooms().session->slice(0)->sliceFrequency(), Text("14.076000"))
        << "as a click does";

    mark = sim->commandTexts().size();
    ASSERT_TRUE(rigctl({"M", "PKTUSB", "3000"}));
    ASSERT_TRUE(sim->waitForCommand("filt 0 0 3000"));
    EXPECT_EQ(commandsFrom(mark),
              (Sent{"slice set 0 mode=DIGU", "filt 0 0 2900", "filt 0 0 3000"}));
    EXPECT_EQ(rigctl({"m"}), "PKTUSB\n3000\n");
}

TEST_F(CatServerOnScreen, RigctlKeysTheRadioAndMovesTransmitToSliceB) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(rigctl({"T", "1", "T", "0"}));
    ASSERT_TRUE(sim->waitForCommand("xmit 0"));
    EXPECT_EQ(commandsFrom(mark), (Sent{"xmit 1", "xmit 0"}));

    // A PTT with data, as WSJT-X keys with its audio on "Rear/Data": DAX for that transmission.
    mark = sim->commandTexts().size();
    ASSERT_TRUE(rigctl({"T", "3", "T", "0"}));
    ASSERT_TRUE(sim->waitForCommand("transmit set dax=0"));
    EXPECT_EQ(commandsFrom(mark),
              (Sent{"transmit set dax=1", "xmit 1", "xmit 0", "transmit set dax=0"}));

    mark = sim->commandTexts().size();
    ASSERT_TRUE(rigctl({"S", "1", "VFOB"}));
    ASSERT_TRUE(sim->waitForCommand("slice set 1 tx=1"));
    EXPECT_EQ(commandsFrom(mark), Sent{"slice set 1 tx=1"});
    EXPECT_EQ(rigctl({"s"}), "1\nVFOB\n");
}

// A script keys with one rigctl and unkeys with another: rigctl ends each connection with the
// protocol's goodbye, so the first one's transmission goes on after it, as the status line says,
// until the second one's unkey, which gives back the source the first one's data PTT changed.
TEST_F(CatServerOnScreen, TwoRigctlInvocationsKeyAndUnkeyAndTheSourceComesBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(rigctl({"T", "3"}));
    EXPECT_TRUE(runEventsUntil([&] {
        return status().contains("said goodbye while transmitting: transmitter left keyed");
    })) << status().toStdString();
    EXPECT_TRUE(status().startsWith("Listening on 127.0.0.1:" + QString::number(port) +
                                    ", no programs connected. CAT client 127.0.0.1:"))
        << status().toStdString();
    const auto sent = [&] {
        auto texts = commandsFrom(mark);
        std::erase_if(texts, [](const std::string& t) {
            return !t.starts_with("x") && !t.starts_with("transmit");
        });
        return texts;
    };
    EXPECT_EQ(sent(), (Sent{"transmit set dax=1", "xmit 1"}));
    EXPECT_EQ(rigctl({"t"}), "1\n");
    ASSERT_TRUE(rigctl({"T", "0"}));
    ASSERT_TRUE(runEventsUntil([&] { return sent().size() >= 4; })) << sent().size();
    EXPECT_EQ(sent(), (Sent{"transmit set dax=1", "xmit 1", "xmit 0", "transmit set dax=0"}));
}

TEST_F(CatServerOnScreen, RigctlReadsTheLevelMeterAsDecibelsOverS9) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(sim->waitForStreamDestination());
    for (const auto& [dbm, over] : {std::pair{-63.0, "10"}, std::pair{-93.0, "-20"}}) {
        ASSERT_TRUE(sim->sendMeters({{kLevelMeter, std::int16_t(dbm * 128)}}));
        const auto level = controller->rooms().session->slice(0)->meters()->with(
            [](const auto& byName) { return byName.at("LEVEL"); });
        ASSERT_TRUE(runEventsUntil([&] { return level->value() == float(dbm); }));
        EXPECT_EQ(rigctl({"l", "STRENGTH"}), std::string(over) + "\n");
    }
}

TEST_F(CatServerOnScreen, RigctlOpensTheRadioFromTheServersDescription) {
    ASSERT_NO_FATAL_FAILURE(start());
    // What rigctl lists here it read from "\dump_state" when it opened the radio: the modes the
    // slices offer (no CWL: no CWR).
    EXPECT_EQ(rigctl({"M", "?"}), "AM CW USB LSB RTTY FM RTTYR PKTLSB PKTUSB SAM \n");
    EXPECT_EQ(rigctl({"l", "?"}), "AF RFPOWER SWR ALC STRENGTH ");
    EXPECT_EQ(commandsFrom(mark), Sent{}) << "opening the radio changes nothing";

    // While one program is connected, the status line says so.
    test::CatTestClient program(port);
    ASSERT_EQ(program.ask("\\get_powerstat"), "1\n");
    ASSERT_TRUE(runEventsUntil([&] { return status().contains("1 program connected"); }));
    EXPECT_EQ(status().toStdString(),
              "Listening on 127.0.0.1:" + std::to_string(port) + ", 1 program connected");
    test::saveScreenshot(controller->rooms().prefsWindow->radioPage(),
                         QStringLiteral("cat_server_preferences.png"),
                         controller->rooms().prefsWindow->palette().window().color());

    // The session ends: every command answers an error, and the program stays connected.
    controller->rooms().sessionController->radioClosed();
    EXPECT_EQ(program.ask("f"), "RPRT -6\n");
    EXPECT_EQ(controller->rooms().catServer->server()->clientCount(), 1);
}

TEST_F(CatServerOnScreen, TheChoiceIsKeptAcrossARestartAndABusyPortIsReported) {
    ASSERT_NO_FATAL_FAILURE(start());
    controller->rooms().sessionController->radioClosed();
    controller.reset();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(runEventsUntil([&] { return status().startsWith("Listening"); }));
    EXPECT_EQ(controller->rooms().catServer->server()->port(), port);
    test::CatTestClient program(port);
    EXPECT_EQ(program.ask("\\chk_vfo"), "RPRT -6\n") << "no radio open";

    // Another program holds the port asked for next.
    const auto other =
        CatServer::create(std::make_shared<RadioCatStation>(std::make_shared<ClientSession>()), {});
    ASSERT_TRUE(other->start("127.0.0.1", 0));
    const auto busy = other->port();
    auto& field = prefsControl<TextField>("catServerPortField");
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, QString::number(busy));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(status().toStdString(), "Not listening: port " + std::to_string(busy) + " is in use");
    EXPECT_TRUE(program.endedByServer()) << "the old address is given up";
    EXPECT_EQ(Defaults::standard().integerForKey("cat_server_port"), busy);
    EXPECT_EQ(Defaults::standard().boolForKey("cat_server"), true);
}

// An address that other hosts can reach is warned of beside the field, before the server is on.
TEST_F(CatServerOnScreen, AnAddressForEveryInterfaceIsWarnedOfBesideTheField) {
    ASSERT_NO_FATAL_FAILURE(launch());
    controller->rooms().prefsWindow->show();
    prefsControl<QTabWidget>("prefsTabView").setCurrentIndex(0);
    auto& warning = prefsControl<QLabel>("catServerAddressWarning");
    EXPECT_TRUE(warning.isHidden()) << "127.0.0.1 reaches this machine alone";
    auto& field = prefsControl<TextField>("catServerAddressField");
    const auto type = [&](const QString& text) {
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    };
    type(QString());
    EXPECT_FALSE(warning.isHidden());
    EXPECT_EQ(warning.text().toStdString(),
              "Warning: listening on every interface: any host on your network can key the "
              "transmitter");
    EXPECT_EQ(status().toStdString(), "Off");
    test::saveScreenshot(controller->rooms().prefsWindow->radioPage(),
                         QStringLiteral("cat_server_address_warning.png"),
                         controller->rooms().prefsWindow->palette().window().color());
    type(QStringLiteral("::1"));
    EXPECT_TRUE(warning.isHidden());
    EXPECT_EQ(Defaults::standard().stringForKey("cat_server_address"), "::1");
}

}  // namespace
}  // namespace vm
