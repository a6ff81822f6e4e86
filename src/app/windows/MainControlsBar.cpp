/*
 * Builds the bar's two rows of controls. The station row holds the radio chooser and activity
 * light, transmit and tune, the split pop-up, and the volume and zoom steppers pushed to the
 * right. The VFO row holds the active slice's number, frequency, stepper and mode, then the
 * alternate slice's title, frequency and stepper, then the band buttons in a BandButtonGrid. The
 * helpers here make the row dividers and the frequency fields.
 */
#include "app/windows/MainControlsBar.h"

#include "app/windows/BandButtonGrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vm {

using namespace kit;

namespace {

// A sunken vertical line that separates groups within a row.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// scale enlarges the field's own font: 1.6 for the active frequency, 1.15 for the alternate.
TextField* frequencyField(QWidget* parent, const QString& name, double scale) {
    auto* field = textField(parent, name);
    QFont font = field->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(true);
    font.setStyleHint(QFont::Monospace);
    field->setFont(font);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The minimum width fits a full frequency in the widest form, 0000.000.000, plus 16 pixels for
    // the field's margins, so no digits are clipped.
    field->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("0000.000.000")) +
                           16);
    return field;
}

}  // namespace

MainControlsBar::MainControlsBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainControlsBar"));
    auto* rows = new QVBoxLayout(this);
    // Margins are left, top, right, bottom.
    rows->setContentsMargins(8, 6, 8, 4);
    rows->setSpacing(6);

    auto* station = new QHBoxLayout;
    radioPortNamePopUp = popUp(this, QStringLiteral("radioPortNamePopUp"));
    radioPortNamePopUp->setMinimumWidth(200);
    radioPortNamePopUp->setToolTip(QStringLiteral("No Radios on LAN"));
    // Until the operator chooses (or the last radio is opened again), nothing is chosen.
    radioPortNamePopUp->setPlaceholderText(QStringLiteral("Choose your radio"));
    pollButton = imageButton(this, QStringLiteral("pollButton"));
    pollButton->setFixedSize(22, 22);
    transmitButton = imageButton(this, QStringLiteral("transmitButton"), QStringLiteral("MOX"));
    transmitButton->setFixedSize(72, 30);
    // The MOX button's text is drawn white.
    QPalette onRed = transmitButton->palette();
    onRed.setColor(QPalette::ButtonText, Qt::white);
    transmitButton->setPalette(onRed);
    tuneButton = imageButton(this, QStringLiteral("tuneButton"));
    tuneButton->setFixedSize(26, 26);
    tuneButton->setToolTip(QStringLiteral("Tune"));
    // Both stay on while pressed: the radio transmits, or tunes, until they are pressed again.
    transmitButton->setCheckable(true);
    tuneButton->setCheckable(true);
    tuneModePopup = popUp(this, QStringLiteral("tuneModePopup"), {"Auto Tune", "Manual Tune"});
    // The titles are the split offsets; "Other" is a last choice after them.
    split_popup =
        popUp(this, QStringLiteral("split_popup"),
              {"Split Off", "1 kHz", "2 kHz", "3 kHz", "5 kHz", "10 kHz", "15 kHz", "Other"});
    volumeStepper = stepper(this, QStringLiteral("volumeStepper"), 0, 100, 1);
    // The range -1 to 1 gives each step only a direction, to zoom in or out.
    panBandwidthStepper = stepper(this, QStringLiteral("panBandwidthStepper"), -1, 1, 1);
    station->addWidget(new QLabel(QStringLiteral("Radio")));
    station->addWidget(radioPortNamePopUp);
    station->addWidget(pollButton);
    station->addWidget(divider(this));
    station->addWidget(transmitButton);
    station->addWidget(tuneButton);
    station->addWidget(new QLabel(QStringLiteral("Tune")));
    station->addWidget(tuneModePopup);
    station->addWidget(divider(this));
    station->addWidget(new QLabel(QStringLiteral("Split")));
    station->addWidget(split_popup);
    // The stretch pushes volume and zoom to the right end of the row.
    station->addStretch(1);
    station->addWidget(new QLabel(QStringLiteral("Volume")));
    station->addWidget(volumeStepper);
    station->addWidget(new QLabel(QStringLiteral("Zoom")));
    station->addWidget(panBandwidthStepper);
    rows->addLayout(station);

    auto* vfo = new QHBoxLayout;
    vfo_number = popUp(this, QStringLiteral("vfo_number"));
    vfo_number->setMinimumWidth(48);
    vfo_mhz = frequencyField(this, QStringLiteral("vfo_mhz"), 1.6);
    // The alternate stepper below has the same range of -1000 to 1000.
    vfoSteppir = stepper(this, QStringLiteral("vfoSteppir"), -1000, 1000, 1);
    vfo_mode = popUp(this, QStringLiteral("vfo_mode"));
    vfo_mode->setMinimumWidth(70);
    vfoAltText = label(this, QStringLiteral("vfoAltText"));
    vfoAltText->setMinimumWidth(16);
    vfo_alt_mhz = frequencyField(this, QStringLiteral("vfo_alt_mhz"), 1.15);
    vfoAltSteppir = stepper(this, QStringLiteral("vfoAltSteppir"), -1000, 1000, 1);
    vfo->addWidget(vfo_number);
    vfo->addWidget(vfo_mhz);
    vfo->addWidget(vfoSteppir);
    vfo->addWidget(vfo_mode);
    vfo->addWidget(divider(this));
    vfo->addWidget(vfoAltText);
    vfo->addWidget(vfo_alt_mhz);
    vfo->addWidget(vfoAltSteppir);
    vfo->addStretch(1);
    auto* bands = new BandButtonGrid(this);
    // Each button is named and titled from kBands: "40" gives band40Button, titled 40 with the
    // tool tip "40 m".
    for (std::size_t i = 0; i < kBands.size(); ++i) {
        const QString band = QString::fromLatin1(kBands[i]);
        auto* bandButton = button(this, QStringLiteral("band%1Button").arg(band), band);
        // Checkable, so the current band's button can show as on.
        bandButton->setCheckable(true);
        bandButton->setToolTip(QStringLiteral("%1 m").arg(band));
        bandButtons[i] = bandButton;
        bands->add(bandButton);
    }
    // A stretch of 0 keeps the grid at its own size after the row's stretch, centred in the row's
    // height.
    vfo->addWidget(bands, 0, Qt::AlignVCenter);
    rows->addLayout(vfo);
    // On screen from the start.
    fitPopUpsNow(*this);
}

}  // namespace vm
