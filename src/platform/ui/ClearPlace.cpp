#include "platform/ui/ClearPlace.h"

#include <algorithm>
#include <array>

namespace vm::screens {

namespace {

long long covered(const QRect& frame, const QRect& part) {
    const QRect both = frame & part;
    return both.isEmpty() ? 0 : (long long)both.width() * both.height();
}

long long area(const QSize& size) { return (long long)size.width() * size.height(); }

// `at` moved along the area's edges as little as keeps a frame of `size` inside it.
QPoint inside(QPoint at, QSize size, const QRect& area) {
    return {std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())),
            std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height()))};
}

// What a place costs, compared in this order: headings hidden (pixels), its own heading and the
// cascade of those to follow under the main window (pixels), what the main window keeps in sight
// covered (pixels), room lacking
// below for the windows to follow, view columns hidden, size taken off (pixels). A window placed
// low to keep a view in sight would take the room the next windows need to keep the headings in
// sight.
using Cost = std::array<long long, 6>;

Cost costOf(const QRect& frame, const NewWindow& window, const std::vector<ShownWindow>& shown,
            const MainWindow& main, const QRect& area) {
    const int below = frame.top() + window.toFollow * window.heading + window.minimumSize.height();
    // Its heading and those of the windows to follow, should they open in a cascade below it.
    const QRect headings(frame.topLeft(),
                         QSize(frame.width(), window.heading * (1 + window.toFollow)));
    Cost cost{0, covered(headings, main.frame),
              0, std::max(0, below - (area.bottom() + 1)),
              0, screens::area(window.size) - screens::area(frame.size())};
    for (const QRect& kept : main.keptInSight) {
        cost[2] += covered(frame, kept);
    }
    const auto hideColumns = [&](const QRect& view) {
        const QRect hidden = frame & view;
        cost[4] += hidden.isEmpty() ? 0 : hidden.width();
    };
    for (const ShownWindow& other : shown) {
        cost[0] += covered(frame, other.heading);
        hideColumns(other.view);
    }
    hideColumns(main.view);
    return cost;
}

}  // namespace

QRect titleBar(const QRect& frame, const QRect& content) {
    return {frame.left(), frame.top(), frame.width(), std::max(0, content.top() - frame.top())};
}

QRect clearPlace(const NewWindow& window, const std::vector<ShownWindow>& shown,
                 const MainWindow& main, const QRect& area) {
    const QRect next = !shown.empty()          ? shown.back().frame
                       : !main.frame.isEmpty() ? main.frame
                                               : QRect(area.topLeft(), QSize(0, 0));
    const int step = shown.empty() ? 0 : shown.back().heading.height();
    // Its own size first; its smallest where that hides less.
    std::vector<QSize> sizes{window.size};
    const QSize smallest = window.minimumSize.boundedTo(window.size);
    if (!smallest.isEmpty() && smallest != window.size) {
        sizes.push_back(smallest);
    }

    QRect best(area.topLeft(), window.size);
    Cost least{};
    bool found = false;
    const auto consider = [&](const QRect& frame) {
        if (!area.contains(frame)) {
            return;
        }
        const Cost cost = costOf(frame, window, shown, main, area);
        if (!found || cost < least) {
            found = true;
            least = cost;
            best = frame;
        }
    };
    for (const QSize& size : sizes) {
        std::vector<QPoint> tried{
            {next.right() + 1, next.top()},
            {next.left(), next.bottom() + 1},
            {next.left() - size.width(), next.top()},
            {next.left(), next.top() - size.height()},
        };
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
            xs.insert(xs.end(), {r.left(), r.right() + 1, r.left() - size.width(),
                                 r.right() + 1 - size.width()});
            ys.insert(ys.end(), {r.top(), r.bottom() + 1, r.top() - size.height(),
                                 r.top() - window.heading, r.bottom() + 1 - size.height()});
        };
        for (const ShownWindow& other : shown) {
            edges(other.frame);
            edges(other.heading);
            edges(other.view);
        }
        edges(main.frame);
        edges(main.view);
        for (const QRect& kept : main.keptInSight) {
            edges(kept);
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
        for (const QPoint& at : tried) {
            // Whole, moved inside the area; or where it was tried, its height cut to the area's
            // bottom, no lower than the window's smallest.
            consider(QRect(inside(at, size, area), size));
            const QPoint across(inside(at, size, area).x(), std::max(at.y(), area.top()));
            const int room = area.bottom() + 1 - across.y();
            if (room < size.height() && room >= window.minimumSize.height()) {
                consider(QRect(across, QSize(size.width(), room)));
            }
        }
    }
    return best;
}

}  // namespace vm::screens
