#include "display/views/OutlinedText.h"

#include <QPainter>
#include <QPainterPath>

namespace vm {

void drawOutlinedText(QPainter& painter, const QPointF& baseline, const QFont& font,
                      const QString& text) {
    QPainterPath path;
    path.addText(baseline, font, text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(QColor(0, 0, 0, 230), 2 * kReadoutOutline, Qt::SolidLine,
                                  Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, Qt::white);
    painter.restore();
}

}  // namespace vm
