#include "display/views/PanadapterTraceFrame.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace vm {

namespace {

// Each 8-bit channel of `color` times alpha / 255, rounded as the raster engine's blends do.
std::uint32_t byteMul(std::uint32_t color, std::uint32_t alpha) {
    std::uint32_t redBlue = (color & 0xff00ff) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    std::uint32_t alphaGreen = ((color >> 8) & 0xff00ff) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

// A premultiplied pixel of the grid over an opaque colour.
std::uint32_t over(std::uint32_t grid, std::uint32_t under) {
    const std::uint32_t rest = 255 - (grid >> 24);
    if (rest == 255) {
        return under;
    }
    return rest == 0 ? grid : grid + byteMul(under, rest);
}

// A colour as the raster engine lays it over the background.
QRgb blended(const QColor& background, const QColor& color) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(background);
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), color);
    painter.end();
    return pixel.pixel(0, 0);
}

int deviceRow(double row, double ratio, int height) {
    return std::clamp(static_cast<int>(std::floor(row * ratio)), 0, height);
}

}  // namespace

void PanadapterTraceFrame::render(const Look& look, const PanadapterGridLayer& grid,
                                  const std::uint16_t* bins, std::uint32_t count) {
    const QSize pixels(static_cast<int>(std::ceil(look.size.width() * look.pixelRatio)),
                       static_cast<int>(std::ceil(look.size.height() * look.pixelRatio)));
    if (pixels.isEmpty()) {
        picture_ = QImage();
        look_.reset();
        return;
    }
    if (look_ != look || picture_.size() != pixels) {
        if (picture_.size() != pixels) {
            picture_ = QImage(pixels, QImage::Format_RGB32);
        }
        rebuild(look, grid);
    }
    columnRows(bins, count, look.fill.isValid());
    const QImage* gridPicture = grid.picture().size() == pixels ? &grid.picture() : nullptr;
    for (int x = 0; x < pixels.width(); ++x) {
        if (next_[std::size_t(x)] != rows_[std::size_t(x)]) {
            paintColumn(x, rows_[std::size_t(x)], next_[std::size_t(x)], gridPicture);
        }
    }
    rows_.swap(next_);
}

void PanadapterTraceFrame::rebuild(const Look& look, const PanadapterGridLayer& grid) {
    picture_.setDevicePixelRatio(look.pixelRatio);
    {
        QPainter painter(&picture_);
        painter.fillRect(QRect(QPoint(0, 0), look.size), look.background);
        if (grid.picture().size() == picture_.size()) {
            grid.paint(painter);
        }
    }
    background_ = look.background.rgb();
    filled_ = look.fill.isValid() ? blended(look.background, look.fill) : background_;
    const int height = picture_.height();
    rows_.assign(std::size_t(picture_.width()), Rows{height, height, height});
    look_ = look;
    ++rebuilds_;
}

void PanadapterTraceFrame::columnRows(const std::uint16_t* bins, std::uint32_t count, bool filled) {
    const int width = picture_.width();
    const int height = picture_.height();
    const double ratio = look_->pixelRatio;
    next_.assign(std::size_t(width), Rows{height, height, height});
    if (count == 0) {
        return;
    }
    // Each bin's rows: a line from bin i to bin i + 1 falls on column i down to halfway (the half
    // rounded towards bin i) and on column i + 1 for the rest.
    top_.resize(count);
    bottom_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const int value = bins[i];
        int top = value;
        int bottom = value;
        if (i > 0) {
            const int step = value - bins[i - 1];
            const int reach = bins[i - 1] + step / 2 + (step > 0) - (step < 0);
            top = std::min(top, reach);
            bottom = std::max(bottom, reach);
        }
        if (i + 1 < count) {
            const int reach = value + (bins[i + 1] - value) / 2;
            top = std::min(top, reach);
            bottom = std::max(bottom, reach);
        }
        top_[i] = top;
        bottom_[i] = bottom;
    }
    // Past the last bin the fill goes on below the last value.
    const int lastFillTop = filled ? deviceRow(bins[count - 1], ratio, height) : height;
    for (int x = 0; x < width; ++x) {
        const auto bin = static_cast<std::uint32_t>(x / ratio);
        Rows& rows = next_[std::size_t(x)];
        if (bin >= count) {
            rows.fillTop = lastFillTop;
            continue;
        }
        const int top = deviceRow(top_[bin], ratio, height);
        const int end = deviceRow(bottom_[bin] + 1, ratio, height);
        if (top < end) {
            rows.traceTop = top;
            rows.traceEnd = end;
        }
        rows.fillTop = filled ? end : height;
    }
}

void PanadapterTraceFrame::paintColumn(int x, const Rows& was, const Rows& now,
                                       const QImage* grid) {
    const int height = picture_.height();
    // The colour of a row, 0 (background), 1 (trace) or 2 (fill).
    const auto kind = [](const Rows& r, int y) {
        return y >= r.traceTop && y < r.traceEnd ? 1 : y >= r.fillTop ? 2 : 0;
    };
    const QRgb colors[3] = {background_, kTraceColor, filled_};
    // Between two of these rows neither column changes its colour.
    std::array<int, 8> edges{0,          was.traceTop, was.traceEnd, was.fillTop,
                             now.traceTop, now.traceEnd, now.fillTop,  height};
    std::sort(edges.begin(), edges.end());
    const qsizetype stride = picture_.bytesPerLine();
    uchar* const pixels = picture_.bits() + x * qsizetype(sizeof(QRgb));
    const uchar* const ink = grid ? grid->constBits() + x * qsizetype(sizeof(QRgb)) : nullptr;
    const qsizetype inkStride = grid ? grid->bytesPerLine() : 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int from = edges[i];
        const int to = edges[i + 1];
        if (from == to || kind(was, from) == kind(now, from)) {
            continue;
        }
        const QRgb under = colors[kind(now, from)];
        for (int y = from; y < to; ++y) {
            QRgb pixel = under;
            if (ink) {
                QRgb gridPixel;
                std::memcpy(&gridPixel, ink + y * inkStride, sizeof gridPixel);
                pixel = over(gridPixel, under);
            }
            std::memcpy(pixels + y * stride, &pixel, sizeof pixel);
        }
    }
}

}  // namespace vm
