/*
 * Checks the helpers that set a control from the standard defaults: each reads the value under one
 * test key, falls back when that value is missing or unusable, and leaves the control alone when
 * given an empty key or a null control. Every case first writes or removes the key through store,
 * so what a helper finds is set just before the call. The file also checks the frequency step
 * chosen from held modifiers, and that dark and light palettes put text and background on opposite
 * sides in lightness.
 */
#include "platform/core/Defaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlPrefs.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "support/QtEvents.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace vm {
namespace {

// The one key every case here stores under.
constexpr const char* kKey = "test_control_pref";

class ControlPrefs : public ::testing::Test {
protected:
    // Removing the key after each test keeps a stored value from leaking into the next test's
    // fallback case.
    void TearDown() override { Defaults::standard().remove(kKey); }
    // Stores `value` under the key, or removes the key.
    static void store(const std::optional<PlistValue>& value) {
        // An empty optional stands for a missing key, which is the case each helper must fall back
        // from.
        if (value) {
            Defaults::standard().set(kKey, *value);
        } else {
            Defaults::standard().remove(kKey);
        }
    }
};

TEST_F(ControlPrefs, SliderTakesTheStoredIntegerOrFifty) {
    Slider slider;
    slider.setMaxValue(100);
    QSignalSpy actions(&slider, &Slider::action);
    // A missing key gives fifty; 12.7 is cut to 12, not rounded to 13; the string "75" is read as
    // the number 75.
    const std::pair<std::optional<PlistValue>, double> cases[] = {
        {std::nullopt, 50}, {PlistValue(30), 30}, {PlistValue(12.7), 12}, {PlistValue("75"), 75}};
    for (const auto& [stored, expected] : cases) {
        store(stored);
        // Setting the value to 1 first means a case cannot pass on what the case before left
        // behind.
        slider.setDoubleValue(1);
        setSliderWithPref(&slider, kKey);
        EXPECT_DOUBLE_EQ(slider.doubleValue(), expected);
    }
    slider.setDoubleValue(1);
    // An empty key and a null slider are both ignored, so the value set to 1 just above stays 1.
    setSliderWithPref(&slider, "");
    setSliderWithPref(nullptr, kKey);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 1.0);
    // Values set from code send no action, so none of the calls above counts.
    EXPECT_EQ(actions.count(), 0);
}

TEST_F(ControlPrefs, TabViewTakesTheStoredIndexClamped) {
    QTabWidget tabs;
    for (const char* name : {"one", "two", "three"}) {
        tabs.addTab(new QWidget, name);
    }
    // With three tabs, 7 is clamped to the last index 2 and -1 to 0; a missing key leaves the tab
    // chosen by the case before it, 1.
    const std::pair<std::optional<PlistValue>, int> cases[] = {
        {PlistValue(7), 2}, {PlistValue(-1), 0}, {PlistValue(1), 1}, {std::nullopt, 1}};
    for (const auto& [stored, expected] : cases) {
        store(stored);
        safeSelectTabViewWithPref(&tabs, kKey);
        EXPECT_EQ(tabs.currentIndex(), expected);
    }
    // A widget with no tabs has nothing to clamp to, so it stays at -1 even with 3 stored.
    QTabWidget empty;
    store(PlistValue(3));
    safeSelectTabViewWithPref(&empty, kKey);
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST_F(ControlPrefs, CheckBoxTakesTheStoredBooleanOrTheDefault) {
    CheckBox box;
    store(std::nullopt);
    // The key is missing, so the box takes the given default, true.
    setCheckBoxWithPrefAndDefault(&box, kKey, true);
    EXPECT_TRUE(box.state());
    store(PlistValue(false));
    setCheckBoxWithPrefAndDefault(&box, kKey, true);
    EXPECT_FALSE(box.state());
    store(PlistValue(true));
    // With an empty key the stored true is not read, and the box ends unchecked.
    setCheckBoxWithPrefAndDefault(&box, "", false);
    EXPECT_FALSE(box.state());
}

TEST_F(ControlPrefs, PopUpTakesTheStoredTitleElseTheFirstItem) {
    PopUpButton popup;
    popup.addItems({"20m", "40m", "80m"});
    // A title that is not among the items, like 160m, falls back to the first item, as a missing
    // key does.
    const std::pair<std::optional<PlistValue>, std::string> cases[] = {{PlistValue("40m"), "40m"},
                                                                       {PlistValue("160m"), "20m"},
                                                                       {PlistValue("80m"), "80m"},
                                                                       {std::nullopt, "20m"}};
    for (const auto& [stored, expected] : cases) {
        store(stored);
        setPopupWithPrefTitle(&popup, kKey);
        EXPECT_EQ(popup.title(), expected);
    }
    // With no items there is no first item to fall back to, so nothing is selected.
    PopUpButton empty;
    setPopupWithPrefTitle(&empty, kKey);
    EXPECT_EQ(empty.indexOfSelectedItem(), -1);
}

TEST(FrequencyKeyModifier, FirstHeldModifierChoosesTheStep) {
    // The order of the cases shows the precedence Shift, then Control, then Alt, then Meta: Shift
    // with Control steps 10 and Alt with Meta steps 10000; the keypad modifier counts as none,
    // 100.
    const std::pair<Qt::KeyboardModifiers, double> cases[] = {
        {Qt::NoModifier, 100.0},
        {Qt::ShiftModifier, 10.0},
        {Qt::ShiftModifier | Qt::ControlModifier, 10.0},
        {Qt::ControlModifier | Qt::AltModifier, 1000.0},
        {Qt::AltModifier | Qt::MetaModifier, 10000.0},
        {Qt::MetaModifier, 100000.0},
        {Qt::KeypadModifier, 100.0},
    };
    for (const auto& [modifiers, step] : cases) {
        EXPECT_EQ(frequencyStepForModifiers(modifiers), step) << modifiers;
    }
}

// getFrequencyKeyModifier takes no argument and reads the modifiers of the last key event, so the
// window must be exposed for the events to be delivered.
TEST(FrequencyKeyModifier, ReadsTheModifiersOfTheLastInputEvent) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kQtWaitMs));
    QTest::keyPress(window.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(getFrequencyKeyModifier(), 1000.0);
    QTest::keyRelease(window.windowHandle(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(getFrequencyKeyModifier(), 100.0);
}

// Dark means background darker than its text, light the reverse, for both the window and the entry
// (Base) roles.
TEST(Appearance, DarkAndLightPalettes) {
    const QPalette dark = desiredAppearanceObject(true);
    const QPalette light = desiredAppearanceObject(false);
    EXPECT_LT(dark.color(QPalette::Window).lightness(),
              dark.color(QPalette::WindowText).lightness());
    EXPECT_LT(dark.color(QPalette::Base).lightness(), dark.color(QPalette::Text).lightness());
    EXPECT_GT(light.color(QPalette::Window).lightness(),
              light.color(QPalette::WindowText).lightness());
    EXPECT_GT(light.color(QPalette::Base).lightness(), light.color(QPalette::Text).lightness());
}

}  // namespace
}  // namespace vm
