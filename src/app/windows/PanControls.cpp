/*
 * Builds the display controls of one panadapter and gives the suffix of a pan index's outlet
 * names. The constructor makes every control under a name carrying that suffix and tags each
 * widget with the pan index. It then lays them out in two rows, the spectrum's over the
 * waterfall's, each captioned through `stacked`. It ends in the no-pan state that showNoPan also
 * restores when a pan goes: empty fields, sliders at their minimum, switches off and no preamp
 * pop-up.
 */
#include "app/windows/PanControls.h"

#include <QHBoxLayout>

namespace vm {

using namespace kit;

QString panSuffix(int pan) { return pan == 0 ? QString() : QString::number(pan); }

namespace {

// Gap between neighbouring controls, the same in both rows.
constexpr int kSpacing = 8;

// A caption over a control and its value field, so that a row of them reads like a console.
QWidget* stacked(QWidget* parent, const QString& caption, QWidget* control,
                 QWidget* value = nullptr) {
    auto* box = new QWidget(parent);
    // The caption spans both columns of row 0. The control sits under it at column 0, and the
    // value field, if given, sits at column 1.
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    auto* title = new QLabel(caption, box);
    QFont small = title->font();
    // The caption's font is nine tenths of the label's own point size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    title->setFont(small);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(control, 1, 0);
    if (value) {
        grid->addWidget(value, 1, 1);
    }
    return box;
}

}  // namespace

PanControls::PanControls(int pan, QWidget* parent) : QWidget(parent), pan_(pan) {
    const QString suffix = panSuffix(pan);
    setObjectName(outletName("panControls%s", suffix));
    // Substitutes the pan's suffix for "%s": for pan 1, "minDbmSlider%s" becomes "minDbmSlider1".
    auto name = [&suffix](const char* pattern) { return outletName(pattern, suffix); };

    bandText = entryField(this, name("bandText%s"), 3);
    bandwidthSlider = slider(this, name("bandwidthSlider%s"), kNarrowestSpan, kWidestSpan);
    bandwidthText = entryField(this, name("bandwidthText%s"), 3);
    // The floor's range (-180 to -90 dBm) and the top's (-100 to 20 dBm) overlap between -100 and
    // -90.
    minDbmSlider = slider(this, name("minDbmSlider%s"), -180, -90);
    minDbmText = entryField(this, name("minDbmText%s"), 0);
    maxDbmSlider = slider(this, name("maxDbmSlider%s"), -100, 20);
    maxDbmText = entryField(this, name("maxDbmText%s"), 0);
    averageSlider = slider(this, name("averageSlider%s"), 0, 100);
    averageText = entryField(this, name("averageText%s"), 0);
    fpsSlider = slider(this, name("fpsSlider%s"), 1, 30);
    fpsText = entryField(this, name("fpsText%s"), 0);
    preAmpListPopup = popUp(this, name("preAmpListPopup%s"));
    wnbButton = imageButton(this, name("wnbButton%s"), QStringLiteral("WNB"));
    wnbButton->setCheckable(true);
    wnbLevelSlider = slider(this, name("wnbLevelSlider%s"), 0, 100);
    wnbLevelText = entryField(this, name("wnbLevelText%s"), 0);
    autoBlackEnabledCheckBox =
        checkBox(this, name("autoBlackEnabledCheckBox%s"), QStringLiteral("Auto"));
    blackLevelSlider = slider(this, name("blackLevelSlider%s"), 0, 100);
    blackLevelText = entryField(this, name("blackLevelText%s"), 0);
    colorGainSlider = slider(this, name("colorGainSlider%s"), 0, 100);
    colorGainText = entryField(this, name("colorGainText%s"), 0);
    lineDurationSlider = slider(this, name("lineDurationSlider%s"), 1, 100);
    lineDurationText = entryField(this, name("lineDurationText%s"), 0);
    waterfallFpsText = textField(this, name("waterfallFpsText%s"));
    waterfallFpsText->setReadOnly(true);
    // findChildren searches recursively, so widgets inside the controls are tagged too. It runs
    // before the caption boxes and rows are made, so those carry no tag.
    for (QWidget* control : findChildren<QWidget*>()) {
        control->setProperty("tag", pan);
    }

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 4, 8, 6);
    rows->setSpacing(4);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(kSpacing);
    rows->addLayout(layout);
    layout->addWidget(stacked(this, QStringLiteral("Centre MHz"), bandText));
    layout->addWidget(stacked(this, QStringLiteral("Span MHz"), bandwidthSlider, bandwidthText), 2);
    layout->addWidget(stacked(this, QStringLiteral("Floor dBm"), minDbmSlider, minDbmText), 1);
    layout->addWidget(stacked(this, QStringLiteral("Top dBm"), maxDbmSlider, maxDbmText), 1);
    layout->addWidget(stacked(this, QStringLiteral("Average"), averageSlider, averageText), 1);
    layout->addWidget(stacked(this, QStringLiteral("Frames/s"), fpsSlider, fpsText), 1);
    QWidget* preamp = stacked(this, QStringLiteral("Preamp dB"), preAmpListPopup);
    showWhileAnyShown(preamp, {preAmpListPopup});
    layout->addWidget(preamp);
    auto* wnb = new QWidget(this);
    auto* wnbRow = new QHBoxLayout(wnb);
    wnbRow->setContentsMargins(0, 0, 0, 0);
    wnbRow->addWidget(wnbButton);
    wnbRow->addWidget(wnbLevelSlider, 1);
    // The WNB button and its level slider share one row that stands as the box's control, with the
    // level text as its value.
    layout->addWidget(stacked(this, QStringLiteral("Wideband blanker"), wnb, wnbLevelText), 1);

    // The waterfall's own controls, under those of the spectrum.
    auto* waterfall = new QHBoxLayout;
    waterfall->setSpacing(kSpacing);
    rows->addLayout(waterfall);
    auto* black = new QWidget(this);
    auto* blackRow = new QHBoxLayout(black);
    blackRow->setContentsMargins(0, 0, 0, 0);
    blackRow->addWidget(autoBlackEnabledCheckBox);
    blackRow->addWidget(blackLevelSlider, 1);
    waterfall->addWidget(stacked(this, QStringLiteral("Waterfall black"), black, blackLevelText),
                         2);
    waterfall->addWidget(
        stacked(this, QStringLiteral("Colour gain"), colorGainSlider, colorGainText), 1);
    waterfall->addWidget(
        stacked(this, QStringLiteral("Line ms"), lineDurationSlider, lineDurationText), 1);
    waterfall->addWidget(stacked(this, QStringLiteral("Waterfall rate"), waterfallFpsText));
    // These are the same nine sliders that showNoPan resets.
    for (Slider* control :
         {bandwidthSlider, minDbmSlider, maxDbmSlider, averageSlider, fpsSlider, wnbLevelSlider,
          blackLevelSlider, colorGainSlider, lineDurationSlider}) {
        // Short at the main window's smallest width, longer as the window widens.
        control->setMinimumWidth(40);
    }
    // Called before the pop-ups are fitted, so the first fit sees the no-pan state, with an empty
    // and hidden preamp list.
    showNoPan();
    // On screen from the start.
    fitPopUpsNow(*this);
}

void PanControls::showNoPan() {
    for (TextField* field :
         {bandText, bandwidthText, minDbmText, maxDbmText, averageText, fpsText, wnbLevelText,
          blackLevelText, colorGainText, lineDurationText, waterfallFpsText}) {
        // An empty string, not zero, so a field shows nothing until a pan fills it.
        field->setStringValue({});
    }
    for (Slider* control :
         {bandwidthSlider, minDbmSlider, maxDbmSlider, averageSlider, fpsSlider, wnbLevelSlider,
          blackLevelSlider, colorGainSlider, lineDurationSlider}) {
        // Each slider goes to its own minimum: span to kNarrowestSpan (0.01), floor to -180, frame
        // rate to 1.
        control->setDoubleValue(control->minValue());
    }
    wnbButton->setState(false);
    autoBlackEnabledCheckBox->setState(false);
    // Shown once a pan reports gain steps to choose from.
    preAmpListPopup->clear();
    preAmpListPopup->hide();
}

}  // namespace vm
