// The slice panels in the application: each panel shows the slice of its number and its controls
// act on it, and what the controller shows outside the panels follows the slices (the VFO
// controls, the heads-up switches, the memory window's antenna pop-ups, the mute of the other
// slices).
#include "ObserverFixture.h"

#include "app/panels/TuningController.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePanel.h"
#include "app/windows/StatusImages.h"
#include "support/SlicePanelControls.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

class SliceObservers : public test::ObserverFixture {
protected:
    // Wraps the fixture's slicePanel(index) so each test reaches a panel's named controls by the
    // slice number that panel shows.
    test::SlicePanelControls panel(int index) { return slicePanel(index); }
};

TEST_F(SliceObservers, EachPanelShowsTheSliceOfItsNumberAndActsOnIt) {
    // Slice 1 goes in with an audio level of 30; panel 1 must show it while panel 0, which has no
    // slice bound, keeps 0.
    const auto b = boundSlice(1, [](Slice& s) { s.sliceAudioLevel.store(30); });
    EXPECT_EQ(panel(1).volumeSlider->doubleValue(), 30);
    EXPECT_EQ(panel(0).volumeSlider->doubleValue(), 0);
    // Marks how many commands went out so far; sentSince(start) then returns only those the
    // slider's action sends.
    const std::size_t start = sent().size();
    panel(1).volumeSlider->setDoubleValue(40);
    panel(1).volumeSlider->sendAction();
    // The command names client 0 and slice 1, so the panel acts on the slice of its own number and
    // not the active one.
    EXPECT_EQ(sentSince(start), std::vector<std::string>{"audio client 0 slice 1 gain 40"});
    // The slice takes the value it sent, 40, without a reply from the radio.
    EXPECT_EQ(b->sliceAudioLevel(), 40);
}

TEST_F(SliceObservers, WithMuteAlternateOnAnotherActiveSliceMutesTheOldOneOnceEach) {
    const auto a = boundSlice(0, [](Slice& s) {
        s.sliceActive.store(true);
        s.sliceMuteEnabled.store(false);
    });
    const auto b = boundSlice(1, [](Slice& s) {
        s.sliceActive.store(false);
        s.sliceMuteEnabled.store(true);
    });
    // Each round sets the preference first. Without mute-alternate the swap of active slices sends
    // nothing. With it, the old slice A is muted (mute 1) and the new one B unmuted (mute 0), one
    // command each.
    for (const bool muteAlternate : {false, true}) {
        prefsControl<CheckBox>("muteAlternateVFOCheckBox").setState(muteAlternate);
        const std::size_t start = sent().size();
        // The radio reports B active, then A inactive.
        b->sliceActive.set(true);
        a->sliceActive.set(false);
        // One command each; the two slices' queues may send them in either order.
        auto mutes = sentSince(start);
        // Sorting puts "slice 0" before "slice 1", so the comparison holds whichever queue sent
        // first.
        std::sort(mutes.begin(), mutes.end());
        if (muteAlternate) {
            EXPECT_EQ(mutes, (std::vector<std::string>{"audio client 0 slice 0 mute 1",
                                                       "audio client 0 slice 1 mute 0"}));
        } else {
            EXPECT_TRUE(mutes.empty());
        }
        // Back to A active, B muted, for the next round.
        a->sliceActive.store(true);
        a->sliceMuteEnabled.store(false);
        b->sliceActive.store(false);
        b->sliceMuteEnabled.store(true);
    }
}

TEST_F(SliceObservers, FmAndPeakFilterControlsFollowTheSlicesMode) {
    // The FM-only controls of a panel: squelch, tone, repeater offset and tone burst.
    auto fmControls = [](const test::SlicePanelControls& p) {
        return std::vector<QWidget*>{p.squelchCheckBox,      p.squelchSlider,
                                     p.fmToneModePopup,      p.fmToneFreqPopup,
                                     p.fmRepeaterOffsetText, p.repeaterOffsetDirPopup,
                                     p.fmToneBurstCheckBox};
    };
    // Every FM control must be enabled exactly when `fm` is true, and both APF controls exactly
    // when `cw` is true; `mode` names the failing case in the message.
    auto expectEnabled = [&](const test::SlicePanelControls& p, bool fm, bool cw,
                             const std::string& mode) {
        for (QWidget* control : fmControls(p)) {
            EXPECT_EQ(control->isEnabled(), fm)
                << mode << " " << control->objectName().toStdString();
        }
        EXPECT_EQ(p.apfSlider->isEnabled(), cw) << mode;
        EXPECT_EQ(p.apfCheckBox->isEnabled(), cw) << mode;
    };
    // Launched without slices: every panel's mode controls are off.
    expectEnabled(panel(0), false, false, "no slice");
    const auto a = boundSlice(0, [](Slice& s) { s.sliceMode.store(std::string("USB")); });
    // Each row is a mode and whether the FM and the CW controls should be on. DFM counts as FM and
    // CWL as CW; the row order steps back and forth so each change turns controls both on and off.
    const struct {
        const char* mode;
        bool fm, cw;
    } modes[] = {{"USB", false, false}, {"FM", true, false}, {"DFM", true, false},
                 {"CWL", false, true},  {"CW", false, true}, {"LSB", false, false}};
    for (const auto& m : modes) {
        a->sliceMode.set(std::string(m.mode));
        expectEnabled(panel(0), m.fm, m.cw, m.mode);
    }
    // Panel C never had a slice bound, so slice A's last change must not switch its controls on.
    expectEnabled(panel(2), false, false, "panel C without a slice");
}

TEST_F(SliceObservers, TheMemoryWindowsAntennaPopupsFollowTheSlice) {
    const auto slice = boundSlice(1);
    for (PopUpButton* popup : {controller->rooms().memoryPanel->rxAntPopups[1],
                               controller->rooms().memoryPanel->txAntPopups[1]}) {
        // The pop-ups get known items first. The slice reports "rx_a" and "ant1" while the titles
        // expected are "RX_A" and "ANT1", so the pop-up's choice does not depend on letter case.
        popup->clear();
        popup->addItems({"ANT1", "RX_A"});
    }
    slice->sliceRxAnt.set("rx_a");
    slice->sliceTxAnt.set("ant1");
    EXPECT_EQ(controller->rooms().memoryPanel->rxAntPopups[1]->title(), "RX_A");
    EXPECT_EQ(controller->rooms().memoryPanel->txAntPopups[1]->title(), "ANT1");
}

TEST_F(SliceObservers, TheVfoFieldsFollowTheActiveAndAlternateSliceAfterTheHandler) {
    const auto a = boundSlice(0, [](Slice& s) {
        s.sliceActive.store(true);
        s.sliceFrequency.store("14.000000");
        s.sliceMode.store("USB");
        s.indexLetter.store("A");
    });
    const auto b = boundSlice(1, [](Slice& s) {
        s.sliceActive.store(false);
        s.sliceFrequency.store("7.000000");
        s.indexLetter.store("B");
    });
    const auto c = boundSlice(2, [](Slice& s) { s.sliceActive.store(false); });
    const auto vfo = mainControls();
    vfo.vfo_mode->addItems({"USB", "LSB", "CW"});
    // The VFO fields change through the main queue. The panel's own field is read before any
    // barrier at 447 because it follows at once, while the VFO fields are read only after a
    // barrier.
    test::mainQueueBarrier();
    // Taken before any change so the later check proves that a change on a slice that is neither
    // active nor alternate still moves the tuning time.
    const auto before = controller->rooms().tuning->timeOfLastTuning();

    b->sliceFrequency.set("7.100000");
    EXPECT_DOUBLE_EQ(panel(1).freqText->doubleValue(), 7.1);
    test::mainQueueBarrier();
    EXPECT_DOUBLE_EQ(vfo.vfo_alt_mhz->doubleValue(), 7.1);
    EXPECT_EQ(vfo.vfoAltText->text(), "B");
    a->sliceFrequency.set("14.200000");
    test::mainQueueBarrier();
    EXPECT_DOUBLE_EQ(vfo.vfo_mhz->doubleValue(), 14.2);

    // Neither active nor alternate: its panel and the tuning time still follow.
    c->sliceFrequency.set("21.000000");
    EXPECT_DOUBLE_EQ(panel(2).freqText->doubleValue(), 21.0);
    EXPECT_GT(controller->rooms().tuning->timeOfLastTuning(), before);
    test::mainQueueBarrier();
    EXPECT_DOUBLE_EQ(vfo.vfo_mhz->doubleValue(), 14.2);
    EXPECT_DOUBLE_EQ(vfo.vfo_alt_mhz->doubleValue(), 7.1);

    // The mode pop-up shows the active slice's mode, whichever slice changed.
    c->sliceMode.set("CW");
    // C changed to CW, but the pop-up keeps USB because A is still the active slice.
    EXPECT_EQ(vfo.vfo_mode->title(), "USB");
    a->sliceMode.set("LSB");
    EXPECT_EQ(vfo.vfo_mode->title(), "LSB");
}

// The radio's first lines of A (active) and B (inactive) come in either order: the main field
// shows A, the alternate field B.
TEST_F(SliceObservers, TheMainVfoShowsTheActiveSliceWhicheverSliceReportsLast) {
    for (const bool activeFirst : {true, false}) {
        SCOPED_TRACE(activeFirst ? "A's line first" : "B's line first");
        // Copies the slice list first, because removeSlice changes the list that the loop would
        // otherwise be walking.
        for (const auto& listed : std::vector(controller->rooms().session->slices())) {
            controller->rooms().session->removeSlice(listed->thisSliceNumber());
        }
        const auto vfo = mainControls();
        // Zeroed so that values left from the previous round cannot make this round's checks pass.
        vfo.vfo_mhz->setDoubleValue(0);
        vfo.vfo_alt_mhz->setDoubleValue(0);
        const auto fillA = [](Slice& s) {
            s.sliceActive.store(true);
            s.sliceFrequency.store("14.030000");
            s.indexLetter.store("A");
        };
        const auto fillB = [](Slice& s) {
            s.sliceActive.store(false);
            s.sliceFrequency.store("7.010000");
            s.indexLetter.store("B");
        };
        // Binding order is the only difference between rounds; the expected fields are the same in
        // both, so the VFO choice depends on which slice is active and not on which one arrived
        // last.
        if (activeFirst) {
            boundSlice(0, fillA);
            boundSlice(1, fillB);
        } else {
            boundSlice(1, fillB);
            boundSlice(0, fillA);
        }
        test::mainQueueBarrier();
        EXPECT_DOUBLE_EQ(vfo.vfo_mhz->doubleValue(), 14.03);
        EXPECT_DOUBLE_EQ(vfo.vfo_alt_mhz->doubleValue(), 7.01);
        EXPECT_EQ(vfo.vfoAltText->text(), "B");
    }
}

TEST_F(SliceObservers, TheRitSwitchLightsTheHudOnlyForTheActiveSlice) {
    const auto a = boundSlice(0, [](Slice& s) { s.sliceActive.store(true); });
    const auto b = boundSlice(1, [](Slice& s) { s.sliceActive.store(false); });
    // B is inactive, so its RIT lights its own panel's button but leaves the heads-up switch off.
    b->sliceRitEnabled.set(true);
    EXPECT_TRUE(panel(1).ritButton->state());
    EXPECT_FALSE(controller->rooms().hud->hudRitButton->state());
    a->sliceRitEnabled.set(true);
    // The active slice's RIT shows the blue ball, its XIT the orange one, and an XIT turned off
    // goes back to the controller's grey bulb.
    EXPECT_EQ(controller->rooms().hud->hudRitButton->image(), statusImageNamed("blue_ball"));
    a->sliceXitEnabled.set(true);
    EXPECT_TRUE(controller->rooms().hud->hudXitButton->state());
    EXPECT_EQ(controller->rooms().hud->hudXitButton->image(), statusImageNamed("orange_ball"));
    a->sliceXitEnabled.set(false);
    EXPECT_EQ(controller->rooms().hud->hudXitButton->image(), controller->state().greyBulb);
}

}  // namespace
}  // namespace vm
