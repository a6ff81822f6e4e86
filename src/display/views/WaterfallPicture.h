#pragma once
// The waterfall's picture: rows of opaque 32-bit pixels (0xffRRGGBB, Qt's RGB32) kept as a ring,
// so that pushing the picture down by one row moves no pixel: the ring's start steps back one row
// and that row becomes the top. The picture is drawn in two copies, the ring from its start to
// its end and then from its beginning to its start.
//
// Not thread-safe: the waterfall view keeps it on the main thread.
#include <QImage>
#include <QRgb>

#include <cstdint>

class QPainter;
class QRectF;

namespace vm {

class WaterfallPicture {
public:
    // No picture.
    WaterfallPicture() = default;
    // A width × height picture of one colour; none when either is not positive.
    WaterfallPicture(int width, int height, QRgb color);

    bool hasData() const { return !ring_.isNull(); }
    int width() const { return ring_.width(); }
    int height() const { return ring_.height(); }

    // Row y of the picture, 0 at the top: width() pixels. Null outside the picture.
    QRgb* row(int y);
    const QRgb* row(int y) const;
    QRgb pixel(int x, int y) const { return row(y)[x]; }

    // Moves every row down by one; the bottom row is lost and the new top row holds what the old
    // top row held, for the caller to paint over. False when there is no picture.
    bool scrollDown();

    // Draws the picture into `target` (scaled when sizes differ).
    void draw(QPainter& painter, const QRectF& target) const;
    // The picture in row order, as one image.
    QImage toImage() const;

private:
    QImage ring_;
    int top_ = 0;  // the ring's row that is the picture's row 0
};

}  // namespace vm
