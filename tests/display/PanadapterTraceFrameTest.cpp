// The panadapter's spectrum: a trace that runs as a one-pixel line through the bins, the fill
// under it, the grid over both as the raster engine blends it, and a screen painted again only
// where each frame changed it that is the one painted whole from the last frame.
#include "display/views/PanAdapterView.h"
#include "display/views/PanadapterTraceFrame.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vm {
namespace {

constexpr int kTraceWidth = 300;
constexpr int kTraceHeight = 120;
const QColor kTraceFill = QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.25f);

// A grid of two vertical lines, one horizontal line at row 60 and a label.
struct Grid {
    explicit Grid(double ratio = 1) {
        const auto draw = [](QPainter& painter, std::vector<QRectF>& ink) {
            QPainterPath lines;
            for (const double x : {40.3, 150.0}) {
                lines.moveTo(x, kTraceHeight);
                lines.lineTo(x, 0);
                ink.push_back(QRectF(x - 1, 0, 2, kTraceHeight));
            }
            lines.moveTo(0, 60);
            lines.lineTo(kTraceWidth, 60);
            ink.push_back(QRectF(0, 59, kTraceWidth, 2));
            painter.strokePath(lines, QPen(QColor::fromRgbF(0.9f, 0.9f, 1.0f), 0.5));
            QFont font(QStringLiteral("Helvetica"));
            font.setPixelSize(12);
            painter.setFont(font);
            painter.setPen(QColor::fromRgbF(2 / 3.0f, 2 / 3.0f, 2 / 3.0f));
            painter.drawText(QPointF(200, 100), QStringLiteral("14.025"));
            ink.push_back(QRectF(199, 85, 50, 20));
        };
        PanadapterGridLayer::Inputs inputs;
        inputs.size = QSize(kTraceWidth, kTraceHeight);
        inputs.pixelRatio = ratio;
        layer.update(inputs, draw);
    }
    PanadapterGridLayer layer;
};

// `area` of the frame's spectrum painted on `screen` (made at the frame's size when null).
void paintOn(QImage& screen, const PanadapterTraceFrame& frame, const PanadapterGridLayer& grid,
             double ratio, const QRegion& area) {
    if (screen.isNull()) {
        screen = QImage(int(kTraceWidth * ratio), int(kTraceHeight * ratio), QImage::Format_RGB32);
        screen.fill(Qt::black);
        screen.setDevicePixelRatio(ratio);
    }
    QPainter painter(&screen);
    frame.paint(painter, area, grid);
}

// The frame's spectrum painted whole.
QImage painted(const PanadapterTraceFrame& frame, const PanadapterGridLayer& grid, double ratio) {
    QImage screen;
    paintOn(screen, frame, grid, ratio, QRegion(0, 0, kTraceWidth, kTraceHeight));
    return screen;
}

PanadapterTraceFrame::Look look(double ratio, bool fill, int gridRedraws) {
    return {.size = QSize(kTraceWidth, kTraceHeight),
            .pixelRatio = ratio,
            .background = PanAdapterView::backgroundColor(),
            .fill = fill ? kTraceFill : QColor(),
            .gridRedraws = gridRedraws};
}

// A noisy floor near `floor` with a carrier at `carrier` (bins up to row 10), the last rows of
// some frames off the bottom of the view.
std::vector<std::uint16_t> spectrum(std::minstd_rand& random, int floor, int carrier) {
    std::vector<std::uint16_t> bins(kTraceWidth + 1);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        bins[i] = static_cast<std::uint16_t>(floor + int(random() % 25) - 12);
    }
    for (int i = carrier; i < carrier + 4 && i < int(bins.size()); ++i) {
        bins[std::size_t(i)] = 10;
    }
    return bins;
}

struct UpdateCase {
    const char* name;
    double ratio;
    bool fill;
};
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class TraceFrameUpdates : public ::testing::TestWithParam<UpdateCase> {};

int areaOf(const QRegion& region) {
    int area = 0;
    for (const QRect& r : region) {
        area += r.width() * r.height();
    }
    return area;
}

// Every pixel that differs between two pictures lies in `changed` (device-independent pixels).
void expectChangesWithin(const QImage& before, const QImage& after, const QRegion& changed,
                         double ratio) {
    ASSERT_EQ(before.size(), after.size());
    int outside = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y) &&
                !changed.contains(QPoint(int(x / ratio), int(y / ratio)))) {
                ++outside;
            }
        }
    }
    EXPECT_EQ(outside, 0) << "changed pixels outside the area the render answered";
}

// Frame after frame (noise, a carrier that moves, fewer bins than columns, no bins at all, bins
// below the view), the area each render answers holds every pixel it changed, and a screen painted
// again there alone equals one painted whole from the same frame. The same frame again changes
// nothing; new noise under the same carrier changes a band along the floor, not the view.
TEST_P(TraceFrameUpdates, EqualTheFramePaintedWhole) {
    const UpdateCase& c = GetParam();
    const Grid grid(c.ratio);
    PanadapterTraceFrame kept;
    QImage screen;
    std::minstd_rand random(7);
    const QRegion wholeView(0, 0, kTraceWidth, kTraceHeight);
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(frame);
        auto bins =
            spectrum(random, frame % 6 == 5 ? kTraceHeight + 20 : 70, (frame * 37) % kTraceWidth);
        std::uint32_t count = static_cast<std::uint32_t>(bins.size());
        if (frame % 4 == 3) {
            count = kTraceWidth / 2 + std::uint32_t(frame);
        } else if (frame % 7 == 6) {
            count = 0;
        }
        const auto lookNow = look(c.ratio, c.fill, grid.layer.redraws());
        const QImage before = frame == 0 ? QImage() : painted(kept, grid.layer, c.ratio);
        const QRegion changed = kept.render(lookNow, bins.data(), count);
        if (frame == 0) {
            EXPECT_EQ(changed, wholeView);
        } else {
            expectChangesWithin(before, painted(kept, grid.layer, c.ratio), changed, c.ratio);
        }
        paintOn(screen, kept, grid.layer, c.ratio, changed);
        PanadapterTraceFrame whole;
        whole.render(lookNow, bins.data(), count);
        ASSERT_EQ(screen, painted(whole, grid.layer, c.ratio));
    }
    EXPECT_EQ(kept.rebuilds(), 1) << "one whole view, then only changes";

    const auto lookNow = look(c.ratio, c.fill, grid.layer.redraws());
    auto bins = spectrum(random, 70, 100);
    kept.render(lookNow, bins.data(), std::uint32_t(bins.size()));
    EXPECT_TRUE(kept.render(lookNow, bins.data(), std::uint32_t(bins.size())).isEmpty())
        << "the same frame again";
    bins = spectrum(random, 70, 100);
    const QRegion noise = kept.render(lookNow, bins.data(), std::uint32_t(bins.size()));
    EXPECT_LT(areaOf(noise), areaOf(wholeView) / 3) << "new noise under the same carrier";
}

INSTANTIATE_TEST_SUITE_P(PanadapterTraceFrame, TraceFrameUpdates,
                         ::testing::Values(UpdateCase{"Line", 1, false},
                                           UpdateCase{"Filled", 1, true},
                                           UpdateCase{"LineAtPixelRatio2", 2, false},
                                           UpdateCase{"FilledAtPixelRatio2", 2, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct TargetCase {
    const char* name;
    double ratio;
    QImage::Format format;
    QPoint offset;  // of the view in the painter's coordinates
    bool clipped;   // a clip on the painter around the whole view
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class TraceFramePaints : public ::testing::TestWithParam<TargetCase> {};

// A paint of part of the view, on any image, at any offset, writes there what the whole paint
// holds and leaves every other pixel as it was (what overlays drew there stays).
TEST_P(TraceFramePaints, PartOfTheViewAsTheWholePaintHoldsIt) {
    const TargetCase& c = GetParam();
    const Grid grid(c.ratio);
    std::minstd_rand random(3);
    const auto bins = spectrum(random, 70, 120);
    PanadapterTraceFrame frame;
    frame.render(look(c.ratio, true, grid.layer.redraws()), bins.data(),
                 std::uint32_t(bins.size()));
    const QImage whole = painted(frame, grid.layer, c.ratio);

    const QColor mark(200, 10, 120);
    const QSize size = QSize(kTraceWidth + 40, kTraceHeight + 40) * c.ratio;
    QImage screen(size, c.format);
    screen.fill(mark);
    screen.setDevicePixelRatio(c.ratio);
    const QRegion area = QRegion(30, 20, 100, 50) + QRegion(140, 55, 70, 65) +
                         QRegion(kTraceWidth - 10, 100, 40, 40);  // partly past the view
    {
        QPainter painter(&screen);
        painter.translate(c.offset);
        if (c.clipped) {
            painter.setClipRect(QRect(0, 0, kTraceWidth, kTraceHeight));
        }
        frame.paint(painter, area, grid.layer);
    }
    const QRegion drawn = area & QRect(0, 0, kTraceWidth, kTraceHeight);
    int wrong = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QPoint view(int(x / c.ratio) - c.offset.x(), int(y / c.ratio) - c.offset.y());
            const QRgb expected =
                drawn.contains(view)
                    ? whole.pixel(x - int(c.offset.x() * c.ratio), y - int(c.offset.y() * c.ratio))
                    : mark.rgb();
            wrong += screen.pixel(x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
    EXPECT_TRUE(screen.save(QStringLiteral(VM_SCREENSHOT_DIR "/panadapter_trace_part_") +
                                QString::fromLatin1(c.name) + QStringLiteral(".png"),
                            "PNG"));
}

INSTANTIATE_TEST_SUITE_P(
    PanadapterTraceFrame, TraceFramePaints,
    ::testing::Values(
        TargetCase{"Rgb32", 1, QImage::Format_RGB32, {}, false},
        TargetCase{"Premultiplied", 1, QImage::Format_ARGB32_Premultiplied, {}, false},
        TargetCase{"Rgb32AtAnOffset", 1, QImage::Format_RGB32, {25, 12}, false},
        TargetCase{"Rgb32AtPixelRatio2AtAnOffset", 2, QImage::Format_RGB32, {7, 3}, false},
        TargetCase{"ThroughAnImageOnArgb32", 1, QImage::Format_ARGB32, {}, false},
        TargetCase{"ThroughAnImageAtPixelRatio2", 2, QImage::Format_ARGB32, {5, 9}, false},
        TargetCase{"ThroughAnImageUnderAClip", 1, QImage::Format_RGB32, {4, 4}, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The trace's rows in column x of a picture without grid (-1, -1 when it has none).
std::pair<int, int> traceRows(const QImage& picture, int x) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        if (picture.pixel(x, y) == PanadapterTraceFrame::kTraceColor) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return {top, bottom};
}

// Every bin's own pixel is drawn; each column's run is unbroken, reaches its neighbours' runs
// and goes no further than their values; past the last bin the fill goes on below its value.
TEST(PanadapterTraceFrame, TheTraceIsALineThroughTheBins) {
    const std::vector<std::uint16_t> bins{50, 50, 51, 49, 90, 10, 11, 60, 60, 61, 100, 3, 40};
    PanadapterGridLayer noGrid;
    PanadapterTraceFrame frame;
    frame.render(look(1, true, 0), bins.data(), std::uint32_t(bins.size()));
    const QImage picture = painted(frame, noGrid, 1);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        SCOPED_TRACE(i);
        const int x = int(i);
        const auto [top, bottom] = traceRows(picture, x);
        ASSERT_GE(top, 0);
        EXPECT_LE(top, bins[i]);
        EXPECT_GE(bottom, bins[i]);
        for (int y = top; y <= bottom; ++y) {
            EXPECT_EQ(picture.pixel(x, y), PanadapterTraceFrame::kTraceColor)
                << "unbroken at " << y;
        }
        const int low = std::min(bins[i], bins[std::max<std::size_t>(i, 1) - 1]);
        const int high = std::max(bins[i], bins[std::max<std::size_t>(i, 1) - 1]);
        const int next = bins[std::min(i + 1, bins.size() - 1)];
        EXPECT_GE(top, std::min(low, next));
        EXPECT_LE(bottom, std::max(high, next));
        if (i + 1 < bins.size()) {
            const auto [nextTop, nextBottom] = traceRows(picture, x + 1);
            EXPECT_TRUE(nextTop <= bottom + 1 && top <= nextBottom + 1) << "joins the next run";
        }
        EXPECT_NE(picture.pixel(x, bottom + 1), PanAdapterView::backgroundColor().rgb())
            << "filled below";
        if (top > 0) {
            EXPECT_EQ(picture.pixel(x, top - 1), PanAdapterView::backgroundColor().rgb());
        }
    }
    const int past = int(bins.size()) + 5;
    EXPECT_EQ(picture.pixel(past, bins.back() - 1), PanAdapterView::backgroundColor().rgb());
    EXPECT_NE(picture.pixel(past, bins.back()), PanAdapterView::backgroundColor().rgb());
}

// Where the grid crosses the trace and the fill, its pixels lie over them as the raster engine
// blends the grid's picture over those colours.
TEST(PanadapterTraceFrame, TheGridLiesOverTraceAndFillAsTheRasterEngineBlendsIt) {
    const Grid grid;
    const std::vector<std::uint16_t> bins(kTraceWidth + 1, 60);  // along the horizontal line
    PanadapterTraceFrame frame;
    frame.render(look(1, true, grid.layer.redraws()), bins.data(), std::uint32_t(bins.size()));
    const auto under = [&](const QColor& color, bool overBackground) {
        QImage expected(kTraceWidth, kTraceHeight, QImage::Format_RGB32);
        expected.fill(overBackground ? PanAdapterView::backgroundColor() : color);
        QPainter painter(&expected);
        if (overBackground) {
            painter.fillRect(expected.rect(), color);
        }
        grid.layer.paint(painter);
        return expected;
    };
    // Background above the trace's row, the trace on it, the fill below.
    const QImage layers[] = {under(PanAdapterView::backgroundColor(), false),
                             under(QColor::fromRgb(PanadapterTraceFrame::kTraceColor), false),
                             under(kTraceFill, true)};
    QImage gridPicture(kTraceWidth, kTraceHeight, QImage::Format_ARGB32_Premultiplied);
    gridPicture.fill(Qt::transparent);
    {
        QPainter painter(&gridPicture);
        grid.layer.paint(painter);
    }
    const QImage picture = painted(frame, grid.layer, 1);
    int inked = 0;
    for (int y = 0; y < kTraceHeight; ++y) {
        const QImage& expected = layers[y < 60 ? 0 : y == 60 ? 1 : 2];
        for (int x = 0; x < kTraceWidth; ++x) {
            ASSERT_EQ(picture.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
            inked += qAlpha(gridPicture.pixel(x, y)) != 0 && y >= 60 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 100) << "the grid crosses the trace and the fill";
}

}  // namespace
}  // namespace vm
