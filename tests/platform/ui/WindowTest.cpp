#include "platform/core/Defaults.h"
#include "platform/ui/ClearPlace.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/Window.h"
#include "support/QtEvents.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vm {
namespace {

TEST(Window, FrameIsRestoredFromTheDefaults) {
    const QRect frame(120, 90, 460, 300);
    {
        Window window;
        window.setFrameAutosaveName("velmoraSDR_window_test");
        window.setGeometry(frame);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kQtWaitMs));
        window.close();  // closing writes the frame at once
    }
    EXPECT_EQ(Defaults::standard().arrayForKey("Window Frame velmoraSDR_window_test"),
              (PlistArray{120.0, 90.0, 460.0, 300.0}));

    Window restarted;
    restarted.resize(200, 100);
    restarted.setFrameAutosaveName("velmoraSDR_window_test");
    EXPECT_EQ(restarted.geometry(), frame);
    restarted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restarted, test::kQtWaitMs));
    EXPECT_EQ(restarted.geometry(), frame);
}

TEST(Window, MovesAreSavedShortlyAfterwards) {
    Window window;
    window.setGeometry(40, 40, 300, 200);
    window.setFrameAutosaveName("velmoraSDR_window_moves");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kQtWaitMs));
    window.move(60, 70);  // the outer frame; the content follows
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry().topLeft() != QPoint(40, 40); },
                                test::kQtWaitMs));
    const QRect moved = window.geometry();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Defaults::standard().arrayForKey("Window Frame velmoraSDR_window_moves") ==
                   PlistArray{double(moved.x()), double(moved.y()), 300.0, 200.0};
        },
        test::kQtWaitMs));
}

TEST(Window, AFrameOffEveryScreenComesBackOntoTheScreen) {
    Defaults::standard().set("Window Frame velmoraSDR_window_gone",
                             PlistArray{5000.0, 4000.0, 300.0, 200.0});
    Window window;
    window.setFrameAutosaveName("velmoraSDR_window_gone");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.geometry().size(), QSize(300, 200));
    EXPECT_TRUE(area.contains(window.geometry()))
        << window.geometry().x() << "," << window.geometry().y();
}

// A window's content rectangle fitted into a screen's area with the window manager's frame around
// it: inside it is left alone, too large it shrinks, off an edge it moves in, and the title bar
// stays on the area whatever happens.
TEST(ScreenFit, TheFrameEndsInsideTheArea) {
    const QRect area(0, 0, 960, 540);
    const QMargins frame(1, 20, 1, 1);
    const struct {
        const char* what;
        QRect content;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"inside", {100, 100, 400, 300}, {}, {100, 100, 400, 300}},
        {"larger than the area", {100, 80, 1600, 800}, {}, {1, 20, 958, 519}},
        {"off the right and bottom", {800, 400, 400, 300}, {}, {559, 239, 400, 300}},
        {"title bar above the area", {50, 0, 400, 300}, {}, {50, 20, 400, 300}},
        {"off the left", {-300, 100, 400, 300}, {}, {1, 100, 400, 300}},
        {"smallest size larger than the area", {0, 0, 1200, 700}, {1000, 600}, {1, 20, 1000, 600}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screens::fitted(c.content, frame, area, c.minimum), c.fitted) << c.what;
    }
}

// A new window beside the main window, inside the area and over none of its controls (its menus
// and buttons at the top, its pan controls at the bottom) where the area allows, smaller where
// that keeps them in sight.
TEST(ClearPlace, ANewWindowCoversNoControlWhereTheAreaAllows) {
    const screens::MainWindow main{
        {0, 0, 940, 520}, {{0, 0, 940, 150}, {0, 460, 940, 60}}, {0, 170, 940, 150}};
    const struct {
        const char* what;
        QRect area;
        QSize size;
        QRect at;
    } cases[] = {
        {"right of it", {0, 0, 1920, 1080}, {940, 400}, {940, 0, 940, 400}},
        {"below it", {0, 0, 1400, 1080}, {940, 400}, {0, 520, 940, 400}},
        {"below it, cut to the area", {0, 0, 1400, 900}, {940, 500}, {0, 520, 940, 380}},
        {"right of it at its smallest", {0, 0, 1700, 800}, {940, 500}, {940, 0, 700, 300}},
        {"larger than the area even at its smallest",
         {0, 0, 600, 400},
         {940, 700},
         {0, 0, 940, 700}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            screens::clearPlace({.size = c.size, .minimumSize = {700, 300}}, {}, main, c.area),
            c.at)
            << c.what;
    }
}

// Three windows opened one after the other over the main window where the program first puts it
// (the middle of the screen), as pan windows are. Each hides no title bar of the others (the
// fourth lay exactly on the third) and keeps its own out of the main window, so that raising the
// main window to reach its controls hides none: on a screen with room beside it, each also leaves
// the main window and the heads-up display over it whole; at 1920 x 1080, where a window beside
// it would be cut below its smallest, each opens at its smallest above it; at 1366 x 768 the first
// does, and the others keep the screen's margin beside it of their title bars.
TEST(ClearPlace, WindowsOpenedInTurnKeepEachTitleBarOutOfTheMainWindow) {
    const auto shownAt = [](const QRect& frame) {
        return screens::ShownWindow{
            frame,
            {frame.topLeft(), QSize(frame.width(), 23)},
            {frame.left() + 1, frame.top() + 23, frame.width() - 2, (frame.height() - 100) / 2}};
    };
    for (const QRect area :
         {QRect(0, 0, 3840, 2160), QRect(0, 0, 1920, 1080), QRect(0, 0, 1366, 768)}) {
        SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()));
        // Frames as a window manager with a 23-pixel title bar gives them: the main window with
        // its menus and buttons under the title bar, the panadapter, the waterfall, the pan's
        // controls and the heads-up display over its lower right.
        QRect frame(QPoint(), QSize(1202, 724));
        frame.moveCenter(area.center());
        const QRect hud(frame.right() - 540, frame.top() + 380, 520, 60);
        const screens::MainWindow main{frame,
                                       {{frame.topLeft(), QSize(1202, 153)},
                                        {frame.left() + 1, frame.bottom() - 100, 1200, 100},
                                        hud},
                                       {frame.left() + 1, frame.top() + 153, 1200, 230}};
        std::vector<screens::ShownWindow> shown;
        for (int n = 2; n <= 4; ++n) {
            const QRect placed = screens::clearPlace(
                {.size = {1202, 585}, .minimumSize = {942, 383}, .heading = 23, .toFollow = 4 - n},
                shown, main, area);
            SCOPED_TRACE("window " + std::to_string(n) + " at " + std::to_string(placed.x()) + "," +
                         std::to_string(placed.y()) + " " + std::to_string(placed.width()) + "x" +
                         std::to_string(placed.height()));
            EXPECT_TRUE(area.contains(placed));
            EXPECT_GE(placed.height(), 383);
            EXPECT_GE(placed.width(), 942);
            for (const screens::ShownWindow& other : shown) {
                EXPECT_FALSE(placed.intersects(other.heading));
                EXPECT_NE(placed.topLeft(), other.frame.topLeft());
            }
            const QRect heading(placed.topLeft(), QSize(placed.width(), 23));
            const QRect underMain = heading & frame;
            if (area.width() >= 1920 || n == 2) {
                EXPECT_LE(underMain.height(), 1) << "its title bar under the main window";
            } else {
                EXPECT_GE(heading.width() - underMain.width(), 82) << "its title bar's margin";
            }
            if (area.width() > 1920) {
                EXPECT_FALSE(placed.intersects(frame)) << "over the main window";
            }
            if (area.width() >= 1920) {
                EXPECT_FALSE(placed.intersects(hud)) << "over the heads-up display";
            }
            shown.push_back(shownAt(placed));
        }
    }
}

// A window never placed opens over the middle of the window it is opened from.
TEST(Window, AWindowNeverPlacedOpensOverTheWindowInFront) {
    Window opener;
    opener.setGeometry(40, 60, 500, 400);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener, test::kQtWaitMs));
    Window opened;
    opened.resize(200, 100);
    opened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened, test::kQtWaitMs));
    EXPECT_LE((opened.frameGeometry().center() - opener.frameGeometry().center()).manhattanLength(),
              4);
}

TEST(Window, ASavedFrameLargerThanTheScreenComesBackInsideIt) {
    Defaults::standard().set("Window Frame velmoraSDR_window_large",
                             PlistArray{-100.0, -50.0, 5000.0, 3000.0});
    Window window;
    window.setFrameAutosaveName("velmoraSDR_window_large");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kQtWaitMs));
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_GT(window.width(), area.width() / 2) << "as large as the screen allows";
}

TEST(Window, AWindowNeverPlacedOpensInTheMiddleOfTheScreen) {
    Window window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kQtWaitMs));
    const QPoint middle = window.screen()->availableGeometry().center();
    EXPECT_LE((window.geometry().center() - middle).manhattanLength(), 4);
}

TEST(Window, StoredFramesThatAreNotFramesAreIgnored) {
    const PlistValue bad[] = {
        PlistValue(PlistArray{10.0, 10.0, 300.0}),
        PlistValue(PlistArray{10.0, 10.0, 0.0, 200.0}),
        PlistValue(PlistArray{10.0, "10", 300.0, 200.0}),
        PlistValue(PlistArray{std::numeric_limits<double>::quiet_NaN(), 10.0, 300.0, 200.0}),
        PlistValue(PlistArray{10.0, 10.0, 1e12, 200.0}),
        PlistValue("10 10 300 200"),
    };
    for (const PlistValue& value : bad) {
        Defaults::standard().set("Window Frame velmoraSDR_window_bad", value);
        Window window;
        window.setGeometry(30, 40, 250, 150);
        window.setFrameAutosaveName("velmoraSDR_window_bad");
        EXPECT_EQ(window.geometry(), QRect(30, 40, 250, 150));
    }
}

TEST(Window, FloatingLevelKeepsAShownWindowShownAndItsExposureFollowed) {
    Window window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kQtWaitMs));
    window.setFloating(true);
    EXPECT_TRUE(window.isFloating());
    EXPECT_TRUE(window.isVisible());
    window.setFloating(false);
    EXPECT_FALSE(window.isFloating());
    EXPECT_TRUE(window.isVisible());

    // Its exposure is still followed after the change of level.
    QSignalSpy occlusion(&window, &Window::occlusionChanged);
    window.hide();
    EXPECT_TRUE(window.isOccluded());
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isOccluded(); }, test::kQtWaitMs));
    EXPECT_GE(occlusion.count(), 2);
}

TEST(Window, ReportsKeyMoveOcclusionAndClose) {
    Window window;
    window.setWindowTitle("velmoraSDR 20M");
    window.setGeometry(50, 50, 300, 200);
    QSignalSpy key(&window, &Window::didBecomeKey);
    QSignalSpy resigned(&window, &Window::didResignKey);
    QSignalSpy moved(&window, &Window::didMove);
    QSignalSpy resized(&window, &Window::didResize);
    QSignalSpy occlusion(&window, &Window::occlusionChanged);
    QSignalSpy closing(&window, &Window::willClose);

    window.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kQtWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return key.count() == 1; }, test::kQtWaitMs));
    ASSERT_EQ(occlusion.count(), 1);
    EXPECT_TRUE(occlusion.takeFirst().at(0).toBool());
    EXPECT_FALSE(window.isOccluded());

    const int movesBefore = int(moved.count());
    window.move(80, 90);
    EXPECT_TRUE(QTest::qWaitFor([&] { return moved.count() > movesBefore; }, test::kQtWaitMs));
    window.resize(320, 220);
    EXPECT_TRUE(QTest::qWaitFor([&] { return resized.count() > 0; }, test::kQtWaitMs));

    Window other;
    other.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, test::kQtWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return resigned.count() == 1; }, test::kQtWaitMs));

    window.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return occlusion.count() == 1; }, test::kQtWaitMs));
    EXPECT_FALSE(occlusion.takeFirst().at(0).toBool());
    EXPECT_TRUE(window.isOccluded());

    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return occlusion.count() == 1; }, test::kQtWaitMs));
    bool mayClose = false;
    window.setShouldClose([&] { return mayClose; });
    EXPECT_FALSE(window.close()) << "a no keeps the window";
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(window.isVisible());
    mayClose = true;
    window.close();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace vm
