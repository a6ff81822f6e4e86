// Every window within the user's reach, on a real X server against the simulated radio: the
// menus are clicked, the text typed and the buttons pressed through the X server as a person
// would (xdotool), and what the radio receives is read back from the simulated radio.
#include "ConnectingFixture.h"

#include "app/windows/CwxWindow.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePanel.h"
#include "app/windows/TnfPanel.h"
#include "display/views/PanAdapterView.h"
#include "objects/Slice.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowMenu.h"
#include "support/LoopbackPort.h"
#include "support/ProgramRig.h"
#include "support/QtEvents.h"
#include "support/WindowManager.h"
#include "support/sim/SimLines.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>

namespace vm {
namespace {

using namespace std::chrono_literals;

// Stream ids of panadapter 0 and its waterfall; reportPan adds the panadapter's index to each, so
// panadapter 2 is 0x40000002 with waterfall 0x42000002, and the slice status in SetUp names the
// first one in its pan= field.
constexpr std::uint32_t kFirstPan = 0x40000000;
constexpr std::uint32_t kFirstWaterfall = 0x42000000;

// Launches the program, connects it as a GUI client of the simulated radio, and reports panadapter
// 0 and slice 0 as this client's, so every test starts with a main window, a panadapter view and
// an active slice.
class WindowsReachable : public test::ConnectingFixture {
protected:
    // The base fixture must be set up before launch, and the program must be connected before
    // statuses are sent. The panadapter is reported before the slice so that the slice's pan=
    // field names a panadapter the program already knows.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectingFixture::SetUp());
        launch();
        connectAsGui();
        reportPan(0);
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0,
            "in_use=1 RF_frequency=14.074000 mode=USB filter_lo=100 filter_hi=2900 active=1 "
            "tx=1 rxant=ANT1 pan=0x40000000 index_letter=A " +
                ours())));
        // Both must show up before any test runs, because the menus, the menu bar and the active
        // slice are all reached through panadapter 0 and the session.
        ASSERT_TRUE(waitUntil(
            [&] { return panadapter(0).panafall && controller->rooms().session->activeSlice(); },
            "the panadapter and slice 0"));
    }

    // Appended to each status so the program takes the object as its own client's; the handle
    // comes from the simulated radio's identity.
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }
    test::MainMenusItems menus() const { return mainMenus(); }
    // The menu bar used by every menu click belongs to panadapter 0's window.
    QMenuBar& menuBar() { return *panadapter(0).velmoraSDRWindow->menuBar(); }

    // This client's panadapter n (0 to 3) on 20 m, with its waterfall.
    void reportPan(int pan) {
        // The waterfall id is derived the same way as the panadapter's, and the panadapter status
        // carries it in waterfall= so the two are paired.
        const std::uint32_t waterfall = kFirstWaterfall + std::uint32_t(pan);
        ASSERT_TRUE(sim->sendStatus(sim::panStatus(
            kFirstPan + std::uint32_t(pan),
            "center=14.100000 bandwidth=0.200000 band=20 min_dbm=-130.00 max_dbm=-40.00 "
            "waterfall=" +
                sim::streamIdText(waterfall) + " " + ours())));
        // Sent after the panadapter status that names this waterfall.
        ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(waterfall, "line_duration=80 " + ours())));
    }

    // Runs the event loop until `done`; a loaded machine gets tens of seconds.
    bool waitUntil(const std::function<bool()>& done, const std::string& what) {
        // Each pass hands the event loop to runEventsUntil and then re-checks `done` against the
        // 40 s deadline. On timeout it records a non-fatal failure with the program's log and
        // returns false, so callers decide whether to ASSERT or EXPECT on it.
        const auto deadline = std::chrono::steady_clock::now() + 40s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "gave up waiting for " << what << "; the program's log:\n"
                              << logText();
                return false;
            }
            test::runEventsUntil(done);
        }
        return true;
    }

    // xdotool on this run's X server; the program's event loop runs while it works.
    void xdotool(const QStringList& arguments) {
        // It polls the process state through waitUntil rather than blocking on it, so Qt keeps
        // processing the program's events while xdotool runs. A failed start, or a nonzero exit
        // with its stderr, fails the test.
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(tool.waitForStarted(test::kQtWaitMs))
            << "gave up waiting for xdotool to start (scripts/deps.sh installs it): "
            << tool.errorString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return tool.state() == QProcess::NotRunning; },
                              "xdotool " + arguments.join(' ').toStdString()));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // The window above the others with the keyboard, as a click on it would leave it.
    void bringToFront(QWidget& window) {
        // Raising and activating only ask the X server; activation arrives later, so the wait is
        // needed before keys or clicks depend on this window having focus.
        window.raise();
        window.activateWindow();
        ASSERT_TRUE(waitUntil(
            [&] { return window.isActiveWindow(); },
            "the window \"" + window.windowTitle().toStdString() + "\" to become active"));
    }

    // The pointer moved to a point of the widget, and a click of the button there.
    void click(QWidget& widget, QPoint at, const char* button = "1") {
        // xdotool takes screen coordinates, hence mapToGlobal. --sync waits for the pointer to
        // reach the point before the click. Button "1" is the left button and "3" the right, as X
        // numbers them.
        const QPoint global = widget.mapToGlobal(at);
        xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
                 "click", button});
    }

    // A pop-up menu shown on the screen: visible is not yet mapped, and a click that comes before
    // the X server maps it lands on the window under it, closing the menu unchosen.
    static bool onScreen(QWidget& menu) {
        // windowHandle() can be null before the native window exists, so it is checked before
        // isExposed().
        return menu.isVisible() && menu.windowHandle() && menu.windowHandle()->isExposed();
    }

    // A menu of the menu bar opened by a click on its title, then its item clicked.
    void choose(Menu& menu, MenuItem& item) {
        // The menu bar's window is fronted first so the click lands on it and not on another
        // window. The item is clicked only once the menu is exposed, and the wait for it to close
        // leaves no menu open for the next step.
        ASSERT_NO_FATAL_FAILURE(bringToFront(*menuBar().window()));
        ASSERT_NO_FATAL_FAILURE(
            click(menuBar(), menuBar().actionGeometry(menu.menuAction()).center()));
        ASSERT_TRUE(waitUntil([&] { return onScreen(menu); }, "the menu " + menu.title()));
        ASSERT_NO_FATAL_FAILURE(click(menu, menu.actionGeometry(&item).center()));
        ASSERT_TRUE(waitUntil([&] { return !menu.isVisible(); }, "the menu to close"));
    }

    bool received(const std::string& command) {
        // Waits up to the usual deadline for the fixture's sent() to find the exact command among
        // those the radio got.
        return waitUntil([&] { return sent(command); }, "the radio to receive " + command);
    }
    bool receivedStartingWith(const std::string& prefix, std::size_t from) {
        // Only commands from index `from` on count, so a test snapshots the count before acting
        // and ignores earlier traffic. The min clamps `from` to the list size: with from=5 and 3
        // commands the range is empty, and the result stays false until new commands arrive.
        return waitUntil(
            [&] {
                const auto texts = sim->commandTexts();
                return std::any_of(texts.begin() + std::ptrdiff_t(std::min(from, texts.size())),
                                   texts.end(),
                                   [&](const std::string& t) { return t.starts_with(prefix); });
            },
            "the radio to receive " + prefix + "...");
    }

    void saveScreen(const QString& name) {
        // grabWindow(0) captures the whole screen, not just one window. The save is only an
        // EXPECT, so a failed screenshot does not stop the test.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(QStringLiteral(VM_SCREENSHOT_DIR "/") + name, "PNG"));
    }
};

// The CWX window starts hidden, is opened through Radio > CWX, and the text is typed with a 40 ms
// delay per key. Send is pressed only after the whole string is in the field, and the radio must
// then get it quoted in a cwx send command.
TEST_F(WindowsReachable, TheCwxWindowOpensFromItsMenuItemAndTypedTextIsSent) {
    CwxWindow& cwx = *controller->rooms().cwxWindow;
    EXPECT_FALSE(cwx.isVisible());
    ASSERT_NO_FATAL_FAILURE(choose(*menus().radioMenu, *menus().cwxMenuItem));
    ASSERT_TRUE(waitUntil([&] { return cwx.isVisible(); }, "the CWX window"));

    ASSERT_NO_FATAL_FAILURE(bringToFront(cwx));
    ASSERT_NO_FATAL_FAILURE(click(*cwx.cwxTextEditField, cwx.cwxTextEditField->rect().center()));
    // Keys go to the focused widget, so typing waits until the click has given the text field
    // focus.
    ASSERT_TRUE(waitUntil([&] { return cwx.cwxTextEditField->hasFocus(); }, "the text field"));
    ASSERT_NO_FATAL_FAILURE(xdotool({"type", "--delay", "40", "CQ TEST DE N0CALL"}));
    ASSERT_TRUE(waitUntil(
        [&] { return cwx.cwxTextEditField->stringValue() == "CQ TEST DE N0CALL"; }, "the text"));
    ASSERT_NO_FATAL_FAILURE(click(*cwx.sendButton, cwx.sendButton->rect().center()));
    EXPECT_TRUE(received("cwx send \"CQ TEST DE N0CALL\""));
    saveScreen(QStringLiteral("cwx_window_on_xvfb.png"));

    // Its key equivalent opens it from any window of the program, not only the main one.
    cwx.close();
    ASSERT_TRUE(waitUntil([&] { return !cwx.isVisible(); }, "the CWX window to close"));
    // The memory window is shown and fronted so the shortcut is pressed while the main window does
    // not have focus.
    controller->rooms().memoryPanel->makeKeyAndOrderFront();
    ASSERT_NO_FATAL_FAILURE(bringToFront(*controller->rooms().memoryPanel));
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+shift+k"}));
    EXPECT_TRUE(waitUntil([&] { return cwx.isVisible(); }, "the CWX window from Ctrl+Shift+K"));
}

// The Add button stores the active slice, which SetUp left on 14.074000 MHz, as the table's first
// row.
TEST_F(WindowsReachable, TheMemoryWindowOpensFromItsMenuItemAddsTheSliceAndRecallsIt) {
    MemoryPanel& memories = *controller->rooms().memoryPanel;
    ASSERT_NO_FATAL_FAILURE(choose(*menus().radioMenu, *menus().memoryMenuItem));
    ASSERT_TRUE(waitUntil([&] { return memories.isVisible(); }, "the memory window"));

    ASSERT_NO_FATAL_FAILURE(bringToFront(memories));
    ASSERT_NO_FATAL_FAILURE(
        click(*memories.memoryAddButton, memories.memoryAddButton->rect().center()));
    TableView& table = *memories.memoryTable;
    ASSERT_TRUE(waitUntil([&] { return table.numberOfRows() == 1; }, "the new memory"));
    const auto& columns = table.tableColumns();
    // The frequency column is looked up by identifier, not position. If none matches, find_if
    // returns end and the index equals the column count, which the ASSERT_LT that follows catches.
    const int freqColumn = int(std::find_if(columns.begin(), columns.end(),
                                            [](const auto& c) { return c.identifier == "freq"; }) -
                               columns.begin());
    ASSERT_LT(freqColumn, int(columns.size()));
    EXPECT_EQ(table.model()->index(0, freqColumn).data().toString(), "14.074000");

    // The slice moves elsewhere; the memory brings it back.
    ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(0, "RF_frequency=7.100000 " + ours())));
    ASSERT_TRUE(waitUntil(
        [&] {
            return controller->rooms().session->activeSlice()->sliceFrequency().value_or("") ==
                   "7.100000";
        },
        "slice 0 on 7.1 MHz"));
    // Snapshotted before the row click so that only commands caused by the recall are searched.
    const std::size_t before = sim->commandTexts().size();
    const QRect row = table.visualRect(table.model()->index(0, freqColumn));
    ASSERT_NO_FATAL_FAILURE(click(*table.viewport(), row.center()));
    ASSERT_TRUE(waitUntil([&] { return table.selectedRow() == 0; }, "the memory selected"));
    ASSERT_NO_FATAL_FAILURE(
        click(*memories.memoryGoButton, memories.memoryGoButton->rect().center()));
    // A prefix is matched because the command may carry more digits or fields after the frequency.
    EXPECT_TRUE(receivedStartingWith("slice tune 0 14.074", before));
    saveScreen(QStringLiteral("memory_window_on_xvfb.png"));
}

TEST_F(WindowsReachable, TheTnfWindowOpensFromItsMenuItemAndThePanadapterMenuAddsANotch) {
    TnfPanel& tnf = *controller->rooms().tnfPanel;
    ASSERT_NO_FATAL_FAILURE(choose(*menus().radioMenu, *menus().tnfMenuItem));
    ASSERT_TRUE(waitUntil([&] { return tnf.isVisible(); }, "the TNF window"));

    // A right click a quarter of the way across the first panadapter (14.0 to 14.2 MHz).
    PanAdapterView& view = *panadapter(0).panAdapterView;
    ASSERT_NO_FATAL_FAILURE(bringToFront(*view.window()));
    const std::size_t before = sim->commandTexts().size();
    // "3" makes this a right click, which opens the panadapter's context menu.
    ASSERT_NO_FATAL_FAILURE(click(view, QPoint(view.width() / 4, view.height() / 2), "3"));
    Menu& context = *menus().panContextMenu;
    ASSERT_TRUE(waitUntil([&] { return onScreen(context); }, "the panadapter menu"));
    saveScreen(QStringLiteral("panadapter_menu_on_xvfb.png"));
    ASSERT_NO_FATAL_FAILURE(
        click(context, context.actionGeometry(menus().tnfAddContextMenuItem).center()));
    EXPECT_TRUE(receivedStartingWith("tnf create freq=14.0", before));
    // Adding a notch from the panadapter menu leaves the TNF window open.
    EXPECT_TRUE(tnf.isVisible());
}

TEST_F(WindowsReachable, TheWindowMenuListsEveryOpenWindowTheFourPanadaptersApart) {
    // Panadapter 0 was reported in SetUp; these add panadapters 1 to 3 with the same band and
    // centre.
    for (int pan = 1; pan < 4; ++pan) {
        ASSERT_NO_FATAL_FAILURE(reportPan(pan));
    }
    // Each panadapter window is titled after its band and its number by the heartbeat.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int pan = 0; pan < 4; ++pan) {
                // The expected title ends in pan + 1, so the window for panadapter index 2 is
                // titled "Panadapter 3".
                if (panadapter(pan).velmoraSDRWindow->windowTitle() !=
                    QStringLiteral("velmoraSDR 20M - Panadapter %1").arg(pan + 1)) {
                    return false;
                }
            }
            return true;
        },
        "the four panadapter windows on 20 m"));
    // Opening the memory window gives the Window menu a non-panadapter entry that must be listed.
    // CWX is left closed so its absence can be checked.
    ASSERT_NO_FATAL_FAILURE(choose(*menus().radioMenu, *menus().memoryMenuItem));

    WindowMenu& windows = *menus().windowMenu;
    ASSERT_NO_FATAL_FAILURE(bringToFront(*menuBar().window()));
    ASSERT_NO_FATAL_FAILURE(
        click(menuBar(), menuBar().actionGeometry(windows.menuAction()).center()));
    ASSERT_TRUE(waitUntil([&] { return onScreen(windows); }, "the Window menu"));
    saveScreen(QStringLiteral("window_menu_on_xvfb.png"));
    std::vector<std::string> listed;
    // Only visible actions count; each expected title must appear exactly once, so duplicates fail
    // as well as omissions.
    for (QAction* entry : windows.actions()) {
        if (entry->isVisible()) {
            listed.push_back(entry->text().toStdString());
        }
    }
    for (const char* title : {"Panadapter 1 (20M)", "Panadapter 2 (20M)", "Panadapter 3 (20M)",
                              "Panadapter 4 (20M)", "Memories"}) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), title), 1) << title;
    }
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "CWX"), 0) << "the CWX window is not open";

    // Choosing an entry brings its window to the front.
    QAction* third = windows.itemForWindow(*panadapter(2).velmoraSDRWindow);
    ASSERT_NO_FATAL_FAILURE(click(windows, windows.actionGeometry(third).center()));
    EXPECT_TRUE(waitUntil([&] { return panadapter(2).velmoraSDRWindow->isActiveWindow(); },
                          "panadapter 3 in front"));
}

// The same, with a window manager framing the windows as a desktop does, and a radio that knows a
// transverter: each way off the transverter's band gives the slice its own antennas back.
class TransverterOnScreen : public WindowsReachable {
protected:
    void SetUp() override {
        // The window manager is started before the program's windows are created, so every window
        // is framed from the start.
        manager_ = std::make_unique<test::WindowManager>();
        ASSERT_TRUE(manager_->started()) << manager_->failure();
        ASSERT_NO_FATAL_FAILURE(WindowsReachable::SetUp());
        // The slice's antennas become ANT2 to receive and ANT1 to transmit, then the transverter
        // is reported. SetUp waits until the Transverters item is enabled and the program has
        // taken txant=ANT1, the values each way off the band must restore.
        ASSERT_TRUE(sim->sendStatus(
            sim::sliceStatus(0, "rxant=ANT2 txant=ANT1 mode_list=LSB,USB,CW,AM,DIGU " + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::transverterStatus(0, "2m", "144.0", "28.0")));
        ASSERT_TRUE(waitUntil(
            [&] {
                return menus().xvtrShortcutsMenu->isEnabled() &&
                       controller->rooms().session->slice(0)->sliceTxAnt() == "ANT1";
            },
            "the transverter in the Slices menu"));
    }
    // The controller and its windows go before the window manager.
    void TearDown() override {
        // The base teardown runs first so the program's windows are gone before the window manager
        // stops.
        WindowsReachable::TearDown();
        manager_.reset();
    }

    // Slices > Transverters > 2m, clicked.
    void ontoTwoMetres() {
        // Snapshotted before the clicks so that only this move's commands are searched. The first
        // item of the Transverters submenu is the 2m transverter reported in SetUp; choosing it
        // must send a txant=xvtr setting and leave the slice at "144".
        const std::size_t from = sim->commandTexts().size();
        Menu& slices = *menus().shortcutsMenu;
        MenuItem& transverters = *menus().xvtrShortcutsMenu;
        ASSERT_NO_FATAL_FAILURE(bringToFront(*menuBar().window()));
        ASSERT_NO_FATAL_FAILURE(
            click(menuBar(), menuBar().actionGeometry(slices.menuAction()).center()));
        ASSERT_TRUE(waitUntil([&] { return onScreen(slices); }, "the Slices menu"));
        ASSERT_NO_FATAL_FAILURE(click(slices, slices.actionGeometry(&transverters).center()));
        Menu& sub = *transverters.submenu();
        ASSERT_TRUE(waitUntil([&] { return onScreen(sub); }, "the Transverters menu"));
        ASSERT_NO_FATAL_FAILURE(click(sub, sub.actionGeometry(sub.itemAtIndex(0)).center()));
        ASSERT_TRUE(receivedStartingWith("slice set 0 txant=xvtr", from));
        ASSERT_EQ(controller->rooms().session->slice(0)->sliceFrequency(), "144");
    }

    // The slice's commands from the `from`th on, once the tune starting with `tune` has come.
    std::vector<std::string> sliceCommandsUpTo(const std::string& tune, std::size_t from) {
        // Empty if the tune never arrives, which makes the caller's size check fail.
        if (!receivedStartingWith(tune, from)) {
            return {};
        }
        auto texts = sim->commandTexts();
        std::vector<std::string> slice;
        // Keeps only "slice " commands from `from` on, then drops everything after the first one
        // starting with `tune`. For [set rxant, set txant, tune 24.x, set mode] that leaves the
        // first three, with the tune last. The tune is always found here, since it was just
        // received and every expected prefix starts with "slice ".
        std::copy_if(texts.begin() + std::ptrdiff_t(from), texts.end(), std::back_inserter(slice),
                     [](const std::string& t) { return t.starts_with("slice "); });
        const auto tuned = std::find_if(slice.begin(), slice.end(),
                                        [&](const std::string& t) { return t.starts_with(tune); });
        slice.erase(tuned + 1, slice.end());
        return slice;
    }

    std::unique_ptr<test::WindowManager> manager_;
};

TEST_F(TransverterOnScreen, EachWayOffTheTransvertersBandGivesTheSliceItsAntennasBack) {
    // A memory of where the slice is now, for one way back.
    MemoryPanel& memories = *controller->rooms().memoryPanel;
    memories.makeKeyAndOrderFront();
    ASSERT_NO_FATAL_FAILURE(bringToFront(memories));
    ASSERT_NO_FATAL_FAILURE(
        click(*memories.memoryAddButton, memories.memoryAddButton->rect().center()));
    TableView& table = *memories.memoryTable;
    ASSERT_TRUE(waitUntil([&] { return table.numberOfRows() == 1; }, "the new memory"));
    // The CAT server, for another.
    const std::uint16_t catPort = test::unusedLoopbackPort();
    // The port is set to a free loopback port and committed by emitting endEditing before the
    // checkbox enables the CAT server, so the server listens where rigctl will connect.
    auto& portField = prefsControl<TextField>("catServerPortField");
    portField.setStringValue(std::to_string(catPort));
    emit portField.endEditing();
    prefsControl<CheckBox>("catServerCheckBox").click();
    controller->rooms().prefsWindow->hide();

    // A band button clicked: its band stack's next entry.
    const auto pressBand = [&](const char* band) {
        // The button is found by the band's position in kBands, so the button order must match
        // that list.
        const auto& bands = MainControlsBar::kBands;
        const auto at = std::find(bands.begin(), bands.end(), std::string_view(band));
        QPushButton& button = *mainControls().bandButtons[std::size_t(at - bands.begin())];
        ASSERT_NO_FATAL_FAILURE(bringToFront(*button.window()));
        click(button, button.rect().center());
    };
    // Each way pairs an action that leaves 2 m with the prefix of the tune it must produce.
    const struct {
        const char* way;
        std::function<void()> leave;
        const char* tune;
    } ways[] = {
        {"the band button 12", [&] { pressBand("12"); }, "slice tune 0 24."},
        {"the band button 17", [&] { pressBand("17"); }, "slice tune 0 18."},
        {"the memory",
         [&] {
             memories.makeKeyAndOrderFront();
             ASSERT_NO_FATAL_FAILURE(bringToFront(memories));
             ASSERT_NO_FATAL_FAILURE(
                 click(*table.viewport(), table.visualRect(table.model()->index(0, 0)).center()));
             ASSERT_TRUE(waitUntil([&] { return table.selectedRow() == 0; }, "the memory"));
             click(*memories.memoryGoButton, memories.memoryGoButton->rect().center());
         },
         "slice tune 0 14.074"},
        {"a link",
         [&] { test::ProgramRig::handleURLEvent(*controller, "kbrx://tune?freq=7.074&mode=usb"); },
         "slice tune 0 7.074"},
        {"a CAT tune",
         [&] {
             // rigctl's F command sets the frequency in hertz, so 10136000 becomes a tune to
             // 10.136000 MHz. It is waited on through waitUntil so the program can answer the CAT
             // server while rigctl runs.
             QProcess rigctl;
             rigctl.start(QStringLiteral("rigctl"),
                          {QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"),
                           QStringLiteral("127.0.0.1:%1").arg(catPort), QStringLiteral("F"),
                           QStringLiteral("10136000")});
             ASSERT_TRUE(rigctl.waitForStarted(test::kQtWaitMs))
                 << "rigctl is missing: scripts/deps.sh installs it";
             ASSERT_TRUE(waitUntil([&] { return rigctl.state() == QProcess::NotRunning; },
                                   "rigctl to end"));
             EXPECT_EQ(rigctl.exitCode(), 0) << rigctl.readAll().toStdString();
         },
         "slice tune 0 10.136000"},
    };
    int left = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Every way starts from 2 m again. The snapshot after ontoTwoMetres keeps that move's own
        // xvtr commands out of the check.
        ASSERT_NO_FATAL_FAILURE(ontoTwoMetres());
        const std::size_t from = sim->commandTexts().size();
        ASSERT_NO_FATAL_FAILURE(way.leave());
        const std::vector<std::string> sent = sliceCommandsUpTo(way.tune, from);
        // At least the two antenna settings and the tune must be present. After trimming, the tune
        // is last, so the two commands just before it must restore ANT2 and ANT1, lower-cased as
        // the program sends them.
        ASSERT_GE(sent.size(), 3u);
        // The antennas go back with the tune, just before it.
        EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end() - 1),
                  (std::vector<std::string>{"slice set 0 rxant=ant2", "slice set 0 txant=ant1"}));
        saveScreen(QStringLiteral("transverter_left_%1.png").arg(++left));
    }
}

}  // namespace
}  // namespace vm
