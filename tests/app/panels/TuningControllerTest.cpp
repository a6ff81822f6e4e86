// The main window's mode, frequency and split controls against the simulated radio: what the
// operator does in them against the commands the radio receives.
#include "SlicePanelFixture.h"

#include "app/control/MasterVolumeHost.h"
#include "app/control/MissingSliceRequest.h"
#include "app/control/SliceRequest.h"
#include "app/memory/BandStackAccess.h"
#include "app/memory/BandStacks.h"
#include "app/panels/FineTuner.h"
#include "app/panels/SliceMenuActions.h"
#include "app/panels/TuningController.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/SplitWindow.h"
#include "display/Panafall.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/UserNotice.h"
#include "radio/RadioInterlockAtuCommands.h"
#include "support/MainControlsBarControls.h"
#include "support/MainMenusItems.h"
#include "support/RecordingLink.h"

#include <QDir>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace vm {
namespace {

using Strings = std::vector<std::string>;

// What the application's controller does for the room beyond the session: records what it is
// asked, and sets the master volume of the session's radio.
class SessionTuningHost : public SliceRequest,
                          public BandStackAccess,
                          public FineTuner,
                          public MasterVolumeHost,
                          public UserNotice {
public:
    // Keeps a reference to the fixture's recording host so that the two radio volume setters below
    // can reach its radio, so that host must outlive this object. The fixture passes `*host`.
    explicit SessionTuningHost(const test::RecordingHost& slices) : slices_(slices) {}
    // Records every VFO number it is asked for and always answers true. The first test reads
    // `needed` to count how often slice 1 was asked for across its cases.
    bool needDoroVFO(int vfo) override {
        needed.push_back(vfo);
        return true;
    }
    // Hands out the test's own `stacks`, which the band-button test fills with a 40M entry before
    // any press.
    BandStacks& bandStackStore() override { return stacks; }
    // Joins title and text as "title: text", the form the locked-slice check compares against.
    void show(const std::string& title, const std::string& text) override {
        notices.push_back(title + ": " + text);
    }
    void editBandStack(const std::string& band) override { edited.push_back(band); }
    void saveActiveInBandStack() override {}
    // Records the step in hertz with the slice's number, or -1 when no slice is given. The stepper
    // test expects a click of +1 or -1 to arrive here as +100 or -100, the value
    // `getFrequencyKeyModifier` returns.
    void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) override {
        fineTunes.push_back({hz, slice ? slice->thisSliceNumber() : -1});
    }
    double getFrequencyKeyModifier() const override { return 100; }
    // The three remote-audio members only read and write the public fields. The volume test sets
    // them before each case and checks `remoteVolume` afterwards to see whether a click moved
    // remote audio.
    bool remoteAudioOn() const override { return remoteOn; }
    std::optional<double> remoteAudioVolume() const override { return remoteVolume; }
    void setRemoteAudioVolume(double volume) override { remoteVolume = volume; }
    // Speaker and headset levels are read from the fields but written through the session's radio.
    // A click therefore shows up as mixer commands in the recorded traffic, such as "mixer lineout
    // gain 99", while `speaker` and `headset` keep their values.
    std::optional<double> radioSpeakerVolume() const override { return speaker; }
    void setRadioSpeakerVolume(int volume) override {
        slices_.radio->interlockAtu().setMasterSpeakerAfGain(volume);
    }
    std::optional<double> radioHeadsetVolume() const override { return headset; }
    void setRadioHeadsetVolume(int volume) override {
        slices_.radio->interlockAtu().setMasterHeadsetAfGain(volume);
    }

    // Public so that tests can both prime the host and inspect what it was asked.
    std::vector<int> needed;
    BandStacks stacks;
    Strings notices;
    Strings edited;
    std::vector<std::pair<double, int>> fineTunes;
    bool remoteOn = false;
    std::optional<double> remoteVolume, speaker, headset;

private:
    const test::RecordingHost& slices_;
};

// Extends the slice-panel fixture with the main controls bar, split window and heads-up window,
// plus a `TuningController` wired to them. One `SessionTuningHost` serves four of the five host
// slots and the last slot is left empty.
class TuningActions : public test::SlicePanelFixture {
protected:
    // Sorts the commands sent since the last `mark()`, so cases can list them in a fixed order
    // even when two slices' commands arrive interleaved.
    Strings receivedSorted() {
        Strings texts = receivedSinceMark();
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // Members initialise in declaration order. `controls` wraps `bar`, and `room` uses `bar`,
    // `splitWindow`, `hud` and `tuningHost`, so all of them must stay declared above it.
    MainControlsBar bar;
    test::MainControlsBarControls controls{bar};
    SplitWindow splitWindow;
    HudWindow hud;
    std::shared_ptr<SessionTuningHost> tuningHost = std::make_shared<SessionTuningHost>(*host);
    std::shared_ptr<TuningController> room =
        TuningController::create(bar, session, {tuningHost, tuningHost, tuningHost, tuningHost, {}},
                                 tuningHost, &splitWindow, &hud);
};

TEST_F(TuningActions, EachControlSendsItsCommandsToTheActiveAndAlternateSlices) {
    // Slice 0 is active and transmitting on 14.123456 MHz and slice 1 is the alternate. The split
    // cases tune relative to slice 0's frequency.
    const auto a = addSlice(0, "mode=USB active=1 tx=1 RF_frequency=14.123456");
    const auto b = addSlice(1, "mode=USB active=0 tx=0 RF_frequency=7.100000");
    ASSERT_TRUE(a && b);
    // The mode pop-up is filled by the test, so that "CW" exists to be selected.
    controls.vfo_mode->addItems({"USB", "LSB", "CW"});
    const struct {
        const char* name;
        std::function<void()> act;
        Strings commands;  // sorted: the two slices' queues send in either order
    } cases[] = {
        {"mode",
         [&] {
             controls.vfo_mode->selectItemWithTitle("CW");
             emit controls.vfo_mode->action();
         },
         {"slice set 0 mode=CW"}},
        {"split 1 kHz",
         [&] {
             controls.split_popup->selectItemAtIndex(1);
             emit controls.split_popup->action();
         },
         {"slice set 0 tx=0", "slice set 1 tx=1", "slice tune 1 14.1245"}},
        {"split off",
         [&] {
             controls.split_popup->selectItemAtIndex(0);
             emit controls.split_popup->action();
         },
         {"slice set 0 tx=1", "slice set 1 tx=0", "slice tune 1 14.1235"}},
        {"typed frequency",
         [&] {
             // `mhzInput()` is true only between `beginEditing` and `endEditing`. The typed value
             // goes out with five decimals, as "14.03050".
             emit controls.vfo_mhz->beginEditing();
             EXPECT_TRUE(room->mhzInput());
             controls.vfo_mhz->setStringValue("14.0305");
             emit controls.vfo_mhz->endEditing();
             EXPECT_FALSE(room->mhzInput());
         },
         {"slice tune 0 14.03050"}},
        {"typed zero",
         [&] {
             // A typed 0 sends nothing, and the check after the loop finds the field back on
             // 14.0305.
             controls.vfo_mhz->setStringValue("0");
             emit controls.vfo_mhz->endEditing();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Marking before each action limits the comparison to the commands that action caused.
        mark();
        c.act();
        EXPECT_EQ(receivedSorted(), c.commands);
    }
    EXPECT_EQ(controls.vfo_mhz->doubleValue(), 14.0305) << "zero is taken back";
    EXPECT_EQ(tuningHost->needed, (std::vector<int>{1, 1, 1, 1})) << "slice B asked for";
}

// With slice 0 alone, neither split item 2 nor the "Other" item (index 7) sends any command.
TEST_F(TuningActions, WithoutAnAlternateSliceSplitSendsNothing) {
    ASSERT_TRUE(addSlice(0, "mode=USB active=1 tx=1 RF_frequency=14.100000"));
    mark();
    controls.split_popup->selectItemAtIndex(2);
    emit controls.split_popup->action();
    controls.split_popup->selectItemAtIndex(7);
    emit controls.split_popup->action();
    EXPECT_EQ(receivedSinceMark(), Strings{});
}

// Each press of a band button steps round the band's stack; Alt only centres the pan, and a
// locked active slice is never retuned.
TEST_F(TuningActions, BandButtonsStepRoundTheBandsStack) {
    const auto a =
        addSlice(0, "mode=USB active=1 tx=1 lock=0 index_letter=A RF_frequency=14.100000");
    ASSERT_TRUE(a);
    // The stack is stored under "40M" while the button presses pass "40". It holds two entries:
    // 7.1 LSB, then 7.03 CW.
    BandStack forty;
    for (const auto& [mhz, mode] : {std::pair{"7.1", "LSB"}, std::pair{"7.03", "CW"}}) {
        forty.stackEntries.push_back(
            std::make_shared<FrequencyAndMode>(FrequencyAndMode{mhz, mode, archiveDateNow()}));
    }
    tuningHost->stacks.bandStackDictionary.emplace("40M", std::move(forty));
    const struct {
        const char* name;
        const char* band;
        bool centreOnly;
        Strings commands;
    } presses[] = {
        {"first entry", "40", false, {"slice set 0 mode=LSB", "slice tune 0 7.1 autopan=0"}},
        {"next entry", "40", false, {"slice set 0 mode=CW", "slice tune 0 7.03 autopan=0"}},
        {"round again, alt held", "40", true, {}},
        {"a band without a stack", "6", false, {}},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        mark();
        room->bandButtonPressed(press.band, press.centreOnly);
        EXPECT_EQ(receivedSinceMark(), press.commands);
    }
    mark();
    // The button at index 3 is the 40 m one, and the click sends the second entry's 7.03 CW.
    emit controls.bandButtons[3]->clicked();  // "40", back at the first entry after the alt press
    EXPECT_EQ(receivedSinceMark(), (Strings{"slice set 0 mode=CW", "slice tune 0 7.03 autopan=0"}));

    // Slice A is reported locked, and the test goes on only once the client's slice reads locked.
    // The next press must then send nothing and raise a single "Slice locked" notice through the
    // host.
    ASSERT_TRUE(report(0, "lock=1", [&] { return a->sliceLocked().value_or(false); }));
    mark();
    room->bandButtonPressed("40", false);
    EXPECT_EQ(receivedSinceMark(), Strings{});
    EXPECT_EQ(tuningHost->notices, Strings{"Slice locked: Active slice A is locked"});
}

// The steppers count clicks (each goes back to 0), the heads-up buttons switch the active
// slice's RIT and XIT, and the split window applies what was typed only on OK.
TEST_F(TuningActions, SteppersHeadsUpButtonsAndTheSplitWindowSendTheirCommands) {
    // RIT and XIT start off, so the first heads-up press turns each one on. The RIT cases depend
    // on running in order.
    ASSERT_TRUE(addSlice(0, "mode=USB active=1 tx=1 rit_on=0 xit_on=0 RF_frequency=14.100000"));
    ASSERT_TRUE(addSlice(1, "mode=USB active=0 tx=0 RF_frequency=7.100000"));
    const struct {
        const char* name;
        std::function<void()> act;
        Strings commands;  // sorted
    } cases[] = {
        {"RIT on", [&] { hud.hudRitButton->sendAction(); }, {"slice set 0 rit_on=1"}},
        {"RIT off puts the offset back to 0",
         [&] { hud.hudRitButton->sendAction(); },
         {"slice set 0 rit_freq=0", "slice set 0 rit_on=0"}},
        {"XIT on", [&] { hud.hudXitButton->sendAction(); }, {"slice set 0 xit_on=1"}},
        {"split window shown for Other",
         [&] {
             // Item 7 opens the split window instead of sending a command.
             controls.split_popup->selectItemAtIndex(7);
             emit controls.split_popup->action();
             EXPECT_TRUE(splitWindow.isVisible());
         },
         {}},
        {"split window cancelled",
         [&] {
             // A value typed and then cancelled sends nothing, and the pop-up returns to "Split
             // Off".
             splitWindow.splitkHzTextField->setStringValue("4");
             splitWindow.cancelButton->click();
             EXPECT_EQ(controls.split_popup->title(), "Split Off");
         },
         {}},
        {"split window closed by Escape",
         [&] {
             controls.split_popup->selectItemAtIndex(7);
             emit controls.split_popup->action();
             // The Escape key reaches the window only once it is active, which is why the test
             // waits for that before sending the key.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&splitWindow));
             splitWindow.splitkHzTextField->setStringValue("4");
             QTest::keyClick(&splitWindow, Qt::Key_Escape);
             EXPECT_FALSE(splitWindow.isVisible());
             EXPECT_EQ(controls.split_popup->title(), "Split Off");
             // The screenshot directory is created first so that the PNG of the bar after Escape
             // can be saved.
             ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
             EXPECT_TRUE(bar.grab().save(
                 QStringLiteral(VM_SCREENSHOT_DIR "/split_popup_after_escape.png")));
         },
         {}},
        {"split window OK",
         [&] {
             // OK applies the typed 2.5 kHz: slice 1 goes to 14.1 + 0.0025 = 14.1025 MHz and takes
             // the transmit flag from slice 0.
             splitWindow.show();
             splitWindow.splitkHzTextField->setStringValue("2.5");
             splitWindow.okButton->click();
         },
         {"slice set 0 tx=0", "slice set 1 tx=1", "slice tune 1 14.1025"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        c.act();
        EXPECT_EQ(receivedSorted(), c.commands);
    }
    EXPECT_FALSE(splitWindow.isVisible());

    // The frequency steppers tune the active and the alternate slice by the click's step.
    controls.vfoSteppir->stepBy(1);
    controls.vfoAltSteppir->stepBy(-1);
    settle();
    EXPECT_EQ(tuningHost->fineTunes,
              (std::vector<std::pair<double, int>>{{100.0, 0}, {-100.0, 1}}));
    EXPECT_EQ(controls.vfoSteppir->doubleValue(), 0);
}

// The volume stepper shows the level the master volume stands for and a click moves it: remote
// audio's volume while it is on, else the radio's speaker and headphone levels whose boxes are on
// (the speaker's shown while its box is on). No level goes past 0 or 100, and a click that
// changes nothing leaves the level shown.
TEST_F(TuningActions, TheVolumeStepperShowsTheLevelItStandsForAndStepsIt) {
    ASSERT_TRUE(addSlice(0, "mode=USB active=1 tx=1 RF_frequency=14.100000"));
    using Level = std::optional<double>;
    // The cases run in order. The last two expect the 61 left on the stepper by the remote-audio
    // case, because nothing they set gives it a new level.
    const struct {
        const char* name;
        bool remoteOn;
        Level remote, speaker, headset;
        // The stepper click: +1 or -1.
        int click;
        // What the stepper shows after `showVolume()` and then after the click.
        double shownBefore, shownAfter;
        Strings commands;  // sorted
        // What `remoteVolume` must hold after the click. It stays empty when remote audio was not
        // moved.
        Level remoteAfter;
    } cases[] = {
        {"speaker and headphones down, the headphones kept at 0",
         false,
         {},
         100,
         0,
         -1,
         100,
         99,
         {"mixer headphone gain 0", "mixer lineout gain 99"},
         {}},
        {"speaker at 100 stays there", false, {}, 100, {}, 1, 100, 100, {}, {}},
        {"headphones alone", false, {}, {}, 30, 1, 30, 31, {"mixer headphone gain 31"}, {}},
        {"remote audio's volume, the radio told nothing", true, 60.4, 20, 20, 1, 60, 61, {}, 61.4},
        {"remote audio without its engine keeps the level shown",
         true,
         {},
         20,
         20,
         1,
         61,
         61,
         {},
         {}},
        {"nothing switched on keeps the level shown", false, {}, {}, {}, -1, 61, 61, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host's fields are set before `showVolume()`, which reads them to choose and show the
        // level.
        tuningHost->remoteOn = c.remoteOn;
        tuningHost->remoteVolume = c.remote;
        tuningHost->speaker = c.speaker;
        tuningHost->headset = c.headset;
        room->showVolume();
        EXPECT_EQ(controls.volumeStepper->doubleValue(), c.shownBefore);
        mark();
        controls.volumeStepper->stepBy(c.click);
        settle();
        EXPECT_EQ(receivedSorted(), c.commands);
        EXPECT_EQ(controls.volumeStepper->doubleValue(), c.shownAfter);
        EXPECT_EQ(tuningHost->remoteVolume, c.remoteAfter);
    }
}

// The slice pop-up lists the slices by title and makes the chosen one active and transmitting;
// the band button of the band in use is lit, whichever button was clicked.
TEST_F(TuningActions, TheSlicePopUpAndTheBandButtonsFollowTheSlices) {
    ASSERT_TRUE(addSlice(0, "index_letter=A mode=USB active=1 tx=1 RF_frequency=14.100000"));
    ASSERT_TRUE(addSlice(1, "index_letter=B mode=USB active=0 tx=0 RF_frequency=7.100000"));
    // Titles are loaded from the slices present. The active slice A is the one shown.
    room->loadSliceTitles();
    ASSERT_EQ(controls.vfo_number->numberOfItems(), 2);
    EXPECT_EQ(controls.vfo_number->title(), "A");
    mark();
    controls.vfo_number->selectItemWithTitle("B");
    emit controls.vfo_number->action();
    // Choosing B makes slice 1 both active and transmitting.
    EXPECT_EQ(receivedSinceMark(), (Strings{"slice set 1 active=1", "slice set 1 tx=1"}));

    // Collects the indexes of the band buttons currently checked.
    const auto lit = [&] {
        std::vector<int> on;
        for (std::size_t i = 0; i < controls.bandButtons.size(); ++i) {
            if (controls.bandButtons[i]->isChecked()) {
                on.push_back(int(i));
            }
        }
        return on;
    };
    // Band "40" lights button 3 only.
    room->adjustBandButtons("40");
    EXPECT_EQ(lit(), std::vector<int>{3});
    controls.bandButtons[0]->click();  // 160 m has no stack entry: the band stays 40 m
    controls.bandButtons[3]->click();
    EXPECT_EQ(lit(), std::vector<int>{3});
    // Band "40" is lit again before the empty band, so that the last check shows that an empty
    // band clears a lit button.
    room->adjustBandButtons("X2");
    EXPECT_EQ(lit(), std::vector<int>{}) << "a transverter band lights none";
    room->adjustBandButtons("40");
    room->adjustBandButtons("");
    EXPECT_EQ(lit(), std::vector<int>{}) << "no band lights none";
}

// The split pop-up follows the alternate slice's offset while it transmits, to the hertz.
TEST_F(TuningActions, TheSplitPopUpShowsTheAlternateSlicesOffset) {
    // B is 1 kHz above A. Each case reports B's transmit flag and frequency, and the test waits
    // until the client sees both.
    const auto a = addSlice(0, "mode=USB active=1 tx=1 RF_frequency=14.100000");
    const auto b = addSlice(1, "mode=USB active=0 tx=0 RF_frequency=14.101000");
    ASSERT_TRUE(a && b);
    const struct {
        bool transmits;  // slice B
        const char* frequency;
        int selected;
        const char* other;  // the title of the last item
    } cases[] = {
        {false, "14.101000", 0, "Other"}, {true, "14.101000", 1, "Other"},
        {true, "14.115000", 6, "Other"},  {true, "14.102500", 7, "2.5 kHz"},
        {true, "14.097000", 7, "-3 kHz"}, {true, "15.600000", 7, "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        ASSERT_TRUE(
            report(1, fmt::format("tx={} RF_frequency={}", int(c.transmits), c.frequency), [&] {
                return b->sliceTxEnabled() == std::optional(c.transmits) &&
                       b->sliceFrequency() == std::optional<std::string>(c.frequency);
            }));
        room->adjustSplitControls();
        EXPECT_EQ(controls.split_popup->indexOfSelectedItem(), c.selected);
        EXPECT_EQ(controls.split_popup->itemText(7).toStdString(), c.other);
    }
    // Opened, the last item offers another split again.
    ASSERT_TRUE(report(1, "RF_frequency=14.102500", [&] {
        return b->sliceFrequency() == std::optional<std::string>("14.102500");
    }));
    room->adjustSplitControls();
    ASSERT_EQ(controls.split_popup->itemText(7).toStdString(), "2.5 kHz");
    // Opening and closing the pop-up puts "Other" back on item 7 even though the offset is
    // unchanged.
    controls.split_popup->showPopup();
    controls.split_popup->hidePopup();
    EXPECT_EQ(controls.split_popup->itemText(7).toStdString(), "Other");
}

// A missing slice A or B is asked for like the other one; a slice the client has is not.
TEST_F(TuningActions, AMissingSliceIsAskedForLikeTheOtherOne) {
    // The radio reports room for three slices, and the test waits until the client has taken that
    // in.
    ASSERT_TRUE(sim->sendStatus("radio slices=3 panadapters=3"));
    ASSERT_TRUE(test::waitFor([&] { return radio->availableSlices().value_or(0) == 3; }));
    ASSERT_TRUE(addSlice(0, "mode=CW active=1 tx=1 RF_frequency=7.010000 rxant=ANT2"));
    const auto request = std::make_shared<MissingSliceRequest>(session);
    mark();
    // Slice 0 exists, so it is not asked for. Slice 1 is missing, so its creation copies slice 0's
    // frequency, antenna and mode.
    EXPECT_FALSE(request->needDoroVFO(0));
    EXPECT_FALSE(request->needDoroVFO(2)) << "only A and B are asked for";
    EXPECT_TRUE(request->needDoroVFO(1));
    EXPECT_EQ(receivedSinceMark(), Strings{"slice create freq=7.010000 ant=ANT2 mode=CW"});
}

// Adds the main menus, the slice-menu actions and a beep counter to the tuning fixture.
class SliceMenu : public TuningActions {
protected:
    void SetUp() override {
        TuningActions::SetUp();
        // The previous beep handler is kept so that `TearDown` can put it back, leaving later
        // tests with the handler they had before.
        previousBeep = setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override {
        setBeepHandler(previousBeep);
        TuningActions::TearDown();
    }
    // Finds an item of the shortcuts menu by object name and performs it. When no item has that
    // name it records a failure instead of doing nothing silently.
    void choose(const char* name) {
        for (int i = 0; i < menus.shortcutsMenu->numberOfItems(); ++i) {
            MenuItem* item = menus.shortcutsMenu->itemAtIndex(i);
            if (item && item->objectName() == QLatin1String(name)) {
                item->performAction();
                return;
            }
        }
        ADD_FAILURE() << "no item " << name;
    }

    // Declared in dependency order: `mainMenus` builds on `menuBar`, and the item wrappers and
    // actions build on `mainMenus`.
    QMenuBar menuBar;
    MainMenus mainMenus{&menuBar};
    test::MainMenusItems menus{menuBar, mainMenus};
    std::shared_ptr<SliceMenuActions> actions = SliceMenuActions::create(mainMenus, session);
    BeepHandler previousBeep;
    int beeps = 0;

    // A panadapter of the session, centred on `center` MHz; its requests go nowhere.
    std::shared_ptr<Panafall> panafall(const std::string& streamId, float center) {
        // The pan sends through `panLink`, which records requests and answers none.
        auto pan = Panafall::create(panLink, streamId);
        pan->center.store(center);
        return pan;
    }
    std::shared_ptr<test::RecordingLink> panLink = std::make_shared<test::RecordingLink>();
};

TEST_F(SliceMenu, SwapAndCopyBetweenAAndBSendTheSlicesCommands) {
    ASSERT_TRUE(addSlice(0, "mode=USB active=1 tx=1 RF_frequency=14.100000"));
    ASSERT_TRUE(addSlice(1, "mode=LSB active=0 tx=0 RF_frequency=7.100000"));
    const struct {
        const char* item;
        Strings commands;  // sorted
    } cases[] = {
        {"swapVFOsMenuItem",
         {"slice set 0 mode=LSB", "slice set 0 tx=0", "slice set 1 mode=USB", "slice set 1 tx=1",
          "slice tune 0 7.100000", "slice tune 1 14.100000"}},
        // After the swap A is on 7.1 LSB.
        {"setVFOBequalsVFOAMenuItem",
         {"slice set 1 active=1", "slice set 1 mode=LSB", "slice set 1 tx=1",
          "slice tune 1 7.100000"}},
        // A is active already: making it active again sends nothing.
        {"setVFOAequalsVFOBMenuItem",
         {"slice set 0 mode=LSB", "slice set 0 tx=1", "slice tune 0 7.100000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        mark();
        choose(c.item);
        EXPECT_EQ(receivedSorted(), c.commands);
    }
    EXPECT_EQ(beeps, 0);
}

// With only slice 0, each of the three items beeps once and nothing is sent, giving three beeps.
TEST_F(SliceMenu, WithoutSliceBSwapAndCopyBeepAndSendNothing) {
    ASSERT_TRUE(addSlice(0, "mode=USB active=1 tx=1 RF_frequency=14.100000"));
    mark();
    for (const char* item :
         {"swapVFOsMenuItem", "setVFOBequalsVFOAMenuItem", "setVFOAequalsVFOBMenuItem"}) {
        choose(item);
    }
    EXPECT_EQ(receivedSinceMark(), Strings{});
    EXPECT_EQ(beeps, 3);
}

// Slices 1 and 2 are removed by their numbers; a number whose slice is gone beeps.
TEST_F(SliceMenu, RemovingASliceFindsItByNumber) {
    // Slices 0, 1 and 2 are added without modes or flags beyond USB and a frequency.
    for (int number : {0, 1, 2}) {
        ASSERT_TRUE(addSlice(number, "mode=USB RF_frequency=14.100000"));
    }
    const struct {
        int number;
        Strings commands;
        int beeps;
    } cases[] = {{2, {"slice remove 2"}, 0}, {1, {"slice remove 1"}, 0}, {3, {}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        mark();
        beeps = 0;
        actions->removeVFO(c.number);
        EXPECT_EQ(receivedSinceMark(), c.commands);
        EXPECT_EQ(beeps, c.beeps);
    }
}

// "Add Slice" copies the last slice, or asks for the radio's default one; "Add Panadapter" asks
// for a small pan that its view resizes.
TEST_F(SliceMenu, AddingASliceOrAPanadapterAsksTheRadio) {
    ASSERT_TRUE(sim->sendStatus("radio slices=3 panadapters=3"));
    ASSERT_TRUE(test::waitFor([&] { return radio->availableSlices().value_or(0) == 3; }));
    mark();
    // With no slice to copy, the request is the bare "slice create". Once slice 0 exists, its
    // frequency, antenna and mode are copied into the request.
    menus.vfoAddMenuItem->performAction();
    EXPECT_EQ(receivedSinceMark(), Strings{"slice create"});
    ASSERT_TRUE(addSlice(0, "mode=CW rxant=ANT2 RF_frequency=7.030000"));
    mark();
    menus.vfoAddMenuItem->performAction();
    EXPECT_EQ(receivedSinceMark(), Strings{"slice create freq=7.030000 ant=ANT2 mode=CW"});
    mark();
    menus.panafallAddMenuItem->performAction();
    const Strings sent = receivedSinceMark();
    // Other panafall traffic may be sent as well, so the test only requires one create request
    // that carries x=100 and y=100.
    EXPECT_NE(std::find_if(sent.begin(), sent.end(),
                           [](const std::string& text) {
                               return text.starts_with("display panafall create") &&
                                      text.find("x=100") != std::string::npos &&
                                      text.find("y=100") != std::string::npos;
                           }),
              sent.end())
        << testing::PrintToString(sent);
}

// The slice sub-menus carry the slices' numbers: each item acts on its own slice, in the slice
// menu and in its contextual copy alike; the mode menus go to the panels of the slices listed.
TEST_F(SliceMenu, TheSliceSubMenusActOnTheirSlicesByNumber) {
    // Slices 0 and 2 exist and slice 1 (B) does not. Both list USB then CW as their modes.
    ASSERT_TRUE(addSlice(0, "mode=USB mode_list=USB,CW active=1 lock=0 RF_frequency=14.100000"));
    ASSERT_TRUE(addSlice(2, "mode=CW mode_list=USB,CW active=0 RF_frequency=7.030000"));
    // Ownership of the "kept" menu moves into B's mode item, and the raw pointer is kept to show
    // that loading leaves that menu in place when there is no slice B.
    auto keptB = std::make_unique<Menu>("kept");
    Menu* const panelB = keptB.get();
    menus.contextModeSubMenuItems[1]->setSubmenu(std::move(keptB));
    actions->loadSlicePopup();

    // Slice sub-menu items carry their slice's number as their tag, so the lookup is by number and
    // not by position.
    const auto item = [](MenuItem* holder, int number) {
        MenuItem* found = holder->submenu()->itemWithTag(number);
        EXPECT_TRUE(found) << holder->objectName().toStdString() << " " << number;
        return found;
    };
    const auto tags = [](MenuItem* holder) {
        std::vector<int> numbers;
        for (int i = 0; i < holder->submenu()->numberOfItems(); ++i) {
            numbers.push_back(holder->submenu()->itemAtIndex(i)->tag());
        }
        return numbers;
    };
    EXPECT_EQ(tags(menus.vfoRemoveMenuItem), (std::vector<int>{0, 2}));
    EXPECT_EQ(tags(menus.removeSliceContextMenu), (std::vector<int>{0, 2}));
    EXPECT_EQ(menus.contextModeSubMenuItems[1]->submenu(), panelB) << "no slice B: kept";
    ASSERT_TRUE(menus.contextModeSubMenuItems[2]->submenu());
    // Slice 2's mode menu follows its mode list: USB at index 0 is unmarked and CW at index 1 is
    // marked.
    EXPECT_FALSE(menus.contextModeSubMenuItems[2]->submenu()->itemAtIndex(0)->state());
    EXPECT_TRUE(menus.contextModeSubMenuItems[2]->submenu()->itemAtIndex(1)->state()) << "CW";
    // A panel's mode sub-menu marks the mode its slice reports; a panel without one is left.
    actions->showModeMenus(2, "USB");
    EXPECT_TRUE(menus.contextModeSubMenuItems[2]->submenu()->itemAtIndex(0)->state());
    EXPECT_FALSE(menus.contextModeSubMenuItems[2]->submenu()->itemAtIndex(1)->state());
    // Numbers 3 and 4 have no panel sub-menu with a slice, and the test only requires these calls
    // to return.
    actions->showModeMenus(3, "USB");
    actions->showModeMenus(4, "USB");

    const struct {
        const char* name;
        MenuItem* chosen;
        Strings commands;
    } cases[] = {
        {"remove C", item(menus.vfoRemoveMenuItem, 2), {"slice remove 2"}},
        {"remove A from the copy", item(menus.removeSliceContextMenu, 0), {"slice remove 0"}},
        {"make C active", item(menus.activeContextMenu, 2), {"slice set 2 active=1"}},
        {"make C transmit", item(menus.transmitShortcutsMenu, 2), {"slice set 2 tx=1"}},
        {"lock A", item(menus.lockedShortcutsMenu, 0), {"slice lock 0"}},
        {"unlock A", item(menus.lockedContextMenu, 0), {"slice unlock 0"}},
        {"mode of A",
         menus.contextModeSubMenuItems[0]->submenu()->itemAtIndex(1),
         {"slice set 0 mode=CW"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.chosen);
        mark();
        c.chosen->performAction();
        EXPECT_EQ(receivedSinceMark(), c.commands);
    }
    EXPECT_EQ(beeps, 0);

    // The copy is a menu of its own: a mark set in one is not in the other.
    item(menus.activeShortcutsMenu, 0)->setState(true);
    EXPECT_FALSE(item(menus.activeContextMenu, 0)->state());
}

// The slice menu offers what the slices allow, and marks each slice's flags.
TEST_F(SliceMenu, ItemsAreEnabledAndMarkedForTheSlicesThere) {
    ASSERT_TRUE(addSlice(0, "mode=USB active=1 tx=1 lock=1 RF_frequency=14.100000"));
    ASSERT_TRUE(addSlice(2, "mode=USB active=0 tx=0 lock=0 RF_frequency=7.100000"));
    // Reporting no free slices disables "Add Slice". The test waits until the panadapter count has
    // reached the client.
    ASSERT_TRUE(sim->sendStatus("radio slices=0 panadapters=3"));
    ASSERT_TRUE(test::waitFor([&] { return radio->availablePanadapters().value_or(0) == 3; }));
    actions->loadSlicePopup();
    actions->adjustVFOMenu();
    Menu& menu = *menus.shortcutsMenu;
    // Items 6 to 8 need slice B and are disabled, while items 14 to 16 stay enabled.
    for (int index : {6, 7, 8}) {
        EXPECT_FALSE(menu.itemAtIndex(index)->isEnabled()) << index << ": no slice B";
    }
    for (int index : {14, 15, 16}) {
        EXPECT_TRUE(menu.itemAtIndex(index)->isEnabled()) << index;
    }
    EXPECT_FALSE(menus.vfoAddMenuItem->isEnabled()) << "no room for a slice";
    EXPECT_FALSE(menu.itemAtIndex(4)->isEnabled()) << "no pan under the heads-up display";
    // Slice 0 is active, transmitting and locked, so it is marked in each of these sub-menus and
    // slice 2 is not.
    for (MenuItem* holder : {menus.activeShortcutsMenu, menus.activeContextMenu,
                             menus.lockedShortcutsMenu, menus.transmitContextMenu}) {
        EXPECT_TRUE(holder->submenu()->itemWithTag(0)->state())
            << holder->objectName().toStdString();
        EXPECT_FALSE(holder->submenu()->itemWithTag(2)->state());
    }

    // A panadapter on 20 m under the heads-up display.
    session->setPanUnderHud(panafall("0x40000000", 14.1f));
    ASSERT_TRUE(sim->sendStatus("radio slices=2"));
    ASSERT_TRUE(test::waitFor([&] { return radio->availableSlices().value_or(0) == 2; }));
    emit menu.aboutToShow();  // the menu brings itself up to date as it opens
    EXPECT_TRUE(menus.vfoAddMenuItem->isEnabled());
    EXPECT_EQ(menu.itemAtIndex(4)->title(), "Center 20M Panadapter over");
    EXPECT_TRUE(menu.itemAtIndex(4)->isEnabled());

    const struct {
        int shown;
        bool add, remove;
    } pans[] = {{0, true, false}, {3, true, true}, {4, false, true}};
    for (const auto& p : pans) {
        SCOPED_TRACE(p.shown);
        // Removes from a copy of the list, because `removePan` changes the session's list while
        // the loop walks it.
        for (const auto& listed : std::vector(session->pans())) {
            session->removePan(listed->streamId());
        }
        for (int pan = 0; pan < p.shown; ++pan) {
            // Gives each pan its own stream id, from "0x40000000" upwards.
            session->addPan(panafall(fmt::format("0x4000000{}", pan), 14.1f));
        }
        actions->adjustPanafallMenu();
        EXPECT_EQ(menus.panafallAddMenuItem->isEnabled(), p.add);
        EXPECT_EQ(menus.panafallRemoveMenuItem->isEnabled(), p.remove);
    }
}

}  // namespace
}  // namespace vm
