// The waterfall view's cost per row at 1920 × 540 pixels: the push-down of the picture (a step of
// its ring of rows, and one row copied), one row of colour-map look-ups, and the picture put on
// the screen, against a plain copy of the picture's bytes (the least any full-picture step costs).
// - PushDownAndPaintRow: what every completed row costs the view;
// - PaintRow: the look-ups alone;
// - DrawNewRow: what the screen takes of a new row, the top row drawn into an RGB32 image as large
//   as the view (what a window's backing store is);
// - DrawPicture: a whole repaint into that image;
// - CopyPicture: memcpy of the whole picture.
// Four waterfalls at 30 rows a second take 120 × (PushDownAndPaintRow + DrawNewRow) of each
// second.
#include "display/WaterfallColorMap.h"
#include "display/WaterfallPalette.h"
#include "display/WaterfallRows.h"
#include "display/views/WaterfallPicture.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace vm;

constexpr int kWidth = 1920;
constexpr int kHeight = 540;
constexpr int kBins = 2460;  // a 3.3 frame's bins, a little more than the pixels

struct Fixture {
    Fixture() {
        map.setColorGain(50);
        map.setBlackLevel(2000);
        map.setupColorGradient();
        palette.follow(map);
        auto tile = std::make_shared<WaterfallTile>();
        tile->firstPixelFreq = 14.0;
        tile->binBandwidth = 0.2 / kBins;
        tile->width = kBins;
        tile->height = 1;
        tile->fversion = 3.2;
        for (int i = 0; i < kBins; ++i) {
            tile->waterFallBinData.push_back(static_cast<std::uint16_t>(1500 + (i * 7919) % 9000));
        }
        rows.store(tile, kHeight);
    }
    void paintRow() {
        rows.paintRow(0, picture.row(0), kWidth, 14.0, 0.2 / kWidth, palette.mapIndexes(),
                      WaterfallPalette::kFirst);
    }
    void draw(QImage& screen, const QRegion& exposed) {
        QPainter painter(&screen);
        painter.setClipRegion(exposed);
        picture.draw(painter, QRectF(0, 0, kWidth, kHeight), exposed);
    }

    WaterfallColorMap map;
    WaterfallPalette palette{WaterfallRows::opaquePixel(0xff0000)};
    WaterfallRows rows;
    WaterfallPicture picture{kWidth, kHeight, palette, WaterfallPalette::kFirst};
};

void PushDownAndPaintRow(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.picture.scrollDown();
        f.paintRow();
        benchmark::DoNotOptimize(f.picture.row(0));
    }
}
BENCHMARK(PushDownAndPaintRow);

void PaintRow(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.paintRow();
        benchmark::DoNotOptimize(f.picture.row(0));
    }
}
BENCHMARK(PaintRow);

void DrawNewRow(benchmark::State& state) {
    Fixture f;
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        f.picture.scrollDown();
        f.draw(screen, QRegion(0, 0, kWidth, 1));
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(DrawNewRow)->MeasureProcessCPUTime();

void DrawPicture(benchmark::State& state) {
    Fixture f;
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        f.picture.scrollDown();  // the two parts move with every row
        f.draw(screen, QRegion(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(DrawPicture)->MeasureProcessCPUTime();

void CopyPicture(benchmark::State& state) {
    Fixture f;
    std::vector<std::uint16_t> copy(std::size_t(kWidth) * kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(copy.data() + std::size_t(y) * kWidth, f.picture.row(y),
                        kWidth * sizeof(std::uint16_t));
        }
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(CopyPicture);

}  // namespace

BENCHMARK_MAIN();
