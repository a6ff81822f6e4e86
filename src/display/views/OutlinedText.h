#pragma once
// The pointer's frequency readout of the panadapter and of the waterfall: white letters with a
// dark outline, readable over the dark floor, over a trace or a strong signal's white column
// alike.
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace vm {

// The outline's width on each side of a letter's edge, in pixels: the room a readout's box keeps
// around its text for it.
inline constexpr double kReadoutOutline = 1.5;

// Draws `text` in `font` with its baseline starting at `baseline`.
void drawOutlinedText(QPainter& painter, const QPointF& baseline, const QFont& font,
                      const QString& text);

}  // namespace vm
