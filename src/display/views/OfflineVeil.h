#pragma once
// What a panadapter or waterfall shows while no radio feeds it: the last picture (or the empty
// view) dimmed, with the reason written across its middle, so that it does not look live. A reason
// of several lines is a headline and, under it, what the operator can do, wrapped to the view.
#include <QString>

class QPainter;
class QRect;

namespace vm {

// Nothing for an empty reason.
void drawOfflineVeil(QPainter& painter, const QRect& area, const QString& reason);

}  // namespace vm
