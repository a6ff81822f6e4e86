// The DoroLink network test window: the radio it shows and the one it tests, its ports, storing
// forwarded ports, and its lights following the server's test answer.
#include "app/dorolink/DoroLinkAuthFixture.h"

#include "platform/core/DispatchClock.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/ProgressIndicator.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vm::test {
namespace {

// A local radio record that holds only a serial number and an IP address.
std::shared_ptr<RadioInstance> localRadio(const std::string& serial, const std::string& ip) {
    auto radio = std::make_shared<RadioInstance>();
    radio->serialNum = serial;
    radio->ipAddress = ip;
    return radio;
}

class NetTestTest : public DoroLinkAuthFixture {
protected:
    void SetUp() override {
        DoroLinkAuthFixture::SetUp();
        // Every test in this suite starts with the controller set up against a working secret
        // store.
        start();
    }
    NetTestWindow& window() { return controller->netTest().netWindow(); }
    template <class T>
    T* find(const char* name) {
        // A missing widget is reported by its name; the call still returns null.
        auto* widget = window().findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QImage light(const char* name) { return find<ImageButton>(name)->image(); }
    QString text(const char* name) { return find<QLineEdit>(name)->text(); }
    void connectServer() {
        controller->wanServer()->connectWanServer();
        // The connection counts as up once the ping timer exists.
        ASSERT_TRUE(runQtUntil([&] { return controller->wanServer()->pingTimer() != nullptr; }));
    }
    // Opens the window; its test goes out 0.1 s later.
    void openAndTest(const std::string& serial) {
        const std::string request = "application test_connection serial=" + serial;
        // The send count is taken first, so a second test run within the same test is told apart
        // from an earlier one.
        const std::size_t before = server->count(request);
        controller->openNetWindow();
        // The test request goes out only after kTestDelay on the dispatch clock.
        DispatchClock::advance(NetTestController::kTestDelay);
        ASSERT_TRUE(runQtUntil([&] { return server->count(request) > before; }));
        EXPECT_TRUE(find<ProgressIndicator>("connectionTestProgress")->isAnimating());
    }
    void saveScreenshot(const QString& name) {
        QDir().mkpath(VM_SCREENSHOT_DIR);
        // Screenshots go under VM_SCREENSHOT_DIR, whose folder is created if needed.
        window().grab().save(QStringLiteral(VM_SCREENSHOT_DIR "/%1.png").arg(name));
    }
};

TEST_F(NetTestTest, LightsFollowTheTestAnswer) {
    host.local = {localRadio("1111-2222-3333-4444", "192.168.1.20")};
    connectServer();
    openAndTest("1111-2222-3333-4444");
    const QImage grey = statusImageNamed("gray_ball");
    // Both lights stay grey until an answer arrives.
    EXPECT_EQ(light("netTestManualStatus"), grey);
    EXPECT_EQ(light("netTestAutoStatus"), grey);

    struct Answer {
        const char* pairs;
        const char* forwarded;
        const char* upnp;
    };
    // In the first answer, TCP working but UDP not turns the forwarded light red, while "true" and
    // "Yes" both count as working for UPnP. In the second, both forwarded ports work, and UPnP has
    // TCP false with no UDP pair. The third answer carries no port pairs at all, so both lights
    // are red.
    const Answer answers[] = {
        {"forward_tcp_port_working=1 forward_udp_port_working=0 upnp_tcp_port_working=true "
         "upnp_udp_port_working=Yes",
         "red_ball", "green_ball"},
        {"forward_tcp_port_working=1 forward_udp_port_working=1 upnp_tcp_port_working=false",
         "green_ball", "red_ball"},
        {"serial=1111-2222-3333-4444", "red_ball", "red_ball"},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.pairs);
        const std::string message = std::string("radio test_connection ") + answer.pairs;
        server->send(message + "\n");
        // The tooltip, once it describes this message's pairs, shows that the answer has been
        // handled before the lights are read.
        ASSERT_TRUE(runQtUntil([&] {
            return find<ImageButton>("netTestManualStatus")->toolTip().toStdString() ==
                   wan::describePairs(wan::messagePairs(message, true));
        }));
        EXPECT_EQ(light("netTestManualStatus"), statusImageNamed(answer.forwarded));
        EXPECT_EQ(light("netTestAutoStatus"), statusImageNamed(answer.upnp));
        EXPECT_FALSE(find<ProgressIndicator>("connectionTestProgress")->isAnimating());
    }
    // With only a local radio, the forwarding text names its IP address.
    EXPECT_EQ(find<QLabel>("netForwardingText")->text(),
              "Forward these ports on your router for 192.168.1.20");
    saveScreenshot(QStringLiteral("dorolink_net_test_window"));
}

TEST_F(NetTestTest, ShowsTheDoroLinkRadioAndTestsTheLocalOne) {
    host.local = {localRadio("1111-2222-3333-4444", "192.168.1.20")};
    connectServer();
    // The radio the server lists supplies the public ports shown. Its upnp_supported=0 leaves port
    // forwarding selected.
    server->send(
        "radio list radio_name=Remote serial=9999-8888-7777-6666 public_tls_port=3100 "
        "public_udp_port=3200 public_upnp_udp_port=3993 upnp_supported=0 status=Available|\n");
    ASSERT_TRUE(runQtUntil([&] { return controller->wanServer()->remoteRadios().size() == 1; }));
    // The test request still names the local radio's serial, not the listed one.
    openAndTest("1111-2222-3333-4444");
    EXPECT_EQ(text("netAutoTCPPortText"), "4994");
    EXPECT_EQ(text("netAutoUDPPortText"), "3993");
    EXPECT_EQ(text("netManualTCPPortText"), "3100");
    EXPECT_EQ(text("netManualUDPPortText"), "3200");
    EXPECT_TRUE(find<QRadioButton>("portforwardingButton")->isChecked());
    EXPECT_EQ(find<QLabel>("netForwardingText")->text(),
              "Forward these ports on your router for this radio");
}

// A test that cannot be sent, or gets no answer, says why in the status line; the spinner runs
// only while an answer may still come.
TEST_F(NetTestTest, ATestThatCannotRunOrGetsNoAnswerSaysSo) {
    // Connected, but with no local or listed radio, the test is never sent and the spinner stays
    // still.
    auto* status = find<QLabel>("netStatusText");
    auto* spinner = find<ProgressIndicator>("connectionTestProgress");
    connectServer();
    controller->openNetWindow();
    DispatchClock::advance(NetTestController::kTestDelay);
    ASSERT_TRUE(runQtUntil([&] { return logs.contains("netTestButtonPressed:no radios"); }));
    EXPECT_EQ(status->text(), "No radio to test: none is on the network or listed by DoroLink");
    EXPECT_FALSE(spinner->isAnimating());
    serverCaughtUp();
    EXPECT_EQ(server->countPrefix("application test_connection"), 0u);
    // The manual TCP field keeps 2100 when no radio supplies ports.
    EXPECT_EQ(text("netManualTCPPortText"), "2100");

    // Sent, and never answered: the wait ends with the patience.
    host.local = {localRadio("1111-2222-3333-4444", "192.168.1.20")};
    openAndTest("1111-2222-3333-4444");
    // One second past kTestPatience on the dispatch clock ends the wait for an answer that never
    // comes.
    DispatchClock::advance(NetTestController::kTestPatience + std::chrono::seconds(1));
    EXPECT_TRUE(runQtUntil([&] { return status->text() == "No answer from the DoroLink server"; }))
        << "the wait for the answer did not end: " << status->text().toStdString();
    EXPECT_FALSE(spinner->isAnimating());

    // Not connected to the server: nothing to wait for.
    controller->wanServer()->disconnectWanServer();
    ASSERT_TRUE(runQtUntil([&] { return !controller->wanServer()->connected(); }));
    // The button is pressed directly after disconnecting, so the test fails at once, with nothing
    // to wait for.
    controller->netTest().netTestButtonPressed();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(status->text(), "Not connected to the DoroLink server: log in to DoroLink first");
    EXPECT_TRUE(logs.contains("WanServer:SendTestConnection:not connected"));
}

TEST_F(NetTestTest, SaveStoresForwardedPortsOnlyInALocalRadio) {
    // With no radio open, the save button is disabled, and pressing it anyway only sets the status
    // text.
    controller->netTest().refreshNetWindow();
    auto* save = find<QPushButton>("saveButton");
    auto* status = find<QLabel>("netStatusText");
    EXPECT_FALSE(save->isEnabled());
    controller->netTest().saveButtonPressed();
    EXPECT_EQ(status->text(), "Radio must be connected to change settings");

    const auto remote = localRadio("9999-8888-7777-6666", "203.0.113.5");
    // A radio marked as a wide-area one may not be changed: nothing is saved, as the ports logged
    // show.
    remote->wanRadio = true;
    host.setOpen(remote);
    controller->netTest().refreshNetWindow();
    EXPECT_FALSE(save->isEnabled());
    controller->netTest().saveButtonPressed();
    EXPECT_EQ(status->text(), "Radio must be on local network to change settings");
    EXPECT_TRUE(savedPorts().empty());

    host.setOpen(localRadio("1111-2222-3333-4444", "192.168.1.20"));
    controller->netTest().refreshNetWindow();
    ASSERT_TRUE(save->isEnabled());
    // The first save, with UPnP chosen, logs forwarding off with the default ports 2100 and 2200.
    // The second logs forwarding on with the typed ports 5100 and 5200.
    find<QRadioButton>("upnpButton")->click();
    save->click();
    find<QLineEdit>("netManualTCPPortText")->setText("5100");
    find<QLineEdit>("netManualUDPPortText")->setText("5200");
    find<QRadioButton>("portforwardingButton")->click();
    save->click();
    // savedPorts reads these values back from the WanSetForwardedPorts log lines, in the order
    // they were saved.
    EXPECT_EQ(savedPorts(), (std::vector<Ports>{{false, 2100, 2200}, {true, 5100, 5200}}));
    EXPECT_EQ(status->text(), "Changes saved");
}

}  // namespace
}  // namespace vm::test
