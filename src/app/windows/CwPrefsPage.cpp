/*
 * Builds the CW preferences tab as two groups side by side in one grid: the keyer on the left,
 * break-in and side tone on the right. Each row comes from the kit helpers, which make the widgets
 * with the object names given and are handed the members to fill, so nothing here holds state
 * beyond those pointers. sideToneSettings reads three of those sliders back, so it may only be
 * called after the constructor has filled them.
 */
#include "app/windows/CwPrefsPage.h"

#include "app/windows/WidgetKit.h"
#include "platform/ui/Slider.h"

namespace vm {

using namespace kit;

CwPrefsPage::CwPrefsPage(QWidget* parent) : PreferencesPage(parent) {
    auto* grid = new QGridLayout(this);
    // Row 0, column 0 of the page grid; the break-in group takes column 1 of the same row.
    auto* keyer = group(grid, 0, 0, QStringLiteral("Keyer"));
    // levelRow is given a slider member and its text member together, each with its own object
    // name.
    levelRow(keyer, this, QStringLiteral("Speed WPM"), radioCwSpeedSlider,
             QStringLiteral("radioCwSpeedSlider"), radioCwSpeedText,
             QStringLiteral("radioCwSpeedText"));
    levelRow(keyer, this, QStringLiteral("Pitch Hz"), radioCwPitchSlider,
             QStringLiteral("radioCwPitchSlider"), radioCwPitchText,
             QStringLiteral("radioCwPitchText"));
    radioCwIambicEnabledCheckBox =
        checkBox(this, QStringLiteral("radioCwIambicEnabledCheckBox"), QStringLiteral("Iambic"));
    radioCwIambicModePopup = popUp(this, QStringLiteral("radioCwIambicModePopup"), {"A", "B"});
    // An empty label leaves the check box and the A/B pop-up sharing an unlabelled row.
    row(keyer, {}, {radioCwIambicEnabledCheckBox, radioCwIambicModePopup});
    radioCwSwapPaddlesCheckBox = checkBox(this, QStringLiteral("radioCwSwapPaddlesCheckBox"),
                                          QStringLiteral("Swap paddles"));
    radioSyncCWXCheckBox =
        checkBox(this, QStringLiteral("radioSyncCWXCheckBox"), QStringLiteral("Sync CWX speed"));
    row(keyer, {}, {radioCwSwapPaddlesCheckBox, radioSyncCWXCheckBox});

    auto* breakIn = group(grid, 0, 1, QStringLiteral("Break-in and side tone"));
    radioCwBreakInCheckBox =
        checkBox(this, QStringLiteral("radioCwBreakInCheckBox"), QStringLiteral("Break-in"));
    row(breakIn, {}, {radioCwBreakInCheckBox});
    levelRow(breakIn, this, QStringLiteral("Delay ms"), radioCwBreakInDelaySlider,
             QStringLiteral("radioCwBreakInDelaySlider"), radioCwBreakInDelayText,
             QStringLiteral("radioCwBreakInDelayText"));
    radioCwSideToneEnabledCheckBox = checkBox(
        this, QStringLiteral("radioCwSideToneEnabledCheckBox"), QStringLiteral("Side tone"));
    row(breakIn, {}, {radioCwSideToneEnabledCheckBox});
    levelRow(breakIn, this, QStringLiteral("Side tone level"), radioCwSideToneGainSlider,
             QStringLiteral("radioCwSideToneGainSlider"), radioCwSideToneGainText,
             QStringLiteral("radioCwSideToneGainText"));
    radioCwSideTonePanSlider = slider(this, QStringLiteral("radioCwSideTonePanSlider"));
    row(breakIn, QStringLiteral("Side tone L/R"), {radioCwSideTonePanSlider});
    // Row 1 has no widgets, so stretching it takes up the spare height and keeps both groups at
    // the top.
    grid->setRowStretch(1, 1);
    // Equal stretch on both columns gives the two groups equal shares of any extra width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

CwPrefsPage::SideToneSettings CwPrefsPage::sideToneSettings() const {
    // Pitch keeps its fraction; speed and gain are truncated by the int casts, so a slider at 20.7
    // gives 20 WPM.
    return {radioCwPitchSlider->doubleValue(), int(radioCwSpeedSlider->doubleValue()),
            int(radioCwSideToneGainSlider->doubleValue())};
}

}  // namespace vm
