// The tuning knob's room without the application: a knob simulated on a pseudo-terminal (its path
// offered through "vm_virtual_serial_port"), the knob's page offscreen, and a session with the
// simulated radio whose slices the knob tunes and whose transmitter its "MOX" button keys.
#include "app/control/DoroControlController.h"
#include "app/control/DoroControlHost.h"
#include "app/control/MasterVolumeHost.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/PrefsTestSupport.h"
#include "attach/RadioObjects.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Screenshot.h"
#include "session/ClientSession.h"
#include "support/DebugSwitchStandIn.h"
#include "support/LogCapture.h"
#include "support/PseudoTerminal.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimLines.h"

#include "radio/RadioTransmitSettings.h"
#include "radio/SimSessionFixture.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <chrono>
#include <string>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// What lies outside the knob's page: the session's slices (0 active, 1 alternate), the master
// volume, and a record of what the knob asked for. Tuning moves the slice on the radio by the
// hertz asked.
class KnobHost : public DoroControlHost, public MasterVolumeHost {
public:
    std::shared_ptr<Radio> radio;
    // Filled by the fixture's sliceCreated subscription: slice number 0 becomes `active` and any
    // other number becomes `alternate`.
    std::shared_ptr<Slice> active, alternate;
    // What the knob asked of the host, in order: tunes, "hud" and "front". Tests compare the whole
    // list, so an extra call anywhere fails them.
    Strings told;

    // Records the request, then moves the slice itself by the hertz asked: its frequency in
    // megahertz plus hz / 1e6, written with six decimals. For example, 14.2 MHz and 5000 Hz give
    // "14.205000", which the radio receives as "slice tune 0 14.205000 autopan=0".
    void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) override {
        told.push_back(fmt::format("tune {} by {:g} Hz", slice->thisSliceNumber(), hz));
        slice->setSliceFrequency(fmt::format("{:0.6f}", lookups::sliceMegahertz(*slice) + hz / 1e6),
                                 0);
    }
    // The volume side reports remote audio off and no known volumes, and ignores every set, so
    // these calls leave nothing for a test to see.
    bool remoteAudioOn() const override { return false; }
    std::optional<double> remoteAudioVolume() const override { return std::nullopt; }
    void setRemoteAudioVolume(double) override {}
    std::optional<double> radioSpeakerVolume() const override { return std::nullopt; }
    void setRadioSpeakerVolume(int) override {}
    std::optional<double> radioHeadsetVolume() const override { return std::nullopt; }
    void setRadioHeadsetVolume(int) override {}
    // Recorded rather than acted on. In the auxiliary-button test, each of its four X messages
    // leaves one "hud" here.
    void adjustHudTitle() override { told.push_back("hud"); }
    void bringUsFront() override { told.push_back("front"); }
};

class DoroControl : public test::SimSessionFixture {
protected:
    // Preferences are forgotten first so no stored lamps, task or port from an earlier test reach
    // the page. `attach` is set before the base SetUp runs.
    void SetUp() override {
        test::forgetPreferences();
        Defaults& defaults = Defaults::standard();
        attach = attachRadioObjects;
        ASSERT_NO_FATAL_FAILURE(SimSessionFixture::SetUp());
        host->radio = radio;
        session->open(radio);
        // Subscribed after the session opens and before any slice status is sent, so the slices
        // that addSlices describes are caught and added to the session.
        sliceCreated_ =
            radio->events().sliceCreated.subscribe([this](const std::shared_ptr<Slice>& slice) {
                (slice->thisSliceNumber() == 0 ? host->active : host->alternate) = slice;
                session->addSlice(slice);
            });

        ASSERT_FALSE(knob.path().empty());
        // Raw mode keeps the terminal from altering the knob's bytes in either direction.
        ASSERT_TRUE(knob.makeRaw());
        // The virtual port list makes the page offer the pseudo-terminal, and doro_control_port
        // selects it. The page must reload its ports and then restore the choice for the assertion
        // below to hold.
        defaults.set("vm_virtual_serial_port", knob.path());
        defaults.set("doro_control_port", knob.path());
        page.reloadSerialPorts();
        page.restoreSerialPort();
        ASSERT_EQ(page.serialPort(), knob.path());
        // The transmit button keys the radio exactly while it is on, as the radio's controls
        // make it do.
        transmitButton.setCheckable(true);
        // Compares with the radio's state, where an unknown state counts as off, so a press that
        // matches what the radio already does sends nothing.
        QObject::connect(&transmitButton, &ImageButton::action, [this] {
            const bool on = transmitButton.state();
            if (radio->txState().value_or(0) != int(on)) {
                radio->transmitSettings().setTxState(on ? 1 : 0);
            }
        });
        debugSwitch->on = true;
        // Created last, once the page, host, queue and transmit button exist.
        controller = DoroControlController::create(page, queue, session,
                                                   {debugSwitch, host, &transmitButton}, host);
    }
    void TearDown() override {
        // The controller goes before the subscription and the session fixture it works against.
        controller.reset();
        sliceCreated_.cancel();
        SimSessionFixture::TearDown();
    }

    bool checkBoxOn() { return test::control<CheckBox>(page, "doroControlCheckBox").state(); }
    std::string status() {
        return test::control<QLabel>(page, "doroControlStatus").text().toStdString();
    }
    // Selecting the title alone changes nothing. Sending the action is what the operator's pick
    // does.
    void choose(const char* popup, const char* title) {
        test::control<PopUpButton>(page, popup).selectItemWithTitle(title);
        test::control<PopUpButton>(page, popup).sendAction();
    }
    // The operator ticks or clears "Use the knob"; the knob's queue has then done its part.
    void useKnob(bool on) {
        test::control<CheckBox>(page, "doroControlCheckBox").setState(on);
        test::control<CheckBox>(page, "doroControlCheckBox").sendAction();
        test::queueBarrier(queue);
    }
    // The knob switched on and answering, and the lamp messages of its greeting received.
    void openAnsweringKnob() {
        // The greeting waits in the terminal before the port opens. Opening then brings "I111;",
        // then "I000;" 500 ms later, and then the stored lamps, which are all dark because the
        // preferences were forgotten.
        knob.send("F1.02;");
        useKnob(true);
        ASSERT_EQ(status(), "Reading");
        ASSERT_EQ(fromKnob(5), "I111;");
        test::advanceBarrier(DispatchQueue::main(), 500ms);
        ASSERT_EQ(fromKnob(5), "I000;");
        test::advanceBarrier(DispatchQueue::main(), 500ms);
        ASSERT_EQ(fromKnob(5), "I000;");  // the lamps stored: all dark
    }
    // Slice 0 active at 14.2 MHz, slice 1 at 7.1 MHz.
    void addSlices() {
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0, "in_use=1 active=1 RF_frequency=14.200000 mode=USB audio_gain=50")));
        ASSERT_TRUE(sim->sendStatus(
            sim::sliceStatus(1, "in_use=1 active=0 RF_frequency=7.100000 mode=LSB audio_gain=50")));
        // Waits until both slices were created and handed to the host, then lets the main queue
        // finish what their status queued.
        ASSERT_TRUE(test::waitFor([&] { return host->active && host->alternate; }));
        test::mainQueueBarrier();
    }
    // What the knob received, `count` bytes, while the main queue runs (the lamps are written
    // from there); what came by 5 s when fewer came.
    std::string fromKnob(std::size_t count) {
        // Collects whatever is pending on each turn, so it can return more than `count` bytes.
        // Each lamp message is five bytes, so two messages are asked for as 10.
        std::string got;
        runMainUntil([&] {
            got += knob.pending();
            return got.size() >= count;
        });
        return got;
    }
    // Until the host was told `count` things.
    bool toldAtLeast(std::size_t count) {
        // False when the count was not reached before runMainUntil gave up.
        return runMainUntil([&] { return host->told.size() >= count; });
    }
    // The commands the radio received since the start-up burst, starting with `prefix`.
    Strings radioReceived(const std::string& prefix) {
        // The barriers run in the order commands travel: the main queue, each slice's queue, the
        // radio's queue, then the connection to the simulator. Only after that is every queued
        // command in received().
        test::mainQueueBarrier();
        for (const auto& slice : {host->active, host->alternate}) {
            if (slice) {
                test::queueBarrier(slice->sliceRunQueue());
            }
        }
        test::queueBarrier(radio->radioRunQueue());
        test::commandBarrier(*radio, *sim);
        Strings out;
        for (const auto& text : received()) {
            if (text.starts_with(prefix)) {
                out.push_back(text);
            }
        }
        return out;
    }

    test::PseudoTerminal knob;
    KnobPrefsPage page;
    // The knob's own serial queue. useKnob waits on it after each switch.
    DispatchQueuePtr queue = DispatchQueue::serial("doro-control-test");
    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();
    std::shared_ptr<KnobHost> host = std::make_shared<KnobHost>();
    std::shared_ptr<test::DebugSwitchStandIn> debugSwitch =
        std::make_shared<test::DebugSwitchStandIn>();
    ImageButton transmitButton;
    std::shared_ptr<DoroControlController> controller;

private:
    EventSubscription sliceCreated_;
};

TEST_F(DoroControl, AKnobThatAnswersIsGreetedWithItsLampsAndRead) {
    // A stored lit button 2 makes the greeting's third lamp message "I010;" instead of all dark.
    Defaults::standard().set("doro_control_doroAuxButton2", true);
    test::LogCapture log;
    knob.send("F1.02;");
    useKnob(true);
    EXPECT_EQ(Defaults::standard().integerForKey("doro_control"), 1);
    EXPECT_TRUE(log.contains("openCloseDoroControl on " + knob.path()));
    EXPECT_TRUE(log.contains("openSerialPort:try to open:[" + knob.path() +
                             "] baud:[9600] exclusive:[YES] blocking:[NO] pseudoTerminal:[YES]"));
    EXPECT_TRUE(log.contains(fmt::format("startSerialReadChannel DoroControl:serial_fd:[{}]",
                                         controller->doro_control_fd())));
    EXPECT_TRUE(log.contains("doroControl:found:[F1.02;]"));
    EXPECT_EQ(status(), "Reading");
    EXPECT_TRUE(checkBoxOn());
    EXPECT_TRUE(controller->serialReadChannel());

    EXPECT_EQ(fromKnob(5), "I111;");
    test::advanceBarrier(DispatchQueue::main(), 500ms);
    EXPECT_EQ(fromKnob(5), "I000;");
    test::advanceBarrier(DispatchQueue::main(), 500ms);
    EXPECT_EQ(fromKnob(5), "I010;");
    EXPECT_TRUE(log.contains("doroControl:restore:010"));
    EXPECT_TRUE(controller->auxButtons().doroAuxButton2);

    choose("doroControlTaskPopup", "Active Slice VFO");
    choose("doroControlAux2Popup", "MOX");
    QApplication::processEvents();
    // At least 520 by 300, so the screenshot shows the page whole even if its size hint is
    // smaller.
    const QSize size = page.sizeHint().expandedTo(QSize(520, 300));
    page.resize(size);
    test::saveScreenshot(page, QStringLiteral("app_knob_page_reading.png"),
                         page.palette().window().color());
}

TEST_F(DoroControl, RotationsTuneByTheirStepsAndEveryMessageOfAReadActs) {
    addSlices();
    openAnsweringKnob();
    choose("doroControlTaskPopup", "Active Slice VFO");
    EXPECT_EQ(Defaults::standard().stringForKey("doro_control_task"), "Active Slice VFO");

    knob.send("U04;");
    ASSERT_TRUE(toldAtLeast(1));
    EXPECT_EQ(host->told, Strings{"tune 0 by 5000 Hz"});  // 50 steps of 100 Hz
    EXPECT_EQ(radioReceived("slice tune"), Strings{"slice tune 0 14.205000 autopan=0"});

    // From 14.205 MHz, two 100 Hz steps give 14.2051 and then 14.2052.
    knob.send("U;U;");  // one write, two messages
    ASSERT_TRUE(toldAtLeast(3));
    // The press tells the host "front". The rotation "D" is acted on only when "02;" completes it,
    // and its -500 Hz takes 14.2052 to 14.2047.
    knob.send("S;D");  // a press, and a rotation whose end comes later
    ASSERT_TRUE(toldAtLeast(4));
    knob.send("02;");
    ASSERT_TRUE(toldAtLeast(5));
    EXPECT_EQ(host->told, (Strings{"tune 0 by 5000 Hz", "tune 0 by 100 Hz", "tune 0 by 100 Hz",
                                   "front", "tune 0 by -500 Hz"}));
    EXPECT_EQ(radioReceived("slice tune"),
              (Strings{"slice tune 0 14.205000 autopan=0", "slice tune 0 14.205100 autopan=0",
                       "slice tune 0 14.205200 autopan=0", "slice tune 0 14.204700 autopan=0"}));
}

TEST_F(DoroControl, AuxiliaryButtonsLightOneAtATimeAndMoxKeysTheTransmitter) {
    addSlices();
    openAnsweringKnob();
    choose("doroControlAux2Popup", "MOX");
    choose("doroControlAux1Popup", "Volume Alternate Slice");
    EXPECT_EQ(Defaults::standard().stringForKey("doro_control_aux2"), "MOX");

    // Lighting a button first darkens every lamp ("I000;") and then lights button 2 ("I010;").
    // With button 2 on MOX, the radio is keyed.
    knob.send("X2S;");
    EXPECT_EQ(fromKnob(10), "I000;I010;");
    EXPECT_EQ(radioReceived("xmit"), Strings{"xmit 1"});
    EXPECT_EQ(controller->hudKnobText(), "◎◉◎");

    knob.send("X1S;");  // button 1 while 2 is lit: 1 only, and the transmission ends
    EXPECT_EQ(fromKnob(10), "I000;I100;");
    EXPECT_EQ(radioReceived("xmit"), (Strings{"xmit 1", "xmit 0"}));

    knob.send("U05;");  // the knob now follows button 1's task
    // The alternate slice's gain goes from 50, as addSlices set it, to 100. No tune reaches the
    // host, since the knob follows button 1's volume task.
    ASSERT_TRUE(test::waitFor([&] { return host->alternate->sliceAudioLevel() == 100; }));
    EXPECT_EQ(radioReceived("audio client 0 slice 1"), Strings{"audio client 0 slice 1 gain 100"});

    // Pressing a lit button darkens it: the second X2S turns its lamp off and unkeys, giving four
    // lamp messages in all.
    knob.send("X2S;X2S;");  // lit and dark again: keyed and unkeyed
    EXPECT_EQ(fromKnob(20), "I000;I000;I010;I000;");
    EXPECT_EQ(radioReceived("xmit"), (Strings{"xmit 1", "xmit 0", "xmit 1", "xmit 0"}));
    EXPECT_EQ(host->told, (Strings{"hud", "hud", "hud", "hud"}));
}

TEST_F(DoroControl, APortThatNoKnobAnswersIsClosedCompletelyAndCanBeOpenedAgain) {
    struct Case {
        const char* name;
        const char* greeting;
        const char* written;  // what the port wrote before it closed
    };
    // A port that is silent and one that answers with something other than the knob's greeting are
    // each closed without a descriptor left open. The second still had "I111;" written to it
    // before it closed.
    for (const Case& c : {Case{"Silent", "", ""}, Case{"NotAKnob", "hello", "I111;"}}) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        knob.send(c.greeting);
        useKnob(true);
        EXPECT_EQ(status(), "Closed");
        EXPECT_FALSE(checkBoxOn());
        EXPECT_FALSE(controller->serialReadChannel());
        EXPECT_EQ(controller->doro_control_fd(), -1);
        EXPECT_EQ(test::openDescriptorsOn(knob.path()), 0);
        EXPECT_TRUE(log.contains("closeSerialPort: DoroControl on fd "));
        // After the close, the later lamp messages of the greeting never come, so only what was
        // written before the close is pending.
        test::advanceBarrier(DispatchQueue::main(), 1s);  // the greeting's later lamp messages
        EXPECT_EQ(knob.pending(), c.written);
    }
    // After both failures, the same port opens again with one descriptor.
    openAnsweringKnob();
    EXPECT_TRUE(checkBoxOn());
    EXPECT_EQ(test::openDescriptorsOn(knob.path()), 1);
}

TEST_F(DoroControl, SwitchingOffSavesTheLampsTurnsThemOffAndClosesThePort) {
    openAnsweringKnob();
    // Button 3 lit gives lamps 001, which switching off must save.
    knob.send("X3S;");
    ASSERT_EQ(fromKnob(10), "I000;I001;");
    const int fd = controller->doro_control_fd();
    test::LogCapture log;
    test::control<CheckBox>(page, "doroControlCheckBox").setState(false);
    test::control<CheckBox>(page, "doroControlCheckBox").sendAction();
    // While the knob's queue stops the port, the status reads Stopping and the check box is
    // disabled. Both change back only once the queue has finished.
    EXPECT_EQ(status(), "Stopping");
    EXPECT_FALSE(test::control<CheckBox>(page, "doroControlCheckBox").isEnabled());
    // The lamps are turned off on the knob while their state is saved to the preferences.
    EXPECT_EQ(fromKnob(5), "I000;");
    test::queueBarrier(queue);
    EXPECT_EQ(status(), "Stopped");
    EXPECT_TRUE(test::control<CheckBox>(page, "doroControlCheckBox").isEnabled());
    EXPECT_FALSE(checkBoxOn());
    EXPECT_EQ(Defaults::standard().integerForKey("doro_control"), 0);
    EXPECT_EQ(Defaults::standard().boolForKey("doro_control_doroAuxButton3"), true);
    EXPECT_EQ(test::openDescriptorsOn(knob.path()), 0);
    for (const std::string& line :
         Strings{"stopSerialReadChannel:save:001", "stopReadChannel: DoroControl stopped.",
                 "stopSerialReadChannel DoroControl: stopped",
                 fmt::format("Draining Serial Port {}", fd),
                 fmt::format("closeSerialPort: DoroControl on fd {} closed.", fd)}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }

    // A new greeting after the saved 001 brings back "I000;I001;" after the opening "I111;".
    knob.send("F1.02;");  // on again: the lamps as they were
    useKnob(true);
    EXPECT_EQ(fromKnob(5), "I111;");
    test::advanceBarrier(DispatchQueue::main(), 1s);
    EXPECT_EQ(fromKnob(10), "I000;I001;");
}

TEST_F(DoroControl, AnotherPortClosesTheKnobWithoutOpeningItAndAMissingPortSwitchesItOff) {
    // The port list is comma-separated, so the page offers the knob and a path that does not
    // exist.
    Defaults::standard().set("vm_virtual_serial_port", knob.path() + ",/dev/ttyVM-absent");
    page.reloadSerialPorts();
    page.restoreSerialPort();
    openAnsweringKnob();
    test::LogCapture log;
    // Choosing another port stops the running knob and records the new port, but does not open it.
    choose("serialPortPopup", "/dev/ttyVM-absent");
    test::queueBarrier(queue);
    EXPECT_EQ(Defaults::standard().stringForKey("doro_control_port"), "/dev/ttyVM-absent");
    EXPECT_EQ(status(), "Stopped");
    EXPECT_FALSE(controller->serialReadChannel());
    EXPECT_EQ(test::openDescriptorsOn(knob.path()), 0);

    // Opening the missing path fails with errno 2, and the check box turns itself off again.
    useKnob(true);
    test::mainQueueBarrier();
    EXPECT_TRUE(log.contains(
        "openSerialPort: Couldn't Open Port:[/dev/ttyVM-absent], Error:[2 - No such file or "
        "directory]"));
    EXPECT_TRUE(log.contains("openCloseDoroControl on /dev/ttyVM-absent failed"));
    EXPECT_FALSE(checkBoxOn());
    EXPECT_FALSE(controller->serialReadChannel());
}

}  // namespace
}  // namespace vm
