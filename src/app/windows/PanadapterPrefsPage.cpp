/*
 * Builds the Panadapters preferences page: a tab for each pan, with a group of four display check
 * boxes below the tabs. Each tab is a PanSettingsPage, and its span pop-up is filled from
 * kMaxBandwidths. The constructor registers every pan's pop-up and slider, the tab view and the
 * four boxes with stored_, which sets them from their keys when the page is restored. The
 * connections at its end carry the operator's clicks to the page's signals. The accessors read the
 * controls live, so a caller gets whatever is shown at the moment it asks.
 */
#include "app/windows/PanadapterPrefsPage.h"

#include "app/windows/PanSettingsPage.h"
#include "app/windows/WidgetKit.h"
#include "radio/ClientLimits.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace vm {

using namespace kit;

namespace {

// The widest spans offered, in MHz, narrowest first. With nothing stored the widest is chosen: a
// narrower default would keep the span slider from reaching the span a radio starts its pans at.
const QStringList kMaxBandwidths{"0.01", "0.05", "0.5", "1.0", "2.0", "3.0", "5.0", "10.0"};

}  // namespace

PanadapterPrefsPage::PanadapterPrefsPage(QWidget* parent) : PreferencesPage(parent) {
    setObjectName(QStringLiteral("panPrefsView"));
    auto* layout = new QVBoxLayout(this);
    panadapterTabView = new QTabWidget(this);
    panadapterTabView->setObjectName(QStringLiteral("panadapterTabView"));
    // Every tab starts titled "Off" until setPanTabTitle gives it the pan's own title.
    for (int pan = 0; pan < kPanadapters; ++pan) {
        // The page is made without a parent, and addTab reparents it into the tab widget, which
        // then owns it.
        panSettings[pan] = new PanSettingsPage(pan);
        // The items go in here, before any restore, because restoring a pop-up selects an item by
        // its title, and a pop-up with no items is left as it is.
        panSettings[pan]->maxBandwidthPopup->addItems(kMaxBandwidths);
        panadapterTabView->addTab(panSettings[pan], QStringLiteral("Off"));
    }
    layout->addWidget(panadapterTabView);
    auto* shown = new QGroupBox(QStringLiteral("Shown on the panadapters"), this);
    auto* grid = new QGridLayout(shown);
    trvlSpotsButton =
        checkBox(shown, QStringLiteral("trvlSpotsButton"), QStringLiteral("Spots from Tarvelo"));
    radioSpotsButton =
        checkBox(shown, QStringLiteral("radioSpotsButton"), QStringLiteral("Spots from the radio"));
    memoryShowCB = checkBox(shown, QStringLiteral("memoryShowCB"), QStringLiteral("Memories"));
    zenithorNFMButton = checkBox(shown, QStringLiteral("zenithorNFMButton"),
                                 QStringLiteral("Narrow FM for Zenithor satellite tuning"));
    // The boxes are placed one per grid row, with an empty caption, in the order listed.
    for (CheckBox* box : {trvlSpotsButton, radioSpotsButton, memoryShowCB, zenithorNFMButton}) {
        row(grid, {}, {box});
    }
    layout->addWidget(shown);
    layout->addStretch(1);

    // For each pan, restoring selects the stored title if an item has it. For example, a stored
    // "2.0" selects that item. A stored title that no item has falls back to the declared default
    // title, and then to item 0 ("0.01") if no item has that title either.
    for (int pan = 0; pan < kPanadapters; ++pan) {
        stored_.popUp(panSettings[pan]->maxBandwidthPopup, prefs::maxBandWidth[std::size_t(pan)]);
    }
    for (int pan = 0; pan < kPanadapters; ++pan) {
        stored_.slider(panSettings[pan]->viewProportion, prefs::viewProportion[std::size_t(pan)]);
    }
    // The index of the selected pan tab is stored too, so the same pan shows again after a
    // restore.
    stored_.tabView(panadapterTabView, prefs::panadapterTabView);
    stored_.checkBox(trvlSpotsButton, prefs::displayTrvlSpots);
    stored_.checkBox(radioSpotsButton, prefs::displayRadioSpots);
    stored_.checkBox(zenithorNFMButton, prefs::zenithorNarrowFm);
    stored_.checkBox(memoryShowCB, prefs::displayMemories);
    // Each lambda reads the box's state when the action fires, so the signal carries the state
    // after the click.
    connect(trvlSpotsButton, &CheckBox::action, this,
            [this] { trvlSpotsButtonPressed(trvlSpotsButton->state()); });
    connect(radioSpotsButton, &CheckBox::action, this,
            [this] { radioSpotsButtonPressed(radioSpotsButton->state()); });
    connect(zenithorNFMButton, &CheckBox::action, this,
            [this] { zenithorNFMButtonPressed(zenithorNFMButton->state()); });
    connect(memoryShowCB, &CheckBox::action, this,
            [this] { memoryShowCBPressed(memoryShowCB->state()); });
}

// at() throws std::out_of_range for a pan outside 0 to kPanadapters-1, so a bad index fails loudly
// instead of reading past the array.
PanSettingsPage* PanadapterPrefsPage::settings(int pan) const { return panSettings.at(pan); }

double PanadapterPrefsPage::maxBandwidth(int pan) const {
    return panSettings.at(pan)->maxBandwidthPopup->currentText().toDouble();
}

void PanadapterPrefsPage::setPanTabTitle(int pan, const QString& title) {
    panadapterTabView->setTabText(pan, title);
}

bool PanadapterPrefsPage::trvlSpots() const { return trvlSpotsButton->state(); }
bool PanadapterPrefsPage::radioSpots() const { return radioSpotsButton->state(); }
bool PanadapterPrefsPage::memoryShow() const { return memoryShowCB->state(); }
bool PanadapterPrefsPage::zenithorNarrowFm() const { return zenithorNFMButton->state(); }

int PanadapterPrefsPage::selectedTab() const { return panadapterTabView->currentIndex(); }

}  // namespace vm

#include "moc_PanadapterPrefsPage.cpp"
