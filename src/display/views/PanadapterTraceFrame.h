#pragma once
// The panadapter's spectrum in the view's device pixels: the background, the trace with the area
// under it, and the grid over both, drawn straight into what the view is painted on.
//
// The trace is one run of rows per pixel column, from the column's value halfway to each
// neighbour's value, which is how a one-pixel line through the bins falls on the columns; the
// fill takes the rows below it. Every pixel is the grid's picture over one of three plain colours
// (background, trace, fill over background), so the frame keeps only each column's rows, and a
// paint of any part of the view writes there the colours of those rows with the grid blended in.
// The window's backing store keeps the pixels between paints: each render tells where they
// changed (the rows whose colour changed in each column, in bands a few columns wide, or the whole
// view for a new size, pixel ratio, colour or grid), so that only that part need be painted again.
//
// Main thread only, as the view that owns it.
#include "display/views/PanadapterGridLayer.h"

#include <QColor>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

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

    // Takes `count` columns of `bins` (pixels down from the view's top edge, column i at x = i);
    // 0 columns: neither trace nor fill. Answers the area (in device-independent pixels) that
    // holds every pixel that changed: the whole view for a new look (a grid redrawn is one), else
    // a rectangle per band of columns that changed.
    QRegion render(const Look& look, const std::uint16_t* bins, std::uint32_t count);

    // Draws the spectrum of the last render in `area` (device-independent pixels of the view,
    // whose origin is the painter's) over what `painter` holds, with `grid` over it: the grid of
    // the look's redraws, drawn at the look's size and pixel ratio (else the spectrum goes
    // without). Where the painter's device is an RGB32 or premultiplied ARGB32
    // image painted without transformation but its pixel ratio, clip, opacity or composition, the
    // pixels are written into it; else they go through an image of the area's size.
    void paint(QPainter& painter, const QRegion& area, const PanadapterGridLayer& grid) const;

    // Whether the last render was of this look: then a render of the same bins changes nothing.
    bool shows(const Look& look) const { return look_ && *look_ == look; }

    // Renders that took a new look (and answered the whole view) so far.
    int rebuilds() const { return rebuilds_; }

private:
    // A device column: trace rows [traceTop, traceEnd), fill rows from fillTop down. A column
    // with neither has all three at the view's height in device pixels.
    struct Rows {
        int traceTop = 0;
        int traceEnd = 0;
        int fillTop = 0;
        bool operator==(const Rows&) const = default;
    };

    // Where paint() writes: an image's pixels, the bytes from a row to the next, and where the
    // view's device pixel (0, 0) lies in them (which may be outside: only pixels inside are
    // written).
    struct Target {
        uchar* bits = nullptr;
        qsizetype stride = 0;
        QPoint origin;
        // The pixel of the view's device column x, row y.
        QRgb* pixel(int x, int y) const {
            return reinterpret_cast<QRgb*>(bits + qsizetype(y + origin.y()) * stride) +
                   (x + origin.x());
        }
    };

    void rebuild(const Look& look, const QSize& pixels);
    void columnRows(const std::uint16_t* bins, std::uint32_t count, bool filled);
    // Marks in bands_ the rows of each column whose colour changed from rows_ to next_.
    void markChanges();
    void mark(int x, int from, int to);
    // The bands' changed rows as an area of the view.
    QRegion changedArea() const;
    // Takes each band's span of rows from rows_.
    void spanBands();
    // Writes the spectrum's device pixels inside `pixels` (of the view) to `target`, with the
    // grid over them (none: null).
    void write(const Target& target, const QRect& pixels, const PanadapterGridLayer* grid) const;
    // Puts the grid over columns [left, right) of row y, whose pixels follow `line` from left.
    static void blendGrid(const PanadapterGridLayer& grid, QRgb* line, int y, int left, int right);
    // The device pixels of the view that `area` covers.
    QRegion devicePixels(const QRegion& area) const;

    std::optional<Look> look_;
    QSize pixels_;  // the view's size in device pixels (empty: nothing to draw)
    QRgb background_ = 0;
    QRgb filled_ = 0;  // the fill over the background
    // A band's row of each.
    std::array<QRgb, kBandColumns> backgroundRow_{};
    std::array<QRgb, kBandColumns> filledRow_{};
    std::vector<Rows> rows_;
    std::vector<Rows> next_;
    // Per band of kBandColumns device columns: the first changed row and the one past the last
    // (first >= end: none).
    struct BandRows {
        int first = 0;
        int end = 0;
    };
    std::vector<BandRows> bands_;
    // Per band of kBandColumns device columns, the rows its columns' colours vary in: background
    // above `first`; below `traceEnd` (past every trace), background above `fillTop` and fill from
    // `fillEnd` down.
    struct Span {
        int first = 0;
        int traceEnd = 0;
        int fillTop = 0;
        int fillEnd = 0;
    };
    std::vector<Span> spans_;
    std::vector<int> top_;  // per bin: its run of rows, in device-independent pixels
    std::vector<int> bottom_;
    int rebuilds_ = 0;
};

}  // namespace vm
