#pragma once
// The panadapter's spectrum as one opaque picture in the view's device pixels: the background,
// the trace with the area under it, and the grid over both, put on the screen with one copy.
//
// The trace is one run of rows per pixel column, from the column's value halfway to each
// neighbour's value, which is how a one-pixel line through the bins falls on the columns; the
// fill takes the rows below it. Every pixel is the grid's picture over one of three plain colours
// (background, trace, fill over background), so a new frame repaints only the rows whose colour
// changed in each column, and the grid is blended in those rows alone. A new size, pixel ratio,
// colour or grid paints the whole picture again. Each render tells where the picture changed, in
// bands a few columns wide, so that only that part of the screen need be painted again.
//
// Main thread only, as the view that owns it.
#include "display/views/PanadapterGridLayer.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

namespace vm {

class PanadapterTraceFrame {
public:
    // What the whole picture depends on.
    struct Look {
        QSize size;  // the view, in device-independent pixels
        double pixelRatio = 1;
        QColor background;
        QColor fill;  // under the trace; invalid: no fill
        int gridRedraws = 0;
        bool operator==(const Look&) const = default;
    };
    static constexpr QRgb kTraceColor = 0xff00ff00;

    // Device columns of one band of the changed area.
    static constexpr int kBandColumns = 64;

    // Brings the picture up to date with `count` columns of `bins` (pixels down from the view's
    // top edge, column i at x = i); 0 columns: neither trace nor fill. `grid` must be up to date
    // for the look's size and pixel ratio. Answers the area (in device-independent pixels) that
    // holds every pixel that changed: the whole view when the picture was painted whole, else a
    // rectangle per band of columns that changed.
    QRegion render(const Look& look, const PanadapterGridLayer& grid, const std::uint16_t* bins,
                   std::uint32_t count);

    // RGB32, the view's size times the pixel ratio (null for an empty view).
    const QImage& picture() const { return picture_; }
    // Whole pictures painted so far.
    int rebuilds() const { return rebuilds_; }

private:
    // A device column: trace rows [traceTop, traceEnd), fill rows from fillTop down. A column
    // with neither has all three at the picture's height.
    struct Rows {
        int traceTop = 0;
        int traceEnd = 0;
        int fillTop = 0;
        bool operator==(const Rows&) const = default;
    };

    void rebuild(const Look& look, const PanadapterGridLayer& grid);
    void columnRows(const std::uint16_t* bins, std::uint32_t count, bool filled);
    // Paints again the rows of each column whose colour changed from rows_ to next_.
    void paintChanges(const PanadapterGridLayer* grid);
    // Rows [from, to) of column x in the colour under the grid (nothing when from >= to).
    void paintRows(int x, int from, int to, QRgb color);
    // The bands' changed rows as an area of the view.
    QRegion changedArea() const;

    std::optional<Look> look_;
    QImage picture_;
    uchar* pixels_ = nullptr;                    // picture_'s, while paintChanges() runs
    const PanadapterGridLayer* grid_ = nullptr;  // while paintChanges() runs (null: none)
    QRgb background_ = 0;
    QRgb filled_ = 0;  // the fill over the background
    std::vector<Rows> rows_;
    std::vector<Rows> next_;
    // Per band of kBandColumns device columns: the first changed row and the one past the last
    // (first >= end: none).
    struct BandRows {
        int first = 0;
        int end = 0;
    };
    std::vector<BandRows> bands_;
    std::vector<int> top_;  // per bin: its run of rows, in device-independent pixels
    std::vector<int> bottom_;
    int rebuilds_ = 0;
};

}  // namespace vm
