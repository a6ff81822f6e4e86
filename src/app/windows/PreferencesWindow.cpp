/*
 * Builds the preferences window's tab view, adding the pages in the order the Tab enum lists them,
 * so an index names the same page in the tab view and in pages_. restore and defaults visit every
 * page first, and then the window's own row, which sets the chosen tab. The SiblingChoices answers
 * read the pages' live controls. onTabChosen, selectTab and page all work through that shared tab
 * index.
 */
#include "app/windows/PreferencesWindow.h"

#include "app/windows/AmplifierPrefsPage.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/CwPrefsPage.h"
#include "app/windows/EqualizerPrefsPage.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/ProfilesPrefsPage.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/StationPrefsPage.h"
#include "app/windows/StyledWhenShown.h"
#include "app/windows/TransmitPrefsPage.h"
#include "app/windows/TransverterPrefsPage.h"
#include "app/windows/WidgetKit.h"
#include "platform/ui/CloseKeys.h"

#include <QTabWidget>

namespace vm {

PreferencesWindow::PreferencesWindow(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("prefsWindow"));
    setWindowTitle(QStringLiteral("Preferences"));
    prefsTabView = new QTabWidget(this);
    prefsTabView->setObjectName(QStringLiteral("prefsTabView"));
    prefsTabView->setUsesScrollButtons(true);
    prefsTabView->setDocumentMode(true);
    // The radio page fits the window: its tables take the height there is.
    radioPage_ = addPage(new RadioPrefsPage, QStringLiteral("Radio"), false);
    panadapterPage_ = addPage(new PanadapterPrefsPage, QStringLiteral("Panadapters"));
    // Each slice panel scrolls in its own tab.
    slicePage_ = addPage(new SlicePrefsPage, QStringLiteral("Slices"), false);
    stationPage_ = addPage(new StationPrefsPage, QStringLiteral("Station"));
    audioPage_ = addPage(new AudioPrefsPage, QStringLiteral("Audio"));
    transmitPage_ = addPage(new TransmitPrefsPage, QStringLiteral("Transmit"));
    metersPage_ = addPage(new MetersPrefsPage, QStringLiteral("Meters"));
    cwPage_ = addPage(new CwPrefsPage, QStringLiteral("CW"));
    equalizerPage_ = addPage(new EqualizerPrefsPage, QStringLiteral("Equalizer"));
    profilesPage_ = addPage(new ProfilesPrefsPage, QStringLiteral("Profiles"));
    amplifierPage_ = addPage(new AmplifierPrefsPage, QStringLiteral("Amplifier"));
    transverterPage_ = addPage(new TransverterPrefsPage, QStringLiteral("Transverters"));
    knobPage_ = addPage(new KnobPrefsPage, QStringLiteral("Knob"));
    setCentralWidget(prefsTabView);
    resize(980, 640);
    // The window's own row holds only the top tab view's selected index.
    stored_.tabView(prefsTabView, prefs::prefsTabView);
    StyledWhenShown::install(*this);
    closeOnKeys(*this);
}

bool PreferencesWindow::panelVisible(int tab) const {
    // A hidden window answers false whatever tab it has selected.
    return isVisible() && prefsTabView->currentIndex() == tab;
}

bool PreferencesWindow::tuneLoggerOn() const { return radioPage_->tuneTrvl(); }
bool PreferencesWindow::loggerSpotsOn() const { return panadapterPage_->trvlSpots(); }
bool PreferencesWindow::narrowFmForSatellite() const { return panadapterPage_->zenithorNarrowFm(); }

template <class Page>
Page* PreferencesWindow::addPage(Page* page, const QString& title, bool scrolls) {
    // The tab holds the scrolling wrapper when scrolls is true, while pages_ keeps the page
    // itself. This is why page(tab) returns the page and not its wrapper.
    prefsTabView->addTab(scrolls ? kit::scrolling(page) : page, title);
    // pages_ grows in step with the tabs, so pages_[i] is always the page of tab i.
    pages_.push_back(page);
    return page;
}

void PreferencesWindow::restore() {
    for (PreferencesPage* page : pages_) {
        page->restore();
    }
    // The pages are restored first, and the window's selected tab last.
    stored_.restore();
}

void PreferencesWindow::defaults() {
    for (PreferencesPage* page : pages_) {
        page->defaults();
    }
    stored_.defaults();
}

void PreferencesWindow::setButtonImages(const QImage& save, const QImage& add, const QImage& remove,
                                        const QImage& go) {
    profilesPage_->setButtonImages(save, add, remove);
    transverterPage_->setButtonImages(add, remove, go);
}

int PreferencesWindow::selectedTab() const { return prefsTabView->currentIndex(); }

void PreferencesWindow::onTabChosen(QObject& receiver, const std::function<void()>& chosen) {
    // findChildren finds the window's own tab view and every tab view inside its pages, such as
    // the panadapter page's pan tabs. Only tab widgets that exist at the time of this call get
    // connected.
    for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
        // Only the operator chooses a tab of a shown window; a page rebuilding its tabs does not.
        connect(tabs, &QTabWidget::currentChanged, &receiver, [this, chosen] {
            // Tab changes while the window is hidden, such as those made by a restore, don't call
            // `chosen`.
            if (isVisible()) {
                chosen();
            }
        });
    }
}

void PreferencesWindow::selectTab(int tab) { prefsTabView->setCurrentIndex(tab); }

// at() throws for a tab outside 0 to 12, instead of reading past the vector.
QWidget& PreferencesWindow::page(int tab) const { return *pages_.at(std::size_t(tab)); }

}  // namespace vm
