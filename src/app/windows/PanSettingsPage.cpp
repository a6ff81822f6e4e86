/*
 * Builds one pan's settings page: a waterfall-share slider with its text field, pop-ups for the
 * widest span and the DAX IQ channel, tick-count sliders for both axes, and three colour wells.
 * Each control is named with the pan's suffix, tagged with the pan index and placed in one
 * labelled row. showViewProportion reads the share slider, cuts the value to whole percent, writes
 * that number to the text field and returns it.
 */
#include "app/windows/PanSettingsPage.h"

#include "app/windows/PanControls.h"
#include "platform/ui/ColorWell.h"

#include <fmt/format.h>

namespace vm {

using namespace kit;

namespace {

// The grid divides by the tick count less one: two ticks are one division.
constexpr double kMinTicks = 2;
constexpr double kMaxTicks = 20;

}  // namespace

int PanSettingsPage::showViewProportion() {
    // The cast truncates toward zero, so a slider at 37.8 shows and returns 37.
    const int share = static_cast<int>(viewProportion->doubleValue());
    viewProportionText->setIntValue(share);
    return share;
}

PanSettingsPage::PanSettingsPage(int pan, QWidget* parent) : QWidget(parent), pan_(pan) {
    const QString suffix = panSuffix(pan);
    setObjectName(outletName("panSettings%s", suffix));
    auto name = [&suffix](const char* pattern) { return outletName(pattern, suffix); };
    viewProportion = slider(this, name("viewProportion%s"), 0, 100);
    viewProportion->setMinimumWidth(200);
    viewProportionText = textField(this, name("viewProportionText%s"), true);
    maxBandwidthPopup = popUp(this, name("maxBandwidthPopup%s"));
    // The channel pop-up offers None and then 1 to 4.
    daxIqPopup = popUp(this, name("daxIqPopup%s"), {"None", "1", "2", "3", "4"});
    // Both axes take the same range, 2 to 20 ticks.
    verticalAxisTicksSlider = slider(this, name("verticalAxisTicksSlider%s"), kMinTicks, kMaxTicks);
    horizontalAxisTicksSlider =
        slider(this, name("horizontalAxisTicksSlider%s"), kMinTicks, kMaxTicks);
    // The wells are made by hand rather than through a kit helper, and each is named with the
    // pan's suffix like the other controls.
    const auto well = [this, &name](const char* pattern) {
        auto* made = new ColorWell(this);
        made->setObjectName(name(pattern));
        return made;
    };
    fftColorWell = well("fftColorWell%s");
    filterColorWell = well("filterColorWell%s");
    tnfColorWell = well("tnfColorWell%s");
    // The tags are set before the grid exists, so only the controls and their inner widgets carry
    // the pan index.
    for (QWidget* control : findChildren<QWidget*>()) {
        control->setProperty("tag", pan);
    }
    auto* grid = new QGridLayout(this);
    row(grid, QStringLiteral("Waterfall share %"), {viewProportion, viewProportionText});
    row(grid, QStringLiteral("Widest span MHz"), {maxBandwidthPopup});
    row(grid, QStringLiteral("DAX IQ channel"), {daxIqPopup});
    row(grid, QStringLiteral("Level grid lines"), {verticalAxisTicksSlider});
    row(grid, QStringLiteral("Frequency grid lines"), {horizontalAxisTicksSlider});
    row(grid, QStringLiteral("Spectrum fill"), {fftColorWell});
    row(grid, QStringLiteral("Filter passband"), {filterColorWell});
    row(grid, QStringLiteral("Notch filters"), {tnfColorWell});
    // Spare space goes to column 3 and to an empty row after the last one, so the rows keep their
    // natural size at the top of the page.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(grid->rowCount(), 1);
}

}  // namespace vm
