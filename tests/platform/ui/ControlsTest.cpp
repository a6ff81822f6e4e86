/*
 * Checks the custom controls: pop-up selection and logging, sizing against a plain QComboBox,
 * wheel, key and log-scale handling in Slider and Stepper, ColorWell storage, drawing and dialog,
 * and brighterColor. Across them one rule holds: values set from code send no action signal, while
 * a key, a wheel turn or a dialog choice sends exactly one. The ColorWell preference cases share a
 * fixture that removes their key afterwards.
 */
#include "platform/core/Defaults.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Colors.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "support/LogCapture.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace vm {
namespace {

// Five items, A to E; the caller or the given parent owns the button.
PopUpButton* fivePopUp(QWidget* parent = nullptr) {
    auto* popup = new PopUpButton(parent);
    popup->addItems({"A", "B", "C", "D", "E"});
    return popup;
}

TEST(PopUpButton, SafeSelectKeepsTheSelectionOutOfRange) {
    std::unique_ptr<PopUpButton> popup(fivePopUp());
    popup->safeSelectItemAtIndex(2);
    EXPECT_EQ(popup->indexOfSelectedItem(), 2);
    // One past the end, a negative index and an index far beyond int each leave C selected and log
    // one line naming the index, the item count and the current title. A fresh LogCapture each
    // turn keeps exactly that one line.
    for (long index : {5L, -1L, 1L << 40}) {
        test::LogCapture log;
        popup->safeSelectItemAtIndex(index);
        EXPECT_EQ(popup->indexOfSelectedItem(), 2);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{fmt::format(
                      "safeSelectItemAtIndex:{} is out of range items:5 in popup:[C]", index)});
    }
}

TEST(PopUpButton, SelectsByTitleExactlyAndSendsNoActionFromCode) {
    std::unique_ptr<PopUpButton> popup(fivePopUp());
    QSignalSpy actions(popup.get(), &PopUpButton::action);
    popup->selectItemWithTitle("D");
    EXPECT_EQ(popup->title(), "D");
    // Titles match exactly, so the lower-case "d" is not found.
    EXPECT_EQ(popup->indexOfItemWithTitle("d"), -1);
    // Unlike an index out of range, an unknown title clears the selection to -1 with an empty
    // title.
    popup->selectItemWithTitle("missing");
    EXPECT_EQ(popup->indexOfSelectedItem(), -1);
    EXPECT_EQ(popup->title(), "");
    EXPECT_EQ(actions.count(), 0);
    // Down from no selection picks the first item, A, and that user choice sends the one action.
    QTest::keyClick(popup.get(), Qt::Key_Down);  // a choice by the user
    EXPECT_EQ(actions.count(), 1);
    EXPECT_EQ(popup->title(), "A");
}

// A button fitted to its contents measures as one told by Qt from the start, whenever its items
// change around its first showing, and makes no item list before it is first polished.
TEST(PopUpButton, FittedToContentsMeasuresAsQtsOwnAndMakesNoListBeforeItsFirstShowing) {
    struct Case {
        const char* name;
        QStringList before;  // items before the first showing
        QStringList after;   // items that replace them once shown
        bool measuredEarly;  // a layout asked for the size before the first showing
    };
    const Case cases[] = {
        {"items before", {"A", "A much longer title"}, {}, false},
        {"measured early, then more items", {"A"}, {"A", "A much longer title"}, true},
        {"items after", {}, {"Short", "A much longer title than before"}, false},
        {"shrinking", {"A much longer title"}, {"B"}, true},
    };
    // Each case puts a QComboBox that adjusts to its contents beside ours in one layout, feeds
    // both the same items at the same moments, and compares their size hints.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* qts = new QComboBox;
        qts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        auto* ours = new PopUpButton;
        ours->fitToContents();
        // The item list is not built by construction, by fitToContents, by addItems, or by an
        // early size question.
        EXPECT_TRUE(ours->findChildren<QAbstractItemView*>().isEmpty());
        for (QComboBox* box : {qts, static_cast<QComboBox*>(ours)}) {
            box->addItems(c.before);
            layout->addWidget(box);
            if (c.measuredEarly) {
                EXPECT_GT(box->sizeHint().width(), 0);
            }
        }
        EXPECT_TRUE(ours->findChildren<QAbstractItemView*>().isEmpty());
        window.show();
        // Activating the layout caches the sizes measured at showing, so the items that replace
        // them afterwards must still change the hint.
        layout->activate();  // the sizes measured as shown
        for (QComboBox* box : {qts, static_cast<QComboBox*>(ours)}) {
            if (!c.after.isEmpty()) {
                box->clear();
                box->addItems(c.after);
            }
        }
        EXPECT_EQ(ours->sizeHint(), qts->sizeHint());
        EXPECT_EQ(ours->minimumSizeHint(), qts->minimumSizeHint());
        EXPECT_EQ(ours->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    }
}

// A wheel event of `notches` units, as the window system delivers it.
void turnWheel(QWidget& widget, double notches, bool inverted) {
    // The wheel turns at the widget's centre, and the delta is notches times the default of one
    // step, 120 units, so -3 notches means three steps down.
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(),
                      QPoint(0, int(notches * double(QWheelEvent::DefaultDeltasPerStep))),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, inverted);
    QApplication::sendEvent(&widget, &event);
}

struct WheelCase {
    double min, max, start, notches;
    bool inverted, circular;
    double expected;
};

TEST(Slider, ScrollWheelMovesAHundredthOfTheRangeAndSendsTheAction) {
    // One notch moves a hundredth of the range: for 0 to 200 that is 2, so 100 goes to 102, to 98
    // when inverted, and to 94 for three notches down, while 199 stops at 200. On a circular 0 to
    // 360 a step is 3.6, and passing the maximum from 359 lands on 3.6, not 2.6; passing the
    // minimum from 1 lands on 356.4.
    const WheelCase cases[] = {
        {0, 200, 100, 1, false, false, 102},     {0, 200, 100, 1, true, false, 98},
        {0, 200, 100, -3, false, false, 94},     {0, 200, 199, 1, false, false, 200},  // clamped
        {0, 360, 359, 1, false, true, 3.6},       // wraps over the maximum
        {0, 360, 1, -1, false, true, 360 - 3.6},  // and under the minimum
        {0, 360, 359, 1, true, true, 359 - 3.6},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start << " + " << c.notches << (c.inverted ? " inverted" : "")
                     << (c.circular ? " circular" : ""));
        Slider slider;
        // A size is needed for the centre of the wheel event to fall inside the slider.
        slider.resize(200, 20);
        slider.setMaxValue(c.max);
        slider.setMinValue(c.min);
        slider.setCircular(c.circular);
        slider.setDoubleValue(c.start);
        QSignalSpy actions(&slider, &Slider::action);
        turnWheel(slider, c.notches, c.inverted);
        EXPECT_NEAR(slider.doubleValue(), c.expected, 1e-4);
        EXPECT_EQ(actions.count(), 1);
    }
}

TEST(Slider, LogScaleReadsBackTheValue) {
    Slider slider;
    // The maximum is ln 100 so the logarithm of 100, 4.60517, fits within the range.
    slider.setMaxValue(std::log(100.0));
    slider.setLogValue(100);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 4.605170185988092);
    EXPECT_DOUBLE_EQ(slider.getLogValue(), 100.0);
    slider.setLogValue(1);
    EXPECT_DOUBLE_EQ(slider.getLogValue(), 1.0);
    // This is clamped to the minimum 0, which getLogValue would read back as 1.
    slider.setLogValue(0);  // ln 0 is minus infinity: the minimum
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.0);
    slider.setLogValue(-5);  // no logarithm: ignored
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.0);
}

TEST(Slider, ValuesFromCodeSendNoActionAndUserMovesDo) {
    Slider slider;
    slider.resize(200, 20);
    slider.setMaxValue(10);
    QSignalSpy actions(&slider, &Slider::action);
    slider.setDoubleValue(2.5);
    // 20 is above the maximum 10 and is clamped; neither this call nor the one before sends an
    // action.
    slider.setIntValue(20);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 10.0);
    EXPECT_EQ(actions.count(), 0);
    slider.setFocus();
    // Home moves to the minimum, 0, and as user input sends the action.
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_EQ(actions.count(), 1);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.0);
}

TEST(Stepper, ArrowsStepAndWrapWheelFollowsTheRange) {
    Stepper stepper;
    stepper.setMaxValue(10);
    stepper.setIncrement(2);
    stepper.setDoubleValue(9);
    QSignalSpy actions(&stepper, &Stepper::action);
    // 9 plus the increment 2 would be 11, clamped to 10.
    stepper.stepBy(1);
    EXPECT_DOUBLE_EQ(stepper.doubleValue(), 10.0);  // clamped
    stepper.setValueWraps(true);
    // With wrapping on, stepping past 10 goes to the minimum 0, not to 2.
    stepper.stepBy(1);
    EXPECT_DOUBLE_EQ(stepper.doubleValue(), 0.0);
    stepper.stepBy(-1);
    EXPECT_DOUBLE_EQ(stepper.doubleValue(), 10.0);
    // The wheel ignores the increment and moves a hundredth of the range, 0.1, like the slider: 10
    // goes to 9.9.
    turnWheel(stepper, -1, false);
    EXPECT_NEAR(stepper.doubleValue(), 9.9, 1e-6);
    // Inverted, the notch moves up to 10.0; the wheel does not wrap, so it stops at the maximum.
    turnWheel(stepper, -1, true);
    EXPECT_DOUBLE_EQ(stepper.doubleValue(), 10.0);  // not circular: clamped
    // Three steps and two wheel turns make five actions; the setDoubleValue after them adds none.
    EXPECT_EQ(actions.count(), 5);
    stepper.setDoubleValue(4);
    EXPECT_EQ(actions.count(), 5);
}

class ColorWellPrefs : public ::testing::Test {
protected:
    void TearDown() override { Defaults::standard().remove(kKey); }
    static constexpr const char* kKey = "test_well_colour";
    // Each test gets a fresh well.
    ColorWell well;
};

TEST_F(ColorWellPrefs, StoredColourRoundTrips) {
    well.setColor(QColor::fromRgbF(0.25f, 0.5f, 1.0f, 0.75f));
    // saveColorWithKey returns the colour it stored, here the well's own, alpha included.
    EXPECT_EQ(well.saveColorWithKey(kKey), well.color());
    ColorWell other;
    auto set = other.setColorWithPrefKey(kKey, QColor(Qt::red));
    ASSERT_TRUE(set);
    // The colour read back equals the saved one in every component, the 0.75 alpha included, not
    // the red default.
    EXPECT_EQ(*set, well.color());
    EXPECT_EQ(other.color(), well.color());
}

TEST_F(ColorWellPrefs, MissingOrBadDataTakesTheDefault) {
    // A hex string, raw data, an array of three numbers, an array with a component of 2.0 and an
    // array holding a string are each refused.
    const PlistValue bad[] = {
        PlistValue("#ff0000"),
        PlistValue(PlistData{1, 2, 3}),
        PlistValue(PlistArray{1.0, 0.0, 0.0}),
        PlistValue(PlistArray{1.0, 0.0, 0.0, 2.0}),
        PlistValue(PlistArray{1.0, "0", 0.0, 1.0}),
    };
    // A missing key takes the default, and the call returns it.
    EXPECT_EQ(well.setColorWithPrefKey(kKey, QColor(Qt::green)), QColor(Qt::green));
    for (const PlistValue& value : bad) {
        Defaults::standard().set(kKey, value);
        well.setColor(Qt::black);
        EXPECT_EQ(well.setColorWithPrefKey(kKey, QColor(Qt::green)), QColor(Qt::green));
        EXPECT_EQ(well.color(), QColor(Qt::green));
    }
    well.setColor(Qt::black);
    // With no default, a missing key returns nothing and leaves the black colour set before.
    EXPECT_EQ(well.setColorWithPrefKey(kKey, std::nullopt), std::nullopt);
    EXPECT_EQ(well.color(), QColor(Qt::black));
}

TEST_F(ColorWellPrefs, EmptyKeyStoresNothing) {
    well.setColor(Qt::blue);
    // An empty key stores nothing, as the check below confirms, yet still returns the well's
    // colour.
    EXPECT_EQ(well.saveColorWithKey(""), QColor(Qt::blue));
    EXPECT_FALSE(Defaults::standard().object(""));
    EXPECT_EQ(well.setColorWithPrefKey("", QColor(Qt::red)), QColor(Qt::red));
}

// The colours of the swatch drawn in a well (inside its border).
std::set<QRgb> swatchColours(ColorWell& well) {
    // Converting to RGB32 drops alpha, so the pixels are what shows on screen, and the eight-pixel
    // margin leaves out the border.
    const QImage drawn = well.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 8; y < drawn.height() - 8; ++y) {
        for (int x = 8; x < drawn.width() - 8; ++x) {
            colours.insert(drawn.pixel(x, y));
        }
    }
    return colours;
}

// A transparent or faint colour shows over a checkerboard; an opaque one fills the swatch.
TEST(ColorWell, ASeeThroughColourIsDrawnOverACheckerboard) {
    ColorWell well;
    well.resize(60, 30);
    // Fully transparent and 5% green each show exactly two colours, the squares of the
    // checkerboard.
    for (const QColor& seeThrough : {QColor(Qt::transparent), QColor::fromRgbF(0, 1, 0, 0.05f)}) {
        well.setColor(seeThrough);
        EXPECT_EQ(swatchColours(well).size(), 2u) << seeThrough.name(QColor::HexArgb).toStdString();
    }
    well.setColor(QColor(200, 40, 40));
    EXPECT_EQ(swatchColours(well), std::set<QRgb>{QColor(200, 40, 40).rgb()});
}

TEST(ColorWell, AColourChosenInTheDialogSendsTheAction) {
    ColorWell well;
    well.resize(60, 30);
    QSignalSpy actions(&well, &ColorWell::action);
    // The click opens the colour dialog; accepting it sets the colour and sends the one action.
    QTest::mouseClick(&well, Qt::LeftButton);
    ASSERT_TRUE(well.dialog());
    well.dialog()->setCurrentColor(Qt::magenta);
    well.dialog()->accept();
    EXPECT_EQ(well.color(), QColor(Qt::magenta));
    EXPECT_EQ(actions.count(), 1);
}

TEST(Colors, BrighterColorMovesBrightnessOnly) {
    const QColor darkRed = QColor::fromHsvF(0.0f, 1.0f, 0.5f, 0.5f);
    // Only the HSV value changes, 0.5 plus 0.25 gives 0.75, while saturation and alpha stay as
    // they were.
    const QColor brighter = colors::brighterColor(darkRed, 0.25);
    EXPECT_NEAR(brighter.valueF(), 0.75f, 1e-4);
    EXPECT_NEAR(brighter.hsvSaturationF(), 1.0f, 1e-4);
    EXPECT_NEAR(brighter.alphaF(), 0.5f, 1e-4);
    // The value is clamped to 0..1 in both directions: 0.5 plus 0.9 stops at 1, and 0.5 minus 0.9
    // stops at 0.
    EXPECT_NEAR(colors::brighterColor(darkRed, 0.9).valueF(), 1.0f, 1e-4);
    EXPECT_NEAR(colors::brighterColor(darkRed, -0.9).valueF(), 0.0f, 1e-4);
    // For a grey the HSV value is 128/255, so the 0.1 is added to that.
    EXPECT_NEAR(colors::brighterColor(QColor(128, 128, 128), 0.1).valueF(), 128 / 255.0f + 0.1f,
                1e-4);
}

}  // namespace
}  // namespace vm
