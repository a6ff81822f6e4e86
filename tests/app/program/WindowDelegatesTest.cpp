// The window handling as a room: the Window menu's entries for every window, the panadapter
// windows' titles, the preferences window floating over a main window that holds it, the heads-up
// display over a main window, and the radio chooser's tool tip.
#include "app/dorolink/LocalRadioRows.h"
#include "app/shell/WindowDelegates.h"
#include "app/shell/WindowDelegatesHost.h"
#include "app/windows/PanadapterWindow.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowAppearance.h"
#include "platform/ui/WindowMenu.h"
#include "radio/RadioInstance.h"
#include "session/ClientSession.h"
#include "support/QtEvents.h"
#include "support/QueueBarrier.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vm {
namespace {

struct WindowsHost : WindowDelegatesHost, WindowAppearance, LocalRadioRows {
    std::optional<QPalette> appearance;
    int hudTitles = 0;
    std::vector<std::shared_ptr<RadioInstance>> local, remote;

    void adjustHudTitle() override { ++hudTitles; }
    PanAdapterView* panViewUnderHud() const override { return nullptr; }
    std::optional<QPalette> windowAppearance() const override { return appearance; }
    std::vector<std::shared_ptr<RadioInstance>> localRadios() const override { return local; }
    int selectedLocalRow() const override { return -1; }
    std::vector<std::shared_ptr<RadioInstance>> doroLinkRadios() const override { return remote; }
    void applicationDidChangeOcclusionState(bool visible) override { occlusion.push_back(visible); }
    std::vector<bool> occlusion;  // each change told, in order
};

std::shared_ptr<RadioInstance> radio(const std::string& name, bool wan) {
    auto record = std::make_shared<RadioInstance>();
    record->name = name;
    record->ipAddress = "192.168.1.20";
    record->port = 4992;
    record->model = "DR-6600";
    record->serialNum = "1234-5678";
    record->callsign = "N0CALL";
    record->version = "3.4.35.141";
    record->status = "Available";
    if (wan) {
        record->wanRadio = true;
        record->publicIp = "203.0.113.9";
        record->public_tls_port = "4994";
        record->public_upnp_tls_port = "21000";
    }
    return record;
}

class WindowDelegatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int pan = 0; pan < 4; ++pan) {
            panWindows[std::size_t(pan)] = std::make_unique<PanadapterWindow>(pan);
            windows.panWindows[std::size_t(pan)] = panWindows[std::size_t(pan)].get();
        }
        windows.prefsWindow = &prefs;
        windows.hud = &hud;
        windows.cwxWindow = &cwx;
        windows.windowMenu = &menu;
        windows.radioPortNamePopUp = &chooser;
        delegates =
            WindowDelegates::create(windows, std::make_shared<ClientSession>(), {host, host}, host);
    }
    PanadapterWindow& main() { return *panWindows[0]; }

    std::array<std::unique_ptr<PanadapterWindow>, 4> panWindows;
    Window prefs, hud, cwx;
    WindowMenu menu;
    PopUpButton chooser;
    WindowDelegates::Windows windows;
    std::shared_ptr<WindowsHost> host = std::make_shared<WindowsHost>();
    std::shared_ptr<WindowDelegates> delegates;
};

// Every window has its entry from the start, the panadapter windows first and told apart by
// their number; the menu shows the entries of the windows that are open.
TEST_F(WindowDelegatesTest, EveryWindowIsListedAndThePanadapterWindowsApart) {
    for (int pan = 0; pan < 4; ++pan) {
        ASSERT_TRUE(menu.itemForWindow(*panWindows[std::size_t(pan)]));
        EXPECT_EQ(menu.itemAtIndex(pan), menu.itemForWindow(*panWindows[std::size_t(pan)]));
        EXPECT_EQ(menu.itemAtIndex(pan)->title(), "Panadapter " + std::to_string(pan + 1));
    }
    EXPECT_EQ(menu.itemForWindow(prefs)->title(), "Preferences");
    EXPECT_EQ(menu.itemForWindow(hud)->title(), "HUD");
    EXPECT_EQ(menu.itemForWindow(cwx)->title(), "CWX");
    emit cwx.didBecomeKey();
    emit cwx.didBecomeKey();
    EXPECT_EQ(menu.numberOfItems(), 7) << "one entry per window";

    // Four panadapters on one band: four titles of the band, four entries apart.
    for (const int pan : {0, 1, 2}) {
        delegates->titlePanWindow(pan, "20M");
    }
    delegates->titlePanWindow(3, "");
    EXPECT_EQ(panWindows[1]->windowTitle(), "velmoraSDR 20M - Panadapter 2");
    EXPECT_EQ(panWindows[3]->windowTitle(), "velmoraSDR - Panadapter 4");
    EXPECT_EQ(menu.itemForWindow(*panWindows[1])->title(), "Panadapter 2 (20M)");
    EXPECT_EQ(menu.itemForWindow(*panWindows[3])->title(), "Panadapter 4");
    delegates->titlePanWindow(4, "40M");  // no such pan: nothing

    main().show();
    panWindows[2]->show();
    cwx.show();
    menu.listOpenWindows();
    std::vector<std::string> shown;
    for (QAction* entry : menu.actions()) {
        if (entry->isVisible()) {
            shown.push_back(entry->text().toStdString());
        }
    }
    // The heads-up display stays listed while it is closed, to be opened again from the menu.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Panadapter 1 (20M)", "Panadapter 3 (20M)", "HUD", "CWX"}));
}

// Floating or not, the window stays opaque, titled and drawn in the windows' appearance: a
// see-through background turned on for a mapped window showed stale or blank pixels.
TEST_F(WindowDelegatesTest, ThePreferencesFloatOnlyWhollyInsideAVisibleMainWindow) {
    main().setGeometry(0, 0, 1200, 800);
    main().show();
    prefs.setWindowTitle(QStringLiteral("Preferences"));
    prefs.setGeometry(100, 100, 400, 300);
    prefs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs, test::kQtWaitMs));
    for (const bool dark : {false, true}) {
        host->appearance = desiredAppearanceObject(dark);
        delegates->adjustPrefsWindow();
        EXPECT_TRUE(prefs.isFloating());
        EXPECT_TRUE(prefs.isVisible());
        EXPECT_EQ(prefs.windowTitle(), "Preferences");
        EXPECT_FALSE(prefs.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(prefs.palette().color(QPalette::Window),
                  host->appearance->color(QPalette::Window));
    }

    // Partly outside the main window: an ordinary window again, where it was.
    prefs.move(1000, 100);
    const QRect moved = prefs.geometry();
    delegates->windowDidMove(prefs);
    EXPECT_FALSE(prefs.isFloating());
    EXPECT_EQ(prefs.geometry(), moved);
    EXPECT_EQ(prefs.windowTitle(), "Preferences");
    EXPECT_EQ(prefs.palette().color(QPalette::Window).alpha(), 255);

    // Inside a hidden main window counts for nothing.
    prefs.move(100, 100);
    main().hide();
    delegates->adjustPrefsWindow();
    EXPECT_FALSE(prefs.isFloating());
}

// Floating over the other windows is for the active application only: resigning active puts the
// preferences at the normal level, becoming active floats them again over the main window.
TEST_F(WindowDelegatesTest, ThePreferencesFloatOnlyWhileTheApplicationIsActive) {
    main().setGeometry(0, 0, 1200, 800);
    main().show();
    prefs.setGeometry(100, 100, 400, 300);
    prefs.show();
    delegates->applicationDidBecomeActive();
    EXPECT_TRUE(prefs.isFloating());
    delegates->applicationWillResignActive();
    EXPECT_FALSE(prefs.isFloating());
    EXPECT_TRUE(prefs.isVisible());
    delegates->applicationDidBecomeActive();
    EXPECT_TRUE(prefs.isFloating());

    prefs.move(1000, 100);  // no longer held by the main window
    delegates->applicationWillResignActive();
    delegates->applicationDidBecomeActive();
    EXPECT_FALSE(prefs.isFloating());
}

// The application is occluded once none of its windows is exposed, and visible again with the
// first one shown; each change is told once.
TEST_F(WindowDelegatesTest, TheApplicationIsOccludedWhileNoWindowIsExposed) {
    main().show();
    cwx.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main(), test::kQtWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cwx, test::kQtWaitMs));
    EXPECT_TRUE(delegates->applicationVisible());
    main().hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main().isOccluded(); }, test::kQtWaitMs));
    EXPECT_TRUE(host->occlusion.empty()) << "the CWX window is still there";
    cwx.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->occlusion.size() == 1; }, test::kQtWaitMs));
    EXPECT_FALSE(host->occlusion[0]);
    cwx.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->occlusion.size() == 2; }, test::kQtWaitMs));
    EXPECT_TRUE(host->occlusion[1]);
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main(), test::kQtWaitMs));
    EXPECT_EQ(host->occlusion.size(), 2u);
}

TEST_F(WindowDelegatesTest, TheHudIsOverTheFirstMainWindowItMeets) {
    // The windows side by side, 100 pixels apart, each as wide as it lets itself be.
    int left = 0;
    for (auto& window : panWindows) {
        window->show();
        window->setGeometry(left, 0, 900, 600);
        left = window->frameGeometry().right() + 100;
    }
    const QRect third = panWindows[2]->frameGeometry();
    hud.setGeometry(third.left() + 100, 50, 200, 80);
    EXPECT_EQ(delegates->panWindowUnderHud(), 2);
    hud.move(panWindows[0]->frameGeometry().right() - 50, 50);  // over windows 0 and 1
    EXPECT_EQ(delegates->panWindowUnderHud(), 0);
    panWindows[0]->hide();
    EXPECT_EQ(delegates->panWindowUnderHud(), 1) << "a hidden window shows nothing there";
    panWindows[1]->hide();
    EXPECT_EQ(delegates->panWindowUnderHud(), std::nullopt);
    hud.move(100, 5000);
    EXPECT_EQ(delegates->panWindowUnderHud(), std::nullopt);
    delegates->windowDidMove(hud);
    EXPECT_EQ(host->hudTitles, 1);
}

// A panadapter window made after the room (its pan arrived later) is listed in its place among
// the panadapter windows' and handled as the first ones: its exposure counted, found under the
// heads-up display, titled after its band.
TEST_F(WindowDelegatesTest, APanadapterWindowMadeLaterIsListedInItsPlaceAndHandledAsTheFirst) {
    WindowMenu lateMenu;
    WindowDelegates::Windows few = windows;
    few.panWindows = {panWindows[0].get(), nullptr, nullptr, nullptr};
    few.windowMenu = &lateMenu;
    const auto lateHost = std::make_shared<WindowsHost>();
    const auto room = WindowDelegates::create(few, std::make_shared<ClientSession>(),
                                              {lateHost, lateHost}, lateHost);
    room->addPanWindow(3, *panWindows[3], nullptr);
    room->addPanWindow(1, *panWindows[1], nullptr);
    room->addPanWindow(1, *panWindows[2], nullptr);  // pan 1 has its window: nothing
    std::vector<std::string> titles;
    for (QAction* entry : lateMenu.actions()) {
        titles.push_back(entry->text().toStdString());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Panadapter 1", "Panadapter 2", "Panadapter 4",
                                                "Preferences", "HUD", "CWX"}));
    EXPECT_EQ(lateMenu.itemAtIndex(2), lateMenu.itemForWindow(*panWindows[3]));
    room->titlePanWindow(3, "20M");
    EXPECT_EQ(panWindows[3]->windowTitle(), "velmoraSDR 20M - Panadapter 4");
    EXPECT_EQ(lateMenu.itemForWindow(*panWindows[3])->title(), "Panadapter 4 (20M)");

    PanadapterWindow& late = *panWindows[3];
    late.setGeometry(100, 100, 900, 600);
    late.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&late, test::kQtWaitMs));
    hud.setGeometry(late.frameGeometry().left() + 100, late.frameGeometry().top() + 50, 200, 80);
    EXPECT_EQ(room->panWindowUnderHud(), 3);
    late.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lateHost->occlusion.size() == 1; }, test::kQtWaitMs))
        << "the only window shown went";
    EXPECT_FALSE(lateHost->occlusion[0]);
}

TEST_F(WindowDelegatesTest, TheChoosersToolTipDescribesTheChosenRadio) {
    delegates->setRadioTooltp();
    test::mainQueueBarrier();
    EXPECT_EQ(chooser.toolTip(), "No Radios on LAN");

    host->local = {radio("Shack", false)};
    host->remote = {radio("Shack", true)};
    chooser.addItem(QStringLiteral("Shack"));
    chooser.addItem(QStringLiteral("Shack (R)"));
    chooser.selectItemAtIndex(0);
    delegates->setRadioTooltp();
    test::mainQueueBarrier();
    EXPECT_EQ(chooser.toolTip().toStdString(),
              "Radio ip: \t192.168.1.20\nPort:     \t4992\nModel:    \tDR-6600\n"
              "Serial:   \t1234-5678\nName:     \tShack\nCall:     \tN0CALL\n"
              "Version:  \t3.4.35.141\nStatus:   \tAvailable");

    // A DoroLink radio: its public address and TLS port, the UPnP one when it has UPnP.
    chooser.selectItemAtIndex(1);
    delegates->setRadioTooltp();
    test::mainQueueBarrier();
    EXPECT_TRUE(chooser.toolTip().startsWith("Radio ip: \t203.0.113.9\nPort:     \t4994\n"));
    host->remote.front()->upnpSupported = true;
    delegates->setRadioTooltp();
    test::mainQueueBarrier();
    EXPECT_TRUE(chooser.toolTip().startsWith("Radio ip: \t203.0.113.9\nPort:     \t21000\n"));

    EXPECT_EQ(WindowDelegates::getDoroRadioInfo(nullptr), "radioInstance is nil");
}

}  // namespace
}  // namespace vm
