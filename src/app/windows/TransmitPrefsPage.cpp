/*
 * Lays out the Transmit preferences tab as a two-column grid of group boxes. Power, Transmit
 * filter and Options run down the left, with Voice and a two-row Interlock box on the right. Each
 * kit helper creates a named widget and appends it as a new row of its group, with captions in
 * column 0 and controls from column 1. The widgets are stored in members for the friend
 * RadioControls to reach.
 */
#include "app/windows/TransmitPrefsPage.h"

#include "app/windows/WidgetKit.h"

namespace vm {

using namespace kit;

TransmitPrefsPage::TransmitPrefsPage(QWidget* parent) : PreferencesPage(parent) {
    auto* grid = new QGridLayout(this);

    auto* power = group(grid, 0, 0, QStringLiteral("Power"));
    // levelRow creates the slider and its read-only value field, writing them into powerSlider and
    // powerLevelText through its reference parameters.
    levelRow(power, this, QStringLiteral("RF power"), powerSlider, QStringLiteral("powerSlider"),
             powerLevelText, QStringLiteral("powerLevelText"));
    levelRow(power, this, QStringLiteral("Tune power"), atuPowerSlider,
             QStringLiteral("atuPowerSlider"), atuPowerLevelText,
             QStringLiteral("atuPowerLevelText"));
    levelRow(power, this, QStringLiteral("AM carrier"), amCarrierSlider,
             QStringLiteral("amCarrierSlider"), amCarrierLevelText,
             QStringLiteral("amCarrierLevelText"));
    // true makes a display-only value field: read-only, right-aligned, unfocusable and sized for a
    // signed six-digit number.
    radioMaxPowerLevelText = textField(this, QStringLiteral("radioMaxPowerLevelText"), true);
    row(power, QStringLiteral("Max power"), {radioMaxPowerLevelText});
    atuCheckBox = checkBox(this, QStringLiteral("atuCheckBox"), QStringLiteral("ATU memories"));
    txCheckBox = checkBox(this, QStringLiteral("txCheckBox"), QStringLiteral("Transmit allowed"));
    // An empty caption leaves column 0 blank, so the check boxes line up under the controls of the
    // rows above.
    row(power, {}, {atuCheckBox, txCheckBox});

    auto* filter = group(grid, 1, 0, QStringLiteral("Transmit filter"));
    // The three-argument stepper sets only the increment, 50, and no range.
    transmitFilterLoStepper = stepper(this, QStringLiteral("transmitFilterLoStepper"), 50);
    transmitFilterLoText = textField(this, QStringLiteral("transmitFilterLoText"), true);
    transmitFilterHiStepper = stepper(this, QStringLiteral("transmitFilterHiStepper"), 50);
    transmitFilterHiText = textField(this, QStringLiteral("transmitFilterHiText"), true);
    row(filter, QStringLiteral("Low Hz"), {transmitFilterLoStepper, transmitFilterLoText});
    row(filter, QStringLiteral("High Hz"), {transmitFilterHiStepper, transmitFilterHiText});

    auto* options = group(grid, 2, 0, QStringLiteral("Options"));
    txInWaterfallCheckBox = checkBox(this, QStringLiteral("txInWaterfallCheckBox"),
                                     QStringLiteral("Show transmit in the waterfall"));
    txDaxEnabledCheckBox =
        checkBox(this, QStringLiteral("txDaxEnabledCheckBox"), QStringLiteral("DAX transmit"));
    fullDuplexEnabledCheckBox =
        checkBox(this, QStringLiteral("fullDuplexEnabledCheckBox"), QStringLiteral("Full duplex"));
    radioBinauralRxCheckBox = checkBox(this, QStringLiteral("radioBinauralRxCheckBox"),
                                       QStringLiteral("Binaural receive"));
    for (CheckBox* box : {txInWaterfallCheckBox, txDaxEnabledCheckBox, fullDuplexEnabledCheckBox,
                          radioBinauralRxCheckBox}) {
        row(options, {}, {box});
    }

    auto* voice = group(grid, 0, 1, QStringLiteral("Voice"));
    radioVoxEnabledCheckBox =
        checkBox(this, QStringLiteral("radioVoxEnabledCheckBox"), QStringLiteral("VOX"));
    row(voice, {}, {radioVoxEnabledCheckBox});
    levelRow(voice, this, QStringLiteral("VOX level"), radioVoxLevelSlider,
             QStringLiteral("radioVoxLevelSlider"), radioVoxLevelText,
             QStringLiteral("radioVoxLevelText"));
    levelRow(voice, this, QStringLiteral("VOX delay"), radioVoxDelaySlider,
             QStringLiteral("radioVoxDelaySlider"), radioVoxDelayText,
             QStringLiteral("radioVoxDelayText"));
    radioSpeechProcCheckBox =
        checkBox(this, QStringLiteral("radioSpeechProcCheckBox"), QStringLiteral("Processor"));
    radioSpeechProcPopup =
        popUp(this, QStringLiteral("radioSpeechProcPopup"), {"NOR", "DX", "DX+"});
    row(voice, {}, {radioSpeechProcCheckBox, radioSpeechProcPopup});
    radioCompanderEnabledCheckBox =
        checkBox(this, QStringLiteral("radioCompanderEnabledCheckBox"), QStringLiteral("On"));
    // The compander's On box is passed as the extra widget, so it sits in a third column after the
    // level field instead of on a row of its own.
    levelRow(voice, this, QStringLiteral("Compander"), radioCompanderLevelSlider,
             QStringLiteral("radioCompanderLevelSlider"), radioCompanderLevelText,
             QStringLiteral("radioCompanderLevelText"), radioCompanderEnabledCheckBox);

    // Row span 2 lets Interlock reach down beside both Transmit filter and Options.
    auto* interlock = group(grid, 1, 1, QStringLiteral("Interlock"), 2);
    radioTxDelayText = textField(this, QStringLiteral("radioTxDelayText"));
    radioTxDelayText->setMaximumWidth(80);
    row(interlock, QStringLiteral("TX delay ms"), {radioTxDelayText});
    radioAccTxDelayCheckBox =
        checkBox(this, QStringLiteral("radioAccTxDelayCheckBox"), QStringLiteral("ACC TX"));
    radioAccTxDelayText = textField(this, QStringLiteral("radioAccTxDelayText"));
    radioAccTxDelayText->setMaximumWidth(80);
    row(interlock, {}, {radioAccTxDelayCheckBox, radioAccTxDelayText});
    // Object names and titles are numbered from 1, so index 0 holds radioTx1EnabledCheckBox titled
    // TX1.
    for (int i = 0; i < 3; ++i) {
        txEnabledCheckBoxes[i] =
            checkBox(this, QStringLiteral("radioTx%1EnabledCheckBox").arg(i + 1),
                     QStringLiteral("TX%1").arg(i + 1));
        txDelayTexts[i] = textField(this, QStringLiteral("radioTx%1DelayText").arg(i + 1));
        txDelayTexts[i]->setMaximumWidth(80);
        row(interlock, {}, {txEnabledCheckBoxes[i], txDelayTexts[i]});
    }
    pttSourceTitle = label(this, QStringLiteral("pttSourceTitle"), QStringLiteral("PTT source"));
    pttSourceText = label(this, QStringLiteral("pttSourceText"));
    // Only the title is hidden; the source text stays visible in column 1.
    pttSourceTitle->hide();
    interlock->addWidget(pttSourceTitle, interlock->rowCount(), 0);
    // The addWidget above placed the title on a new row and so raised rowCount by one; rowCount()
    // - 1 puts the text on that same row.
    interlock->addWidget(pttSourceText, interlock->rowCount() - 1, 1);
    // Row 3 lies below the lowest group, so it takes all spare height and keeps the groups packed
    // at the top. The equal column stretches split the width evenly between the two columns.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

}  // namespace vm
