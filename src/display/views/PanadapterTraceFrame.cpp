#include "display/views/PanadapterTraceFrame.h"

#include <QPainter>

#include <algorithm>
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

QRegion PanadapterTraceFrame::render(const Look& look, const PanadapterGridLayer& grid,
                                     const std::uint16_t* bins, std::uint32_t count) {
    const QSize pixels(static_cast<int>(std::ceil(look.size.width() * look.pixelRatio)),
                       static_cast<int>(std::ceil(look.size.height() * look.pixelRatio)));
    if (pixels.isEmpty()) {
        picture_ = QImage();
        look_.reset();
        return {};
    }
    bool whole = false;
    if (look_ != look || picture_.size() != pixels) {
        if (picture_.size() != pixels) {
            picture_ = QImage(pixels, QImage::Format_RGB32);
        }
        rebuild(look, grid);
        whole = true;
    }
    columnRows(bins, count, look.fill.isValid());
    bands_.assign(std::size_t((pixels.width() + kBandColumns - 1) / kBandColumns), BandRows{});
    paintChanges(grid.pixelSize() == pixels ? &grid : nullptr);
    rows_.swap(next_);
    return whole ? QRegion(QRect(QPoint(0, 0), look.size)) : changedArea();
}

QRegion PanadapterTraceFrame::changedArea() const {
    const double ratio = look_->pixelRatio;
    const int width = picture_.width();
    QRegion area;
    // Neighbouring bands with the same rows are one rectangle.
    for (std::size_t band = 0; band < bands_.size();) {
        const BandRows rows = bands_[band];
        std::size_t end = band + 1;
        while (end < bands_.size() && bands_[end].first == rows.first &&
               bands_[end].end == rows.end) {
            ++end;
        }
        if (rows.first < rows.end) {
            const int left = int(band) * kBandColumns;
            const int right = std::min(width, int(end) * kBandColumns);
            const auto down = [ratio](int device) { return int(std::floor(device / ratio)); };
            const auto up = [ratio](int device) { return int(std::ceil(device / ratio)); };
            area += QRect(QPoint(down(left), down(rows.first)),
                          QPoint(up(right) - 1, up(rows.end) - 1));
        }
        band = end;
    }
    return area;
}

void PanadapterTraceFrame::rebuild(const Look& look, const PanadapterGridLayer& grid) {
    picture_.setDevicePixelRatio(look.pixelRatio);
    {
        QPainter painter(&picture_);
        painter.fillRect(QRect(QPoint(0, 0), look.size), look.background);
        if (grid.pixelSize() == picture_.size()) {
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
    const auto toDevice = [&](int row) {
        return ratio == 1 ? std::clamp(row, 0, height) : deviceRow(row, ratio, height);
    };
    // Past the last bin the fill goes on below the last value.
    const int lastFillTop = filled ? toDevice(bins[count - 1]) : height;
    for (int x = 0; x < width; ++x) {
        const auto bin = ratio == 1 ? std::uint32_t(x) : static_cast<std::uint32_t>(x / ratio);
        Rows& rows = next_[std::size_t(x)];
        if (bin >= count) {
            rows.fillTop = lastFillTop;
            continue;
        }
        const int top = toDevice(top_[bin]);
        const int end = toDevice(bottom_[bin] + 1);
        if (top < end) {
            rows.traceTop = top;
            rows.traceEnd = end;
        }
        rows.fillTop = filled ? end : height;
    }
}

void PanadapterTraceFrame::paintChanges(const PanadapterGridLayer* grid) {
    pixels_ = picture_.bits();  // once: each call asks whether the picture must be detached
    grid_ = grid;
    const int width = picture_.width();
    const int height = picture_.height();
    const QRgb trace = kTraceColor;
    for (int x = 0; x < width; ++x) {
        const Rows& was = rows_[std::size_t(x)];
        const Rows& now = next_[std::size_t(x)];
        if (was == now) {
            continue;
        }
        if (was.fillTop == height && now.fillTop == height) {
            // No fill: the new trace's rows that were not trace, and the old ones that are no
            // longer trace.
            paintRows(x, now.traceTop, std::min(now.traceEnd, was.traceTop), trace);
            paintRows(x, std::max(now.traceTop, was.traceEnd), now.traceEnd, trace);
            paintRows(x, was.traceTop, std::min(was.traceEnd, now.traceTop), background_);
            paintRows(x, std::max(was.traceTop, now.traceEnd), was.traceEnd, background_);
            continue;
        }
        // With a fill, every row from the first that either column does not leave background to
        // the last that is not fill in both.
        const auto first = [&](const Rows& r) {
            return std::min(r.traceTop < r.traceEnd ? r.traceTop : height, r.fillTop);
        };
        const int from = std::min(first(was), first(now));
        const int to = was.fillTop < height && now.fillTop < height
                           ? std::max({was.fillTop, now.fillTop, was.traceEnd, now.traceEnd})
                           : height;
        if (from >= to) {
            continue;
        }
        const bool hasTrace = now.traceTop < now.traceEnd;
        const int traceTop = std::clamp(hasTrace ? now.traceTop : now.fillTop, from, to);
        const int traceEnd = std::clamp(hasTrace ? now.traceEnd : now.fillTop, traceTop, to);
        const int fillTop = std::clamp(now.fillTop, traceEnd, to);
        paintRows(x, from, traceTop, background_);
        paintRows(x, traceTop, traceEnd, trace);
        paintRows(x, traceEnd, fillTop, background_);
        paintRows(x, fillTop, to, filled_);
    }
}

void PanadapterTraceFrame::paintRows(int x, int from, int to, QRgb color) {
    if (from >= to) {
        return;
    }
    BandRows& band = bands_[std::size_t(x / kBandColumns)];
    if (band.first >= band.end) {
        band = {from, to};
    } else {
        band = {std::min(band.first, from), std::max(band.end, to)};
    }
    const qsizetype stride = picture_.bytesPerLine();
    uchar* pixel = pixels_ + from * stride + x * qsizetype(sizeof(QRgb));
    if (!grid_) {
        for (int y = from; y < to; ++y, pixel += stride) {
            std::memcpy(pixel, &color, sizeof color);
        }
        return;
    }
    // Only where the grid may have drawn is its pixel read.
    const int bit = x % 64;
    const std::size_t words = grid_->inkWords();
    std::size_t word = std::size_t(x / 64) + std::size_t(from) * words;
    const std::uint64_t* const ink = grid_->inkBits();
    for (int y = from; y < to; ++y, pixel += stride, word += words) {
        QRgb value = color;
        if ((ink[word] >> bit & 1) != 0) {
            value = over(grid_->inkedPixel(word, bit), color);
        }
        std::memcpy(pixel, &value, sizeof value);
    }
}

}  // namespace vm
