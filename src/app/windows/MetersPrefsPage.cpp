/*
 * Lays out a meters preferences page: a pop-up that chooses a group of meters, and a grid of 28
 * level indicators with labels, all hidden at first. Slots are numbered 1 to 28. showMeterSlot
 * shows and fills one indicator and its label, clearMeterSlot hides and empties them, and both
 * ignore numbers outside that range. The pop-up's choice is stored under a preference, and every
 * action on it reports its title through meterPanelPopUpChanged.
 */
#include "app/windows/MetersPrefsPage.h"

#include "app/windows/WidgetKit.h"
#include "platform/ui/LevelIndicator.h"
#include "platform/ui/PopUpButton.h"

#include <QVBoxLayout>

namespace vm {

using namespace kit;

MetersPrefsPage::MetersPrefsPage(QWidget* parent) : PreferencesPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* source = new QHBoxLayout;
    meterPanelPopUp = popUp(this, QStringLiteral("meterPanelPopUp"),
                            {"Codec", "Transmit", "Slice", "Radio", "Amplifier"});
    source->addWidget(new QLabel(QStringLiteral("Meters of")));
    source->addWidget(meterPanelPopUp);
    source->addStretch(1);
    layout->addLayout(source);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < 28; ++i) {
        meters[i] = levelIndicator(this, QStringLiteral("meter_%1").arg(i + 1));
        meters[i]->setMinimumWidth(160);
        meters[i]->hide();
        meterLabels[i] = label(this, QStringLiteral("meter_%1_Label").arg(i + 1));
        meterLabels[i]->setMinimumWidth(200);
        // Slots 1 to 14 fill grid columns 0 and 1, and slots 15 to 28 fill columns 2 and 3. For
        // example, i = 20 goes to row 6, columns 2 and 3.
        const int column = (i / 14) * 2;
        grid->addWidget(meters[i], i % 14, column);
        grid->addWidget(meterLabels[i], i % 14, column + 1);
    }
    // Only the two label columns take spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    stored_.popUp(meterPanelPopUp, prefs::meterPanelPopup);
    connect(meterPanelPopUp, &PopUpButton::action, this,
            [this] { meterPanelPopUpChanged(meterPanelPopUp->title()); });
}

// The selected index plus one, so Codec gives 1 and Amplifier gives 5.
int MetersPrefsPage::meterSource() const { return meterPanelPopUp->indexOfSelectedItem() + 1; }

void MetersPrefsPage::showMeterSlot(int slot, double bar, const QString& text,
                                    const QString& toolTip) {
    // Slots are 1-based: slot 1 is meters[0], and 0 or 29 returns doing nothing.
    if (slot < 1 || slot > int(meters.size())) {
        return;
    }
    LevelIndicator* meter = meters[std::size_t(slot - 1)];
    meter->show();
    meter->setDoubleValue(bar);
    meter->setToolTip(toolTip);
    meterLabels[std::size_t(slot - 1)]->setText(text);
}

void MetersPrefsPage::clearMeterSlot(int slot) {
    if (slot < 1 || slot > int(meters.size())) {
        return;
    }
    meters[std::size_t(slot - 1)]->hide();
    meterLabels[std::size_t(slot - 1)]->clear();
}

}  // namespace vm

#include "moc_MetersPrefsPage.cpp"
