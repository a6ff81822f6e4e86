/*
 * Builds one equalizer panel of eight bands: a check box across the top, then for each band a
 * value field, a vertical slider from -10 to 10 and the band's name, in one column. Every object
 * name carries the type, so several panels made from this class keep distinct names: band 3's
 * slider is eq_<type>_slider3.
 */
#include "app/windows/EqualizerPanel.h"

namespace vm {

using namespace kit;

EqualizerPanel::EqualizerPanel(const QString& type, const QString& title, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("eq_%1_panel").arg(type));
    auto* grid = new QGridLayout(this);
    checkbox = checkBox(this, QStringLiteral("eq_%1_checkbox").arg(type), title);
    // The check box spans all eight band columns of row 0.
    grid->addWidget(checkbox, 0, 0, 1, 8);
    // Eight bands, matching the sizes of kBandNames and the band arrays.
    for (int band = 0; band < 8; ++band) {
        sliders[band] = slider(this, QStringLiteral("eq_%1_slider%2").arg(type).arg(band), -10, 10,
                               Qt::Vertical);
        sliders[band]->setMinimumHeight(140);
        values[band] = textField(this, QStringLiteral("eq_%1_val%2").arg(type).arg(band), true);
        values[band]->setFixedWidth(44);
        // The radio names its bands when the equalizer is bound; these are the names it uses.
        static const char* const kBandNames[] = {"63 Hz", "125 Hz", "250 Hz", "500 Hz",
                                                 "1 kHz", "2 kHz",  "4 kHz",  "8 kHz"};
        labels[band] = label(this, QStringLiteral("eq_%1_label%2").arg(type).arg(band),
                             QString::fromLatin1(kBandNames[band]));
        labels[band]->setAlignment(Qt::AlignCenter);
        // Rows 1 to 3 stack value, slider and name, each centred in its band's column.
        grid->addWidget(values[band], 1, band, Qt::AlignHCenter);
        grid->addWidget(sliders[band], 2, band, Qt::AlignHCenter);
        grid->addWidget(labels[band], 3, band, Qt::AlignHCenter);
    }
}

}  // namespace vm
