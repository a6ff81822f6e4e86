// The operator's controls against the simulated radio, with the application offscreen: what each
// control sends when the radio's state came from elsewhere (another control, the radio itself, a
// slice it has not described yet), and what the controls show of it.
#include "ConnectingFixture.h"

#include "display/views/PanAdapterView.h"

#include "app/audio/RemoteAudioController.h"
#include "app/memory/UserMemoryController.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/SlicePanel.h"
#include "app/windows/StatusImages.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "objects/Slice.h"
#include "platform/ui/Beep.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Screenshot.h"
#include "radio/Radio.h"
#include "session/SessionController.h"
#include "support/QueueBarrier.h"
#include "support/SlicePanelControls.h"
#include "support/sim/SimLines.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vm {
namespace {

using test::runEventsUntil;
using Strings = std::vector<std::string>;

using test::kPan;

class ControlsAgainstRadio : public test::ConnectingFixture {
protected:
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }

    // A bound session with one panadapter and slice 0 on it, active and transmitting.
    void openSession(const std::string& panKeys, const std::string& sliceKeys) {
        launch();
        connectAsGui();
        ASSERT_TRUE(sim->sendStatus(
            sim::panStatus(kPan, panKeys + " bandwidth=0.200000 waterfall=0x42000000 " + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(0x42000000, "line_duration=80")));
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0,
            "in_use=1 active=1 tx=1 pan=0x40000000 index_letter=A " + sliceKeys + " " + ours())));
        ASSERT_TRUE(runEventsUntil([&] {
            return panadapter(0).panafall && controller->rooms().session->slices().size() == 1 &&
                   controller->rooms().session->panUnderHud();
        }));
        mark();
    }
    // Every command the controls queued has reached the radio.
    void settle() {
        test::mainQueueBarrier();
        for (const auto& slice : controller->rooms().session->slices()) {
            test::queueBarrier(slice->sliceRunQueue());
        }
        for (const auto& pan : controller->rooms().session->pans()) {
            test::queueBarrier(pan->runQueue());
        }
        test::queueBarrier(controller->rooms().session->radio()->radioRunQueue());
        test::commandBarrier(*controller->rooms().session->radio(), *sim);
    }
    void mark() {
        settle();
        marked_ = sim->commandTexts().size();
    }
    // What the radio received since the mark, without the keep-alive and the markers.
    Strings receivedSinceMark() {
        settle();
        auto texts = sim->commandTexts();
        texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(marked_));
        std::erase(texts, "ping");
        std::erase_if(texts, test::isCommandBarrier);
        return texts;
    }

private:
    std::size_t marked_ = 0;
};

// The slice was tuned into 20 m by a link while its panadapter stayed on 40 m. The 20 m button
// carries the slice's own panadapter along, so that the slice stays on screen, wherever the
// heads-up display lies; the band lit afterwards is that of the panadapter under the display.
class BandButtonWithThePanElsewhere : public ControlsAgainstRadio {
protected:
    void SetUp() override {
        ControlsAgainstRadio::SetUp();
        openSession("center=7.100000 band=40", "RF_frequency=14.200000 mode=USB");
    }
    // The windows moved just before: the sizes their views report on the way are left out.
    Strings receivedWithoutSizes() {
        Strings sent = receivedSinceMark();
        std::erase_if(sent,
                      [](const std::string& text) { return text.find("xpixels=") != text.npos; });
        return sent;
    }
    void pressTwentyThenLit(const QString& lit) {
        static_cast<DoroControlHost&>(*controller).adjustHudTitle();
        mark();
        mainControls().bandButtons[5]->click();  // 20
        // The band follows half a second after the press has been handled (settle); on a slow
        // machine that half second can pass while the first commands are still on their way, so
        // all are taken together.
        settle();
        advance(std::chrono::milliseconds(500));
        const std::string band = "display pan set 0x40000000 band=20";
        EXPECT_TRUE(runEventsUntil([&] {
            const Strings texts = sim->commandTexts();
            return std::find(texts.begin(), texts.end(), band) != texts.end();
        })) << band;
        Strings sent = receivedWithoutSizes();
        std::sort(sent.begin(), sent.end());  // the pan's and the slice's queues, in either order
        EXPECT_EQ(sent, (Strings{"display pan set 0x40000000 band=20",
                                 "display panafall set 0x40000000 center=14.240000 autocenter=0",
                                 "slice set 0 mode=USB", "slice tune 0 14.240000 autopan=0"}));
        advance(std::chrono::seconds(1));  // the heartbeat lights the band under the display
        const auto buttons = mainControls().bandButtons;
        EXPECT_TRUE(runEventsUntil([&] {
            return std::all_of(buttons.begin(), buttons.end(), [&](const QPushButton* button) {
                return button->isChecked() == (button->text() == lit);
            });
        })) << "the band "
            << lit.toStdString() << " lit alone";
        for (const QPushButton* button : buttons) {
            EXPECT_EQ(button->isChecked(), button->text() == lit) << button->text().toStdString();
        }
    }
};

// The main window moved away: only the hidden second window lies under the display.
TEST_F(BandButtonWithThePanElsewhere, TheHeadsUpDisplayOverAHiddenWindow) {
    panadapter(0).velmoraSDRWindow->move(1500, 900);
    pressTwentyThenLit("20");
}

TEST_F(BandButtonWithThePanElsewhere, TheHeadsUpDisplayOverAnotherPanadapter) {
    ASSERT_TRUE(sim->sendStatus(sim::panStatus(
        kPan + 1, "center=3.700000 band=80 bandwidth=0.2 waterfall=0x42000001 " + ours())));
    ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(0x42000001, "line_duration=80")));
    ASSERT_TRUE(runEventsUntil(
        [&] { return panadapter(1).panafall && panadapter(1).velmoraSDRWindow->isVisible(); }));
    // The operator drops the display on the second window, away from the main window: it goes
    // with the second window from then on.
    PanadapterWindow& second = *panadapter(1).velmoraSDRWindow;
    panadapter(0).velmoraSDRWindow->move(1500, 900);
    second.move(0, 0);
    const PanAdapterView& view = *panadapter(1).panAdapterView;
    controller->rooms().hud->move(view.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(runEventsUntil([&] { return controller->rooms().hud->parentWidget() == &second; }))
        << "the display with the second window";
    pressTwentyThenLit("80");
}

// A memory recalled from the file: a frequency the radio takes tunes the slice and, half a second
// later, sets its panadapter to the memory's band; one that is refused ("1e1" is no plain number
// of megahertz) is logged, and neither the tune nor a band of it reaches the radio.
TEST_F(ControlsAgainstRadio, AMemoryRecallSendsTheBandOnlyOfAFrequencyTheRadioTakes) {
    openSession("center=7.100000 band=40", "RF_frequency=7.100000 mode=USB");
    const struct {
        const char* freq;
        Strings sent;
    } cases[] = {
        {"14.2", {"display pan set 0x40000000 band=20", "slice tune 0 14.2"}},
        {"1e1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freq);
        MemorySlot memory;
        memory.freq = c.freq;
        controller->rooms().userMemoryController->userMemories = {
            std::make_shared<MemorySlot>(memory)};
        controller->rooms().memoryPanel->memoryTable->reloadData();
        controller->rooms().memoryPanel->memoryTable->selectRowIndexes({0}, false);
        mark();
        controller->rooms().userMemoryController->setUserMemory();
        settle();
        advance(std::chrono::milliseconds(500));  // the rest of the recall
        if (!c.sent.empty()) {
            // The timer's thread posts the rest once it has seen the clock moved on.
            EXPECT_TRUE(runEventsUntil([&] {
                const Strings got = receivedSinceMark();
                return std::find(got.begin(), got.end(), c.sent.front()) != got.end();
            }));
        }
        Strings sent = receivedSinceMark();
        std::erase_if(sent, [](const std::string& text) {
            return text.starts_with("transmit set rfpower=") || text.starts_with("slice set 0 ");
        });
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, c.sent);
    }
}

// Each control against what the radio receives, when the state it acts on came from elsewhere:
// the Transmit menu or the radio's own PTT keyed the transmitter, or slice B has not been
// described by the radio yet (a swap or copy from it would hand on empty values).
TEST_F(ControlsAgainstRadio, EachControlSendsWhatTheRadiosStateAsks) {
    openSession("center=14.100000 band=20", "RF_frequency=14.200000 mode=USB");
    ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(1, "in_use=1 index_letter=B " + ours())));
    ASSERT_TRUE(runEventsUntil([&] { return controller->rooms().session->slices().size() == 2; }));
    int beeps = 0;
    const BeepHandler previousBeep = setBeepHandler([&] { ++beeps; });
    ImageButton& mox = *mainControls().transmitButton;
    Menu& slices = *mainMenus().shortcutsMenu;
    const auto interlock = [&](const char* state, bool keyed) {
        ASSERT_TRUE(sim->sendStatus(std::string("interlock state=") + state));
        ASSERT_TRUE(runEventsUntil([&] { return mox.state() == keyed; })) << "MOX shows " << state;
    };
    const struct {
        const char* name;
        std::function<void()> act;
        Strings commands;  // sorted: the slices' and the pan's queues send in either order
        int beeps;
    } cases[] = {
        {"MOX from the Transmit menu",
         [&] {
             mainMenus().moxMenuItem->performAction();
             EXPECT_TRUE(mox.state()) << "the button shows the transmitter keyed";
         },
         {"xmit 1"},
         0},
        {"the MOX button, clicked once", [&] { mox.click(); }, {"xmit 0"}, 0},
        {"the MOX button after the radio's own PTT keyed it",
         [&] {
             interlock("RECEIVE", false);
             interlock("TRANSMITTING", true);
             mox.click();
             interlock("RECEIVE", false);
         },
         {"xmit 0"},
         0},
        {"swap A and B before B's frequency and mode are known",
         [&] { slices.itemAtIndex(6)->performAction(); },
         {},
         1},
        {"copy B onto A before B's frequency and mode are known",
         [&] { slices.itemAtIndex(8)->performAction(); },
         {},
         1},
        {"copy A onto B",
         [&] { slices.itemAtIndex(7)->performAction(); },
         {"display panafall set 0x40000000 center=14.200000 autocenter=0", "slice set 1 active=1",
          "slice set 1 mode=USB", "slice set 1 tx=1", "slice tune 1 14.200000"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        beeps = 0;
        c.act();
        Strings sent = receivedSinceMark();
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, c.commands);
        EXPECT_EQ(beeps, c.beeps);
    }
    setBeepHandler(previousBeep);
}

// The RIT and XIT lamps of the slice panel light as the heads-up display's do.
TEST_F(ControlsAgainstRadio, ThePanelsRitAndXitLampsLightWithTheHeadsUpDisplays) {
    openSession("center=14.100000 band=20", "RF_frequency=14.200000 mode=USB");
    SlicePanel& shown = *controller->rooms().prefsWindow->slicePage().panel(0);
    const test::SlicePanelControls panel(shown);
    HudWindow& hud = *controller->rooms().hud;
    const struct {
        const char* keys;
        QImage rit;
        QImage xit;
    } reports[] = {
        {"rit_on=1 xit_on=0", statusImageNamed("blue_ball"), controller->state().greyBulb},
        {"rit_on=1 xit_on=1", statusImageNamed("blue_ball"), statusImageNamed("orange_ball")},
        {"rit_on=0 xit_on=0", controller->state().greyBulb, controller->state().greyBulb}};
    for (const auto& report : reports) {
        SCOPED_TRACE(report.keys);
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(0, report.keys)));
        ASSERT_TRUE(runEventsUntil([&] { return hud.hudRitButton->image() == report.rit; }));
        ASSERT_TRUE(runEventsUntil([&] { return hud.hudXitButton->image() == report.xit; }));
        EXPECT_TRUE(panel.ritButton->image() == report.rit) << "the panel's RIT lamp";
        EXPECT_TRUE(panel.xitButton->image() == report.xit) << "the panel's XIT lamp";
        if (&report == &reports[1]) {
            shown.resize(shown.sizeHint().expandedTo(QSize(900, 330)));
            test::saveScreenshot(shown, QStringLiteral("slice_panel_rit_xit_lit.png"),
                                 shown.palette().window().color());
        }
    }
}

// The radio's headphone output can be set only while a radio is open and remote audio does not
// take its place: not before the first session, nor after one that used remote audio.
TEST_F(ControlsAgainstRadio, TheHeadphoneControlsNeedARadioWithoutRemoteAudio) {
    launch();
    QWidget& volume = prefsControl<QWidget>("radioHeadsetVolumeSlider");
    QWidget& mute = prefsControl<QWidget>("radioHeadsetMuteCheckBox");
    auto& remote = prefsControl<CheckBox>("remoteAudioCheckBox");
    const auto switchRemote = [&](bool on) {
        remote.setState(on);
        emit remote.action();
    };
    // The sound system is joined when first needed: here as the Audio tab joins it when shown.
    controller->rooms().remoteAudio->startAudioSystem();
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().remoteAudio->audioSystemReady(); }));
    const struct {
        const char* moment;
        std::function<void()> act;
        bool usable;
    } moments[] = {
        {"launched without a radio", [] {}, false},
        {"a radio open", [&] { connectAsGui(); }, true},
        {"remote audio on", [&] { switchRemote(true); }, false},
        {"remote audio off again", [&] { switchRemote(false); }, true},
        {"the radio closed after remote audio",
         [&] {
             switchRemote(true);
             switchRemote(false);
             controller->rooms().sessionController->radioClosed();
         },
         false},
        {"a radio closed with remote audio on",
         [&] {
             connectAsGui();
             switchRemote(true);
             controller->rooms().sessionController->radioClosed();
             switchRemote(false);  // the operator turns it off with no radio open
         },
         false},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        m.act();
        test::mainQueueBarrier();
        EXPECT_EQ(volume.isEnabled(), m.usable);
        EXPECT_EQ(mute.isEnabled(), m.usable);
    }
}

}  // namespace
}  // namespace vm
