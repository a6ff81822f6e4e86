// The knob's tasks and buttons without a window or a port: each task's effect on the slices it
// changes (levels and offsets kept in range), the master volume on either side, the buttons as a
// radio group choosing the task, and "MOX" keying the transmitter while its button is lit.
#include "app/control/DoroControlHost.h"
#include "app/control/KnobTasks.h"
#include "app/control/MasterVolumeHost.h"
#include "objects/Slice.h"
#include "platform/core/Defaults.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"
#include "support/LogCapture.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vm {
namespace {

using Strings = std::vector<std::string>;

// Slices 0 (active) and 1 (alternate) of no radio, and a record of what the tasks asked for.
class TaskHost : public DoroControlHost, public MasterVolumeHost {
public:
    // Slice number 0 with no radio behind it; a case's setup may reset this pointer to stand for a
    // session without that slice, which is why the checks at the end look for null first.
    std::shared_ptr<Slice> active = Slice::create(nullptr, 0);
    std::shared_ptr<Slice> alternate = Slice::create(nullptr, 1);
    // With open false, session() opens no radio, and the VFO and master-volume cases then expect
    // no request at all; remoteAudio picks which master-volume branch runs.
    bool open = true, remoteAudio = false;
    // An empty speaker or headset level means the radio does not report it, and the master-volume
    // task then leaves that output alone, as the case with only a headset of 40 shows.
    std::optional<double> remoteVolume = 50, speaker, headset;
    // Every request the tasks make is appended here in order and compared as a whole with the
    // case's expected list.
    Strings told;

    // The session these stand for: a radio when open, and the slices there are, 0 the active one.
    std::unique_ptr<ClientSession> session() const {
        // A fresh session is built each time it is asked for, so the setup's changes to open,
        // active or alternate are read at the moment the step runs.
        auto s = std::make_unique<ClientSession>();
        if (open) {
            s->open(Radio::createDetached(nullptr, {}, "velmoraSDR", 0));
        }
        if (active) {
            // The active flag is set again on each build, so the session always sees slice 0 as
            // the active one whenever it is present.
            active->sliceActive.set(true);
            s->addSlice(active);
        }
        if (alternate) {
            s->addSlice(alternate);
        }
        return s;
    }

    // {:g} drops a zero fraction, so a step of 50 at 100 Hz a step prints as "tune 0 by 5000 Hz".
    void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) override {
        told.push_back(fmt::format("tune {} by {:g} Hz", slice->thisSliceNumber(), hz));
    }
    bool remoteAudioOn() const override { return remoteAudio; }
    std::optional<double> remoteAudioVolume() const override { return remoteVolume; }
    void setRemoteAudioVolume(double volume) override {
        told.push_back(fmt::format("remote volume {:g}", volume));
    }
    std::optional<double> radioSpeakerVolume() const override { return speaker; }
    // The host takes an int, so the speaker level is recorded as a whole number, for example
    // "speaker 0" when 3 is turned down by 5 and kept at 0.
    void setRadioSpeakerVolume(int volume) override {
        told.push_back(fmt::format("speaker {}", volume));
    }
    std::optional<double> radioHeadsetVolume() const override { return headset; }
    void setRadioHeadsetVolume(int volume) override {
        told.push_back(fmt::format("headset {}", volume));
    }
    // Not part of either host interface: the MOX test adapts it through a lambda, and fmt prints
    // the flag as "true" or "false".
    void pressTransmitButton(bool on) { told.push_back(fmt::format("transmit {}", on)); }
    // A rotation reaches this host for tuning and the master volume, at 100 Hz a step.
    KnobReach reach() { return {*this, *this, 100}; }
    void adjustHudTitle() override { told.push_back("hud"); }
    void bringUsFront() override { told.push_back("front"); }
};

// The levels and offsets a task may change, as "name=value" for those that are set.
Strings settings(const Slice& slice) {
    Strings out;
    // Generic so that one lambda accepts the optional integer, boolean and offset values of
    // different types.
    const auto add = [&](const char* name, auto value) {
        // Only reported values are listed, so a slice on which nothing was set gives an empty
        // list, which is what the VFO cases expect for both slices.
        if (value) {
            out.push_back(fmt::format("{}={}", name, *value));
        }
    };
    add("audio", slice.sliceAudioLevel());
    add("agct", slice.sliceAgcThreshold());
    add("rit", slice.sliceRitEnabled());
    add("ritFreq", slice.sliceRitOffset());
    add("xit", slice.sliceXitEnabled());
    add("xitFreq", slice.sliceXitOffset());
    return out;
}

struct TaskCase {
    const char* name;
    KnobTask task;
    // The signed number of knob steps in one turn; the tasks scale it by their own unit (Hz, level
    // points or 10 Hz of offset).
    double step;
    // May be null, in which case the host keeps its defaults: both slices present, a radio open,
    // no levels reported.
    std::function<void(TaskHost&)> given;  // the state before the step
    Strings active, alternate;             // the slices' settings afterwards
    Strings told;                          // what the host was asked
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TaskCase& c, std::ostream* out) { *out << c.name; }

class KnobTaskStep : public ::testing::TestWithParam<TaskCase> {};

TEST_P(KnobTaskStep, ChangesWhatTheTaskNames) {
    const TaskCase& c = GetParam();
    TaskHost host;
    // Setup runs before session() is called, so it can still remove a slice or close the radio.
    if (c.given) {
        c.given(host);
    }
    // The task goes in as an int so that a value outside the enumeration, such as 42, can reach
    // switchTasks.
    switchTasks(*host.session(), host.reach(), int(c.task), c.step);
    // A slice that the setup removed has no settings, so it is compared with an empty list.
    EXPECT_EQ(host.active ? settings(*host.active) : Strings{}, c.active);
    EXPECT_EQ(host.alternate ? settings(*host.alternate) : Strings{}, c.alternate);
    EXPECT_EQ(host.told, c.told);
}

// Gives both slices an audio level, an AGC threshold and RIT and XIT offsets.
void levels(TaskHost& host, int audio, int agct, int rit, int xit) {
    // Both slices must be present, so only cases that keep both slices call this.
    for (const auto& slice : {host.active, host.alternate}) {
        slice->sliceAudioLevel.set(audio);
        slice->sliceAgcThreshold.set(agct);
        // RIT and XIT count as on only when their offset is nonzero; this is why kStart reads
        // rit=false with 0 and xit=true with -200.
        slice->sliceRitEnabled.set(rit != 0);
        slice->sliceRitOffset.set(rit);
        slice->sliceXitEnabled.set(xit != 0);
        slice->sliceXitOffset.set(xit);
    }
}

// What levels(h, 50, 60, 0, -200) leaves on each slice; a slice the task must not touch is
// expected to still read exactly this.
const Strings kStart{"audio=50", "agct=60", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-200"};

// The expected values follow from kStart. Volume 50+25=75, 50+100 is held at 100 and 50−100 at 0.
// RIT goes 5 steps × 10 Hz = 50 Hz and is switched on, while 9990+1000 is held at 10000. XIT
// −9500−1000 is held at −10000. AGC threshold 60−5=55, and 60+50 is held at 100. Remote volume
// 80.5+25 is held at 100, speaker 3−5 at 0, and headset 40−5=35. Only the slice that a task names
// changes.
INSTANTIATE_TEST_SUITE_P(
    Tasks, KnobTaskStep,
    ::testing::Values(
        TaskCase{"NothingDoesNothing",
                 KnobTask::nothing,
                 5,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 kStart,
                 kStart,
                 {}},
        TaskCase{"ActiveVfoTunesStepsOfTheModifier",
                 KnobTask::activeSliceVfo,
                 50,
                 nullptr,
                 {},
                 {},
                 {"tune 0 by 5000 Hz"}},
        TaskCase{"AlternateVfoTunesDown",
                 KnobTask::alternateSliceVfo,
                 -1,
                 nullptr,
                 {},
                 {},
                 {"tune 1 by -100 Hz"}},
        TaskCase{"VfoWithoutARadioTunesNothing",
                 KnobTask::activeSliceVfo,
                 1,
                 [](TaskHost& h) { h.open = false; },
                 {},
                 {},
                 {}},
        TaskCase{"VfoWithoutTheSliceTunesNothing",
                 KnobTask::alternateSliceVfo,
                 1,
                 [](TaskHost& h) { h.alternate.reset(); },
                 {},
                 {},
                 {}},
        TaskCase{"VolumeOfTheActiveSlice",
                 KnobTask::volumeActiveSlice,
                 25,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 {"audio=75", "agct=60", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-200"},
                 kStart,
                 {}},
        TaskCase{"VolumeStaysAtMost100",
                 KnobTask::volumeAlternateSlice,
                 100,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 kStart,
                 {"audio=100", "agct=60", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-200"},
                 {}},
        TaskCase{"VolumeStaysAtLeast0",
                 KnobTask::volumeActiveSlice,
                 -100,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 {"audio=0", "agct=60", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-200"},
                 kStart,
                 {}},
        TaskCase{
            "AnUnreportedLevelIsLeftAlone", KnobTask::volumeActiveSlice, 1, nullptr, {}, {}, {}},
        TaskCase{"RitIsSwitchedOnAndMovesTenHertzAStep",
                 KnobTask::activeSliceRitLevel,
                 5,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 {"audio=50", "agct=60", "rit=true", "ritFreq=50", "xit=true", "xitFreq=-200"},
                 kStart,
                 {}},
        TaskCase{"RitNeverPasses10kHz",
                 KnobTask::activeSliceRitLevel,
                 100,
                 [](TaskHost& h) { levels(h, 50, 60, 9990, -200); },
                 {"audio=50", "agct=60", "rit=true", "ritFreq=10000", "xit=true", "xitFreq=-200"},
                 {"audio=50", "agct=60", "rit=true", "ritFreq=9990", "xit=true", "xitFreq=-200"},
                 {}},
        TaskCase{"XitNeverPassesMinus10kHz",
                 KnobTask::activeSliceXitLevel,
                 -100,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -9500); },
                 {"audio=50", "agct=60", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-10000"},
                 {"audio=50", "agct=60", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-9500"},
                 {}},
        TaskCase{"AgcThresholdOfTheActiveSlice",
                 KnobTask::activeSliceAgcTLevel,
                 -5,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 {"audio=50", "agct=55", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-200"},
                 kStart,
                 {}},
        TaskCase{"AgcThresholdOfTheAlternateSliceAtMost100",
                 KnobTask::alternateSliceAgcTLevel,
                 50,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 kStart,
                 {"audio=50", "agct=100", "rit=false", "ritFreq=0", "xit=true", "xitFreq=-200"},
                 {}},
        TaskCase{"MasterVolumeWithRemoteAudio",
                 KnobTask::masterVolume,
                 25,
                 [](TaskHost& h) { h.remoteAudio = true, h.remoteVolume = 80.5; },
                 {},
                 {},
                 {"remote volume 100"}},
        TaskCase{"MasterVolumeWithRemoteAudioButNoPlayback",
                 KnobTask::masterVolume,
                 1,
                 [](TaskHost& h) { h.remoteAudio = true, h.remoteVolume.reset(); },
                 {},
                 {},
                 {}},
        TaskCase{"MasterVolumeOnTheRadiosSpeakerAndHeadphones",
                 KnobTask::masterVolume,
                 -5,
                 [](TaskHost& h) { h.speaker = 3, h.headset = 40; },
                 {},
                 {},
                 {"speaker 0", "headset 35"}},
        TaskCase{"MasterVolumeOnlyOnTheLevelsSwitchedOn",
                 KnobTask::masterVolume,
                 5,
                 [](TaskHost& h) { h.headset = 40; },
                 {},
                 {},
                 {"headset 45"}},
        TaskCase{"MasterVolumeWithoutARadio",
                 KnobTask::masterVolume,
                 5,
                 [](TaskHost& h) { h.open = false, h.speaker = 30; },
                 {},
                 {},
                 {}},
        TaskCase{"MoxTurnsNothing",
                 KnobTask::mox,
                 5,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 kStart,
                 kStart,
                 {}},
        TaskCase{"AnIndexOutsideTheListDoesNothing",
                 KnobTask(42),
                 5,
                 [](TaskHost& h) { levels(h, 50, 60, 0, -200); },
                 kStart,
                 kStart,
                 {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(KnobButtons, OneButtonIsLitAtATimeAndChoosesTheTask) {
    KnobButtons buttons;
    // The tasks chosen by buttons 1, 2 and 3, indexed by button number minus one.
    const std::array<int, 3> buttonTasks{3, 6, 10};
    // With no lamp lit, selectedTask returns the knob's own task, its first argument.
    EXPECT_EQ(buttons.selectedTask(1, buttonTasks), 1) << "no button lit: the knob's own task";
    // One glyph per button, ◎ for dark and ◉ for lit, in button order.
    EXPECT_EQ(buttons.hudText(), "◎◎◎");
    buttons.toggle(1);
    EXPECT_EQ(buttons.lamps(), (knob::Lamps{true, false, false}));
    EXPECT_EQ(buttons.selectedTask(1, buttonTasks), 3);
    // Lighting button 2 darkens button 1, so at most one lamp is lit at any time.
    buttons.toggle(2);  // pressed while 1 is lit
    // The lamps as digits in button order, 1 lit and 0 dark, between "I" and ";".
    EXPECT_EQ(knob::lampMessage(buttons.lamps()), "I010;");
    EXPECT_EQ(buttons.selectedTask(1, buttonTasks), 6);
    EXPECT_EQ(buttons.hudText(), "◎◉◎");
    // Toggling the lit button darkens it, which hands the knob back its own task.
    buttons.toggle(2);
    EXPECT_EQ(buttons.lamps(), (knob::Lamps{false, false, false}));
    // A button number past the third changes no lamp.
    buttons.toggle(4);
    EXPECT_EQ(buttons.lamps(), (knob::Lamps{false, false, false}));
}

TEST(KnobButtons, TheLampsAreSavedAndRestoredWithTheirLines) {
    // Clears the stored lamps so that restore() below starts with nothing saved.
    for (const char* key : {"doro_control_doroAuxButton1", "doro_control_doroAuxButton2",
                            "doro_control_doroAuxButton3"}) {
        Defaults::standard().remove(key);
    }
    test::LogCapture log;
    KnobButtons buttons;
    // Set directly before restore() to show that restore overwrites the field; with no stored key
    // the lamp ends up dark.
    buttons.doroAuxButton1 = true;
    buttons.restore();
    EXPECT_EQ(buttons.lamps(), (knob::Lamps{false, false, false})) << "nothing stored: dark";
    // The restore log carries the lamps as three digits in button order, here all dark.
    EXPECT_TRUE(log.contains("doroControl:restore:000"));
    buttons.toggle(3);
    buttons.save();
    // The save log line also carries the lamps as digits; 001 is button 3 lit after toggle(3).
    EXPECT_TRUE(log.contains("stopSerialReadChannel:save:001"));
    EXPECT_EQ(Defaults::standard().boolForKey("doro_control_doroAuxButton3"), true);
    // A new object reads back what save() wrote, so only button 3 is lit.
    KnobButtons later;
    later.restore();
    EXPECT_EQ(later.lamps(), (knob::Lamps{false, false, true}));
    EXPECT_TRUE(log.contains("doroControl:restore:001"));
}

TEST(KnobButtons, AMoxButtonKeysWhileLitAndAnyButtonEndsATransmission) {
    TaskHost host;
    // Adapts the host's transmit request to the callback that buttonTask takes.
    const auto press = [&host](bool on) { host.pressTransmitButton(on); };
    KnobButtons buttons;
    buttons.toggle(2);
    buttonTask(press, buttons, 2, true);
    buttons.toggle(2);
    buttonTask(press, buttons, 2, true);
    buttons.toggle(1);
    buttonTask(press, buttons, 1, false);
    // Of the five requests made by the three buttonTask calls, only the second keys the
    // transmitter; the other four ask for it to be released.
    EXPECT_EQ(host.told, (Strings{"transmit false", "transmit true", "transmit false",
                                  "transmit false", "transmit false"}));
}

}  // namespace
}  // namespace vm
