// The panadapter's grid steps and lines, its slice flags' texts and places, and the texts and
// widths it keeps from one paint to the next.
#include "display/views/LightFont.h"
#include "display/views/PanadapterGrid.h"
#include "display/views/PanadapterSliceFlags.h"
#include "display/views/SliceFlagLabels.h"
#include "display/views/TextWidths.h"
#include "objects/Slice.h"
#include "util/VMMegahertzFormatter.h"

#include "DisplayTestSupport.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(PanadapterGrid, NiceSteps) {
    struct Case {
        const char* name;
        double range;
        int ticks;
        double step;
    };
    const Case cases[] = {
        {"2.5 taken on equality", 0.25, 11, 0.025},
        {"4", 0.25, 9, 0.04},
        {"10", 0.5, 6, 0.1},
        // The span is the single-precision bandwidth widened: raw / p is a little above 2.
        {"single-precision 0.2", double(0.2f), 11, 0.025},
        {"exact 0.2", 0.2, 11, 0.02},
        {"levels", 100, 10, 20},
        {"a setting of 1 counts as 2", 0.2, 1, 0.2},
        {"a setting of 0 too", 0.2, 0, 0.2},
        {"no range", 0, 10, 0},
        {"not a number", std::nan(""), 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(niceTickStep(c.range, c.ticks), c.step, 1e-12) << c.name;
    }
}

TEST(PanadapterGrid, FrequencyAndLevelLines) {
    // Span 0.04 MHz from 14.0731: four-decimal labels from the start rounded to 0.001 MHz.
    auto narrow = frequencyGridMarks(14.0931, 0.04, 10);
    ASSERT_FALSE(narrow.empty());
    EXPECT_EQ(narrow[0].label, "14.0730");
    EXPECT_NEAR(narrow[0].offset, -0.0001, 1e-9) << "left of the view's edge";
    EXPECT_EQ(narrow[1].label, "14.0780");  // step 0.005
    // Span 0.2 MHz from 14.0037: three decimals from the start rounded to 0.01 MHz.
    auto wide = frequencyGridMarks(14.1037, 0.2, 11);
    EXPECT_EQ(wide[0].label, "14.000");
    EXPECT_EQ(wide[1].label, "14.020");
    EXPECT_EQ(wide.size(), 10u);
    EXPECT_TRUE(frequencyGridMarks(14.1, 0, 10).empty());
    EXPECT_EQ(frequencyGridMarks(14.1, 0.2, 1).size(), 1u) << "one division";

    auto levels = levelGridMarks(-140, -40, 10);
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_EQ(levels[0].label, "-140 dBm");
    EXPECT_EQ(levels[0].offset, 0) << "on the bottom edge";
    EXPECT_EQ(levels[1].label, "-120 dBm");
    EXPECT_DOUBLE_EQ(levels[1].offset, 0.2);
    EXPECT_TRUE(levelGridMarks(-50, -50, 10).empty());
}

TEST(PanadapterSliceFlags, Texts) {
    auto link = std::make_shared<test::RecordingLink>();
    VMMegahertzFormatter formatter;
    auto slice = Slice::create(link, 1);
    slice->sliceRxAnt.set(std::string("ANT2"));
    slice->sliceTxAnt.set(std::string("ANT1"));
    EXPECT_EQ(sliceFlagText(sliceFlagFields(*slice), 14.074, formatter), "B 14.074.00 ANT2")
        << "receive antenna";
    slice->sliceTxEnabled.set(true);
    slice->detached.set(1);
    slice->sliceLocked.set(true);
    EXPECT_EQ(sliceFlagText(sliceFlagFields(*slice), 14.074, formatter),
              "B 14.074.00 TX \u00D8 \u2716\uFE0E ANT1");
}

// A flag's text is formatted and measured once for the fields it shows: the next paints find it
// made; a pass that does not ask for it forgets it.
TEST(PanadapterSliceFlags, LabelsAreMadeOnceForTheFieldsTheyShow) {
    QFont font = lightFont(QStringLiteral("Helvetica"));
    font.setPixelSize(18);
    const QFontMetricsF metrics(font);
    const VMMegahertzFormatter formatter;
    SliceFlagLabels labels;
    labels.setFont(font);
    const SliceFlagFields transmit{
        .frequency = "14.074000", .title = "A", .tx = true, .antenna = "ANT1"};
    const SliceFlagLabels::Label label = labels.label(transmit, formatter);
    EXPECT_EQ(label.text.toStdString(), "A 14.074.00 TX ANT1");
    EXPECT_DOUBLE_EQ(label.mhz, 14.074);
    EXPECT_DOUBLE_EQ(label.width, metrics.horizontalAdvance(label.text));
    EXPECT_DOUBLE_EQ(labels.height(), metrics.height());
    // The red mark's place is the advance of the text before it.
    EXPECT_EQ(label.beforeMark + label.mark + label.afterMark, label.text);
    EXPECT_EQ(label.mark, QStringLiteral("TX"));
    EXPECT_DOUBLE_EQ(label.markX, metrics.horizontalAdvance(QStringLiteral("A 14.074.00 ")));
    labels.endPass();
    labels.label(transmit, formatter);
    labels.endPass();
    EXPECT_EQ(labels.made(), 1) << "made again for the next paint";

    SliceFlagFields receive = transmit;
    receive.tx = false;
    EXPECT_EQ(labels.label(receive, formatter).mark, QString()) << "no mark without transmit";
    EXPECT_EQ(labels.made(), 2);
    labels.endPass();  // without the transmit label
    labels.label(transmit, formatter);
    EXPECT_EQ(labels.made(), 3) << "forgotten by a pass without it";

    // The spots' call signs likewise.
    TextWidths widths;
    widths.setFont(font);
    EXPECT_DOUBLE_EQ(widths.width("K1ABC"), metrics.horizontalAdvance(QStringLiteral("K1ABC")));
    widths.endPass();
    widths.width("K1ABC");
    widths.endPass();
    EXPECT_EQ(widths.measured(), 1);
    widths.endPass();  // without K1ABC
    widths.width("K1ABC");
    EXPECT_EQ(widths.measured(), 2);
}

TEST(PanadapterSliceFlags, Places) {
    const QSizeF size(100, 20);
    const double w = 1000;
    const double h = 300;
    // Left half: right of the line; at the centre and right of it: left of the line.
    EXPECT_EQ(placeSliceFlag(200.7, w, h, size, {}), QRectF(205, 280, 100, 20));
    EXPECT_EQ(placeSliceFlag(500, w, h, size, {}), QRectF(394, 280, 100, 20));
    // Overlapping flags (four slices on one frequency among them) take a row each.
    for (const auto& xs : {std::vector<double>{600, 620, 640, 660}, std::vector<double>(4, 600)}) {
        std::vector<QRectF> placed;
        for (const double x : xs) {
            placed.push_back(placeSliceFlag(x, w, h, size, placed));
        }
        EXPECT_EQ(placed[0].y(), 280);
        EXPECT_EQ(placed[1].y(), 260);
        EXPECT_EQ(placed[2].y(), 240);
        EXPECT_EQ(placed[3].y(), 220);
    }
    // A view with rows for two: the third flag stays on the last row, inside the view.
    std::vector<QRectF> low;
    for (int i = 0; i < 3; ++i) {
        low.push_back(placeSliceFlag(600, w, 45, size, low));
    }
    EXPECT_EQ(low[1].y(), 5);
    EXPECT_EQ(low[2].y(), 5);
    // Flags that only touch do not overlap.
    EXPECT_EQ(placeSliceFlag(800, w, h, size, {QRectF(800, 280, 100, 20)}).y(), 280);
}

}  // namespace
}  // namespace vm
