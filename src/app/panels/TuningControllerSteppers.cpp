// The main window's slice pop-up, band button lights and editor, the steppers and the heads-up
// RIT and XIT buttons.
#include "app/control/MasterVolume.h"
#include "app/control/MasterVolumeHost.h"
#include "app/memory/BandStackAccess.h"
#include "app/panels/FineTuner.h"
#include "app/panels/TuningController.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "display/Panafall.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageButton.h"
#include "session/ClientSession.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace vm {

namespace {

// The stepper's value as the step of one click; the stepper goes back to 0 for the next one.
double takeClick(Stepper& stepper) {
    const double step = stepper.doubleValue();
    stepper.setDoubleValue(0);
    return step;
}

}  // namespace

// The band's stack is named with an "M" after the band, so "20" opens the stack "20M"; nothing
// opens once the band stacks are gone.
void TuningController::bandButtonEdit(const std::string& band) {
    log("bandButtonPressed:[{}]", band);
    if (const auto stacks = around_.bandStacks.lock()) {
        stacks->editBandStack(band + "M");
    }
}

// Every tuning control, each band button and, while the heads-up window exists, its RIT and XIT
// buttons follow one flag; the volume stepper is then refreshed from the master volume.
void TuningController::adjustTuningControls(bool radioOpen) {
    MainControlsBar& c = controls_;
    for (QWidget* control : std::initializer_list<QWidget*>{
             c.vfo_number, c.vfo_mhz, c.vfoSteppir, c.vfo_mode, c.vfo_alt_mhz, c.vfoAltSteppir,
             c.split_popup, c.volumeStepper, c.panBandwidthStepper}) {
        control->setEnabled(radioOpen);
    }
    for (QPushButton* button : c.bandButtons) {
        button->setEnabled(radioOpen);
    }
    if (hud_) {
        hud_->hudRitButton->setEnabled(radioOpen);
        hud_->hudXitButton->setEnabled(radioOpen);
    }
    showVolume();
}

// The lit band is remembered, and only buttons whose kBands entry equals it are checked. Buttons
// are indexed by kBands, so bandButtons must hold at least that many.
void TuningController::adjustBandButtons(const std::string& band) {
    litBand_ = band;
    for (std::size_t i = 0; i < MainControlsBar::kBands.size(); ++i) {
        controls_.bandButtons[i]->setChecked(band == MainControlsBar::kBands[i]);
    }
}

void TuningController::loadSliceTitles() {
    PopUpButton& popup = *controls_.vfo_number;
    // The blocker keeps the clearing and refilling from emitting the pop-up's change signals.
    const QSignalBlocker quiet(popup);
    popup.clear();
    for (const auto& slice : session_->slices()) {
        popup.addItem(QString::fromStdString(slice->sliceTitle().value_or("")));
    }
    if (const auto active = session_->activeSlice()) {
        popup.selectItemWithTitle(active->sliceTitle().value_or(""));
    }
}

// The chosen title makes the first slice of that title active, centres the pan that holds its
// frequency on it and enables its transmit; an empty title matches no slice.
void TuningController::vfoNumberChanged() {
    if (!session_->sessionUp()) {
        return;
    }
    const std::string title = controls_.vfo_number->title();
    for (const auto& slice : session_->slices()) {
        if (title.empty() || slice->sliceTitle().value_or("") != title) {
            continue;
        }
        slice->setSliceActive(true);
        const double megahertz = lookups::sliceMegahertz(*slice);
        if (const auto pan = session_->panForFrequency(megahertz)) {
            pan->setCenter(static_cast<float>(megahertz));
        }
        slice->setSliceTxEnabled(true);
        return;
    }
}

void TuningController::stepSlice(bool alternate) {
    const auto tuner = around_.fineTuner.lock();
    Stepper& stepper = alternate ? *controls_.vfoAltSteppir : *controls_.vfoSteppir;
    // The click is taken even without a tuner, so the stepper is back at 0 for the next click.
    const double clicks = takeClick(stepper);
    if (!tuner || clicks == 0) {
        return;
    }
    // The modifier keys are those of the click, read before the step is queued.
    const double hertz = clicks * tuner->getFrequencyKeyModifier();
    // The slice is chosen when the queued work runs, so it is whichever slice is active or
    // alternate by then. For example, 2 clicks with a modifier of 100 give 200 Hz.
    DispatchQueue::main()->async([weak = around_.fineTuner, session = session_, hertz, alternate] {
        if (const auto later = weak.lock()) {
            later->fineTuneHz(hertz,
                              alternate ? session->alternateSlice() : session->activeSlice());
        }
    });
}

void TuningController::vfoSteppirChanged() { stepSlice(false); }

void TuningController::vfoAltSteppirChanged() { stepSlice(true); }

void TuningController::panBandwidthStepperPressed() {
    // One click changes the pan's bandwidth by a hundredth: a bandwidth of 0.2 after -3 clicks
    // becomes 0.17. The pan is the one under the heads-up display when the queued work runs.
    const double clicks = takeClick(*controls_.panBandwidthStepper);
    DispatchQueue::main()->async([session = session_, clicks] {
        const auto pan = session->panUnderHud();
        if (!pan || clicks == 0) {
            return;
        }
        // A span of zero or less is no span: the pan keeps the one it has.
        const double span = pan->bandwidth().value_or(0) + clicks / 100.0;
        if (span > 0) {
            pan->setBandwidth(static_cast<float>(span));
        }
    });
}

void TuningController::volumeStepperChanged() {
    // The click has moved the stepper from the level it showed: that difference is the step.
    const double step = std::trunc(controls_.volumeStepper->doubleValue() - shownVolume_);
    // The shown level moves at once, so a second click before the queued work runs is measured
    // from it. For example, shown 50 and stepper 52.4 give a step of 2 and a shown level of 52.
    shownVolume_ += step;
    DispatchQueue::main()->async([weak = weak_from_this(), step] {
        const auto self = weak.lock();
        const auto volume = self ? self->around_.volume.lock() : nullptr;
        if (!volume) {
            return;
        }
        if (const auto level =
                step != 0 ? stepMasterVolume(*self->session_, *volume, step) : std::nullopt) {
            // The radio's levels reach their controls when the radio reports them; the stepper
            // shows the new level now.
            self->shownVolume_ = std::round(*level);
            self->controls_.volumeStepper->setDoubleValue(self->shownVolume_);
            return;
        }
        // A step of zero, or a volume step that reports no level, undoes the early move and shows
        // the level there is.
        self->shownVolume_ -= step;  // nothing changed
        self->showVolume();
    });
}

void TuningController::showVolume() {
    const auto volume = around_.volume.lock();
    if (const auto level = volume ? masterVolumeLevel(*session_, *volume) : std::nullopt) {
        // Without a volume or a level, the stepper keeps the last shown level.
        shownVolume_ = std::round(*level);
    }
    controls_.volumeStepper->setDoubleValue(shownVolume_);
}

void TuningController::hudRitButtonChanged() {
    if (const auto active = session_->activeSlice()) {
        // A slice that reports no RIT state counts as off, so the press turns RIT on. Turning it
        // off also zeroes the offset, so RIT comes back on at 0.
        const bool on = !active->sliceRitEnabled().value_or(false);
        active->setSliceRitEnabled(on);
        if (!on) {
            active->setSliceRitOffset(0);
        }
    }
}

void TuningController::hudXitButtonChanged() {
    if (const auto active = session_->activeSlice()) {
        // Same as RIT: a missing state counts as off, and turning XIT off zeroes its offset.
        const bool on = !active->sliceXitEnabled().value_or(false);
        active->setSliceXitEnabled(on);
        if (!on) {
            active->setSliceXitOffset(0);
        }
    }
}

}  // namespace vm
