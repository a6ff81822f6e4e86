#include "display/views/OutlinedText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vm {

void OutlinedText::draw(QPainter& painter, const QPointF& baseline, const QFont& font,
                        const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // The device painted on: a widget's paint may be redirected to an image of another ratio.
    const QPaintDevice* device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    if (image_.isNull() || text != text_ || ratio != ratio_ || font != font_) {
        make(font, text, ratio);
    }
    // On whole device pixels, so that the picture's pixels land on the device's as they were
    // drawn.
    const QPointF at = baseline + offset_;
    painter.drawImage(
        QPointF(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio), image_);
}

void OutlinedText::make(const QFont& font, const QString& text, double ratio) {
    text_ = text;
    font_ = font;
    ratio_ = ratio;
    ++pictures_;
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // The outline and a pixel of antialiasing around the letters, on whole device pixels.
    const QRectF ink = path.boundingRect().adjusted(-kReadoutOutline - 1, -kReadoutOutline - 1,
                                                    kReadoutOutline + 1, kReadoutOutline + 1);
    const QPointF topLeft(std::floor(ink.left() * ratio) / ratio,
                          std::floor(ink.top() * ratio) / ratio);
    const QSize pixels(int(std::ceil((ink.right() - topLeft.x()) * ratio)),
                       int(std::ceil((ink.bottom() - topLeft.y()) * ratio)));
    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::transparent);
    offset_ = topLeft;
    QPainter picture(&image_);
    picture.setRenderHint(QPainter::Antialiasing);
    picture.translate(-topLeft);
    picture.strokePath(path, QPen(QColor(0, 0, 0, 230), 2 * kReadoutOutline, Qt::SolidLine,
                                  Qt::RoundCap, Qt::RoundJoin));
    picture.fillPath(path, Qt::white);
}

}  // namespace vm
