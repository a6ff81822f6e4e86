/*
 * Builds the network test window's widgets and answers the controller's reads and writes on them.
 * The constructor makes four port fields, two lights, two mode radio buttons, two labels, a
 * progress indicator and two push buttons. It puts each mode's fields and light on a tab of their
 * own and re-emits the Test, Save and mode clicks as the window's signals. The accessors map each
 * Port or Light value onto its widget, so the controller reads and sets the window without
 * touching a widget directly.
 */
#include "app/dorolink/NetTestWindow.h"

#include "platform/ui/CloseKeys.h"

#include "app/windows/WidgetKit.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/TextField.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vm {

namespace {

// Lays out one tab. The mode button spans the top row, the TCP and UDP labels and fields fill rows
// 1 and 2, and the light's title and light sit in row 3. The stretch on column 2 keeps the fields
// at their own width, and the stretch on row 4 holds the rows at the top as the window grows.
// Adding the passed-in widgets to the grid reparents them to the tab.
QWidget* portsTab(QWidget* parent, TextField* tcp, TextField* udp, QRadioButton* mode,
                  ImageButton* light, const QString& lightTitle) {
    auto* tab = new QWidget(parent);
    auto* grid = new QGridLayout(tab);
    grid->addWidget(mode, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("TCP port:"), tab), 1, 0);
    grid->addWidget(tcp, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("UDP port:"), tab), 2, 0);
    grid->addWidget(udp, 2, 1);
    // A fixed 18 by 18 size keeps the light from stretching with its grid cell.
    light->setFixedSize(18, 18);
    grid->addWidget(new QLabel(lightTitle, tab), 3, 0);
    grid->addWidget(light, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    return tab;
}

}  // namespace

NetTestWindow::NetTestWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("netWindow"));
    setWindowTitle(QStringLiteral("DoroLink Network Test"));
    closeOnKeys(*this);
    netAutoTCPPortText = kit::textField(this, QStringLiteral("netAutoTCPPortText"));
    netAutoUDPPortText = kit::textField(this, QStringLiteral("netAutoUDPPortText"));
    netManualTCPPortText = kit::textField(this, QStringLiteral("netManualTCPPortText"));
    netManualUDPPortText = kit::textField(this, QStringLiteral("netManualUDPPortText"));
    // The UPnP ports are the router's to choose: shown, never sent.
    netAutoTCPPortText->setReadOnly(true);
    netAutoUDPPortText->setReadOnly(true);
    netTestAutoStatus = kit::imageButton(this, QStringLiteral("netTestAutoStatus"));
    netTestManualStatus = kit::imageButton(this, QStringLiteral("netTestManualStatus"));
    upnpButton = new QRadioButton(QStringLiteral("The radio's ports are mapped by UPnP"), this);
    upnpButton->setObjectName(QStringLiteral("upnpButton"));
    portforwardingButton =
        new QRadioButton(QStringLiteral("The ports are forwarded on the router"), this);
    portforwardingButton->setObjectName(QStringLiteral("portforwardingButton"));
    // The group is exclusive by default, so checking one mode button unchecks the other.
    auto* modes = new QButtonGroup(this);
    modes->addButton(upnpButton);
    modes->addButton(portforwardingButton);
    // A new window starts in UPnP mode until the controller calls setUpnpOn or
    // setPortForwardingOn.
    upnpButton->setChecked(true);

    netTabView = new QTabWidget(this);
    netTabView->setObjectName(QStringLiteral("netTabView"));
    // Tab 0 holds the UPnP fields and light, and tab 1 the forwarded ones. The mode is read from
    // the radio buttons, not from which tab is showing.
    netTabView->addTab(portsTab(netTabView, netAutoTCPPortText, netAutoUDPPortText, upnpButton,
                                netTestAutoStatus, QStringLiteral("UPnP ports reachable:")),
                       QStringLiteral("UPnP"));
    netTabView->addTab(
        portsTab(netTabView, netManualTCPPortText, netManualUDPPortText, portforwardingButton,
                 netTestManualStatus, QStringLiteral("Forwarded ports reachable:")),
        QStringLiteral("Port Forwarding"));

    netForwardingText = kit::label(this, QStringLiteral("netForwardingText"));
    netForwardingText->setWordWrap(true);
    netStatusText = kit::label(this, QStringLiteral("netStatusText"));
    connectionTestProgress = new ProgressIndicator(this);
    connectionTestProgress->setObjectName(QStringLiteral("connectionTestProgress"));
    netTestButton = kit::button(this, QStringLiteral("netTestButton"), QStringLiteral("Test"));
    saveButton = kit::button(this, QStringLiteral("saveButton"), QStringLiteral("Save"));
    // Save starts disabled; the controller enables it, with a tool tip, through setSaveEnabled.
    saveButton->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(connectionTestProgress);
    // With a stretch of 1, the status text takes the spare width, which keeps Save and Test at the
    // right edge.
    buttons->addWidget(netStatusText, 1);
    buttons->addWidget(saveButton);
    buttons->addWidget(netTestButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(netForwardingText);
    layout->addWidget(netTabView, 1);
    layout->addLayout(buttons);
    // 440 by 300 is only a starting size; the tab view, added with a stretch of 1, takes any extra
    // height.
    resize(440, 300);
    ScreenPlacement::keep(*this);

    // The mode buttons are connected on clicked, not toggled. Checking them from code through
    // setUpnpOn or setPortForwardingOn therefore does not emit setPortMode; only an operator's
    // click does.
    connect(netTestButton, &QPushButton::clicked, this, &NetTestWindow::netTestButtonPressed);
    connect(saveButton, &QPushButton::clicked, this, &NetTestWindow::saveButtonPressed);
    connect(upnpButton, &QRadioButton::clicked, this, &NetTestWindow::setPortMode);
    connect(portforwardingButton, &QRadioButton::clicked, this, &NetTestWindow::setPortMode);
}

// Raising and activating as well as showing brings a window that is already open but behind others
// to the front.
void NetTestWindow::makeKeyAndOrderFront() {
    show();
    raise();
    activateWindow();
}

void NetTestWindow::setLight(Light light, const QImage& image, const QString& toolTip) {
    // Every Light other than upnp, which is only forwarded, selects the manual light.
    ImageButton* button = light == Light::upnp ? netTestAutoStatus : netTestManualStatus;
    button->setImage(image);
    button->setToolTip(toolTip);
}

TextField* NetTestWindow::field(Port port) const {
    switch (port) {
        case Port::upnpTcp: return netAutoTCPPortText;
        case Port::upnpUdp: return netAutoUDPPortText;
        case Port::manualTcp: return netManualTCPPortText;
        // manualUdp leaves the switch for the final return. That return also catches any value
        // outside the enum, so field always returns one of the four fields.
        case Port::manualUdp: break;
    }
    return netManualUDPPortText;
}

QString NetTestWindow::portText(Port port) const { return field(port)->text(); }
void NetTestWindow::setPortText(Port port, const QString& text) { field(port)->setText(text); }
int NetTestWindow::portValue(Port port) const { return field(port)->intValue(); }
bool NetTestWindow::portForwardingOn() const { return portforwardingButton->isChecked(); }
bool NetTestWindow::upnpOn() const { return upnpButton->isChecked(); }
void NetTestWindow::setPortForwardingOn(bool on) { portforwardingButton->setChecked(on); }
void NetTestWindow::setUpnpOn(bool on) { upnpButton->setChecked(on); }

void NetTestWindow::setSaveEnabled(bool enabled, const QString& toolTip) {
    saveButton->setEnabled(enabled);
    saveButton->setToolTip(toolTip);
}

void NetTestWindow::setStatusText(const QString& text) { netStatusText->setText(text); }
void NetTestWindow::setForwardingText(const QString& text) { netForwardingText->setText(text); }
bool NetTestWindow::testEnabled() const { return netTestButton->isEnabled(); }
void NetTestWindow::setTestEnabled(bool enabled) { netTestButton->setEnabled(enabled); }

// Running is read from the indicator's animation, so no separate flag has to be kept in step with
// setTestRunning.
bool NetTestWindow::testRunning() const { return connectionTestProgress->isAnimating(); }

void NetTestWindow::setTestRunning(bool running) {
    if (running) {
        connectionTestProgress->startAnimation();
    } else {
        connectionTestProgress->stopAnimation();
    }
}

}  // namespace vm

#include "moc_NetTestWindow.cpp"
