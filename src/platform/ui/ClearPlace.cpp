#include "platform/ui/ClearPlace.h"

#include <algorithm>
#include <array>

namespace vm::screens {

namespace {

long long covered(const QRect& frame, const QRect& part) {
    const QRect both = frame & part;
    return both.isEmpty() ? 0 : (long long)both.width() * both.height();
}

// `at` moved along the area's edges as little as keeps a frame of `size` inside it.
QPoint inside(QPoint at, QSize size, const QRect& area) {
    return {std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())),
            std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height()))};
}

// What a place costs, compared in this order: headings hidden (pixels), room lacking below for
// the windows to follow, view columns hidden, height taken off, controls covered (pixels). A
// window cut short or placed low to keep a view in sight would take the room the next windows
// need to keep the headings in sight.
using Cost = std::array<long long, 5>;

Cost costOf(const QRect& frame, const NewWindow& window, const std::vector<ShownWindow>& shown,
            const std::vector<QRect>& controls, const QRect& area) {
    const int below = frame.top() + window.toFollow * window.heading + window.minimumHeight;
    Cost cost{0, std::max(0, below - (area.bottom() + 1)), 0, window.size.height() - frame.height(),
              0};
    for (const ShownWindow& other : shown) {
        cost[0] += covered(frame, other.heading);
        const QRect view = frame & other.view;
        cost[2] += view.isEmpty() ? 0 : view.width();
    }
    for (const QRect& control : controls) {
        cost[4] += covered(frame, control);
    }
    return cost;
}

}  // namespace

QRect titleBar(const QRect& frame, const QRect& content) {
    return {frame.left(), frame.top(), frame.width(), std::max(0, content.top() - frame.top())};
}

QRect clearPlace(const NewWindow& window, const std::vector<ShownWindow>& shown,
                 const std::vector<QRect>& controls, const QRect& area) {
    const QSize size = window.size;
    const QRect next = shown.empty() ? QRect(area.topLeft(), QSize(0, 0)) : shown.back().frame;
    std::vector<QPoint> tried{
        {next.right() + 1, next.top()},
        {next.left(), next.bottom() + 1},
        {next.left() - size.width(), next.top()},
        {next.left(), next.top() - size.height()},
    };
    const int step = shown.empty() ? 0 : shown.back().heading.height();
    for (int n = 1; step > 0 && n <= 4; ++n) {
        tried.push_back(next.topLeft() + QPoint(n * step, n * step));
    }
    // The edges of everything on the screen give the other places worth trying.
    std::vector<int> xs{area.left(), area.right() + 1 - size.width()};
    std::vector<int> ys{area.top(), area.bottom() + 1 - size.height()};
    const auto edges = [&](const QRect& r) {
        if (r.isEmpty()) {
            return;
        }
        xs.insert(xs.end(),
                  {r.left(), r.right() + 1, r.left() - size.width(), r.right() + 1 - size.width()});
        ys.insert(ys.end(), {r.top(), r.bottom() + 1, r.top() - size.height(),
                             r.bottom() + 1 - size.height()});
    };
    for (const ShownWindow& other : shown) {
        edges(other.frame);
        edges(other.heading);
        edges(other.view);
    }
    for (const QRect& control : controls) {
        edges(control);
    }
    std::vector<QPoint> grid;
    for (const int x : xs) {
        for (const int y : ys) {
            grid.emplace_back(x, y);
        }
    }
    std::stable_sort(grid.begin(), grid.end(), [&](QPoint a, QPoint b) {
        return (a - next.topLeft()).manhattanLength() < (b - next.topLeft()).manhattanLength();
    });
    tried.insert(tried.end(), grid.begin(), grid.end());

    QRect best(area.topLeft(), size);
    Cost least{};
    bool found = false;
    const auto consider = [&](const QRect& frame) {
        if (!area.contains(frame)) {
            return;
        }
        const Cost cost = costOf(frame, window, shown, controls, area);
        if (!found || cost < least) {
            found = true;
            least = cost;
            best = frame;
        }
    };
    for (const QPoint& at : tried) {
        // Whole, moved inside the area; or where it was tried, its height cut to the area's
        // bottom, no lower than the window's smallest.
        consider(QRect(inside(at, size, area), size));
        const QPoint across(inside(at, size, area).x(), std::max(at.y(), area.top()));
        const int room = area.bottom() + 1 - across.y();
        if (room < size.height() && room >= window.minimumHeight) {
            consider(QRect(across, QSize(size.width(), room)));
        }
    }
    return best;
}

}  // namespace vm::screens
