// The CWX room without the application: the window offscreen, a session with the simulated radio
// (its keyer attached), and the test sound system for the side tone. The window is driven as the
// operator drives it: keys typed into the fields, buttons clicked.
#include "app/cwx/CwxController.h"
#include "app/windows/CwPrefsPage.h"
#include "app/windows/CwxWindow.h"
#include "attach/RadioObjects.h"
#include "objects/Slice.h"
#include "platform/audio/TestAudioBackend.h"
#include "platform/core/Defaults.h"
#include "platform/ui/Beep.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"
#include "support/DebugSwitchStandIn.h"
#include "support/KeyTableWalk.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"

#include "../../platform/audio/AudioTestSupport.h"
#include "radio/SimSessionFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <functional>

namespace vm {
namespace {

using namespace std::chrono_literals;

using test::kSpeaker;

class CwxRoom : public test::SimSessionFixture {
protected:
    CwxRoom() { attach = attachRadioObjects; }
    void SetUp() override {
        SimSessionFixture::SetUp();
        ASSERT_TRUE(radio->cwx());
        backend->setDevices({test::makeDevice(kSpeaker, 0, 2, 48000)}, kAudioObjectUnknown,
                            kSpeaker);
        AudioBackend::setShared(backend);
        session->open(radio);
        // The side tone at 600 Hz, 20 wpm and full gain, the transmitting slice in CW, and the
        // system's current output.
        for (const auto& [name, value] : {std::pair{"radioCwPitchSlider", 600},
                                          {"radioCwSpeedSlider", 20},
                                          {"radioCwSideToneGainSlider", 100}}) {
            auto* slider = cwPage.findChild<Slider*>(name);
            slider->setMaxValue(1000);
            slider->setDoubleValue(value);
        }
        transmitting->sliceTxEnabled.set(true);
        transmitting->sliceMode.set(std::string("CW"));
        session->addSlice(transmitting);
        debugSwitch->on = true;
        room = CwxController::create(window, DispatchQueue::serial("test_sidetone"), session,
                                     {debugSwitch, &cwPage, {}});
        setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override {
        setBeepHandler({});
        room.reset();
        AudioBackend::setShared(nullptr);
        SimSessionFixture::TearDown();
    }
    // The commands to the keyer after the start-up burst, once everything sent has arrived.
    std::vector<std::string> keyerCommands() {
        radio->cwx()->cwxRunQueue()->sync([] {});
        test::commandBarrier(*radio, *sim);
        std::vector<std::string> out;
        for (const auto& c : received()) {
            if (c.starts_with("cwx")) {
                out.push_back(c);
            }
        }
        return out;
    }
    void key(QWidget* w, Qt::Key k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
    }
    void type(const std::string& text) {
        for (char c : text) {
            key(window.cwxTextEditField, Qt::Key(QChar(c).toUpper().unicode()), QString(QChar(c)));
        }
    }
    // The radio reports its keyer, as it does once the session subscribed to it; the report has
    // arrived once `arrived` holds (by default once the keyer has reported at all).
    void reportKeyer(const std::string& pairs, std::function<bool()> arrived = {}) {
        ASSERT_TRUE(sim->sendStatus("cwx " + pairs));
        if (!arrived) {
            arrived = [this] { return radio->cwx()->settingsReported(); };
        }
        ASSERT_TRUE(test::waitFor(arrived));
        test::mainQueueBarrier();
    }
    void sideToneBarrier() {
        room->sidetoneQueue()->sync([] {});
        test::mainQueueBarrier();
    }

    std::shared_ptr<TestAudioBackend> backend = std::make_shared<TestAudioBackend>();
    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();
    std::shared_ptr<test::DebugSwitchStandIn> debugSwitch =
        std::make_shared<test::DebugSwitchStandIn>();
    CwPrefsPage cwPage;
    std::shared_ptr<Slice> transmitting = Slice::create(nullptr, 0);
    CwxWindow window;
    std::shared_ptr<CwxController> room;
    int beeps = 0;
};

TEST_F(CwxRoom, TypedTextIsSentQuotedAndEmptyTextBeeps) {
    window.sendButton->click();
    EXPECT_EQ(beeps, 1);
    type("CQ");
    window.sendButton->click();
    window.cwxTextEditField->setText(QStringLiteral("say \"73\""));
    window.sendButton->click();
    EXPECT_EQ(keyerCommands(),
              (std::vector<std::string>{"cwx send \"CQ\"", "cwx send \"say '73'\""}));
    EXPECT_EQ(window.cwxTextEditField->text(), QStringLiteral("say \"73\""));
    EXPECT_EQ(beeps, 1);
}

TEST_F(CwxRoom, MacrosAreSavedOnOneLineAndSentByNumber) {
    ASSERT_NO_FATAL_FAILURE(reportKeyer("wpm=20 break_in_delay=60"));
    window.macroFields[0]->setText(QStringLiteral("CQ \"DE\"\r\nK1ABC"));
    emit window.macroFields[0]->action();
    window.macroFields[4]->setText(QStringLiteral("TU 73"));
    emit window.macroFields[4]->action();
    window.macroButtons[4]->click();
    window.macroButtons[1]->click();  // empty
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(keyerCommands(),
              (std::vector<std::string>{"cwx macro save 1 \"CQ 'DE'K1ABC\"",
                                        "cwx macro save 5 \"TU 73\"", "cwx macro send 5"}));
    EXPECT_EQ(Defaults::standard().stringForKey("vmsdr_macro_1"), "CQ \"DE\"K1ABC");
    EXPECT_EQ(Defaults::standard().stringForKey("vmsdr_macro_5"), "TU 73");
    // The field shows the macro as the keyer keeps it, on one line.
    EXPECT_EQ(window.macroFields[0]->text(), QStringLiteral("CQ \"DE\"K1ABC"));
}

TEST_F(CwxRoom, BackspaceErasesOneCharacterEvenFromAnEmptyField) {
    key(window.cwxTextEditField, Qt::Key_Backspace);
    EXPECT_EQ(beeps, 1);
    window.cwxTextEditField->setText(QStringLiteral("AB"));
    key(window.cwxTextEditField, Qt::Key_Backspace);
    EXPECT_EQ(window.cwxTextEditField->text(), QStringLiteral("A"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(keyerCommands(), (std::vector<std::string>{"cwx erase 1", "cwx erase 1"}));
}

TEST_F(CwxRoom, LiveModeSendsEachKeystrokeAndRestartsAfterAPause) {
    window.cwxLiveCheckBox->setState(true);
    emit window.cwxLiveCheckBox->action();
    EXPECT_EQ(Defaults::standard().integerForKey("cwx_live"), 1);
    type("CQ");
    EXPECT_EQ(window.cwxTextEditField->text(), QStringLiteral("CQ"));
    room->liveCWXSendDate = std::chrono::steady_clock::now() - 6s;
    type("K");
    EXPECT_EQ(window.cwxTextEditField->text(), QStringLiteral("K"));
    EXPECT_EQ(keyerCommands(),
              (std::vector<std::string>{"cwx send \"C\"", "cwx send \"Q\"", "cwx send \"K\""}));
}

// The keyer is bound while a radio is open, whatever the audio: the window shows the radio's
// speed, delay and macros once the radio has reported them, and until then offers no field that
// could replace a value it never showed. The session's end lets the keyer go and empties them.
TEST_F(CwxRoom, TheRadiosKeyerIsShownOnceReportedAndLetGoWithTheSession) {
    test::walkKeyTable(CwxController::cwxKeyTable(), radio->cwx());
    const auto cwx = radio->cwx();
    EXPECT_FALSE(cwx->charSentEventDelegate().expired()) << "bound with the open radio";
    const auto fields = [&] {
        std::vector<std::string> shown{window.cwxTextSpeedEditField->stringValue(),
                                       window.cwxTextDelayEditField->stringValue()};
        for (const TextField* field : window.macroFields) {
            shown.push_back(field->stringValue());
        }
        return shown;
    };
    const auto editable = [&] {
        return window.cwxTextSpeedEditField->isEnabled() &&
               window.cwxTextDelayEditField->isEnabled() &&
               std::all_of(window.macroFields.begin(), window.macroFields.end(),
                           [](const TextField* f) { return f->isEnabled(); });
    };
    const std::vector<std::string> empty(8);
    EXPECT_EQ(fields(), empty) << "no value before the radio's";
    EXPECT_FALSE(std::any_of(window.macroFields.begin(), window.macroFields.end(),
                             [](const TextField* f) { return f->isEnabled(); }));
    // Return in a macro field that shows nothing yet saves nothing.
    emit window.macroFields[0]->action();

    ASSERT_NO_FATAL_FAILURE(
        reportKeyer("wpm=20 break_in_delay=60 qsk_enabled=0 macro1=\"CQ CQ DE N0CALL\" "
                    "macro2=\"TU 73\""));
    EXPECT_EQ(fields(),
              (std::vector<std::string>{"20", "60", "CQ CQ DE N0CALL", "TU 73", "", "", "", ""}));
    EXPECT_TRUE(editable());

    // Typing in one field is not undone by the report of another macro; an emptied macro empties
    // its field.
    window.macroFields[0]->setText(QStringLiteral("CQ TEST"));
    ASSERT_NO_FATAL_FAILURE(reportKeyer(
        "macro2=\"\" wpm=27", [&] { return window.cwxTextSpeedEditField->stringValue() == "27"; }));
    EXPECT_EQ(fields(), (std::vector<std::string>{"27", "60", "CQ TEST", "", "", "", "", ""}));
    window.cwxTextSpeedEditField->setText(QStringLiteral("150"));
    emit window.cwxTextSpeedEditField->action();
    EXPECT_EQ(cwx->speed(), 100);
    EXPECT_EQ(keyerCommands(), std::vector<std::string>{"cwx wpm 100"});

    session->close();
    EXPECT_TRUE(cwx->charSentEventDelegate().expired());
    EXPECT_TRUE(cwx->eraseSentEventDelegate().expired());
    EXPECT_TRUE(cwx->messageQueuedEventDelegate().expired());
    EXPECT_EQ(fields(), empty);
    EXPECT_FALSE(window.cwxTextSpeedEditField->isEnabled());
}

TEST_F(CwxRoom, InCwTheSideToneFollowsTheRadiosReports) {
    radio->sidetone.set(1);
    test::LogCapture log;
    room->OpenCloseSideTone(true);
    ASSERT_TRUE(room->sideToneOpen());
    EXPECT_TRUE(log.contains("OpenCloseSideTone:[1] On"));
    room->sendCwxString("abcd");
    sideToneBarrier();
    EXPECT_EQ(room->sideToneStatusString(), "A");
    EXPECT_EQ(room->sideToneString(), "bcd");
    room->eraseSent(3, 3);  // the newest waiting character goes, never the one sounding
    EXPECT_EQ(room->sideToneString(), "bc");
    room->charSent(1);
    sideToneBarrier();
    EXPECT_EQ(room->sideToneStatusString(), "AB");
    EXPECT_EQ(window.cwxSideToneCharTexField->text(), QStringLiteral("AB"));
    room->cancelCWX();
    room->charSent(2);
    sideToneBarrier();
    EXPECT_EQ(room->sideToneStatusString(), "");
    EXPECT_EQ(room->sideToneString(), "");
    const auto commands = keyerCommands();
    EXPECT_EQ(commands.back(), "cwx clear");
}

TEST_F(CwxRoom, InOtherModesTheWholeTextSoundsAtOnce) {
    radio->sidetone.set(1);
    transmitting->sliceMode.set(std::string("USB"));
    room->OpenCloseSideTone(true);
    test::LogCapture log;
    room->sendCwxString("cq k");
    EXPECT_TRUE(log.contains("sendSideTone: Radio not in CW Mode: mode:[USB] cw:[cq k]"));
    // Nothing has sounded yet: the field waits for the audio.
    ASSERT_TRUE(test::waitFor([&] { return room->sideTone().charactersQueued() == 4; }));
    EXPECT_EQ(room->sideToneStatusString(), "");
    // C, Q, the word gap and K at 20 wpm take 46 dits: 2.3 s.
    std::vector<std::vector<float>> out;
    ASSERT_TRUE(backend->render(kSpeaker, 4100, &out));
    EXPECT_TRUE(std::any_of(out[0].begin(), out[0].end(), [](float s) { return s != 0; }));
    ASSERT_TRUE(test::waitFor([&] { return room->sideToneStatusString() == "CQ"; }));
    ASSERT_TRUE(backend->render(kSpeaker, 4100, &out));
    sideToneBarrier();
    EXPECT_EQ(room->sideToneStatusString(), "CQ K");
}

TEST_F(CwxRoom, SideToneOffSoundsNothingAndNoDeviceKeepsItOff) {
    room->sendCwxString("E");  // the radio's side tone is off
    sideToneBarrier();
    EXPECT_EQ(room->sideToneStatusString(), "");
    backend->setDevices({test::makeDevice(2, 2, 0, 48000)}, 2, kAudioObjectUnknown);
    test::LogCapture log;
    room->OpenCloseSideTone(true);
    EXPECT_FALSE(room->sideToneOpen());
    EXPECT_TRUE(log.contains("OpenCloseSideTone::Off:No Output Devices"));
}

TEST_F(CwxRoom, WindowShot) {
    ASSERT_NO_FATAL_FAILURE(reportKeyer(
        "wpm=20 break_in_delay=60 macro1=\"CQ CQ DE K1ABC\" macro2=\"TU 73\" macro3=\"QRZ?\""));
    window.cwxTextEditField->setText(QStringLiteral("CQ CQ DE K1ABC"));
    window.show();
    QCoreApplication::processEvents();
    std::filesystem::create_directories(VM_SCREENSHOT_DIR);
    EXPECT_TRUE(window.grab().save(QStringLiteral(VM_SCREENSHOT_DIR "/cwx_window.png")));
}

}  // namespace
}  // namespace vm
