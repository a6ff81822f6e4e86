// The windows as a desktop shows them, on a real X server of the test's own, bare and under a
// window manager (openbox): each one inside the screen, drawn on the screen as it draws itself at
// every start, the heads-up display clear of the main window's menus and above the panadapter it
// was moved over, and a second panadapter window cascaded from the first. "Drawn on the screen"
// compares the screen's pixels over the window with the window's own drawing, so a window that
// shows blank, stale or see-through pixels fails.
#include "ConnectingFixture.h"

#include "app/windows/HudWindow.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "display/views/PanAdapterView.h"
#include "platform/ui/CheckBox.h"
#include "support/WindowManager.h"
#include "support/sim/SimLines.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace vm {
namespace {

using namespace std::chrono_literals;

enum class Desk { bare, openbox };

std::string deskName(Desk desk) { return desk == Desk::bare ? "Bare" : "Openbox"; }
void PrintTo(Desk desk, std::ostream* out) { *out << deskName(desk); }
std::string text(QPoint point) {
    return std::to_string(point.x()) + "," + std::to_string(point.y());
}

class WindowsOnTheDesk : public test::ConnectingFixture,
                         public ::testing::WithParamInterface<Desk> {
protected:
    void SetUp() override {
        if (GetParam() == Desk::openbox) {
            manager_ = std::make_unique<test::WindowManager>();
            ASSERT_TRUE(manager_->started()) << manager_->failure();
        }
        ASSERT_NO_FATAL_FAILURE(ConnectingFixture::SetUp());
    }
    // The controller and its windows go before the window manager.
    void TearDown() override {
        ConnectingFixture::TearDown();
        manager_.reset();
    }

    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }
    PanadapterWindow& mainWindow() { return *panadapter(0).velmoraSDRWindow; }

    // Runs the event loop until `done`; a loaded machine gets tens of seconds.
    bool waitUntil(const std::function<bool()>& done, const std::string& what) {
        const auto deadline = std::chrono::steady_clock::now() + 40s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "gave up waiting for " << what;
                return false;
            }
            test::runEventsUntil(done);
        }
        return true;
    }

    // The screen over the window's content shows what the window draws (all but a few pixels: a
    // blinking light, a text cursor).
    static bool drawnOnScreen(QWidget& window) {
        const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = window.geometry();
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (drawn.size() != shown.size() || drawn.isNull()) {
            return false;
        }
        long long same = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            for (int x = 0; x < drawn.width(); ++x) {
                const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])),
                                        std::abs(qGreen(a[x]) - qGreen(b[x])),
                                        std::abs(qBlue(a[x]) - qBlue(b[x]))});
                same += d <= 8 ? 1 : 0;
            }
        }
        return same >= 0.97 * double(drawn.width()) * double(drawn.height());
    }

    void expectInsideTheScreen(QWidget& window, const std::string& what) {
        ASSERT_TRUE(waitUntil(
            [&] {
                auto* shown = qobject_cast<Window*>(&window);
                return window.isVisible() && (!shown || !shown->isOccluded());
            },
            what + " on the screen"));
        const QRect area = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << what << ": frame " << frame.x() << "," << frame.y()
                                          << " " << frame.width() << "x" << frame.height();
    }
    // For a window that nothing covers.
    void expectDrawnInsideTheScreen(QWidget& window, const std::string& what) {
        ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(window, what));
        EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(window); }, what + " drawn"));
    }

    void saveScreen(const std::string& what) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        const std::string name = "desk_" + deskName(GetParam()) + "_" + what + ".png";
        EXPECT_TRUE(screen.save(
            QStringLiteral(VM_SCREENSHOT_DIR "/") + QString::fromStdString(name), "PNG"));
    }

    // Moves `window` on the screen as the operator drags it, and waits until the program knows.
    void moveAsTheOperator(QWidget& window, QPoint to, const std::string& what) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"),
                   {QStringLiteral("windowmove"), QString::number(window.winId()),
                    QString::number(to.x()), QString::number(to.y())});
        ASSERT_TRUE(tool.waitForFinished(30000)) << "xdotool (scripts/deps.sh installs it)";
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        ASSERT_TRUE(waitUntil(
            [&] { return (window.frameGeometry().topLeft() - to).manhattanLength() < 60; },
            what + " moved"));
    }

    // This client's panadapter n (0 to 3) on 20 m, with its waterfall.
    void reportPan(int pan) {
        const std::uint32_t waterfall = 0x42000000 + std::uint32_t(pan);
        ASSERT_TRUE(sim->sendStatus(sim::panStatus(
            0x40000000 + std::uint32_t(pan),
            "center=14.100000 bandwidth=0.200000 band=20 min_dbm=-130.00 max_dbm=-40.00 "
            "waterfall=" +
                sim::streamIdText(waterfall) + " " + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(waterfall, "line_duration=80 " + ours())));
    }

private:
    std::unique_ptr<test::WindowManager> manager_;
};

// Preferences open at quit come back at the next start: drawn, inside the screen, over nothing
// else's menus; the heads-up display starts inside the panadapter view, below the menus and the
// controls. On the last start the dark appearance is turned on, and the open windows show it.
TEST_P(WindowsOnTheDesk, PreferencesOpenAtQuitComeBackDrawnAtEveryStart) {
    Defaults::standard().set("prefs_window_visible", PlistValue(true));
    constexpr int kStarts = 3;
    for (int start = 1; start <= kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
        PreferencesWindow& prefs = *controller->prefsWindow;
        ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(mainWindow(), "the main window"));
        ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(*controller->hud, "the HUD"));
        // Over the main window, the preferences float above the others.
        ASSERT_NO_FATAL_FAILURE(expectDrawnInsideTheScreen(prefs, "the preferences"));
        // Both places are the window manager's to confirm: read them once it has.
        const PanAdapterView& view = *panadapter(0).panAdapterView;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QRect viewArea(view.mapToGlobal(QPoint()), view.size());
                return viewArea.contains(controller->hud->frameGeometry());
            },
            "the HUD over the panadapter view, clear of the menus and controls"));
        saveScreen("start_" + std::to_string(start));

        if (start == kStarts) {
            prefsControl<CheckBox>("darkWindowsCheckBox").click();
            EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(prefs); }, "the preferences dark"));
            saveScreen("dark");
        }
        const int ends = eventLoopEnds;
        controller->quit();
        ASSERT_TRUE(waitUntil([&] { return eventLoopEnds > ends; }, "the quit"));
        EXPECT_EQ(Defaults::standard().boolForKey("prefs_window_visible"), true);
        controller.reset();
    }
}

// The heads-up display starts at the top right of the panadapter view wherever the main window
// ends at start: here its stored frame puts the content against the screen's top, so that the
// window manager's title bar fits only once the window is moved down after it is first shown.
TEST_P(WindowsOnTheDesk, TheHudStartsAtTheTopRightOfThePanadapterWhereTheMainWindowEnds) {
    Defaults::standard().set("Window Frame velmoraSDR_window",
                             PlistArray{160.0, 0.0, 1100.0, 650.0});
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    HudWindow& hud = *controller->hud;
    ASSERT_NO_FATAL_FAILURE(expectDrawnInsideTheScreen(hud, "the HUD"));
    ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(mainWindow(), "the main window"));
    const PanAdapterView& view = *panadapter(0).panAdapterView;
    const auto startPlace = [&] {
        const QRect viewArea(view.mapToGlobal(QPoint()), view.size());
        return viewArea.topRight() + QPoint(-24, 24);
    };
    EXPECT_TRUE(waitUntil(
        [&] { return (hud.frameGeometry().topRight() - startPlace()).manhattanLength() <= 2; },
        "the HUD at the top right of the panadapter view"))
        << "HUD frame's top right " << text(hud.frameGeometry().topRight()) << ", start place "
        << text(startPlace());
    saveScreen("hud_start_place");
    // Once both are on the screen, the places are the operator's: the display stays where it is
    // when the main window is moved.
    const std::string hudPlace = text(hud.frameGeometry().topLeft());
    ASSERT_NO_FATAL_FAILURE(moveAsTheOperator(
        mainWindow(), mainWindow().frameGeometry().topLeft() - QPoint(100, 0), "the main window"));
    EXPECT_EQ(text(hud.frameGeometry().topLeft()), hudPlace);
}

// Moved over the panadapter (as the operator drags it), the heads-up display brings that
// panadapter's window forward and stays above it; so it does when the main window is brought to
// the front (from the Window menu), where no window manager keeps it above.
TEST_P(WindowsOnTheDesk, TheHudStaysAboveThePanadapterItIsMovedOver) {
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    HudWindow& hud = *controller->hud;
    ASSERT_NO_FATAL_FAILURE(expectDrawnInsideTheScreen(hud, "the HUD"));
    const PanAdapterView& view = *panadapter(0).panAdapterView;
    ASSERT_NO_FATAL_FAILURE(moveAsTheOperator(hud, view.mapToGlobal(QPoint(40, 40)), "the HUD"));
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD above the panadapter"));
    saveScreen("hud_moved");
    mainWindow().makeKeyAndOrderFront();
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD above the main window"));
}

// A second panadapter opens its window cascaded from the first, inside the screen.
TEST_P(WindowsOnTheDesk, ASecondPanadapterWindowCascadesFromTheFirstInsideTheScreen) {
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    connectAsGui();
    reportPan(0);
    ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(mainWindow(), "the first window"));
    reportPan(1);
    PanadapterWindow& second = *panadapter(1).velmoraSDRWindow;
    ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(second, "the second window"));
    const QPoint step = second.frameGeometry().topLeft() - mainWindow().frameGeometry().topLeft();
    EXPECT_GT(step.x(), 0);
    EXPECT_GT(step.y(), 0);
    EXPECT_LE(step.x(), 60);
    EXPECT_LE(step.y(), 60);
    // Both on 20 m, told apart by their titles.
    EXPECT_TRUE(waitUntil([&] { return second.windowTitle().contains("20M"); }, "the band title"));
    EXPECT_EQ(second.windowTitle(), "velmoraSDR 20M - Panadapter 2");
    EXPECT_EQ(mainWindow().windowTitle(), "velmoraSDR 20M - Panadapter 1");
    saveScreen("second_panadapter");
}

INSTANTIATE_TEST_SUITE_P(Desks, WindowsOnTheDesk, ::testing::Values(Desk::bare, Desk::openbox),
                         [](const ::testing::TestParamInfo<Desk>& param) {
                             return deskName(param.param);
                         });

}  // namespace
}  // namespace vm
