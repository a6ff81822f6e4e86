// The VFO controls and the heads-up RIT and XIT switches following the slices.
#include "app/panels/TuningController.h"

#include "app/panels/SliceMenus.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Stepper.h"
#include "session/ClientSession.h"

namespace vm {

// The active and alternate tests are made now to decide whether to post, and made again when the
// posted call runs, since the active or alternate slice may have changed by then.
void TuningController::sliceTuned(const std::shared_ptr<Slice>& slice) {
    // The VFO fields follow once the handler has returned, with the slice's frequency then, if
    // the slice is still the one they show (the session may have ended meanwhile).
    std::weak_ptr<TuningController> weak = weak_from_this();
    if (slice == session_->activeSlice()) {
        DispatchQueue::main()->async([weak, slice] {
            if (const auto self = weak.lock(); self && slice == self->session_->activeSlice()) {
                self->controls_.vfo_mhz->setDoubleValue(lookups::sliceMegahertz(*slice));
            }
        });
    }
    if (slice == session_->alternateSlice()) {
        DispatchQueue::main()->async([weak, slice] {
            if (const auto self = weak.lock(); self && slice == self->session_->alternateSlice()) {
                self->controls_.vfo_alt_mhz->setDoubleValue(lookups::sliceMegahertz(*slice));
                self->controls_.vfoAltText->setText(
                    QString::fromStdString(slice->sliceTitle().value_or("")));
            }
        });
    }
    // The time is stamped at once, not deferred. eachSecond compares against it to decide when to
    // clear the frequency steppers.
    lastTuning_ = std::chrono::system_clock::now();
    // The split pop-up is updated synchronously, from the frequencies as they stand now.
    adjustSplitControls();
}

void TuningController::showActiveMode() {
    if (const auto active = session_->activeSlice()) {
        controls_.vfo_mode->selectItemWithTitleIfPresent(active->sliceMode().value_or(""));
    }
}

// The reporting slice is ignored; what counts is which slice the session holds as active now. The
// alternate fields are always rewritten: without an alternate slice they show 0 and an empty
// title.
void TuningController::activeSliceChanged(const std::shared_ptr<Slice>& /*slice*/) {
    const std::shared_ptr<Slice> active = session_->activeSlice();
    const std::shared_ptr<Slice> alternate = session_->alternateSlice();
    if (active) {
        controls_.vfo_number->selectItemWithTitleIfPresent(active->sliceTitle().value_or(""));
        controls_.vfo_mhz->setDoubleValue(lookups::sliceMegahertz(*active));
        controls_.vfo_mode->selectItemWithTitleIfPresent(active->sliceMode().value_or(""));
    }
    controls_.vfo_alt_mhz->setDoubleValue(alternate ? lookups::sliceMegahertz(*alternate) : 0);
    controls_.vfoAltText->setText(
        QString::fromStdString(alternate ? alternate->sliceTitle().value_or("") : ""));
    // The slice menus' owner may be gone, in which case only the split pop-up follows.
    if (const auto menus = around_.sliceMenus.lock()) {
        menus->adjustVFOMenu();
    }
    adjustSplitControls();
}

void TuningController::showHudRit(bool on) {
    // Without a heads-up window there is no switch or lamp to show.
    if (hud_) {
        hud_->hudRitButton->setState(on);
        hud_->hudRitButton->setImage(on ? blueBulb_ : greyBulb_);
    }
}

void TuningController::showHudXit(bool on) {
    if (hud_) {
        hud_->hudXitButton->setState(on);
        hud_->hudXitButton->setImage(on ? orangeBulb_ : greyBulb_);
    }
}

void TuningController::eachSecond() {
    // The test is strictly more than 500 ms. Called once a second, it clears a stepper somewhere
    // between half a second and about one and a half seconds after the last tuning.
    if (std::chrono::system_clock::now() - lastTuning_ > std::chrono::milliseconds(500)) {
        for (Stepper* stepper : {controls_.vfoSteppir, controls_.vfoAltSteppir}) {
            // Only a stepper that is not already 0 is written.
            if (stepper->doubleValue() != 0.0) {
                stepper->setDoubleValue(0.0);
            }
        }
    }
    // Without an active slice, the slice pop-up keeps its selection.
    if (const std::shared_ptr<Slice> active = session_->activeSlice()) {
        controls_.vfo_number->selectItemWithTitle(active->sliceTitle().value_or(""));
    }
}

}  // namespace vm
