#pragma once
// The panadapter's grid and its labels as a picture of their own, drawn once and put over every
// frame's trace while nothing it shows changes (the span, the level range, the tick settings, the
// size, the pixel ratio, the labels' font and colour). Stroking the thin lines and laying out the
// label text cost a paint more than the trace does.
//
// The picture is mostly clear, and blending all of it would cost about as much as drawing the
// grid: only the rectangles the grid was drawn in (its "ink", which the drawing reports) are put
// over the frame. Only the pixels inside the ink that the grid drew in are kept, packed in row
// order with a bit per pixel of the picture telling which: a tenth or less of the whole picture's
// memory. The whole
// picture is kept only while the grid is redrawn frame after frame (a centre being dragged): the
// first update that finds nothing changed lets it go.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace vm {

class PanadapterGridLayer {
public:
    // Everything the picture depends on.
    struct Inputs {
        QSize size;
        double pixelRatio = 1;
        double center = 0;
        double span = 0;
        double minDbm = 0;
        double maxDbm = 0;
        int horizontalTicks = 0;
        int verticalTicks = 0;
        QFont font;
        QColor textColor;
        bool operator==(const Inputs&) const = default;
    };
    // Paints the grid in widget coordinates of a view of `Inputs::size` and adds to `ink` the
    // widget rectangles that hold every pixel it touched.
    using Draw = std::function<void(QPainter& painter, std::vector<QRectF>& ink)>;

    // Has `draw` paint a new picture when `inputs` differ from those of the last one.
    void update(const Inputs& inputs, const Draw& draw);
    // Puts the picture over what `painter` holds, at its origin.
    void paint(QPainter& painter) const;
    // update(), then paint().
    void paint(QPainter& painter, const Inputs& inputs, const Draw& draw);

    // Pictures drawn so far.
    int redraws() const { return redraws_; }
    // The last picture's size in device pixels (empty before the first).
    QSize pixelSize() const { return size_; }
    // The picture's pixels that the last grid may have drawn in (device pixels).
    const QRegion& ink() const { return ink_; }

    // The pixels inside the ink that are not clear as a bit per pixel of the picture (bit x % 64
    // of word x / 64 of a row), inkWords() words a row, and the premultiplied ARGB pixels the grid
    // left at the set bits of a word of inkBits(), in the bits' order.
    std::size_t inkWords() const { return inkWords_; }
    const std::uint64_t* inkBits() const { return inkBits_.data(); }
    const QRgb* inkedPixels(std::size_t word) const { return inked_.data() + inkBefore_[word]; }

private:
    void redraw(const Inputs& inputs, const Draw& draw);

    // Keeps the pixels of `picture` inside ink_.
    void pack(const QImage& picture);
    std::size_t inkedIndex(std::size_t word, int bit) const {
        return inkBefore_[word] + bitsSet(inkBits_[word] & ((std::uint64_t{1} << bit) - 1));
    }
    // The bits set in a word, in a few instructions: without a processor flag for it the
    // compiler makes std::popcount a call into its runtime, and frames look up many pixels.
    static std::size_t bitsSet(std::uint64_t bits) {
        bits -= (bits >> 1) & 0x5555555555555555u;
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        return std::size_t((bits * 0x0101010101010101u) >> 56);
    }

    std::optional<Inputs> drawn_;
    QImage drawing_;  // the whole picture, while redraws follow each other
    QSize size_;
    QRegion ink_;  // pixels of the picture
    std::size_t inkWords_ = 0;
    std::vector<std::uint64_t> inkBits_;
    std::vector<std::uint32_t> inkBefore_;  // per word of inkBits_: the inked pixels before it
    std::vector<QRgb> inked_;               // the pixels inside the ink, row by row
    int redraws_ = 0;
};

}  // namespace vm
