/*
 * Builds the Slices preferences tab. Each slice gets one SlicePanel, lettered from the letters
 * array, wrapped by kit::scrolling and placed in its own tab. Each tab is titled "Off" until
 * setTabTitle renames it, and the tab view is handed to stored_ under prefs::sliceTabView.
 */
#include "app/windows/SlicePrefsPage.h"

#include "app/windows/SlicePanel.h"
#include "app/windows/WidgetKit.h"
#include "radio/ClientLimits.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace vm {

SlicePrefsPage::SlicePrefsPage(QWidget* parent) : PreferencesPage(parent) {
    setObjectName(QStringLiteral("slicePrefsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sliceTabView = new QTabWidget(this);
    sliceTabView->setObjectName(QStringLiteral("sliceTabView"));
    const char letters[] = {'A', 'B', 'C', 'D'};
    for (int i = 0; i < kSlicePanels; ++i) {
        slicePanels[i] = new SlicePanel(letters[i]);
        sliceTabView->addTab(kit::scrolling(slicePanels[i]), QStringLiteral("Off"));
    }
    layout->addWidget(sliceTabView);
    stored_.tabView(sliceTabView, prefs::sliceTabView);
}

void SlicePrefsPage::setTabTitle(int index, const QString& title) {
    sliceTabView->setTabText(index, title);
}

// at() throws std::out_of_range for an index past kSlicePanels - 1.
SlicePanel* SlicePrefsPage::panel(int index) const { return slicePanels.at(index); }

int SlicePrefsPage::selectedTab() const { return sliceTabView->currentIndex(); }

}  // namespace vm
