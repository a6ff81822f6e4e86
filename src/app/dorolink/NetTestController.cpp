/*
 * Drives the network test window: it fills the port fields and the two lights from a chosen radio
 * and the server's last connection results, sends a test by the radio's serial number, and saves
 * forwarded ports to the open radio. The window's buttons are routed here from the constructor.
 * Delayed work checks the weak alive_ token, and test timeouts also check the tests_ counter, so a
 * callback arriving after destruction or for a superseded test does nothing. Remote radios are
 * preferred for display and local ones for testing.
 */
#include "app/dorolink/NetTestController.h"

#include "app/dorolink/LocalRadioRows.h"
#include "app/windows/DoroLinkControls.h"
#include "app/windows/StatusImages.h"
#include "dorolink/WanServer.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/TextValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioStartup.h"
#include "session/ClientSession.h"

namespace vm {

namespace {

using Port = NetTestWindow::Port;
using Light = NetTestWindow::Light;

// A row is used only when there are at least two radios and it is in range; otherwise the first
// radio. With three radios, row 1 gives the second and row -1 or 5 gives the first; with one radio
// any row gives it.
std::shared_ptr<RadioInstance> selectedRadio(
    const std::vector<std::shared_ptr<RadioInstance>>& radios, int row) {
    if (radios.empty()) {
        return nullptr;
    }
    if (radios.size() > 1 && row >= 0 && static_cast<std::size_t>(row) < radios.size()) {
        return radios[static_cast<std::size_t>(row)];
    }
    return radios.front();
}

bool resultOn(const wan::MessagePairs& results, const char* key) {
    return textBoolValue(wan::pairValue(results, key));
}

}  // namespace

NetTestController::NetTestController(DoroLinkControls& controls, const LocalRadioRows& localRows,
                                     std::shared_ptr<const ClientSession> session,
                                     std::shared_ptr<WanServer> server)
    : controls_(controls),
      localRows_(localRows),
      session_(std::move(session)),
      server_(std::move(server)),
      netWindow_(std::make_unique<NetTestWindow>()) {
    // The window is owned by this controller, so these connections, which capture this, end when
    // it does.
    QObject::connect(netWindow_.get(), &NetTestWindow::netTestButtonPressed,
                     [this] { netTestButtonPressed(); });
    QObject::connect(netWindow_.get(), &NetTestWindow::saveButtonPressed,
                     [this] { saveButtonPressed(); });
    QObject::connect(netWindow_.get(), &NetTestWindow::setPortMode, [this] { setPortMode(); });
}

NetTestController::~NetTestController() = default;

std::shared_ptr<RadioInstance> NetTestController::selectedRemoteRadio() const {
    return selectedRadio(server_->remoteRadios(), controls_.selectedRemoteRow());
}

std::shared_ptr<RadioInstance> NetTestController::selectedLocalRadio() const {
    return selectedRadio(localRows_.localRadios(), localRows_.selectedLocalRow());
}

void NetTestController::greyLights() {
    const QImage grey = statusImageNamed("gray_ball");
    netWindow_->setLight(Light::upnp, grey, {});
    netWindow_->setLight(Light::forwarded, grey, {});
}

void NetTestController::openNetWindow() {
    netWindow_->makeKeyAndOrderFront();
    // The lights start grey, then refresh fills them if the server has results; the automatic test
    // runs kTestDelay later and only if the window allows testing.
    greyLights();
    refreshNetWindow();
    if (netWindow_->testEnabled()) {
        std::weak_ptr<bool> alive = alive_;
        DispatchQueue::main()->after(kTestDelay, [this, alive] {
            if (alive.lock()) {
                netTestButtonPressed();
            }
        });
    }
}

void NetTestController::refreshNetWindow() {
    NetTestWindow& window = *netWindow_;
    // Each refresh clears the running state, which is how an answer ends the wait set up in
    // netTestButtonPressed.
    window.setTestRunning(false);
    window.setStatusText({});
    // Remote radio first here; netTestButtonPressed prefers the local one.
    std::shared_ptr<RadioInstance> radio = selectedRemoteRadio();
    if (!radio) {
        radio = selectedLocalRadio();
    }

    const std::shared_ptr<RadioInstance> open = session_->record();
    // Saving needs an open radio reached over the local network; an unset wanRadio counts as
    // local.
    if (!open || open->wanRadio.value_or(false)) {
        window.setSaveEnabled(false,
                              QStringLiteral("Radio must be connected on local network to change "
                                             "values"));
    } else {
        window.setSaveEnabled(true, {});
    }
    // Defaults first; for a WAN radio, each public port it reports then replaces its field.
    window.setPortText(Port::upnpTcp, QStringLiteral("4994"));
    window.setPortText(Port::upnpUdp, QStringLiteral("4993"));
    window.setPortText(Port::manualTcp, QStringLiteral("2100"));
    window.setPortText(Port::manualUdp, QStringLiteral("2200"));

    QString subject = QStringLiteral("this radio");
    if (radio) {
        const bool wan = radio->wanRadio.value_or(false);
        log("refreshNetWindow:upnp:{}", int(radio->upnpSupported.value_or(false)));
        log("refreshNetWindow:public_upnp_tls_port:{}", radio->public_upnp_tls_port.value_or(""));
        log("refreshNetWindow:public_upnp_udp_port:{}", radio->public_upnp_udp_port.value_or(""));
        log("refreshNetWindow:public_tls_port:{}", radio->public_tls_port.value_or(""));
        log("refreshNetWindow:public_udp_port:{}", radio->public_udp_port.value_or(""));
        // A WAN radio turns on UPnP mode when it supports it, otherwise port forwarding; a local
        // one names its IP address in the text below instead of "this radio".
        if (wan) {
            if (radio->upnpSupported.value_or(false)) {
                window.setUpnpOn(true);
            } else {
                window.setPortForwardingOn(true);
            }
            const std::pair<const RadioInstance::Text*, Port> ports[] = {
                {&radio->public_upnp_tls_port, Port::upnpTcp},
                {&radio->public_upnp_udp_port, Port::upnpUdp},
                {&radio->public_tls_port, Port::manualTcp},
                {&radio->public_udp_port, Port::manualUdp}};
            for (const auto& [value, port] : ports) {
                if (value->has_value()) {
                    window.setPortText(port, QString::fromStdString(textOf(*value)));
                }
            }
        } else {
            subject = QString::fromStdString(textOf(radio->ipAddress));
        }

        const wan::MessagePairs& results = server_->connectionResults();
        // No results yet: both lights stay grey and the modes are left as they are.
        if (results.empty()) {
            greyLights();
        } else {
            const QString description = QString::fromStdString(wan::describePairs(results));
            const bool upnpTcp = resultOn(results, "upnp_tcp_port_working");
            const bool upnpUdp = resultOn(results, "upnp_udp_port_working");
            const bool forwardTcp = resultOn(results, "forward_tcp_port_working");
            const bool forwardUdp = resultOn(results, "forward_udp_port_working");
            log("refreshNetWindow: upnp_tcp_port_working: {} upnp_udp_port_working: {} "
                "forward_tcp_port_working: {} forward_udp_port_working: {}",
                int(upnpTcp), int(upnpUdp), int(forwardTcp), int(forwardUdp));
            const QImage green = statusImageNamed("green_ball");
            const QImage red = statusImageNamed("red_ball");
            // A light is green only when both its TCP and UDP checks passed: UPnP TCP working but
            // UDP not gives a red UPnP light. For a local radio a green light also switches that
            // mode on.
            const bool forwarded = forwardTcp && forwardUdp;
            const bool upnp = upnpTcp && upnpUdp;
            window.setLight(Light::forwarded, forwarded ? green : red, description);
            if (forwarded && !wan) {
                window.setPortForwardingOn(true);
            }
            window.setLight(Light::upnp, upnp ? green : red, description);
            if (upnp && !wan) {
                window.setUpnpOn(true);
            }
        }
    }
    window.setForwardingText(
        QStringLiteral("Forward these ports on your router for %1").arg(subject));
}

void NetTestController::saveButtonPressed() {
    NetTestWindow& window = *netWindow_;
    const std::shared_ptr<RadioInstance> open = session_->record();
    // Checked in order: no open radio, then one reached over WAN; only a local radio gets the
    // forwarding switch and the two manual port fields.
    if (!open) {
        window.setStatusText(QStringLiteral("Radio must be connected to change settings"));
        return;
    }
    if (open->wanRadio.value_or(false)) {
        window.setStatusText(QStringLiteral("Radio must be on local network to change settings"));
        return;
    }
    facetOf<RadioStartup>(session_->radio())
        ->wanSetForwardedPorts(window.portForwardingOn(), window.portValue(Port::manualTcp),
                               window.portValue(Port::manualUdp));
    window.setStatusText(QStringLiteral("Changes saved"));
}

// A test that cannot be sent, or that the server does not answer, says so in the status line:
// the lights alone stay grey either way.
void NetTestController::netTestButtonPressed() {
    NetTestWindow& window = *netWindow_;
    window.setStatusText({});
    // Local radio first here, the reverse of refreshNetWindow.
    std::shared_ptr<RadioInstance> radio = selectedLocalRadio();
    if (!radio) {
        radio = selectedRemoteRadio();
    }
    if (!radio) {
        log("netTestButtonPressed:no radios");
        window.setStatusText(
            QStringLiteral("No radio to test: none is on the network or listed by DoroLink"));
        return;
    }
    greyLights();
    // A radio without a serial number stops the test with the lights already grey.
    const std::string serial = radio->serialNum.value_or("");
    if (serial.empty()) {
        log("netTestButtonPressed:no radio instance or serial number");
        window.setStatusText(QStringLiteral("The radio has no serial number to test it by"));
        return;
    }
    // Read before sending: the test is sent either way, but only a connected client starts the
    // wait.
    const bool connected = server_->connected();
    server_->sendTestConnection(serial);  // refused, and logged, by a client not connected
    if (!connected) {
        window.setStatusText(
            QStringLiteral("Not connected to the DoroLink server: log in to DoroLink first"));
        return;
    }
    window.setTestRunning(true);
    std::weak_ptr<bool> alive = alive_;
    // Each test gets a number; when a second test starts before the first one's kTestPatience runs
    // out, the first timer sees a stale number and returns, so only the last wait can report no
    // answer.
    const int test = ++tests_;
    DispatchQueue::main()->after(kTestPatience, [this, alive, test] {
        // Only the last test's wait counts; an answer ends the wait earlier (refreshNetWindow).
        if (!alive.lock() || test != tests_ || !netWindow_->testRunning()) {
            return;
        }
        netWindow_->setTestRunning(false);
        netWindow_->setStatusText(QStringLiteral("No answer from the DoroLink server"));
    });
}

void NetTestController::setPortMode() {
    // The mode switch only logs here; the chosen mode is read from the window when Save is
    // pressed.
    log("setPortMode:[{} {}]", int(netWindow_->portForwardingOn()), int(netWindow_->upnpOn()));
}

}  // namespace vm
