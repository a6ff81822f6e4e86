/*
 * A button that paints itself: the image fitted and centred, a bold title over it, a dark overlay
 * while pressed and a ring while focused. A click sends the action, but a state set from code does
 * not. The grey copy of the image for the disabled look is made on first need and dropped when the
 * image changes.
 */
#include "platform/ui/ImageButton.h"

#include <QPainter>

#include <algorithm>

namespace vm {

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    // Focus comes only by Tab, so a click does not move keyboard focus to the button.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &ImageButton::sendAction);
}

namespace {

// The image in grey, its transparency kept: a disabled button shows no colour that could read as
// a state (a dark red transmit button looks armed).
QImage greyed(const QImage& image) {
    // In ARGB32 each pixel is one QRgb, so a scan line can be read as an array of them.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = qGray(line[x]);
            line[x] = qRgba(level, level, level, qAlpha(line[x]));
        }
    }
    return grey;
}

}  // namespace

void ImageButton::setImage(const QImage& image) {
    image_ = image;
    // Clearing the grey copy makes the next disabled paint remake it from the new image.
    greyImage_ = QImage();
    update();
}

QSize ImageButton::sizeHint() const {
    if (!text().isEmpty()) {
        const QSize title = fontMetrics().size(Qt::TextSingleLine, text());
        // The title's size is padded by 20 by 10, with at least 48 by 24: a 30x14 title gives
        // 50x24.
        return {std::max(48, title.width() + 20), std::max(24, title.height() + 10)};
    }
    return {24, 24};
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled()) {
        // A disabled button draws both the image and the title at 40% opacity.
        painter.setOpacity(0.4);
    }
    if (!image_.isNull()) {
        // A 64x32 image in a 24x24 button fits as 24x12 and is centred, leaving 6 pixels above and
        // below.
        QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(QRectF(rect()).center());
        if (isEnabled()) {
            painter.drawImage(target, image_);
        } else {
            if (greyImage_.isNull()) {
                greyImage_ = greyed(image_);
            }
            painter.drawImage(target, greyImage_);
        }
    }
    if (!text().isEmpty()) {
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    if (isDown()) {
        // Full opacity again, so the pressed overlay and the focus ring are not faded.
        painter.setOpacity(1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    if (hasFocus()) {
        painter.setOpacity(1.0);
        QPen ring(palette().color(QPalette::Highlight), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen lies wholly inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

}  // namespace vm

#include "moc_ImageButton.cpp"
