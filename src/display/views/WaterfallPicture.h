#pragma once
// The waterfall's picture: rows of 16-bit palette indexes (WaterfallPalette) kept as a ring, so
// that pushing the picture down by one row moves no pixel: the ring's start steps back one row
// and that row becomes the top. Only what is painted is turned into 32-bit pixels, a band of rows
// at a time, and drawn in picture row order across the ring's end.
//
// Not thread-safe: the waterfall view keeps it on the main thread.
#include "display/WaterfallPalette.h"

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <memory>

class QPainter;
class QRect;
class QRectF;
class QRegion;

namespace vm {

class WaterfallPicture {
public:
    // No picture.
    WaterfallPicture() = default;
    // A width × height picture of one palette colour; none when either is not positive. The
    // palette outlives the picture.
    WaterfallPicture(int width, int height, const WaterfallPalette& palette, std::uint16_t color);

    bool hasData() const { return ring_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Row y of the picture, 0 at the top: width() palette indexes. Null outside the picture.
    std::uint16_t* row(int y);
    const std::uint16_t* row(int y) const;
    QRgb pixel(int x, int y) const { return palette_->color(row(y)[x]); }

    // Moves every row down by one; the bottom row is lost and the new top row holds what the old
    // top row held, for the caller to paint over. False when there is no picture.
    bool scrollDown();

    // Draws the picture into `target`: where it is the picture's size, only the part within
    // `exposed`; otherwise scaled, whole.
    void draw(QPainter& painter, const QRectF& target, const QRegion& exposed) const;
    // The picture in row order, as one image.
    QImage toImage() const;

private:
    // The pixels of `area` of the picture, as 32-bit pixels at the top left of `into`.
    void convert(const QRect& area, QImage& into) const;

    std::unique_ptr<std::uint16_t[]> ring_;
    const WaterfallPalette* palette_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int top_ = 0;  // the ring's row that is the picture's row 0
};

}  // namespace vm
