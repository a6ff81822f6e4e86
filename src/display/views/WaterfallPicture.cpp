/*
 * Keeps a picture of 16-bit palette indexes in one block whose rows form a ring, with top_ naming
 * the ring row shown as row 0. row() maps picture rows through top_, and scrollDown only steps
 * top_ back and copies one row. draw and toImage turn indexes into 32-bit colours through convert.
 * draw does this at most sixteen rows at a time into a small image, then paints each band at its
 * exposed place or stretched over the target.
 */
#include "display/views/WaterfallPicture.h"

#include <QPainter>
#include <QRectF>
#include <QRegion>

#include <algorithm>
#include <cstring>
#include <new>

namespace vm {
namespace {

// Rows turned into pixels at once: under the 128 KiB from which the allocator maps memory of its
// own for a block, at the widest views.
constexpr int kBandRows = 16;

}  // namespace

WaterfallPicture::WaterfallPicture(int width, int height, const WaterfallPalette& palette,
                                   std::uint16_t color) {
    // A non-positive size leaves the picture empty: ring_ stays null, so hasData() is false and
    // every other method returns early.
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    ring_.reset(new (std::nothrow) std::uint16_t[pixels]);
    if (!ring_) {
        return;
    }
    std::fill(ring_.get(), ring_.get() + pixels, color);
    palette_ = &palette;
    width_ = width;
    height_ = height;
}

std::uint16_t* WaterfallPicture::row(int y) {
    if (!hasData() || y < 0 || y >= height_) {
        return nullptr;
    }
    return ring_.get() + std::size_t((top_ + y) % height_) * std::size_t(width_);
}

const std::uint16_t* WaterfallPicture::row(int y) const {
    return const_cast<WaterfallPicture*>(this)->row(y);
}

bool WaterfallPicture::scrollDown() {
    if (!hasData()) {
        return false;
    }
    const std::uint16_t* const previousTop = row(0);
    // Stepping top_ back one row makes the old bottom row the new top. With height 4, top_ goes
    // from 0 to 3. Adding height_ first keeps the value non-negative.
    top_ = (top_ + height_ - 1) % height_;
    // With one row the new top is the old top, so there is nothing to copy.
    if (height_ > 1) {
        std::memcpy(row(0), previousTop, std::size_t(width_) * sizeof(std::uint16_t));
    }
    return true;
}

void WaterfallPicture::convert(const QRect& area, QImage& into) const {
    const std::uint32_t* const colors = palette_->colors();
    for (int r = 0; r < area.height(); ++r) {
        const std::uint16_t* const from = row(area.top() + r) + area.left();
        auto* const to = reinterpret_cast<QRgb*>(into.scanLine(r));
        for (int i = 0; i < area.width(); ++i) {
            to[i] = colors[from[i]];
        }
    }
}

void WaterfallPicture::draw(QPainter& painter, const QRectF& target, const QRegion& exposed) const {
    if (!hasData()) {
        return;
    }
    const QRect whole(0, 0, width_, height_);
    const QPoint origin = target.topLeft().toPoint();
    // Where the target is the picture's size only the exposed pixels are drawn, else the whole
    // picture scaled.
    const bool unscaled = target == QRectF(QRect(origin, whole.size()));
    const QRegion areas = unscaled ? exposed.translated(-origin) & whole : QRegion(whole);
    const QRect bounds = areas.boundingRect();
    // One band's pixels at a time, in an image small enough for the heap.
    QImage band(bounds.width(), std::min(kBandRows, bounds.height()), QImage::Format_RGB32);
    // If the exposed region misses the picture, the bounds are empty, the band is null and nothing
    // is drawn.
    if (band.isNull()) {
        return;
    }
    // Scaled drawing stretches rows by target height over picture height: with 100 rows drawn into
    // 200 units, the band at row 16 lands 32 units down and is 32 units tall.
    const double scale = target.height() / height_;
    for (const QRect& area : areas) {
        // Each area is cut into bands of up to kBandRows rows: rows 10 to 45 give bands at rows
        // 10, 26 and 42, and the last band is 4 rows high.
        for (int y = area.top(); y <= area.bottom(); y += kBandRows) {
            const QRect part(area.left(), y, area.width(),
                             std::min(kBandRows, area.bottom() + 1 - y));
            convert(part, band);
            const QRect pixels(0, 0, part.width(), part.height());
            if (unscaled) {
                painter.drawImage(part.topLeft() + origin, band, pixels);
            } else {
                painter.drawImage(QRectF(target.x(), target.y() + y * scale, target.width(),
                                         part.height() * scale),
                                  band, pixels);
            }
        }
    }
}

QImage WaterfallPicture::toImage() const {
    if (!hasData()) {
        return {};
    }
    QImage image(width_, height_, QImage::Format_RGB32);
    if (!image.isNull()) {
        convert(QRect(0, 0, width_, height_), image);
    }
    return image;
}

}  // namespace vm
