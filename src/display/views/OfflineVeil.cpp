/*
 * Dims the area with translucent black, then writes the reason across it. The first line is a bold
 * headline at 1.5 times the body size. Any text after the first newline is advice, wrapped below
 * the headline, and the two are centred as one block. A reason without advice is just the centred
 * headline.
 */
#include "display/views/OfflineVeil.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vm {

void drawOfflineVeil(QPainter& painter, const QRect& area, const QString& reason) {
    if (reason.isEmpty()) {
        return;
    }
    // save() and restore() keep the caller's font and pen; both return paths restore first.
    painter.save();
    painter.fillRect(area, QColor(0, 0, 0, 170));
    const qsizetype lineEnd = reason.indexOf(QLatin1Char('\n'));
    const QString headline = lineEnd < 0 ? reason : reason.left(lineEnd);
    // Everything after the first newline, trimmed: advice made only of whitespace counts as none.
    const QString advice = lineEnd < 0 ? QString() : reason.mid(lineEnd + 1).trimmed();
    QFont body = painter.font();
    QFont bold = body;
    bold.setBold(true);
    bold.setPointSizeF(body.pointSizeF() * 1.5);
    painter.setPen(QColor(255, 200, 80));
    if (advice.isEmpty()) {
        painter.setFont(bold);
        painter.drawText(area, Qt::AlignCenter, headline);
        painter.restore();
        return;
    }
    // The headline and the advice under it, as one block in the middle; the advice wraps within
    // the view, no wider than reads well.
    const int margin = QFontMetrics(body).height();
    // The view less a margin of one line height on each side, but never wider than 80 average
    // characters.
    const int width =
        std::min(area.width() - 2 * margin, 80 * QFontMetrics(body).averageCharWidth());
    // At least one pixel wide when the view is narrower than its two margins.
    const QRect column(0, 0, std::max(width, 1), area.height());
    const QRect headRect =
        QFontMetrics(bold).boundingRect(column, Qt::AlignHCenter | Qt::TextWordWrap, headline);
    const QRect adviceRect =
        QFontMetrics(body).boundingRect(column, Qt::AlignHCenter | Qt::TextWordWrap, advice);
    const int gap = margin / 2;
    // Centres the whole block: an area 400 high with a headline of 30, a gap of 8 and advice of 60
    // starts 151 below the top.
    const int top =
        area.top() + (area.height() - headRect.height() - gap - adviceRect.height()) / 2;
    const int left = area.left() + (area.width() - column.width()) / 2;
    painter.setFont(bold);
    painter.drawText(QRect(left, top, column.width(), headRect.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, headline);
    painter.setFont(body);
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(
        QRect(left, top + headRect.height() + gap, column.width(), adviceRect.height()),
        Qt::AlignHCenter | Qt::TextWordWrap, advice);
    painter.restore();
}

}  // namespace vm
