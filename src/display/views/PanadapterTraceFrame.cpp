#include "display/views/PanadapterTraceFrame.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <bit>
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

QRegion PanadapterTraceFrame::render(const Look& look, const std::uint16_t* bins,
                                     std::uint32_t count) {
    const QSize pixels(static_cast<int>(std::ceil(look.size.width() * look.pixelRatio)),
                       static_cast<int>(std::ceil(look.size.height() * look.pixelRatio)));
    if (pixels.isEmpty()) {
        pixels_ = QSize();
        look_.reset();
        return {};
    }
    const bool whole = look_ != look || pixels_ != pixels;
    if (whole) {
        rebuild(look, pixels);
    }
    columnRows(bins, count, look.fill.isValid());
    bands_.assign(std::size_t((pixels.width() + kBandColumns - 1) / kBandColumns), BandRows{});
    if (!whole) {
        markChanges();
    }
    rows_.swap(next_);
    spanBands();
    return whole ? QRegion(QRect(QPoint(0, 0), look.size)) : changedArea();
}

QRegion PanadapterTraceFrame::changedArea() const {
    const double ratio = look_->pixelRatio;
    const int width = pixels_.width();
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

void PanadapterTraceFrame::rebuild(const Look& look, const QSize& pixels) {
    pixels_ = pixels;
    background_ = look.background.rgb();
    filled_ = look.fill.isValid() ? blended(look.background, look.fill) : background_;
    backgroundRow_.fill(background_);
    filledRow_.fill(filled_);
    const int height = pixels.height();
    rows_.assign(std::size_t(pixels.width()), Rows{height, height, height});
    look_ = look;
    ++rebuilds_;
}

void PanadapterTraceFrame::columnRows(const std::uint16_t* bins, std::uint32_t count, bool filled) {
    const int width = pixels_.width();
    const int height = pixels_.height();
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

void PanadapterTraceFrame::markChanges() {
    const int width = pixels_.width();
    const int height = pixels_.height();
    for (int x = 0; x < width; ++x) {
        const Rows& was = rows_[std::size_t(x)];
        const Rows& now = next_[std::size_t(x)];
        if (was == now) {
            continue;
        }
        if (was.fillTop == height && now.fillTop == height) {
            // No fill: the new trace's rows that were not trace, and the old ones that are no
            // longer trace.
            mark(x, now.traceTop, std::min(now.traceEnd, was.traceTop));
            mark(x, std::max(now.traceTop, was.traceEnd), now.traceEnd);
            mark(x, was.traceTop, std::min(was.traceEnd, now.traceTop));
            mark(x, std::max(was.traceTop, now.traceEnd), was.traceEnd);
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
        mark(x, from, to);
    }
}

void PanadapterTraceFrame::mark(int x, int from, int to) {
    if (from >= to) {
        return;
    }
    BandRows& band = bands_[std::size_t(x / kBandColumns)];
    if (band.first >= band.end) {
        band = {from, to};
    } else {
        band = {std::min(band.first, from), std::max(band.end, to)};
    }
}

QRegion PanadapterTraceFrame::devicePixels(const QRegion& area) const {
    const double ratio = look_->pixelRatio;
    const QRect view(QPoint(0, 0), pixels_);
    QRegion pixels;
    for (const QRect& part : area) {
        pixels +=
            QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio)
                .toAlignedRect() &
            view;
    }
    return pixels;
}

void PanadapterTraceFrame::paint(QPainter& painter, const QRegion& area,
                                 const PanadapterGridLayer& grid) const {
    if (!look_) {
        return;
    }
    const PanadapterGridLayer* const ink = grid.pixelSize() == pixels_ ? &grid : nullptr;
    const QRegion pixels = devicePixels(area);
    // The image the painter writes to, when its pixels can be written here as it would.
    QPaintEngine* const engine = painter.paintEngine();
    QPaintDevice* const device = engine ? engine->paintDevice() : nullptr;
    const QTransform transform = painter.deviceTransform();
    const double ratio = look_->pixelRatio;
    if (device && device->devType() == QInternal::Image && !painter.hasClipping() &&
        painter.opacity() == 1 &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
        transform.type() <= QTransform::TxScale && transform.m11() == ratio &&
        transform.m22() == ratio && transform.dx() == std::floor(transform.dx()) &&
        transform.dy() == std::floor(transform.dy())) {
        auto& image = *static_cast<QImage*>(device);
        const QImage::Format format = image.format();
        if ((format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) &&
            image.isDetached()) {
            const QPoint origin(int(transform.dx()), int(transform.dy()));
            // Inside the image, and inside the paint's own area of it when it has one.
            QRegion inside = pixels.translated(origin) & image.rect();
            if (const QRegion clip = engine->systemClip(); !clip.isEmpty()) {
                inside &= clip;
            }
            const Target target{image.bits(), image.bytesPerLine(), origin};
            for (const QRect& part : inside.translated(-origin)) {
                write(target, part, ink);
            }
            return;
        }
    }
    for (const QRect& part : pixels) {
        QImage image(part.size(), QImage::Format_RGB32);
        if (image.isNull()) {
            return;
        }
        write({image.bits(), image.bytesPerLine(), -part.topLeft()}, part, ink);
        painter.drawImage(
            QRectF(part.x() / ratio, part.y() / ratio, part.width() / ratio, part.height() / ratio),
            image);
    }
}

void PanadapterTraceFrame::spanBands() {
    const int width = pixels_.width();
    const int height = pixels_.height();
    spans_.assign(std::size_t((width + kBandColumns - 1) / kBandColumns),
                  Span{height, 0, height, 0});
    for (int x = 0; x < width; ++x) {
        const Rows& rows = rows_[std::size_t(x)];
        Span& span = spans_[std::size_t(x / kBandColumns)];
        // A column without trace has both its trace rows at the height, below any fill.
        span.first = std::min({span.first, rows.traceTop, rows.fillTop});
        if (rows.traceTop < rows.traceEnd) {
            span.traceEnd = std::max(span.traceEnd, rows.traceEnd);
        }
        span.fillTop = std::min(span.fillTop, rows.fillTop);
        span.fillEnd = std::max(span.fillEnd, rows.fillTop);
    }
}

void PanadapterTraceFrame::write(const Target& target, const QRect& pixels,
                                 const PanadapterGridLayer* grid) const {
    const int left = pixels.left();
    const int right = pixels.right() + 1;
    // Row by row, in bands of columns: a band's rows above all its columns' trace and fill are
    // background, those below its trace where every column or none is filled one colour.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        QRgb* const line = target.pixel(left, y);  // column x at line[x - left]
        for (int x = left; x < right;) {
            const int end = std::min(right, (x / kBandColumns + 1) * kBandColumns);
            const Span& span = spans_[std::size_t(x / kBandColumns)];
            // A copy of a row of the colour, which goes many pixels at a time where a fill would
            // go one by one.
            if (y < span.first || (y >= span.traceEnd && y < span.fillTop)) {
                std::memcpy(line + (x - left), backgroundRow_.data(),
                            std::size_t(end - x) * sizeof(QRgb));
            } else if (y >= span.traceEnd && y >= span.fillEnd) {
                std::memcpy(line + (x - left), filledRow_.data(),
                            std::size_t(end - x) * sizeof(QRgb));
            } else {
                for (int column = x; column < end; ++column) {
                    const Rows& rows = rows_[std::size_t(column)];
                    QRgb color = y >= rows.fillTop ? filled_ : background_;
                    if (unsigned(y - rows.traceTop) < unsigned(rows.traceEnd - rows.traceTop)) {
                        color = kTraceColor;
                    }
                    line[column - left] = color;
                }
            }
            x = end;
        }
        if (grid) {
            blendGrid(*grid, line, y, left, right);
        }
    }
}

void PanadapterTraceFrame::blendGrid(const PanadapterGridLayer& grid, QRgb* line, int y, int left,
                                     int right) {
    // Only where the grid may have drawn is its pixel read.
    const std::size_t words = grid.inkWords();
    const std::size_t row = std::size_t(y) * words;
    const std::uint64_t* const ink = grid.inkBits() + row;
    const int last = (right - 1) / 64;
    for (int word = left / 64; word <= last; ++word) {
        std::uint64_t bits = ink[word];
        if (bits == 0) {
            continue;
        }
        // The word's inked pixels follow each other from its first.
        const QRgb* inked = grid.inkedPixels(row + std::size_t(word));
        for (; bits != 0; bits &= bits - 1, ++inked) {
            const int x = word * 64 + std::countr_zero(bits);
            if (x >= left && x < right) {
                line[x - left] = over(*inked, line[x - left]);
            }
        }
    }
}

}  // namespace vm
