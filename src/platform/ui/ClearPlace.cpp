#include "platform/ui/ClearPlace.h"

#include <algorithm>
#include <limits>

namespace vm::screens {

namespace {

// The area of `controls` that `frame` covers.
long long covered(const QRect& frame, const std::vector<QRect>& controls) {
    long long total = 0;
    for (const QRect& control : controls) {
        const QRect both = frame & control;
        total += both.isEmpty() ? 0 : (long long)both.width() * both.height();
    }
    return total;
}

// `at` moved along the area's edges as little as keeps a frame of `size` inside it.
QPoint inside(QPoint at, QSize size, const QRect& area) {
    return {std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())),
            std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height()))};
}

}  // namespace

QPoint clearPlace(QSize size, const QRect& next, const QRect& room,
                  const std::vector<QRect>& controls, const QRect& area) {
    std::vector<QPoint> candidates{
        {next.right() + 1, next.top()},
        {next.left(), next.bottom() + 1},
        {next.left() - size.width(), next.top()},
        {next.left(), next.top() - size.height()},
        room.topLeft(),
    };
    for (const QPoint& at : candidates) {
        const QRect frame(at, size);
        if (area.contains(frame) && covered(frame, controls) == 0) {
            return at;
        }
    }
    // Nowhere clear: the place inside the area that covers the least, among the corners of the
    // area and of the room and those beside the next window.
    candidates.insert(candidates.end(), {area.topLeft(), area.topRight(), area.bottomLeft(),
                                         area.bottomRight(), room.bottomRight()});
    QPoint best = inside(area.topLeft(), size, area);
    long long least = std::numeric_limits<long long>::max();
    for (const QPoint& candidate : candidates) {
        const QPoint at = inside(candidate, size, area);
        const long long cover = covered(QRect(at, size), controls);
        if (cover < least) {
            least = cover;
            best = at;
        }
    }
    return best;
}

}  // namespace vm::screens
