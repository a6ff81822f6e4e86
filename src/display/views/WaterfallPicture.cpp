#include "display/views/WaterfallPicture.h"

#include <QPainter>
#include <QRectF>

#include <cstring>

namespace vm {

WaterfallPicture::WaterfallPicture(int width, int height, QRgb color) {
    if (width <= 0 || height <= 0) {
        return;
    }
    ring_ = QImage(width, height, QImage::Format_RGB32);
    if (!ring_.isNull()) {
        ring_.fill(color);
    }
}

QRgb* WaterfallPicture::row(int y) {
    if (!hasData() || y < 0 || y >= height()) {
        return nullptr;
    }
    return reinterpret_cast<QRgb*>(ring_.scanLine((top_ + y) % height()));
}

const QRgb* WaterfallPicture::row(int y) const {
    if (!hasData() || y < 0 || y >= height()) {
        return nullptr;
    }
    return reinterpret_cast<const QRgb*>(ring_.constScanLine((top_ + y) % height()));
}

bool WaterfallPicture::scrollDown() {
    if (!hasData()) {
        return false;
    }
    const QRgb* const previousTop = row(0);
    top_ = (top_ + height() - 1) % height();
    if (height() > 1) {
        std::memcpy(row(0), previousTop, std::size_t(width()) * sizeof(QRgb));
    }
    return true;
}

void WaterfallPicture::draw(QPainter& painter, const QRectF& target) const {
    if (!hasData()) {
        return;
    }
    // Ring rows [top_, height) are picture rows [0, height - top_); ring rows [0, top_) follow.
    const double scale = target.height() / height();
    const int firstPart = height() - top_;
    painter.drawImage(QRectF(target.x(), target.y(), target.width(), firstPart * scale), ring_,
                      QRectF(0, top_, width(), firstPart));
    if (top_ > 0) {
        painter.drawImage(
            QRectF(target.x(), target.y() + firstPart * scale, target.width(), top_ * scale), ring_,
            QRectF(0, 0, width(), top_));
    }
}

QImage WaterfallPicture::toImage() const {
    if (!hasData()) {
        return {};
    }
    QImage image(width(), height(), QImage::Format_RGB32);
    for (int y = 0; y < height(); ++y) {
        std::memcpy(image.scanLine(y), row(y), std::size_t(width()) * sizeof(QRgb));
    }
    return image;
}

}  // namespace vm
