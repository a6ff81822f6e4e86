// What the operator does with a pan's display controls and its settings page: each control
// calls the shown panafall's setter, which sends the command; the split between the panadapter
// view and the waterfall view follows the share slider and the split bar.
#include "app/panels/PanadapterController.h"

#include "app/control/SliceEntries.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanSettingsPage.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/ViewSplit.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "display/views/WaterFallView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/ColorWell.h"
#include "prefs/PreferenceValues.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <cmath>

namespace vm {

namespace {

// A span or a centre the radio can take: a positive, finite number of MHz.
bool usableMegahertz(double megahertz) { return std::isfinite(megahertz) && megahertz > 0; }

}  // namespace

// Each control's signal reaches a controller member through a weak reference, so a signal arriving
// after the controller is gone does nothing. Each connection's context object is the control
// itself, so the connection ends when that control is destroyed.
void PanadapterController::connectControls() {
    const std::weak_ptr<PanadapterController> weak = weak_from_this();
    // `on` binds one signal to one member-function pointer with no arguments. Whatever the signal
    // carries is dropped; the member reads the control's current value itself.
    const auto on = [weak](auto* control, auto signal, void (PanadapterController::*action)()) {
        QObject::connect(control, signal, control, [weak, action] {
            // The lock fails once the controller has been destroyed, and the call is then skipped.
            if (const auto self = weak.lock()) {
                ((*self).*action)();
            }
        });
    };
    using C = PanadapterController;
    PanControls& c = *panControls;
    on(c.bandwidthSlider, &Slider::action, &C::bandwidthSliderChanged);
    on(c.averageSlider, &Slider::action, &C::averageSliderMoved);
    on(c.fpsSlider, &Slider::action, &C::fpsSliderMoved);
    on(c.minDbmSlider, &Slider::action, &C::minDbmSliderMoved);
    on(c.maxDbmSlider, &Slider::action, &C::maxDbmSliderMoved);
    on(c.preAmpListPopup, &PopUpButton::action, &C::preAmpPopupChanged);
    on(c.wnbLevelSlider, &Slider::action, &C::wnbLevelSliderMoved);
    on(c.wnbButton, &ImageButton::action, &C::wnbButtonChanged);
    on(c.bandText, &TextField::endEditing, &C::bandTextLabelChanged);
    // A value field's typed number goes where its slider sends it: the spectrum's sliders through
    // this controller, the waterfall's through the waterfall view, on its scale.
    const auto typed = [weak](TextField* field, Slider* slider, void (C::*action)()) {
        // endEditing fires on Return, Tab or leaving the field. The field, slider and action are
        // fixed per connection at connect time.
        QObject::connect(field, &TextField::endEditing, field, [weak, field, slider, action] {
            if (const auto self = weak.lock()) {
                // The spectrum's sliders are always linear, hence false. The action lambda borrows
                // *self by reference; this is sound only because valueTyped calls it before
                // returning, while `self` still holds the controller.
                self->valueTyped(field, slider, false,
                                 [&self = *self, action] { (self.*action)(); });
            }
        });
    };
    const auto typedToWaterfall = [weak](TextField* field, Slider* slider,
                                         void (WaterFallView::*action)(), bool scaled) {
        // The view is looked up at each edit rather than at connect time, so the view current at
        // that moment receives the action.
        QObject::connect(field, &TextField::endEditing, field, [=] {
            if (const auto self = weak.lock()) {
                WaterFallView& view = *self->waterFallView;
                // Logarithmic only when the caller marked the slider scaled and the view currently
                // uses log sliders. The line duration passes false, so it is always linear.
                self->valueTyped(field, slider, scaled && view.useLogSliders(),
                                 [&view, action] { (view.*action)(); });
            }
        });
    };
    // For example, 3.2 typed into the span field moves the span slider to 3.2, then
    // bandwidthSliderChanged sends the slider's value.
    typed(c.bandwidthText, c.bandwidthSlider, &C::bandwidthSliderChanged);
    typed(c.minDbmText, c.minDbmSlider, &C::minDbmSliderMoved);
    typed(c.maxDbmText, c.maxDbmSlider, &C::maxDbmSliderMoved);
    typed(c.averageText, c.averageSlider, &C::averageSliderMoved);
    typed(c.fpsText, c.fpsSlider, &C::fpsSliderMoved);
    typed(c.wnbLevelText, c.wnbLevelSlider, &C::wnbLevelSliderMoved);
    using W = WaterFallView;
    typedToWaterfall(c.blackLevelText, c.blackLevelSlider, &W::blackLevelSliderChanged, true);
    typedToWaterfall(c.colorGainText, c.colorGainSlider, &W::colorGainSliderChanged, true);
    typedToWaterfall(c.lineDurationText, c.lineDurationSlider, &W::lineDurationSliderChanged,
                     false);
    // Without a settings page only the display controls are wired; the DAX IQ, widest-span and
    // share controls stay unconnected.
    if (panSettings) {
        on(panSettings->daxIqPopup, &PopUpButton::action, &C::daxIqPopupChanged);
        on(panSettings->maxBandwidthPopup, &PopUpButton::action, &C::maxBandwidthPopupChanged);
        on(panSettings->viewProportion, &Slider::action, &C::viewSliderMoved);
    }
}

void PanadapterController::handControlsToView() {
    const PanControls& c = *panControls;
    // The waterfall view gets its controls whether or not a settings page exists.
    waterFallView->setControls({c.autoBlackEnabledCheckBox, c.blackLevelSlider, c.blackLevelText,
                                c.colorGainSlider, c.colorGainText, c.lineDurationSlider,
                                c.lineDurationText, c.waterfallFpsText});
    // Without a settings page the panadapter view is given no tick sliders or colour wells.
    if (!panSettings) {
        return;
    }
    PanadapterControls controls;
    // Only this pan's slot in the per-pan slider arrays is filled; pan_ is the index, 0 to 3.
    controls.verticalAxisTicksSliders[std::size_t(pan_)] = panSettings->verticalAxisTicksSlider;
    controls.horizontalAxisTicksSliders[std::size_t(pan_)] = panSettings->horizontalAxisTicksSlider;
    controls.fftColorWell = panSettings->fftColorWell;
    controls.filterColorWell = panSettings->filterColorWell;
    controls.tnfColorWell = panSettings->tnfColorWell;
    panAdapterView->setControls(controls);
}

// --- Display controls.

void PanadapterController::bandwidthSliderChanged() {
    // Deferred to the main queue, so the slider is read when the closure runs, not when the signal
    // fired. The controller and the panafall are checked again at that point, because either may
    // have gone in between.
    DispatchQueue::main()->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->panafall) {
            return;
        }
        const double megahertz = self->panControls->bandwidthSlider->doubleValue();
        // A span of 0, a negative span or NaN is dropped, leaving the pan's span unchanged.
        if (usableMegahertz(megahertz)) {
            self->panafall->setBandwidth(static_cast<float>(megahertz));
        }
    });
}

void PanadapterController::averageSliderMoved() {
    if (panafall) {
        // The cast truncates toward zero: a slider at 12.7 sends 12.
        panafall->setAverage(static_cast<int>(panControls->averageSlider->doubleValue()));
    }
}

void PanadapterController::fpsSliderMoved() {
    if (panafall) {
        panafall->setFps(static_cast<int>(panControls->fpsSlider->doubleValue()));
    }
}

void PanadapterController::minDbmSliderMoved() {
    if (panafall) {
        panafall->setMinDbm(static_cast<float>(panControls->minDbmSlider->doubleValue()));
    }
}

void PanadapterController::maxDbmSliderMoved() {
    if (panafall) {
        panafall->setMaxDbm(static_cast<float>(panControls->maxDbmSlider->doubleValue()));
    }
}

void PanadapterController::preAmpPopupChanged() {
    if (panafall) {
        // The gain is parsed from the selected item's title text, not from an index into the list.
        panafall->setRfGain(
            static_cast<int>(strings::doubleValue(panControls->preAmpListPopup->title())));
    }
}

void PanadapterController::wnbLevelSliderMoved() {
    if (panafall) {
        panafall->setWnbLevel(static_cast<int>(panControls->wnbLevelSlider->doubleValue()));
    }
}

void PanadapterController::wnbButtonChanged() {
    if (panafall) {
        panafall->setWnb(panControls->wnbButton->state());
    }
}

// A centre that does not read as a frequency is not sent: the field shows the pan's centre
// again.
void PanadapterController::bandTextLabelChanged() {
    if (!panafall) {
        return;
    }
    // The centre is read as MHz from the field's text.
    const double megahertz = panControls->bandText->doubleValue();
    if (usableMegahertz(megahertz)) {
        panafall->setCenter(static_cast<float>(megahertz));
    } else {
        // An unusable entry is overwritten with the pan's centre to three decimals, for example
        // 14.1 shows as "14.100", or "0.000" when the centre is unknown.
        panControls->bandText->setStringValue(
            fmt::format("{:0.3f}", panafall->center().value_or(0)));
    }
}

void PanadapterController::valueTyped(TextField* field, Slider* slider, bool logarithmic,
                                      const std::function<void()>& action) {
    const double typed = field->doubleValue();
    if (logarithmic) {
        // A log slider holds the natural logarithm, so the typed value goes through setLogValue
        // and is read back with getLogValue.
        slider->setLogValue(typed);
    } else {
        slider->setDoubleValue(typed);
    }
    // The action runs after the slider has moved, because it reads the slider rather than the
    // field.
    action();
    // The field is rewritten from the slider, so a value outside the slider's range shows the
    // value the slider actually took.
    field->setDoubleValue(logarithmic ? slider->getLogValue() : slider->doubleValue());
}

// --- Settings page.

void PanadapterController::daxIqPopupChanged() {
    // A title that names no DAX channel yields no value, and nothing is sent.
    const auto channel = entries::daxChannel(panSettings->daxIqPopup->title());
    if (panafall && channel) {
        panafall->setDaxIQ(static_cast<int>(*channel));
    }
}

void PanadapterController::maxBandwidthPopupChanged() {
    const std::string title = panSettings->maxBandwidthPopup->title();
    const double widest = strings::doubleValue(title);
    if (!usableMegahertz(widest)) {
        // An unusable title returns before anything is stored or changed.
        return;
    }
    Slider* slider = panControls->bandwidthSlider;
    // Kept so that later span-range resets (loading or cancelling a pan) restore this maximum.
    widestSpan_ = widest;
    slider->setMaxValue(widest);
    // The title text itself is what gets stored, under this pan's key.
    prefs::store(prefs::maxBandWidth[std::size_t(pan_)], title);
    // The slider's value, read after the new maximum is set, is sent again so the pan follows the
    // slider.
    if (panafall && usableMegahertz(slider->doubleValue())) {
        panafall->setBandwidth(static_cast<float>(slider->doubleValue()));
    }
}

// --- The split between the views.

void PanadapterController::adjustPanadapterViews() {
    if (!panSettings) {
        return;
    }
    // The share is a percentage given to the waterfall view.
    velmoraSDRWindow->viewSplit->setWaterfallShare(panSettings->showViewProportion());
}

void PanadapterController::viewSliderMoved() {
    panAdapterView->setResizing(true);
    waterFallView->setResizing(true);
    adjustPanadapterViews();
    // Each move bumps the counter, and the queued closure carries its own number. For example,
    // moves 5 and 6 are queued: when 5 runs the counter reads 6, so it is skipped, and only 6
    // finishes the move.
    const unsigned move = ++viewSliderMoves_;
    DispatchQueue::main()->async([weak = weak_from_this(), move] {
        const auto self = weak.lock();
        if (self && self->viewSliderMoves_ == move) {
            self->viewSliderDoneMoving();
        }
    });
}

void PanadapterController::viewSliderDoneMoving() {
    // Clears the resizing marks set in viewSliderMoved, then stores the share and redraws the
    // waterfall in full.
    panAdapterView->setResizing(false);
    waterFallView->setResizing(false);
    storeViewProportion();
    waterFallView->drawFullWaterfall();
}

void PanadapterController::dragPanadapterViews(double percent) {
    if (!panSettings || !std::isfinite(percent)) {
        return;
    }
    Slider* share = panSettings->viewProportion;
    // For example, a share of 30 dragged by -5 becomes 25. Unlike the share slider, the drag
    // stores the share at once rather than waiting for the moves to settle.
    share->setDoubleValue(share->doubleValue() + percent);
    adjustPanadapterViews();
    storeViewProportion();
}

void PanadapterController::storeViewProportion() {
    if (panSettings) {
        // The cast truncates the stored share: 33.7 is stored as 33.
        prefs::store(prefs::viewProportion[std::size_t(pan_)],
                     static_cast<int>(panSettings->viewProportion->doubleValue()));
    }
}

}  // namespace vm
