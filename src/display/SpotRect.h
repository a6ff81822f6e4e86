#pragma once
// Where a panadapter drew a spot's label: a rectangle in the view's coordinates.

namespace vm {

struct SpotRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const SpotRect&) const = default;
};

}  // namespace vm
