// The windows as the user sees them: every one drawn for a person to look at, every one inside the
// screen at the scales it is used at, and the outlets that later code finds by name present in
// each.
#include "AppFixture.h"

#include "../../platform/ui/Screenshot.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/TnfPanel.h"
#include "app/windows/ViewSplit.h"
#include "attach/RadioObjects.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowMenu.h"
#include "radio/Radio.h"
#include "session/SessionController.h"
#include "support/LogCapture.h"
#include "support/QtEvents.h"
#include "support/RecordingLink.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace vm {
namespace {

using test::AppFixture;

// No label or button of the window has less room than its text needs.
void expectNoClippedText(QWidget& top, const QString& where) {
    for (QLabel* label : top.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&top) && !label->text().isEmpty() && !label->wordWrap()) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << where.toStdString() << ": " << label->text().toStdString();
        }
    }
}

// The window's frame lies inside the available area of its screen.
void expectOnScreen(QWidget& window, const std::string& where) {
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << where << ": frame " << window.frameGeometry().x() << "," << window.frameGeometry().y()
        << " " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << area.width() << "x" << area.height();
}

// The controls of `container` that the window's reader sees.
std::vector<QWidget*> visibleControls(QWidget& container) {
    std::vector<QWidget*> controls;
    for (QWidget* w : container.findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QAbstractSlider*>(w) || dynamic_cast<LevelIndicator*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parent()) &&
             !qobject_cast<QAbstractSpinBox*>(w->parent()));
        if (control && w->isVisibleTo(&container)) {
            controls.push_back(w);
        }
    }
    return controls;
}

QRect placeIn(QWidget& container, const QWidget& control) {
    return QRect(control.mapTo(&container, QPoint()), control.size());
}

bool controlsApart(QWidget& container) {
    const std::vector<QWidget*> controls = visibleControls(container);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (placeIn(container, *controls[i]).intersects(placeIn(container, *controls[j]))) {
                return false;
            }
        }
    }
    return true;
}

// No two controls of `container` cover each other once its layout has settled: a pop-up fitted
// to its contents is resized by Qt on a timer of its own, outside its layout, until the layout's
// next pass puts it back in place.
void expectControlsApart(QWidget& container, const std::string& where) {
    test::runQtUntil([&] { return controlsApart(container); });
    const std::vector<QWidget*> controls = visibleControls(container);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect a = placeIn(container, *controls[i]);
        EXPECT_TRUE(container.rect().contains(a))
            << where << ": " << controls[i]->objectName().toStdString() << " outside";
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QRect b = placeIn(container, *controls[j]);
            EXPECT_FALSE(a.intersects(b)) << where << ": " << controls[i]->metaObject()->className()
                                          << " " << controls[i]->objectName().toStdString()
                                          << " over " << controls[j]->metaObject()->className()
                                          << " " << controls[j]->objectName().toStdString();
        }
    }
}

// The contrast of two colours as the web's accessibility rules measure it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every enabled text of the window reads against the window's background.
void expectReadable(QWidget& window, const std::string& where) {
    const QColor background = window.palette().color(QPalette::Window);
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                          qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w);
        if (!text || !w->isVisibleTo(&window) || !w->isEnabled()) {
            continue;
        }
        const QColor ink = w->palette().color(w->foregroundRole());
        EXPECT_GE(contrast(ink, background), 4.5)
            << where << ": " << w->metaObject()->className() << " " << w->objectName().toStdString()
            << " " << ink.name().toStdString() << " on " << background.name().toStdString();
    }
}

// The windows on a 1920 x 1080 screen at the run's scale (the cases run a second time at a scale
// of 2, where the screen holds 960 x 540 of the windows' pixels), in the light or the dark
// appearance: each inside the screen, its texts whole and readable, and the main window's
// controls apart down to its smallest size. Every window is saved for a person to look at.
class WindowsOnScreen : public AppFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool dark() const { return GetParam(); }
    std::string shotName(const std::string& what) const {
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        return "screen_" + std::to_string(int(scale)) + "x_" + (dark() ? "dark_" : "light_") +
               what + ".png";
    }
    void shoot(QWidget& window, const std::string& what) {
        const std::string name = shotName(what);
        expectNoClippedText(window, QString::fromStdString(name));
        if (dark()) {
            expectReadable(window, name);
        }
        test::saveScreenshot(window, QString::fromStdString(name));
    }
    void showOnScreen(Window& window, const std::string& what) {
        window.makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kQtWaitMs)) << what;
        QApplication::processEvents();
        expectOnScreen(window, what);
    }
};

TEST_P(WindowsOnScreen, EveryWindowFitsTheScreenAndReads) {
    launch();
    if (dark()) {
        prefsControl<CheckBox>("darkWindowsCheckBox").click();
    }
    PanadapterWindow& main = *panadapter(0).velmoraSDRWindow;
    ASSERT_NO_FATAL_FAILURE(showOnScreen(main, "main window"));
    shoot(main, "main_window");
    const int viewHeight = panadapter(0).panAdapterView->height();
    // The smallest main window still fits the screen at a scale of 2, its controls apart.
    const QSize smallest = main.minimumSize();
    EXPECT_LE(smallest.width(), 960 - 20);   // a window manager's borders
    EXPECT_LE(smallest.height(), 540 - 40);  // a title bar
    main.resize(smallest);
    QApplication::processEvents();
    EXPECT_EQ(main.size(), smallest);
    expectControlsApart(*controller->rooms().mainControls, "main controls at the smallest size");
    expectControlsApart(*panadapter(0).panControls, "pan controls at the smallest size");
    shoot(main, "main_window_smallest");

    struct Shown {
        Window* window;
        const char* name;
    } const windows[] = {{panadapter(1).velmoraSDRWindow.get(), "panadapter_window_2"},
                         {controller->rooms().hud.get(), "hud"},
                         {controller->rooms().cwxWindow.get(), "cwx_window"},
                         {controller->rooms().memoryPanel.get(), "memory_window"},
                         {controller->rooms().tnfPanel.get(), "tnf_window"}};
    for (const Shown& shown : windows) {
        ASSERT_NO_FATAL_FAILURE(showOnScreen(*shown.window, shown.name));
        shoot(*shown.window, shown.name);
    }
    // Over the panadapter of the main window as it opens, the heads-up display leaves most of it
    // free, with a window manager's title bar (about 20 of the screen's pixels) too.
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    const int hudHeight = controller->rooms().hud->frameGeometry().height() + int(20 / scale);
    EXPECT_LE(hudHeight * 4, viewHeight)
        << "the HUD is " << hudHeight << " pixels high over a panadapter of " << viewHeight;

    PreferencesWindow& prefs = *controller->rooms().prefsWindow;
    ASSERT_NO_FATAL_FAILURE(showOnScreen(prefs, "preferences"));
    auto& tabs = prefsControl<QTabWidget>("prefsTabView");
    for (int tab = 0; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        QApplication::processEvents();
        shoot(prefs, QStringLiteral("prefs_%1_%2")
                         .arg(tab, 2, 10, QChar('0'))
                         .arg(tabs.tabText(tab).toLower())
                         .toStdString());
    }
}

// A main window saved on a larger screen (or at a smaller scale) comes back inside this one, as
// large as the screen allows.
class WindowsOnScreenRestored : public AppFixture {};

TEST_F(WindowsOnScreenRestored, ASavedFrameLargerThanTheScreenComesBackInsideIt) {
    Defaults::standard().set("Window Frame velmoraSDR_window",
                             PlistArray{-200.0, -100.0, 4000.0, 2500.0});
    launch();
    PanadapterWindow& main = *panadapter(0).velmoraSDRWindow;
    main.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, test::kQtWaitMs));
    expectOnScreen(main, "the restored main window");
    const QRect area = main.screen()->availableGeometry();
    EXPECT_GE(main.width(), area.width() - 10);
    EXPECT_GE(main.height(), area.height() - 40);
    test::saveScreenshot(main, QStringLiteral("screen_%1x_restored_main_window.png")
                                   .arg(int(QGuiApplication::primaryScreen()->devicePixelRatio())));
}

// The operator turns dark windows on with the windows open: each open window takes the dark
// appearance at once, every text in it readable, in the pages not shown as well.
TEST_F(AppFixture, TurningDarkWindowsOnRepaintsEveryOpenWindow) {
    launch();
    PreferencesWindow& prefs = *controller->rooms().prefsWindow;
    std::vector<Window*> open{
        panadapter(0).velmoraSDRWindow.get(), controller->rooms().memoryPanel.get(),
        controller->rooms().tnfPanel.get(), controller->rooms().cwxWindow.get(), &prefs};
    for (Window* window : open) {
        window->makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kQtWaitMs));
    }
    auto& tabs = prefsControl<QTabWidget>("prefsTabView");
    for (int tab = 0; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        QApplication::processEvents();
    }
    tabs.setCurrentIndex(0);
    prefsControl<CheckBox>("darkWindowsCheckBox").click();
    QApplication::processEvents();
    for (Window* window : open) {
        expectReadable(*window, window->objectName().toStdString());
    }
    for (int tab = 0; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        QApplication::processEvents();
        expectReadable(prefs, "dark after the change, tab " + std::to_string(tab));
        test::saveScreenshot(
            prefs,
            QStringLiteral("screen_dark_after_change_prefs_%1.png").arg(tab, 2, 10, QChar('0')));
    }
}

INSTANTIATE_TEST_SUITE_P(Appearance, WindowsOnScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Dark" : "Light");
                         });

TEST_F(AppFixture, RepeatedSetsCarryTheirLetterOrSuffixAndTheTabsKeepTheirIndexes) {
    launch();
    PreferencesWindow& prefs = *controller->rooms().prefsWindow;
    for (const char* name :
         {"volumeASlider", "volumeDSlider", "sliceBMuteCheckBox", "qrLengthTextC", "filterLoTextD",
          "sliceFilterHiBStepper", "sliceRITCStepper", "filterPresetApopup", "sliceDFreqText",
          "mem_rxAntApopup", "mem_txAntDpopup", "eq_rx_slider7", "eq_tx_val0", "meter_28_Label",
          "amp_meter_label_4", "radioTx3DelayText", "doroControlAux3Popup",
          "viewProportionText3"}) {
        const bool found = prefs.findChild<QWidget*>(name) ||
                           controller->rooms().memoryPanel->findChild<QWidget*>(name);
        EXPECT_TRUE(found) << name;
    }
    for (const char* name : {"bandwidthSlider", "fpsText3", "wnbButton2", "panAdapterViewArea1",
                             "waterFallViewArea3"}) {
        bool found = false;
        for (int pan = 0; pan < 4; ++pan) {
            found = found || panadapter(pan).velmoraSDRWindow->findChild<QWidget*>(name);
        }
        EXPECT_TRUE(found) << name;
    }
    const auto& tabs = prefsControl<QTabWidget>("prefsTabView");
    EXPECT_EQ(tabs.widget(2)->findChild<QWidget*>("sliceTabView"),
              &prefsControl<QTabWidget>("sliceTabView"));
    EXPECT_EQ(tabs.tabText(4), "Audio");
    EXPECT_EQ(tabs.tabText(6), "Meters");
    EXPECT_EQ(tabs.tabText(10), "Amplifier");
    Menu* shortcuts = mainMenus().shortcutsMenu;
    EXPECT_EQ(shortcuts->itemAtIndex(4), mainMenus().centerShortcutsMenu);
    EXPECT_EQ(shortcuts->itemAtIndex(14), mainMenus().activeShortcutsMenu);
    EXPECT_EQ(shortcuts->itemAtIndex(16), mainMenus().transmitShortcutsMenu);
}

TEST_F(AppFixture, WithoutARadioTheActivityLightBlinksYellowAndTheTabsReadOff) {
    launch();
    ImageButton& light = *mainControls().pollButton;
    ASSERT_TRUE(runMainUntil([&] { return light.image() == controller->state().yellowBulb; }));
    ASSERT_TRUE(runMainUntil([&] { return light.image() == controller->state().greyBulb; }));
    auto& tabs = prefsControl<QTabWidget>("sliceTabView");
    for (int tab = 0; tab < 4; ++tab) {
        EXPECT_EQ(tabs.tabText(tab), QStringLiteral("Off"));
    }
}

// With the debug log on, the application notes when none of its windows can be seen any more and
// when one can again.
TEST_F(AppFixture, HidingEveryWindowOccludesTheApplicationAndShowingOneMakesItVisible) {
    Defaults::standard().set("debug_state", PlistValue(std::int64_t{1}));
    launch();
    PanadapterWindow& main = *controller->rooms().panadapters[0]->velmoraSDRWindow;
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.isOccluded(); }, test::kQtWaitMs));
    test::LogCapture capture;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return capture.contains("applicationDidChangeOcclusionState: Occluded"); },
        test::kQtWaitMs));
    EXPECT_FALSE(capture.contains("applicationDidChangeOcclusionState: Visible"));
    main.show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return capture.contains("applicationDidChangeOcclusionState: Visible"); },
        test::kQtWaitMs));
}

// Panadapter windows 2 to 4 are made when a pan first arrives for them (the first window free,
// whatever the pan's number), each then as a window made at start-up stands: the frame, waterfall
// share and widest span stored for it, the windows' appearance, the level ranges, the panadapter
// menu, its controls enabled, its entry among the panadapter windows' and its tab's title; the
// radio is told its size once, and closing the window gives the pan back.
TEST_F(AppFixture, APanadapterWindowMadeWhenItsPanArrivesStandsAsOneMadeAtStartUp) {
    Defaults& stored = Defaults::standard();
    stored.set("Window Frame velmoraSDR_window1", PlistArray{300.0, 200.0, 1000.0, 640.0});
    stored.set("view_proportion1", PlistValue(std::int64_t{30}));
    stored.set("max_band_width_2", PlistValue(std::string("5.0")));
    stored.set("vmsdr_dark_windows", PlistValue(true));
    launch();
    for (int pan = 1; pan < 4; ++pan) {
        EXPECT_FALSE(controller->rooms().panadapters[std::size_t(pan)])
            << "no window yet for pan " << pan;
    }
    EXPECT_EQ(prefsControl<TextField>("viewProportionText1").intValue(), 30);
    EXPECT_FALSE(prefsControl<Slider>("viewProportion1").isEnabled()) << "no pan shown there";

    auto link = std::make_shared<test::RecordingLink>();
    link->radioRecord()->name = "SimRadio";
    auto record = std::make_shared<RadioInstance>();
    record->name = "SimRadio";
    controller->rooms().session->open(
        Radio::createDetached(record, {}, "velmoraSDR", 0, attachRadioObjects));
    const auto reported = [&](const char* streamId) {
        auto pan = Panafall::create(link, streamId);
        pan->band.store("20");
        pan->bandwidth.store(0.2f);
        controller->rooms().sessionController->panafallCreatedNotification(
            {"PanafallCreated", pan, {}});
        pan->runQueue()->sync([] {});
        return pan;
    };
    reported("0x40000000");
    const auto pan = reported("0x40000002");
    ASSERT_TRUE(controller->rooms().panadapters[1]);
    EXPECT_FALSE(controller->rooms().panadapters[2]) << "a pan's window only";
    const PanadapterController& first = panadapter(0);
    const PanadapterController& late = *controller->rooms().panadapters[1];
    PanadapterWindow& window = *late.velmoraSDRWindow;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(300, 200, 1000, 640));
    EXPECT_EQ(window.viewSplit->waterfallShare(), 30);
    EXPECT_EQ(late.panControls->bandwidthSlider->maxValue(), 5.0);
    for (const auto slider : {&PanControls::minDbmSlider, &PanControls::maxDbmSlider}) {
        EXPECT_EQ((late.panControls->*slider)->minValue(),
                  (first.panControls->*slider)->minValue());
        EXPECT_EQ((late.panControls->*slider)->maxValue(),
                  (first.panControls->*slider)->maxValue());
    }
    const auto background = [](const QWidget& shown) {
        return shown.palette().color(QPalette::Window).name().toStdString();
    };
    EXPECT_EQ(background(window),
              controller->state().window_appearance->color(QPalette::Window).name().toStdString());
    EXPECT_EQ(background(window), background(*first.velmoraSDRWindow));
    EXPECT_EQ(late.panAdapterView->controls().panaviewContextMenu, mainMenus().panContextMenu);
    EXPECT_TRUE(late.panControls->bandwidthSlider->isEnabled());
    EXPECT_TRUE(prefsControl<Slider>("viewProportion1").isEnabled());
    WindowMenu& windows = *mainMenus().windowMenu;
    ASSERT_TRUE(windows.itemForWindow(window));
    EXPECT_EQ(windows.itemAtIndex(1), windows.itemForWindow(window)) << "after the first window's";
    EXPECT_EQ(windows.itemAtIndex(1)->title(), "Panadapter 2");
    EXPECT_EQ(prefsControl<QTabWidget>("panadapterTabView").tabText(1), "20 M");
    const auto commands = link->commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const std::string& text) {
                                return text.starts_with("display panafall set 0x40000002 xpixels=");
                            }),
              1);
    EXPECT_EQ(pan->panDimensions(), (PanSize{double(late.panAdapterView->width()),
                                             double(late.panAdapterView->height())}));
    test::saveScreenshot(window, QStringLiteral("panadapter_window_2_made_late.png"));

    test::LogCapture capture;
    window.close();
    EXPECT_TRUE(capture.contains("windowWillClose:removing panafall 1"));
}

// The CWX, memory and TNF windows need a radio: without one their menu items are disabled and
// open nothing. Each has a key equivalent that works from every window.
TEST_F(AppFixture, TheWindowItemsNeedARadio) {
    launch();
    const auto menus = mainMenus();
    const struct {
        MenuItem* item;
        QWidget* window;
        const char* keys;
    } items[] = {{menus.cwxMenuItem, controller->rooms().cwxWindow.get(), "Ctrl+Shift+K"},
                 {menus.memoryMenuItem, controller->rooms().memoryPanel.get(), "Ctrl+Shift+M"},
                 {menus.tnfMenuItem, controller->rooms().tnfPanel.get(), "Ctrl+Shift+N"}};
    for (const auto& entry : items) {
        EXPECT_EQ(entry.item->shortcut(), QKeySequence(QString::fromLatin1(entry.keys)));
        EXPECT_EQ(entry.item->shortcutContext(), Qt::ApplicationShortcut);
        EXPECT_FALSE(entry.item->isEnabled()) << entry.keys;
        entry.item->trigger();
        EXPECT_FALSE(entry.window->isVisible()) << entry.keys;
    }
    EXPECT_EQ(menus.saveMenuItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(menus.saveAsMenuItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
}

}  // namespace
}  // namespace vm
