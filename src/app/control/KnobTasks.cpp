/*
 * Turns knob rotations into changes of a slice's tuning, audio level, RIT/XIT offset or AGC
 * threshold, or of the master volume, and keeps the three auxiliary buttons' lamp state.
 * switchTasks picks the target from the task index and hands it to stepLevel or stepOffset, to the
 * host's fine tuning, or to stepMasterVolume. KnobButtons decides which task index the knob
 * follows, draws the lamps for the heads-up title, and stores or reads them in the preferences.
 * buttonTask turns a press into transmit off, then possibly on.
 */
#include "app/control/KnobTasks.h"

#include "app/control/DoroControlHost.h"
#include "app/control/MasterVolume.h"
#include "objects/Slice.h"
#include "objects/SliceSettings.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "session/ClientSession.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vm {

namespace {

// A level moved by the step, truncated to a whole number and kept inside its range.
std::int64_t stepped(double value, double step, double lowest, double highest) {
    // Clamps first, then truncates toward zero. For example, 50 + -3.7 gives 46.3, which becomes
    // 46, and 99 + 5 is clamped to 100.
    return std::int64_t(std::trunc(std::clamp(value + step, lowest, highest)));
}

// A slice's audio level runs from 0 to 100.
constexpr SettingLimits kAudioLevelRange{0, 100};

// A level of the slice moved by the step within its range. A slice that has not reported the
// level yet is left alone, rather than set from an assumed value.
void stepLevel(const std::shared_ptr<Slice>& slice, Observed<Integer> Slice::*level,
               void (Slice::*setLevel)(std::int64_t), SettingLimits range, double step) {
    if (!slice) {
        return;
    }
    // Reads and sets through member pointers, so one helper serves both the audio level and the
    // AGC threshold. An empty value leaves the slice unchanged.
    if (const Integer value = ((*slice).*level)()) {
        ((*slice).*setLevel)(stepped(double(*value), step, range.minimum, range.maximum));
    }
}

// The receiver (RIT) or transmitter (XIT) offset of the active slice moved by ten hertz a step,
// within the offset's range; the offset is switched on first when it is off.
void stepOffset(const std::shared_ptr<Slice>& slice, const Setting<Slice, Flag>& enabled,
                const Setting<Slice, Integer>& offset, double step) {
    if (!slice) {
        return;
    }
    // An unreported switch counts as off and is set on before the offset moves.
    if (!((*slice).*enabled.property)().value_or(false)) {
        slice->set(enabled, Flag(true));
    }
    // An unreported offset counts as 0. For example, 120 Hz with step -2 gives 120 - 20 = 100 Hz,
    // within the offset's limits.
    const double hertz = double(((*slice).*offset.property)().value_or(0));
    slice->set(offset,
               Integer(stepped(hertz, step * 10.0, offset.limits.minimum, offset.limits.maximum)));
}

}  // namespace

void switchTasks(const ClientSession& session, const KnobReach& reach, int task, double step) {
    // An int outside the enumerators reaches the default branch and does nothing.
    switch (KnobTask(task)) {
        case KnobTask::activeSliceVfo:
        case KnobTask::alternateSliceVfo:
            if (session.isOpen()) {
                const auto slice = KnobTask(task) == KnobTask::activeSliceVfo
                                       ? session.activeSlice()
                                       : session.alternateSlice();
                if (slice) {
                    // Only with an open session. The hertz are steps times hzPerStep; for example,
                    // 3 steps at 10 Hz a step tune by 30 Hz.
                    reach.host.fineTuneHz(step * reach.hzPerStep, slice);
                }
            }
            break;
        case KnobTask::volumeActiveSlice:
            stepLevel(session.activeSlice(), &Slice::sliceAudioLevel, &Slice::setSliceAudioLevel,
                      kAudioLevelRange, step);
            break;
        case KnobTask::volumeAlternateSlice:
            stepLevel(session.alternateSlice(), &Slice::sliceAudioLevel, &Slice::setSliceAudioLevel,
                      kAudioLevelRange, step);
            break;
        // The level that stepMasterVolume answers is not used here.
        case KnobTask::masterVolume: stepMasterVolume(session, reach.volume, step); break;
        case KnobTask::activeSliceRitLevel:
            stepOffset(session.activeSlice(), sliceSetting::sliceRitEnabled,
                       sliceSetting::sliceRitOffset, step);
            break;
        case KnobTask::activeSliceXitLevel:
            stepOffset(session.activeSlice(), sliceSetting::sliceXitEnabled,
                       sliceSetting::sliceXitOffset, step);
            break;
        case KnobTask::activeSliceAgcTLevel:
            stepLevel(session.activeSlice(), &Slice::sliceAgcThreshold,
                      &Slice::setSliceAgcThreshold, sliceSetting::sliceAgcThreshold.limits, step);
            break;
        case KnobTask::alternateSliceAgcTLevel:
            stepLevel(session.alternateSlice(), &Slice::sliceAgcThreshold,
                      &Slice::setSliceAgcThreshold, sliceSetting::sliceAgcThreshold.limits, step);
            break;
        case KnobTask::nothing:
        // MOX has no effect on rotation; buttonTask acts on it when a button is pressed.
        case KnobTask::mox:
        default: break;
    }
}

// Numbers outside 1 to 3 are ignored. For example, with 2 lit, pressing 1 lights 1 and darkens 2;
// pressing 1 again leaves all three dark.
void KnobButtons::toggle(int n) {
    if (n < 1 || n > 3) {
        return;
    }
    const bool lightUp = !lit(n);
    doroAuxButton1 = n == 1 && lightUp;
    doroAuxButton2 = n == 2 && lightUp;
    doroAuxButton3 = n == 3 && lightUp;
}

bool KnobButtons::lit(int n) const {
    return (n == 1 && doroAuxButton1) || (n == 2 && doroAuxButton2) || (n == 3 && doroAuxButton3);
}

// The fields are public, so more than one may be set. The lowest lit number then wins.
int KnobButtons::selectedTask(int knobTask, const std::array<int, 3>& buttonTasks) const {
    for (int n = 1; n <= 3; ++n) {
        if (lit(n)) {
            return buttonTasks[std::size_t(n - 1)];
        }
    }
    return knobTask;
}

std::string KnobButtons::hudText() const {
    std::string text;
    for (const bool on : lamps()) {
        text += on ? "◉" : "◎";
    }
    return text;
}

void KnobButtons::save() const {
    const knob::Lamps states = lamps();
    log("stopSerialReadChannel:save:{:d}{:d}{:d}", int(states[0]), int(states[1]), int(states[2]));
    for (std::size_t i = 0; i < 3; ++i) {
        // Each lamp is stored under its own preference, in button order.
        prefs::store(prefs::doroControlLamps[i], states[i]);
    }
}

void KnobButtons::restore() {
    // Each button takes whatever its preference reads back.
    const auto stored = [](std::size_t i) { return prefs::read(prefs::doroControlLamps[i]); };
    doroAuxButton1 = stored(0);
    doroAuxButton2 = stored(1);
    doroAuxButton3 = stored(2);
    log("doroControl:restore:{:d}{:d}{:d}", int(doroAuxButton1), int(doroAuxButton2),
        int(doroAuxButton3));
}

// Transmission is switched off on every press. It is switched on again only for a valid button
// whose pop-up is MOX and which is lit in `buttons` as it stands when this is called.
void buttonTask(const std::function<void(bool)>& pressTransmitButton, const KnobButtons& buttons,
                int n, bool mox) {
    pressTransmitButton(false);
    if (n >= 1 && n <= 3 && mox) {
        pressTransmitButton(buttons.lit(n));
    }
}

}  // namespace vm
