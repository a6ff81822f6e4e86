// The preferences window is made at start and stays hidden until asked for: its pages wait
// unstyled, also past the event loop's first pass, and each is laid out in its scroll area once
// its tab is first shown or drawn.
#include "PrefsTestSupport.h"

#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SlicePanel.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/TransmitPrefsPage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace vm {
namespace {

// The scroll area a page sits in (page, viewport, area).
QScrollArea* areaOf(QWidget& page) {
    QWidget* viewport = page.parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

bool styled(const QWidget& widget) { return widget.testAttribute(Qt::WA_WState_Polished); }

TEST(PreferencesWindow, APageIsLaidOutInItsScrollAreaWhenItsTabIsFirstShownOrDrawn) {
    test::forgetPreferences();
    PreferencesWindow prefs;
    prefs.restore();
    TransmitPrefsPage& transmit = prefs.transmitPage();
    MetersPrefsPage& meters = prefs.metersPage();
    SlicePanel& panelB = *prefs.slicePage().panel(1);
    // The event loop's first pass, where Qt styles the widgets made before it.
    QCoreApplication::sendPostedEvents();
    for (QWidget* page : {static_cast<QWidget*>(&transmit), static_cast<QWidget*>(&meters),
                          static_cast<QWidget*>(&panelB)}) {
        EXPECT_FALSE(styled(*page)) << page->objectName().toStdString() << " styled at start";
        ASSERT_NE(areaOf(*page), nullptr) << page->objectName().toStdString();
    }

    // A tab chosen while the window is hidden, as the problem report draws one, is laid out.
    prefs.selectTab(PreferencesWindow::metersTab);
    EXPECT_EQ(areaOf(meters)->widget(), &meters);
    EXPECT_TRUE(styled(meters));
    EXPECT_FALSE(styled(transmit)) << "a tab not chosen yet was styled";

    // Shown, the window styles every page as it did when they were all styled at start.
    prefs.selectTab(PreferencesWindow::transmitTab);
    prefs.show();
    EXPECT_TRUE(styled(panelB));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
    QScrollArea& area = *areaOf(transmit);
    EXPECT_EQ(area.widget(), &transmit);
    EXPECT_TRUE(transmit.isVisible());
    EXPECT_TRUE(test::control<QWidget>(transmit, "powerSlider").isVisible());
    // The page follows the area's width, and is never smaller than its layout wants.
    EXPECT_EQ(transmit.width(),
              std::max(area.viewport()->width(), transmit.minimumSizeHint().width()));
    EXPECT_GE(transmit.height(), transmit.minimumSizeHint().height());
}

// The radio tab fits the window without scrolling, the DoroLink box shown: every check box whole
// at the window's first size, and the page no taller than the smallest screen leaves it at a
// scale of 2 (1920 x 1080: 540 pixels, less a title bar); its tables take the height there is.
TEST(PreferencesWindow, TheRadioTabFitsTheWindowWithEveryCheckBoxWhole) {
    test::forgetPreferences();
    PreferencesWindow prefs;
    prefs.restore();
    RadioPrefsPage& page = prefs.radioPage();
    page.showDoroLink();
    prefs.selectTab(PreferencesWindow::radioTab);
    prefs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
    QCoreApplication::processEvents();
    EXPECT_EQ(areaOf(page), nullptr) << "the radio tab scrolls";
    const int tabBar = prefs.height() - page.height();
    EXPECT_LE(page.minimumSizeHint().height() + tabBar, 540 - 24);
    for (const QCheckBox* box : page.findChildren<QCheckBox*>()) {
        if (box->isVisible()) {
            EXPECT_TRUE(page.rect().contains(QRect(box->mapTo(&page, QPoint()), box->size())))
                << box->objectName().toStdString() << " cut";
        }
    }
    EXPECT_GT(test::control<QWidget>(page, "radioTableView").height(),
              test::control<QWidget>(page, "radioTableView").minimumHeight())
        << "the table takes the height there is";
}

}  // namespace
}  // namespace vm
