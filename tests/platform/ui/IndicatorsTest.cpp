/*
 * Tests the text field driven by a number formatter, the segmented level meter, the toggling image
 * button and the progress spinner. kilohertz builds a NumberFormatter from three callbacks: one
 * writes a value, one reads finished text, and one vets partial text at each keystroke. The
 * TextField fixture installs that formatter, shows the field beside a second line edit that can
 * take focus away, and swaps the beep for a counter, so refused input can be counted. The drawing
 * tests render a widget to an image and sample pixels.
 */
#include "platform/ui/Beep.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/LevelIndicator.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "support/QtEvents.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace vm {
namespace {

// Kilohertz with one decimal: digits and one point may be typed.
NumberFormatter kilohertz() {
    NumberFormatter f;
    // A non-finite value has no text. Otherwise it is written with one fixed decimal: 5.25 becomes
    // "5.2", as the fixture's first check expects.
    f.stringForValue = [](double value) -> std::optional<std::string> {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        std::ostringstream text;
        text << std::fixed << std::setprecision(1) << value;
        return text.str();
    };
    f.valueForString = [](const std::string& text) -> std::optional<double> {
        // Every text that passes isPartialStringValid reads with std::stod except the empty text
        // and a lone point. Refusing those here keeps stod from throwing and makes Return beep
        // instead.
        if (text.empty() || text == ".") {
            return std::nullopt;
        }
        return std::stod(text);
    };
    // Checked at every keystroke. In "7a0.x25" the letters are refused, and a second point would
    // be too.
    f.isPartialStringValid = [](const std::string& text) {
        return text.find_first_not_of("0123456789.") == std::string::npos &&
               std::count(text.begin(), text.end(), '.') <= 1;
    };
    return f;
}

class TextFieldTest : public ::testing::Test {
protected:
    // The window must be active and the field focused for simulated keys to reach the field.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        layout->addWidget(&next);
        field.setFormatter(kilohertz());
        field.setDoubleValue(5.25);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kQtWaitMs));
        field.setFocus();
        // Beeps are counted for the test and the previous handler is restored in TearDown.
        previousBeep = setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override { setBeepHandler(previousBeep); }

    QWidget window;
    // Declared after window, so field and next are destroyed first and leave the window before it
    // deletes its remaining children, such as the layout.
    TextField field{&window};
    QLineEdit next{&window};
    BeepHandler previousBeep;
    int beeps = 0;
};

TEST_F(TextFieldTest, TypingBeginsAndReturnEndsAnEditThroughTheFormatter) {
    EXPECT_EQ(field.stringValue(), "5.2");  // as the formatter writes it
    QSignalSpy begin(&field, &TextField::beginEditing);
    QSignalSpy end(&field, &TextField::endEditing);
    QSignalSpy changed(&field, &TextField::textDidChange);
    QSignalSpy action(&field, &TextField::action);

    field.selectAll();
    QTest::keyClicks(&field, "7a0.x25");  // the letters are refused
    EXPECT_EQ(field.stringValue(), "70.25");
    EXPECT_EQ(begin.count(), 1);
    // Five accepted characters (7, 0, ., 2, 5) each send a change. The two refused letters send
    // nothing, and only the first keystroke begins the edit.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(end.count(), 0);
    EXPECT_TRUE(field.isEditing());

    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(action.count(), 1);
    // Return reads "70.25" through the formatter and writes it back with one decimal as "70.2".
    // intValue truncates to 70.
    EXPECT_EQ(field.stringValue(), "70.2");
    EXPECT_DOUBLE_EQ(field.doubleValue(), 70.2);
    EXPECT_EQ(field.intValue(), 70);

    // A text that does not read as a number beeps and shows the last value again.
    field.selectAll();
    // A lone point passes the partial check but cannot be read. Return beeps and restores "70.2",
    // yet the edit still ends, and the new typing counted a second begin.
    QTest::keyClicks(&field, ".");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(field.stringValue(), "70.2");
    EXPECT_EQ(end.count(), 2);
    EXPECT_EQ(begin.count(), 2);
}

TEST_F(TextFieldTest, LeavingTheFieldEndsAnEditEvenWhenTheTextCameBack) {
    QSignalSpy end(&field, &TextField::endEditing);
    QSignalSpy action(&field, &TextField::action);
    field.end(false);
    // The text is typed away and back to "5.2", but the edit counts as begun all the same.
    QTest::keyClick(&field, Qt::Key_1);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.stringValue(), "5.2");
    next.setFocus();
    // Losing focus reaches the field through the event loop, hence the wait. Leaving ends the edit
    // without an action, which only Return sends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return end.count() == 1; }, test::kQtWaitMs));
    EXPECT_EQ(action.count(), 0);
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(field.isEditing());
}

TEST_F(TextFieldTest, ValuesFromCodeSendNothing) {
    QSignalSpy begin(&field, &TextField::beginEditing);
    QSignalSpy end(&field, &TextField::endEditing);
    field.setDoubleValue(14.0);
    field.setIntValue(3);
    EXPECT_EQ(field.stringValue(), "3.0");
    EXPECT_EQ(begin.count() + end.count(), 0);
}

// With no formatter, the number at the start of the text is read after leading spaces, exponents
// included. Text with no leading number reads as 0, and a value too large for int makes intValue
// clamp to INT_MAX.
TEST(TextField, WithoutAFormatterReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"  12.5 kHz", 12.5}, {"-3", -3.0}, {"abc", 0.0}, {"", 0.0}, {"1e3", 1000.0}};
    TextField field;
    for (const Case& c : cases) {
        field.setStringValue(c.text);
        EXPECT_DOUBLE_EQ(field.doubleValue(), c.value) << c.text;
    }
    field.setStringValue("99999999999");
    EXPECT_EQ(field.intValue(), INT_MAX);
}

// The colour in the middle of segment `index` of a drawn indicator.
QColor segmentColour(const QImage& image, const LevelIndicator& meter, int index) {
    // With 320 pixels and 32 segments each segment is 10 pixels wide. Segment 31 is sampled at x
    // 315, y 7.
    const double width = double(meter.width()) / meter.segmentCount();
    return image.pixelColor(int((index + 0.5) * width), meter.height() / 2);
}

TEST(LevelIndicator, KeepsAnOverfilledValueAndDrawsItFull) {
    struct Case {
        double value;
        int lit;
    };
    // The lit count rounds down (15.99 lights 15) and stops at 32 and at 0. The value itself is
    // kept as set, so 40 reads back as 40.
    const Case cases[] = {{-3, 0}, {0, 0}, {15.99, 15}, {16, 16}, {32, 32}, {40, 32}};
    LevelIndicator meter;
    meter.resize(320, 14);
    EXPECT_EQ(meter.segmentCount(), 32);
    for (const Case& c : cases) {
        meter.setDoubleValue(c.value);
        EXPECT_DOUBLE_EQ(meter.doubleValue(), c.value);
        EXPECT_EQ(meter.litSegments(), c.lit) << c.value;
    }
    // A NaN is ignored: the last value, 40, remains.
    meter.setDoubleValue(std::nan(""));
    EXPECT_DOUBLE_EQ(meter.doubleValue(), 40.0);

    // Drawn at 40, above the top, so the first and last segments share the lit colour.
    const QImage full = meter.grab().toImage();
    const QColor lit = segmentColour(full, meter, 0);
    EXPECT_EQ(segmentColour(full, meter, 31), lit);
    meter.setDoubleValue(16);
    const QImage half = meter.grab().toImage();
    // At 16, segments 0 to 15 are lit and segment 16 is not.
    EXPECT_EQ(segmentColour(half, meter, 15), lit);
    EXPECT_NE(segmentColour(half, meter, 16), lit);
}

TEST(LevelIndicator, WarningAndCriticalSegmentsChangeColourAndWideRangesAreContinuous) {
    LevelIndicator meter;
    meter.resize(320, 14);
    meter.setWarningValue(20);
    meter.setCriticalValue(28);
    meter.setDoubleValue(32);
    const QImage image = meter.grab().toImage();
    // Segments 10, 22 and 30 lie below the warning value, between warning and critical, and above
    // critical, since each segment is one unit of value here, as the lit counts above show.
    const QColor normal = segmentColour(image, meter, 10);
    const QColor warning = segmentColour(image, meter, 22);
    const QColor critical = segmentColour(image, meter, 30);
    EXPECT_NE(normal, warning);
    EXPECT_NE(warning, critical);
    EXPECT_NE(normal, critical);

    meter.setMinValue(-150);
    meter.setMaxValue(0);
    // A range of 150 yields no segments, which draws the level as one continuous bar. The value
    // -75 is still kept.
    EXPECT_EQ(meter.segmentCount(), 0);
    meter.setDoubleValue(-75);
    EXPECT_DOUBLE_EQ(meter.doubleValue(), -75.0);
}

TEST(ImageButton, ToggleKeepsItsStateAndSendsTheActionOnClicksOnly) {
    ImageButton button;
    QImage bulb(32, 32, QImage::Format_ARGB32);
    bulb.fill(Qt::green);
    button.setImage(bulb);
    button.setCheckable(true);
    button.resize(24, 24);
    QSignalSpy actions(&button, &ImageButton::action);
    // State set from code sends no action. The click then toggles true to false and sends exactly
    // one.
    button.setState(true);
    EXPECT_EQ(actions.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.state());
    EXPECT_EQ(actions.count(), 1);

    const QImage drawn = button.grab().toImage();
    // The 32-pixel green image is drawn into the 24-pixel button, so its centre pixel is green.
    EXPECT_EQ(drawn.pixelColor(12, 12), QColor(Qt::green));
}

TEST(ProgressIndicator, DrawsOnlyWhileAnimating) {
    ProgressIndicator spinner;
    spinner.resize(20, 20);
    auto drawsSomething = [&] {
        // Renders into a fully transparent image. Any pixel with nonzero alpha means something was
        // drawn, so a stopped spinner must leave every pixel clear.
        QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        spinner.render(&image, {}, {}, QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_FALSE(drawsSomething());
    spinner.startAnimation();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_TRUE(drawsSomething());
    spinner.stopAnimation();
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_FALSE(drawsSomething());
}

}  // namespace
}  // namespace vm
