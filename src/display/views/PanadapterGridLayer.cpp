#include "display/views/PanadapterGridLayer.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vm {

void PanadapterGridLayer::update(const Inputs& inputs, const Draw& draw) {
    if (inputs.size.isEmpty()) {
        return;
    }
    if (drawn_ == inputs) {
        drawing_ = QImage();  // the redraws have stopped
        return;
    }
    redraw(inputs, draw);
}

void PanadapterGridLayer::paint(QPainter& painter, const Inputs& inputs, const Draw& draw) {
    if (inputs.size.isEmpty()) {
        return;
    }
    update(inputs, draw);
    paint(painter);
}

void PanadapterGridLayer::paint(QPainter& painter) const {
    if (!drawn_) {
        return;
    }
    const double ratio = drawn_->pixelRatio;
    for (const QRect& pixels : ink_) {
        // A rectangle's pixels of one row follow each other in the packed pixels.
        QImage part(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        if (part.isNull()) {
            return;
        }
        for (int row = 0; row < pixels.height(); ++row) {
            auto* const line = reinterpret_cast<QRgb*>(part.scanLine(row));
            for (int column = 0; column < pixels.width(); ++column) {
                const int x = pixels.x() + column;
                const std::size_t word =
                    std::size_t(pixels.y() + row) * inkWords_ + std::size_t(x / 64);
                line[column] = (inkBits_[word] >> (x % 64) & 1) != 0
                                   ? inked_[inkedIndex(word, x % 64)]
                                   : 0;  // clear
            }
        }
        painter.drawImage(QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
                                 pixels.height() / ratio),
                          part);
    }
}

void PanadapterGridLayer::redraw(const Inputs& inputs, const Draw& draw) {
    const double ratio = inputs.pixelRatio;
    const QSize pixels(static_cast<int>(std::ceil(inputs.size.width() * ratio)),
                       static_cast<int>(std::ceil(inputs.size.height() * ratio)));
    if (drawing_.size() != pixels) {
        drawing_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (drawing_.isNull()) {
            return;
        }
        drawing_.fill(Qt::transparent);
    } else {
        // The last grid lies inside its ink: clearing that clears the picture. The ink is in
        // device pixels, so the picture is painted in those.
        drawing_.setDevicePixelRatio(1);
        QPainter clear(&drawing_);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& area : ink_) {
            clear.fillRect(area, Qt::transparent);
        }
    }
    QImage& picture = drawing_;
    picture.setDevicePixelRatio(ratio);

    std::vector<QRectF> ink;
    QPainter layer(&picture);
    draw(layer, ink);
    layer.end();

    // Whole pixels around each rectangle, one more on every side for the edges of antialiased
    // text, never past the picture.
    ink_ = QRegion();
    const QRect bounds = picture.rect();
    for (const QRectF& area : ink) {
        const QRectF scaled(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                            area.height() * ratio);
        ink_ += scaled.toAlignedRect().adjusted(-1, -1, 1, 1) & bounds;
    }
    pack(picture);
    size_ = pixels;
    drawn_ = inputs;
    ++redraws_;
}

void PanadapterGridLayer::pack(const QImage& picture) {
    inkWords_ = std::size_t(picture.width() + 63) / 64;
    inkBits_.assign(inkWords_ * std::size_t(picture.height()), 0);
    // The pixels of the ink the grid drew in: a clear pixel changes nothing it is put over, and
    // most of the ink (the margins of lines, the room around the labels' letters) is clear.
    for (const QRect& area : ink_) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            std::uint64_t* const words = inkBits_.data() + std::size_t(y) * inkWords_;
            const auto* const line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (line[x] != 0) {
                    words[x / 64] |= std::uint64_t{1} << (x % 64);
                }
            }
        }
    }
    inkBefore_.resize(inkBits_.size());
    std::uint32_t before = 0;
    for (std::size_t word = 0; word < inkBits_.size(); ++word) {
        inkBefore_[word] = before;
        before += std::uint32_t(bitsSet(inkBits_[word]));
    }
    // Each row's runs of ink, in the bits' order.
    inked_.resize(before);
    QRgb* to = inked_.data();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* const line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const std::uint64_t* const words = inkBits_.data() + std::size_t(y) * inkWords_;
        for (std::size_t word = 0; word < inkWords_; ++word) {
            for (std::uint64_t bits = words[word]; bits != 0;) {
                const int first = std::countr_zero(bits);
                const int run = std::countr_one(bits >> first);
                std::memcpy(to, line + word * 64 + std::size_t(first),
                            std::size_t(run) * sizeof(QRgb));
                to += run;
                bits &= run + first == 64 ? 0 : ~std::uint64_t{0} << (run + first);
            }
        }
    }
}

}  // namespace vm
