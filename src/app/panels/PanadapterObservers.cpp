// The panadapter observers: the pan's display controls, its tab label and its gain pop-up follow
// the panafall the pan shows, and the waterfall view follows that panafall's waterfall. Nothing
// here sends to the radio.
#include "app/control/PanGainSteps.h"
#include "app/panels/PanadapterController.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanSettingsPage.h"
#include "app/windows/PanTabTitles.h"
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "display/views/WaterFallView.h"
#include "platform/core/Log.h"
#include "session/PanNames.h"

#include <fmt/format.h>

namespace vm {

namespace {

// A level shown by its slider and, in `format`, by its text field.
void showLevel(PanControls& controls, double value, const char* format,
               Slider* PanControls::*slider, TextField* PanControls::*text) {
    (controls.*slider)->setDoubleValue(value);
    (controls.*text)->setStringValue(fmt::format(fmt::runtime(format), value));
}

// A count shown by its slider and its text field.
void showCount(PanControls& controls, int value, Slider* PanControls::*slider,
               TextField* PanControls::*text) {
    (controls.*slider)->setIntValue(value);
    (controls.*text)->setIntValue(value);
}

}  // namespace

// The panafall's link to its waterfall is announced as its `waterfallId`, which the link sets.
const KeyTable<PanadapterController, Panafall>& PanadapterController::panafallKeyTable() {
    using C = PanadapterController;
    // Each row pairs a Panafall property with the handler run when that property changes. The
    // table is a function-local static, so it is built once, on the first call, and C++ makes that
    // first initialization safe even if two threads call at once.
    static const KeyTable<C, Panafall> kRows = {
        {&Panafall::waterfallId, &C::waterfallChanged},
        {&Panafall::center, &C::centerChanged},
        {&Panafall::bandwidth, &C::bandwidthChanged},
        {&Panafall::panDimensions, &C::panDimensionsChanged},
        {&Panafall::minDbm, &C::minDbmChanged},
        {&Panafall::maxDbm, &C::maxDbmChanged},
        {&Panafall::average, &C::averageChanged},
        {&Panafall::fps, &C::fpsChanged},
        {&Panafall::preAmpList, &C::preAmpListChanged},
        {&Panafall::rfGain, &C::rfGainChanged},
        {&Panafall::band, &C::bandChanged},
        {&Panafall::wnb, &C::wnbChanged},
        {&Panafall::wnbLevel, &C::wnbLevelChanged},
        {&Panafall::droppedFrames, &C::droppedFramesChanged},
        {&Panafall::wnbUpdating, &C::wnbUpdatingChanged},
        {&Panafall::daxIQ, &C::daxIqChanged},
    };
    // The reference is to the static table, so it stays valid for the rest of the program and
    // callers may keep it.
    return kRows;
}

// These rows name WaterFallView's own handlers, not this controller's, so waterfall changes go
// straight to the view without passing through the pan's controls.
const KeyTable<WaterFallView, Waterfall>& PanadapterController::waterfallKeyTable() {
    static const KeyTable<WaterFallView, Waterfall> kRows = {
        {&Waterfall::colorGain, &WaterFallView::colorGainChanged},
        {&Waterfall::blackLevel, &WaterFallView::blackLevelChanged},
        {&Waterfall::autoBlack, &WaterFallView::autoBlackChanged},
        {&Waterfall::lineDuration, &WaterFallView::lineDurationChanged},
    };
    return kRows;
}

// Gives the controls only for the panafall this controller shows, compared by pointer identity, so
// a change on another pan's panafall updates nothing here. A null pan is logged as the handler's
// name plus Error and also gives null, so a non-null result means the pan exists and is the shown
// one.
PanControls* PanadapterController::shownControls(const std::shared_ptr<Panafall>& pan,
                                                 const char* handler) const {
    if (!pan) {
        log("{}:Error", handler);
        return nullptr;
    }
    return pan == panafall ? panControls : nullptr;
}

void PanadapterController::centerChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    PanControls* controls = shownControls(pan, "centerChanged");
    // The debug log fires for any non-null pan, shown or not; only the control update below waits
    // on the shown check.
    if (pan && debugEnabled()) {
        log("thisPanafall:{} centerChanged:[{}]", pan->band().value_or(""),
            pan->center().value_or(0));
    }
    if (controls) {
        // The band text field gets the center to three decimals: 14.074 shows as 14.074, 7 as
        // 7.000, and a center not yet known as 0.000.
        controls->bandText->setStringValue(fmt::format("{:0.3f}", pan->center().value_or(0)));
    }
}

void PanadapterController::minDbmChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    // The text rounds to a whole number while the slider keeps the full value: a floor of -120.4
    // puts the slider at -120.4 and the text at -120.
    if (PanControls* controls = shownControls(pan, "minDbmChanged")) {
        showLevel(*controls, pan->minDbm().value_or(0), "{:0.0f}", &PanControls::minDbmSlider,
                  &PanControls::minDbmText);
    }
}

void PanadapterController::maxDbmChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    if (PanControls* controls = shownControls(pan, "maxDbmChanged")) {
        showLevel(*controls, pan->maxDbm().value_or(0), "{:0.0f}", &PanControls::maxDbmSlider,
                  &PanControls::maxDbmText);
    }
}

void PanadapterController::bandwidthChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    if (PanControls* controls = shownControls(pan, "bandwidthChanged")) {
        // A bandwidth not yet known counts as 0 and is handed to holdSpan as such; holdSpan runs
        // only for the shown pan, and before the controls are updated.
        const double span = pan->bandwidth().value_or(0);
        holdSpan(span);
        // Shown to three decimals, so 0.2 reads 0.200.
        showLevel(*controls, span, "{:0.3f}", &PanControls::bandwidthSlider,
                  &PanControls::bandwidthText);
    }
}

void PanadapterController::fpsChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    PanControls* controls = shownControls(pan, "fpsChanged");
    if (pan && debugEnabled()) {
        log("fpsChanged:thisPanafall:[{}] fps:[{}]", pan->streamId(), pan->fps().value_or(0));
    }
    if (controls) {
        showCount(*controls, pan->fps().value_or(0), &PanControls::fpsSlider,
                  &PanControls::fpsText);
    }
}

void PanadapterController::averageChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    if (PanControls* controls = shownControls(pan, "averageChanged")) {
        showCount(*controls, pan->average().value_or(0), &PanControls::averageSlider,
                  &PanControls::averageText);
    }
}

void PanadapterController::wnbLevelChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    PanControls* controls = shownControls(pan, "wnbLevelChanged");
    if (pan && debugEnabled()) {
        log("wnbLevelChanged:thisPanafall:[{}] wnbLevel:[{}]", pan->streamId(),
            pan->wnbLevel().value_or(0));
    }
    if (controls) {
        showCount(*controls, pan->wnbLevel().value_or(0), &PanControls::wnbLevelSlider,
                  &PanControls::wnbLevelText);
    }
}

void PanadapterController::wnbChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    PanControls* controls = shownControls(pan, "wnbChanged");
    if (pan && debugEnabled()) {
        log("wnbChanged:thisPanafall:[{}] wnb:[{}]", pan->streamId(),
            int(pan->wnb().value_or(false)));
    }
    if (controls) {
        // A wnb value not yet known shows the button off.
        controls->wnbButton->setState(pan->wnb().value_or(false));
    }
}

void PanadapterController::preAmpListChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    PanControls* controls = shownControls(pan, "preAmpListChanged");
    if (pan && debugEnabled()) {
        // The list is copied only when debugging; an absent list logs a count of 0 and an empty
        // list.
        const TextList list = pan->preAmpList().value_or(TextList{});
        log("preAmpListChanged:thisPanafall:[{}] count:[{}] preAmpList:[{}]", pan->streamId(),
            list.size(), fmt::join(list, ","));
    }
    if (controls) {
        // A new list rebuilds the whole pop-up, including whether it is shown and which gain is
        // selected; rfGainChanged below only moves the selection.
        loadGainPopup(controls->preAmpListPopup, pan);
    }
}

void PanadapterController::rfGainChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    if (PanControls* controls = shownControls(pan, "rfGainChanged")) {
        // The item is found by title, the gain written as a decimal integer: a gain of 10 looks
        // for 10, and a gain not yet known looks for 0.
        controls->preAmpListPopup->selectItemWithTitleIfPresent(
            std::to_string(pan->rfGain().value_or(0)));
    }
}

void PanadapterController::loadGainPopup(PopUpButton* popup, const std::shared_ptr<Panafall>& pan) {
    // With no pop-up or no pan the pop-up is left as it was, not cleared.
    if (!popup || !pan) {
        return;
    }
    // Cleared first so no item of an earlier list stays, and a pop-up hidden below is left empty.
    popup->clear();
    const TextList list = pan->preAmpList().value_or(TextList{});
    const lookups::GainSteps steps = lookups::panGainSteps(list);
    // panGainSteps decides from the radio's list whether the pop-up appears at all and which
    // titles it holds.
    if (!steps.shown) {
        popup->hide();
        return;
    }
    popup->show();
    if (steps.selectGain && debugEnabled()) {
        log("loadGainPopup:low:{} high:{} step:{}", list[0], list[1], list[2]);
    }
    for (const auto& item : steps.items) {
        popup->addItem(QString::fromStdString(item));
    }
    // Only the pan's own gain is shown as selected.
    popup->selectItemAtIndex(-1);
    // Without selectGain the pop-up keeps no selection.
    if (steps.selectGain) {
        popup->selectItemWithTitleIfPresent(std::to_string(pan->rfGain().value_or(0)));
    }
}

void PanadapterController::bandChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    // A null pan and a pan whose band is not yet known both count as errors and stop here.
    if (!pan || !pan->band()) {
        log("bandChanged:Error");
        return;
    }
    const std::string band = *pan->band();
    // Logged for any pan, before the shown check.
    if (debugEnabled()) {
        log("bandChanged:[{}]", band);
    }
    if (pan != panafall) {
        return;
    }
    // The title goes on this controller's pan_, not on the panafall. A band starting with X is
    // passed to xvtrNameForXKey for its title; any other band gets a trailing M, so 20 becomes 20
    // M.
    around_.tabs.setPanTabTitle(pan_,
                                QString::fromStdString(!band.empty() && band.front() == 'X'
                                                           ? around_.names.xvtrNameForXKey(band)
                                                           : band + " M"));
}

void PanadapterController::daxIqChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    if (!pan) {
        log("daxIqChanged:Error");
        return;
    }
    // Channel 0, or a channel not yet known, selects the None item; channel 2 selects the item
    // titled 2.
    const int channel = pan->daxIQ().value_or(0);
    if (debugEnabled()) {
        log("daxIqChanged:[{}]", channel);
    }
    // This goes to the settings page's pop-up rather than to panControls, but still only for the
    // shown panafall.
    if (pan == panafall) {
        panSettings->daxIqPopup->selectItemWithTitleIfPresent(
            channel == 0 ? "None" : std::to_string(channel));
    }
}

// --- Values only written to the debug log

void PanadapterController::wnbUpdatingChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    // The handlers from here on touch no control: a null pan is always logged, anything else only
    // when debugging.
    if (!pan) {
        log("wnbUpdatingChanged:Error");
    } else if (debugEnabled()) {
        log("wnbUpdatingChanged:thisPanafall:[{}] wnbUpdating:[{}]", pan->streamId(),
            int(pan->wnbUpdating().value_or(false)));
    }
}

void PanadapterController::waterfallChanged(const std::shared_ptr<Panafall>& pan, const Change*) {
    if (!pan) {
        log("waterfallChanged:Error");
    } else if (debugEnabled()) {
        const auto waterfall = pan->waterfall();
        // A panafall with no waterfall logs an empty stream id instead of dereferencing null.
        log("waterfallChanged:waterfall.streamId:[{}]", waterfall ? waterfall->streamId() : "");
    }
}

void PanadapterController::panDimensionsChanged(const std::shared_ptr<Panafall>& pan,
                                                const Change*) {
    if (!pan) {
        log("panDimensionsChanged:Error");
    } else if (debugEnabled()) {
        // panDimensions gives a size directly, with no not-yet-known case to default.
        const PanSize size = pan->panDimensions();
        log("panDimensionsChanged:width:[{}] height:[{}]", size.width, size.height);
    }
}

void PanadapterController::droppedFramesChanged(const std::shared_ptr<Panafall>& pan,
                                                const Change*) {
    if (!pan) {
        log("droppedFramesChanged:Error");
    } else if (debugEnabled()) {
        log("droppedFramesChanged:[{}]", pan->droppedFrames());
    }
}

}  // namespace vm
