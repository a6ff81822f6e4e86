// The windows as a desktop shows them, on a real X server of the test's own, bare and under a
// window manager (openbox): each one inside the screen, drawn on the screen as it draws itself at
// every start, the heads-up display clear of the main window's menus, moving with it and above
// the main window only, pan windows that hide no title bar of another, the windows opened
// from the preferences and the launch's alert above them. "Drawn on the screen"
// compares the screen's pixels over the window with the window's own drawing, so a window that
// shows blank, stale or see-through pixels fails.
#include "ConnectingFixture.h"

#include "RefusingPort.h"
#include "Stacking.h"
#include "app/dorolink/LoginView.h"
#include "app/shell/UnsavedSettingsNote.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/TnfPanel.h"
#include "display/views/PanAdapterView.h"
#include "platform/core/Defaults.h"
#include "platform/ui/AlertsInTurn.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ClearPlace.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowMenu.h"
#include "support/WindowManager.h"
#include "support/sim/SimLines.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The DoroLink login window as the program's web engine window is: a plain top-level window kept
// on the screen, shown in front with the keyboard; it loads nothing.
struct LoginWindowStandIn : LoginView {
    LoginWindowStandIn() {
        window.setObjectName(QStringLiteral("authWindow"));
        window.setWindowTitle(QStringLiteral("DoroLink Login"));
        window.resize(480, 640);
        ScreenPlacement::keep(window);
    }
    void show() override {
        window.show();
        window.raise();
        window.activateWindow();
    }
    void hide() override { window.hide(); }
    void load(const std::string& address) override { url = address; }
    std::string currentUrl() const override { return url; }
    void removeAuthProviderCookies() override {}

    QWidget window;
    std::string url;
};

QWidget* topLevelNamed(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name)) {
            return window;
        }
    }
    return nullptr;
}

QRect globalArea(const QWidget& widget) { return {widget.mapToGlobal(QPoint()), widget.size()}; }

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

    // The screen over the window's content (or a widget's in it) shows what it draws (all but a
    // few pixels: a blinking light, a text cursor).
    static bool drawnOnScreen(QWidget& window) {
        const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area(window.mapToGlobal(QPoint()), window.size());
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
        // A scaled run's pictures apart from the others.
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        const std::string name = "desk_" + deskName(GetParam()) + "_" + what +
                                 (scale > 1 ? "_scale" + std::to_string(int(scale)) : "") + ".png";
        EXPECT_TRUE(screen.save(
            QStringLiteral(VM_SCREENSHOT_DIR "/") + QString::fromStdString(name), "PNG"));
    }

    // The launch, with the heads-up display drawn and the main window on the screen.
    void launchWithTheHudOnScreen() {
        ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
        ASSERT_NO_FATAL_FAILURE(expectDrawnInsideTheScreen(*controller->rooms().hud, "the HUD"));
        ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(mainWindow(), "the main window"));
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

    // Returns once the X server and the window manager (where one runs) have handled every
    // request the program sent before: what they stack then is what the program asked for.
    void settle() {
        test::roundTrip();
        if (manager_) {
            ASSERT_TRUE(manager_->caughtUp()) << "the window manager answers no request";
        }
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
        PreferencesWindow& prefs = *controller->rooms().prefsWindow;
        ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(mainWindow(), "the main window"));
        ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(*controller->rooms().hud, "the HUD"));
        // Over the main window, the preferences float above the others.
        ASSERT_NO_FATAL_FAILURE(expectDrawnInsideTheScreen(prefs, "the preferences"));
        // Both places are the window manager's to confirm: read them once it has.
        EXPECT_TRUE(waitUntil(
            [&] {
                return mainWindow().viewsArea().contains(controller->rooms().hud->frameGeometry());
            },
            "the HUD over the views, clear of the menus and controls"));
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

// Preferences open at quit come back at the next start in front of the main window, with the
// keyboard, and stay there when the radio's panadapter arrives in the main window moments later,
// also where the main window does not hold them whole (so that they do not float): the main window
// brought itself forward over them as its pan arrived.
TEST_P(WindowsOnTheDesk, PreferencesRestoredAtStartStayInFrontWhenTheRadioConnects) {
    Defaults::standard().set("prefs_window_visible", PlistValue(true));
    Defaults::standard().set("Window Frame velmoraSDR_window",
                             PlistArray{300.0, 100.0, 1000.0, 600.0});
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    PreferencesWindow& prefs = *controller->rooms().prefsWindow;
    const auto inFront = [&] {
        return test::above(prefs, mainWindow()) && test::inputFocus() == prefs.winId();
    };
    ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(prefs, "the preferences"));
    ASSERT_TRUE(waitUntil(inFront, "the preferences in front of the main window"));
    EXPECT_FALSE(prefs.isFloating()) << "the main window holds the preferences whole";

    connectAsGui();
    reportPan(0);
    ASSERT_TRUE(
        waitUntil([&] { return mainWindow().windowTitle() == "velmoraSDR 20M - Panadapter 1"; },
                  "the pan in the main window"));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(test::above(prefs, mainWindow())) << "the main window came over the preferences";
    EXPECT_EQ(test::inputFocus(), prefs.winId()) << "the keyboard left the preferences";
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(prefs); }, "the preferences drawn"));
    saveScreen("restored_preferences_after_connect");
}

// The heads-up display starts at the top right of the waterfall wherever the main window ends at
// start: here its stored frame puts the content against the screen's top, so that the window
// manager's title bar fits only once the window is moved down after it is first shown.
TEST_P(WindowsOnTheDesk, TheHudStartsAtTheTopRightOfTheWaterfallWhereTheMainWindowEnds) {
    Defaults::standard().set("Window Frame velmoraSDR_window",
                             PlistArray{160.0, 0.0, 1100.0, 650.0});
    ASSERT_NO_FATAL_FAILURE(launchWithTheHudOnScreen());
    HudWindow& hud = *controller->rooms().hud;
    const QWidget& waterfall = *panadapter(0).waterFallView;
    const auto startPlace = [&] { return globalArea(waterfall).topRight() + QPoint(-8, 8); };
    const auto expectAtTheStartPlace = [&](const std::string& what) {
        EXPECT_TRUE(waitUntil(
            [&] { return (hud.frameGeometry().topRight() - startPlace()).manhattanLength() <= 2; },
            what))
            << "HUD frame's top right " << text(hud.frameGeometry().topRight()) << ", start place "
            << text(startPlace());
    };
    expectAtTheStartPlace("the HUD at the top right of the waterfall");
    saveScreen("hud_start_place");
    // The display moves with the main window: at the same place over the view.
    ASSERT_NO_FATAL_FAILURE(moveAsTheOperator(
        mainWindow(), mainWindow().frameGeometry().topLeft() - QPoint(100, 0), "the main window"));
    expectAtTheStartPlace("the HUD moved with the main window");
}

// The heads-up display belongs to the main window: moved with it (here to where it put the display
// over the menus and MOX before), it stays over the panadapter, clear of the menus and the
// controls; put over the menus by the operator, it comes back over the panadapter; and the
// program's other windows open above it.
TEST_P(WindowsOnTheDesk, TheHudMovesWithTheMainWindowAndCoversNoMenuOrControl) {
    ASSERT_NO_FATAL_FAILURE(launchWithTheHudOnScreen());
    HudWindow& hud = *controller->rooms().hud;
    const auto clearOfTheControls = [&] {
        const QRect frame = hud.frameGeometry();
        return mainWindow().viewsArea().contains(frame) &&
               mainWindow().frameGeometry().contains(frame) &&
               !globalArea(*mainWindow().menuBar()).intersects(frame) &&
               !globalArea(*mainWindow().controlsBar).intersects(frame);
    };
    ASSERT_NO_FATAL_FAILURE(moveAsTheOperator(mainWindow(), QPoint(360, 190), "the main window"));
    EXPECT_TRUE(waitUntil(clearOfTheControls, "the HUD over the panadapter after the move"))
        << "HUD " << text(hud.frameGeometry().topLeft()) << ", views "
        << text(mainWindow().viewsArea().topLeft());
    // And back where the whole display is on the screen, drawn above the main window.
    ASSERT_NO_FATAL_FAILURE(moveAsTheOperator(mainWindow(), QPoint(20, 40), "the main window"));
    EXPECT_TRUE(waitUntil(clearOfTheControls, "the HUD over the panadapter after the move"));
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD drawn"));
    saveScreen("hud_after_main_moved");

    ASSERT_NO_FATAL_FAILURE(moveAsTheOperator(hud, globalArea(*mainWindow().menuBar()).topLeft(),
                                              "the HUD over the menus"));
    EXPECT_TRUE(waitUntil(clearOfTheControls, "the HUD back over the panadapter"));

    MemoryPanel& memories = *controller->rooms().memoryPanel;
    memories.makeKeyAndOrderFront();
    EXPECT_TRUE(waitUntil([&] { return memories.isVisible() && test::above(memories, hud); },
                          "the memories above the HUD"));
    EXPECT_TRUE(
        waitUntil([&] { return test::above(hud, mainWindow()); }, "the HUD above the main window"));
    saveScreen("hud_under_memories");
}

// Preferences > Radio > Network Test and "Use DoroLink" open their windows above the
// preferences, which float over the main window, with the keyboard; neither lies over the main
// window's menus.
TEST_P(WindowsOnTheDesk, WindowsOpenedFromThePreferencesComeUpAboveThem) {
    loginView = [] { return std::make_unique<LoginWindowStandIn>(); };
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    PreferencesWindow& prefs = *controller->rooms().prefsWindow;
    prefs.makeKeyAndOrderFront();  // Preferences… in the menu
    ASSERT_NO_FATAL_FAILURE(expectDrawnInsideTheScreen(prefs, "the preferences"));
    ASSERT_TRUE(waitUntil([&] { return prefs.isActiveWindow(); }, "the preferences in front"));
    prefs.setFloating(true);  // as over the main window, whatever the screen's size

    // The window named `name`, in front with the keyboard, drawn above every other.
    const auto expectInFront = [&](const char* name) -> QWidget* {
        QWidget* window = topLevelNamed(name);
        EXPECT_TRUE(window) << name;
        if (window) {
            EXPECT_TRUE(
                waitUntil([&] { return window->isVisible() && test::aboveTheOthers(*window); },
                          std::string(name) + " above the other windows"))
                << "above it: " << test::windowsAbove(*window);
            EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, "active"));
            EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(*window); }, "drawn"));
            saveScreen(std::string(name) + "_over_preferences");
        }
        return window;
    };

    prefs.radioPage().setNetworkTestEnabled(true);
    prefsControl<QPushButton>("auth_net_button").click();
    QWidget* net = expectInFront("netWindow");
    ASSERT_TRUE(net);
    // The heads-up display placed again by the program while the network test is in front (here
    // as the main window's views change size; at start its first exposure may come this late on a
    // loaded machine): the windows keep their order. The main window came forward with the
    // display's every move, the preferences with it, over the network test.
    HudWindow& hud = *controller->rooms().hud;
    const QPoint hudWas = hud.frameGeometry().topLeft();
    mainWindow().resize(mainWindow().size() - QSize(40, 0));
    ASSERT_TRUE(waitUntil([&] { return hud.frameGeometry().topLeft() != hudWas; },
                          "the heads-up display placed again"));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(test::aboveTheOthers(*net))
        << "the network test went under " << test::windowsAbove(*net);
    net->close();

    prefs.makeKeyAndOrderFront();
    ASSERT_TRUE(waitUntil([&] { return prefs.isActiveWindow(); }, "the preferences in front"));
    prefsControl<CheckBox>("authUseDoroLinkButton").click();
    QWidget* login = expectInFront("authWindow");
    ASSERT_TRUE(login);
    // Over the preferences that opened it, inside the screen (it opened at the screen's bottom
    // edge under a window manager, at its corner over the main window's menus without one).
    EXPECT_TRUE(prefs.frameGeometry().contains(login->frameGeometry().center()))
        << "the login window at " << text(login->frameGeometry().topLeft()) << ", preferences at "
        << text(prefs.frameGeometry().topLeft());
    ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(*login, "the login window"));
}

// Ctrl+W closes each secondary window, and Escape too, as the preferences (which have no close
// button without a window manager); in the CWX window Escape stays with the keyer's text: a letter
// typed after it arrives with the window still open.
TEST_P(WindowsOnTheDesk, EscapeAndCtrlWCloseTheSecondaryWindows) {
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    PreferencesWindow& prefs = *controller->rooms().prefsWindow;
    const auto typeKeys = [&](const QStringList& keys) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
        ASSERT_TRUE(waitUntil([&] { return tool.state() == QProcess::NotRunning; }, "xdotool"));
    };
    const auto bringUp = [&](QWidget& window) {
        if (auto* shown = qobject_cast<Window*>(&window)) {
            shown->makeKeyAndOrderFront();
        } else {
            window.show();
            window.raise();
            window.activateWindow();
        }
        return waitUntil([&] { return window.isVisible() && window.isActiveWindow(); },
                         window.objectName().toStdString() + " in front");
    };
    prefs.radioPage().setNetworkTestEnabled(true);
    prefs.makeKeyAndOrderFront();
    prefsControl<QPushButton>("auth_net_button").click();
    QWidget* net = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (net = topLevelNamed("netWindow")) != nullptr; },
                          "the network test window"));
    for (QWidget* window : std::initializer_list<QWidget*>{
             net, &prefs, controller->rooms().memoryPanel.get(), controller->rooms().tnfPanel.get(),
             controller->rooms().cwxWindow.get()}) {
        for (const char* keys : {"Escape", "ctrl+w"}) {
            SCOPED_TRACE(window->objectName().toStdString() + " " + keys);
            ASSERT_TRUE(bringUp(*window));
            if (window == controller->rooms().cwxWindow.get() && std::string(keys) == "Escape") {
                TextField& text = *controller->rooms().cwxWindow->cwxTextEditField;
                text.setFocus();
                text.setStringValue("");
                ASSERT_NO_FATAL_FAILURE(typeKeys({QStringLiteral("Escape"), QStringLiteral("e")}));
                EXPECT_TRUE(waitUntil([&] { return text.stringValue() == "e"; }, "the letter"));
                EXPECT_TRUE(window->isVisible()) << "Escape closed the keyer's window";
                continue;
            }
            ASSERT_NO_FATAL_FAILURE(typeKeys({QString::fromLatin1(keys)}));
            EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, "closed"));
        }
    }
}

// With the preferences open at the last quit, the launch's "Cannot reach the server." comes up
// above them, centred on the window in front (not on the heads-up display), also when the
// preferences float only once the alert is open (the program made active late).
TEST_P(WindowsOnTheDesk, TheStartAlertIsAboveTheRestoredPreferences) {
    Defaults::standard().set("prefs_window_visible", PlistValue(true));
    test::RefusingPort refusing;
    updateCheck.versionFileUrl = "https://127.0.0.1:" + std::to_string(refusing.port()) + "/v.dat";
    bool answered = false;
    Alert::setTestResponder([&](Alert& alert) {
        PreferencesWindow& prefs = *controller->rooms().prefsWindow;
        EXPECT_EQ(alert.messageText(), "velmoraSDR Cannot reach the server.");
        QWidget* dialog = QApplication::activeModalWidget();
        EXPECT_TRUE(dialog);
        if (!dialog) {
            return 0;
        }
        EXPECT_TRUE(waitUntil([&] { return prefs.isVisible() && !prefs.isOccluded(); },
                              "the restored preferences"));
        prefs.setFloating(false);
        EXPECT_TRUE(waitUntil([&] { return test::above(*dialog, prefs); }, "the alert shown"));
        prefs.setFloating(true);  // the program becomes active with the alert open
        EXPECT_TRUE(waitUntil([&] { return test::aboveTheOthers(*dialog); },
                              "the alert above the floating preferences"));
        // The preferences when they float already, else the main window (not the heads-up
        // display, which had the keyboard last at start).
        QWidget* owner = dialog->parentWidget();
        EXPECT_TRUE(owner == &prefs || owner == &mainWindow()) << "the alert's window";
        if (owner) {
            // The window manager frames and places the alert after it is mapped.
            const auto centred = [&] {
                const QPoint off =
                    dialog->frameGeometry().center() - owner->frameGeometry().center();
                return std::abs(off.x()) <= owner->width() / 6 &&
                       std::abs(off.y()) <= owner->height() / 6;
            };
            EXPECT_TRUE(waitUntil(centred, "the alert placed"))
                << "the alert centred on its window: alert "
                << text(dialog->frameGeometry().topLeft()) << ", its window "
                << text(owner->frameGeometry().topLeft()) << " " << owner->width() << "x"
                << owner->height();
        }
        EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(*dialog); }, "the alert drawn"));
        saveScreen("start_alert_over_preferences");
        answered = true;
        return 0;
    });
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    EXPECT_TRUE(waitUntil([&] { return answered; }, "the launch's alert"));
}

// Settings that the last session could not save, with no desktop notice taken at its quit (a
// full or read-only home, no notification server), are told at the next start in the main window,
// with the cause and the settings folder, once.
TEST_P(WindowsOnTheDesk, TheLastSessionsUnsavedSettingsAreToldInTheMainWindow) {
    ASSERT_TRUE(unsavedSettingsNote::keep("no space left on device"));
    int told = 0;
    Alert::setTestResponder([&](Alert& alert) {
        ++told;
        EXPECT_EQ(alert.messageText(), "Settings of the last session were not saved.");
        EXPECT_EQ(alert.informativeText(),
                  "velmoraSDR could not save its settings in " + Defaults::configFolder().string() +
                      " when the last session ended: no space left on device.");
        QWidget* dialog = QApplication::activeModalWidget();
        EXPECT_TRUE(dialog && dialog->parentWidget() == &mainWindow()) << "the alert's window";
        if (dialog) {
            EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(*dialog); }, "the alert drawn"));
            saveScreen("last_session_not_saved");
        }
        return 0;
    });
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    EXPECT_TRUE(waitUntil([&] { return told == 1; }, "the alert"));
    EXPECT_EQ(unsavedSettingsNote::take(), std::nullopt) << "told once";
}

// A start after a session whose settings could not be saved, on a machine that cannot reach the
// maker's server: the two alerts come one at a time (the server's lay over the other), the one
// that says the settings were lost first, the server's once that one is answered. The radio's
// pan windows that open meanwhile stay below the open alert (a window opened while the alert was
// in front belonged to it and was kept above it: the program looked hung).
TEST_P(WindowsOnTheDesk, TheStartsAlertsComeOneAtATimeWhatWasLostFirst) {
    ASSERT_TRUE(unsavedSettingsNote::keep("no space left on device"));
    test::RefusingPort refusing;
    updateCheck.versionFileUrl = "https://127.0.0.1:" + std::to_string(refusing.port()) + "/v.dat";
    const auto alertsShown = [] {
        int shown = 0;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            shown += window->isVisible() && window->isModal();
        }
        return shown;
    };
    std::vector<std::string> told;
    Alert::setTestResponder([&](Alert& alert) {
        told.push_back(alert.messageText());
        QWidget* dialog = QApplication::activeModalWidget();
        EXPECT_TRUE(dialog);
        if (!dialog) {
            return 0;
        }
        if (told.size() == 1) {
            // The server's answer arrives meanwhile: its alert waits its turn.
            EXPECT_TRUE(waitUntil([] { return alertsInTurn() == 2; }, "the update check"));
            connectAsGui();
            for (int pan = 0; pan <= 3; ++pan) {
                reportPan(pan);
            }
            EXPECT_TRUE(waitUntil([&] { return panadapter(3).panafall != nullptr; }, "the pans"));
            EXPECT_TRUE(waitUntil([&] { return panadapter(3).velmoraSDRWindow->isVisible(); },
                                  "the pan windows"));
            EXPECT_NO_FATAL_FAILURE(settle());
            EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(*dialog); }, "the alert on top"));
            EXPECT_EQ(alertsShown(), 1);
            saveScreen("start_two_alerts_first");
        } else {
            EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(*dialog); }, "the second alert"));
            EXPECT_EQ(alertsShown(), 1);
            saveScreen("start_two_alerts_second");
        }
        return 0;
    });
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    EXPECT_TRUE(waitUntil([&] { return told.size() == 2 && alertsInTurn() == 0; }, "both alerts"));
    EXPECT_EQ(told, (std::vector<std::string>{"Settings of the last session were not saved.",
                                              "velmoraSDR Cannot reach the server."}));
}

// Moved over the panadapter (as the operator drags it), the heads-up display brings that
// panadapter's window forward and stays above it; so it does when the main window is brought to
// the front (from the Window menu), where no window manager keeps it above.
TEST_P(WindowsOnTheDesk, TheHudStaysAboveThePanadapterItIsMovedOver) {
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    HudWindow& hud = *controller->rooms().hud;
    ASSERT_NO_FATAL_FAILURE(expectDrawnInsideTheScreen(hud, "the HUD"));
    const PanAdapterView& view = *panadapter(0).panAdapterView;
    ASSERT_NO_FATAL_FAILURE(moveAsTheOperator(hud, view.mapToGlobal(QPoint(40, 40)), "the HUD"));
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD above the panadapter"));
    saveScreen("hud_moved");
    mainWindow().makeKeyAndOrderFront();
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD above the main window"));
}

// The screen's pixels over `area` (global, device-independent pixels).
QImage screenPixels(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// How many pixels of two pictures of one size differ.
long long differing(const QImage& a, const QImage& b) {
    long long count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count + std::abs(a.width() * a.height() - b.width() * b.height());
}

// At its own place, in the main window's smallest size (and at a scale of 2, when the run is
// scaled), the heads-up display covers nothing the panadapter draws: the panadapter's pixels on
// the screen are the same with the display and without it, with three slices' flags stacked in
// rows at the top right, their lines and the level labels. Closed with its close button (here the
// window manager's request, or Ctrl+W where there is none), it comes back from the Window menu, at
// its own place.
TEST_P(WindowsOnTheDesk, TheHudAtItsOwnPlaceCoversNothingThePanadapterDraws) {
    ASSERT_NO_FATAL_FAILURE(launchWithTheHudOnScreen());
    connectAsGui();
    reportPan(0);
    for (int slice = 0; slice < 3; ++slice) {
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            slice, "in_use=1 RF_frequency=" + std::to_string(14.17 + 0.004 * slice) +
                       " mode=USB filter_lo=100 filter_hi=2900 active=" + (slice == 0 ? "1" : "0") +
                       " index_letter=" + char('A' + slice) + " " + ours())));
    }
    ASSERT_TRUE(
        waitUntil([&] { return controller->rooms().session->slices().size() == 3; }, "slices"));
    HudWindow& hud = *controller->rooms().hud;
    const PanAdapterView& view = *panadapter(0).panAdapterView;
    mainWindow().resize(mainWindow().minimumSize());
    const auto clear = [&] {
        return mainWindow().size() == mainWindow().minimumSize() && hud.isVisible() &&
               !hud.isOccluded() && !hud.frameGeometry().intersects(globalArea(view)) &&
               mainWindow().frameGeometry().contains(hud.frameGeometry());
    };
    EXPECT_TRUE(waitUntil(clear, "the HUD at its own place, clear of the panadapter"))
        << "HUD frame " << text(hud.frameGeometry().topLeft()) << " "
        << hud.frameGeometry().height() << " high, panadapter view "
        << text(globalArea(view).topLeft()) << " " << view.height() << " high";
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD drawn"));
    saveScreen("hud_own_place_smallest_window");

    // The panadapter's pixels with the display and without it.
    const QImage with = screenPixels(globalArea(view));
    hud.hide();
    ASSERT_TRUE(waitUntil([&] { return hud.isOccluded(); }, "the HUD hidden"));
    const auto sameWithout = [&] {
        return differing(with, screenPixels(globalArea(view))) <= with.width();
    };
    EXPECT_TRUE(waitUntil(sameWithout, "the panadapter unchanged without the HUD"))
        << differing(with, screenPixels(globalArea(view))) << " pixels differ";

    // Closed, and opened again from the Window menu.
    hud.show();
    ASSERT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD shown again"));
    ASSERT_TRUE(hud.close());
    WindowMenu& windows = *mainMenus().windowMenu;
    windows.listOpenWindows();
    MenuItem* entry = windows.itemForWindow(hud);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isVisible()) << "no HUD in the Window menu once it is closed";
    entry->trigger();
    EXPECT_TRUE(waitUntil(clear, "the HUD back at its own place"));
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD drawn again"));
    saveScreen("hud_reopened_from_the_window_menu");
}

// Three pans added to the first open their windows inside the screen, each over none of the
// other windows' title bars (the fourth lay exactly on the third), and each with its title bar
// out of the main window, so that the operator who raises the main window to reach its controls
// (the second lay over its pan controls, and raising it hid the others' title bars) keeps every
// title bar in sight. At 1920 x 1080 (VM_TEST_XVFB_SCREEN, the wide.* run) there is room above
// the main window for all three title bars; at 1366 x 768, the smallest screen the program
// supports, the first takes what room there is above it, and the others keep the screen's margin
// beside the main window of theirs. The main window raised is drawn whole, the heads-up display
// above it.
TEST_P(WindowsOnTheDesk, PanWindowsOpenWhereRaisingTheMainWindowHidesNoTitleBar) {
    ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
    connectAsGui();
    reportPan(0);
    ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(mainWindow(), "the first window"));
    std::vector<PanadapterWindow*> windows;
    for (int pan = 1; pan <= 3; ++pan) {
        reportPan(pan);
        PanadapterWindow& added = *panadapter(pan).velmoraSDRWindow;
        ASSERT_NO_FATAL_FAILURE(expectInsideTheScreen(added, "window " + std::to_string(pan + 1)));
        ASSERT_NO_FATAL_FAILURE(settle());
        windows.push_back(&added);
    }
    // The title bar, or where no window manager frames a window, its top.
    const auto headingOf = [](const PanadapterWindow& window) {
        const QRect frame = window.frameGeometry();
        const QRect bar = screens::titleBar(frame, window.geometry());
        return bar.isEmpty() ? QRect(frame.topLeft(), QSize(frame.width(), 24)) : bar;
    };
    const auto placed = [&] {
        for (std::size_t later = 0; later < windows.size(); ++later) {
            const QRect frame = windows[later]->frameGeometry();
            for (std::size_t earlier = 0; earlier < later; ++earlier) {
                if (frame.topLeft() == windows[earlier]->frameGeometry().topLeft() ||
                    frame.intersects(headingOf(*windows[earlier]))) {
                    return false;
                }
            }
        }
        return true;
    };
    std::string where;
    for (PanadapterWindow* window : {&mainWindow(), windows[0], windows[1], windows[2]}) {
        const QRect& f = window->frameGeometry();
        where += " window " + std::to_string(window->pan() + 1) + " " + text(f.topLeft()) + " " +
                 std::to_string(f.width()) + "x" + std::to_string(f.height()) + ";";
    }
    EXPECT_TRUE(waitUntil(placed, "the windows placed")) << where;
    // The places, for a person looking at the screenshots.
    const QRect screen = mainWindow().screen()->geometry();
    std::printf("screen %dx%d:%s\n", screen.width(), screen.height(), where.c_str());
    EXPECT_TRUE(waitUntil([&] { return windows[2]->windowTitle().contains("20M"); }, "the titles"));
    EXPECT_EQ(windows[2]->windowTitle(), "velmoraSDR 20M - Panadapter 4");
    ASSERT_NO_FATAL_FAILURE(settle());
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
    saveScreen("four_panadapters_" + size);

    // The operator raises the main window: above the others, every control of it in sight, the
    // heads-up display above it, and the others' title bars out of it.
    mainWindow().makeKeyAndOrderFront();
    HudWindow& hud = *controller->rooms().hud;
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(windows.begin(), windows.end(), [&](const PanadapterWindow* w) {
                return test::above(mainWindow(), *w);
            });
        },
        "the main window raised"));
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto controlsDrawn = [&] {
        PanadapterWindow& main = mainWindow();
        return drawnOnScreen(*main.menuBar()) && drawnOnScreen(*main.controlsBar) &&
               drawnOnScreen(*main.panControls);
    };
    EXPECT_TRUE(waitUntil(controlsDrawn, "the main window's controls in sight"));
    const QRect mainFrame = mainWindow().frameGeometry();
    for (const PanadapterWindow* window : windows) {
        SCOPED_TRACE("window " + std::to_string(window->pan() + 1));
        const QRect heading = headingOf(*window);
        const QRect underMain = heading & mainFrame;
        if (screen.width() >= 1920) {
            EXPECT_LE(underMain.height(), 1) << "its title bar under the main window:" << where;
        } else if (window == windows[0]) {
            // All the room above the main window.
            EXPECT_GE(heading.height() - underMain.height(),
                      std::min(heading.height(), mainFrame.top() - screen.top()) - 1)
                << "its title bar above the main window:" << where;
        } else {
            EXPECT_GE(heading.width() - underMain.width(), mainFrame.left() - screen.left() - 1)
                << "its title bar's margin beside the main window:" << where;
        }
    }
    EXPECT_TRUE(waitUntil([&] { return drawnOnScreen(hud); }, "the HUD above the main window"));
    saveScreen("four_panadapters_" + size + "_main_window_raised");
}

INSTANTIATE_TEST_SUITE_P(Desks, WindowsOnTheDesk, ::testing::Values(Desk::bare, Desk::openbox),
                         [](const ::testing::TestParamInfo<Desk>& param) {
                             return deskName(param.param);
                         });

}  // namespace
}  // namespace vm
