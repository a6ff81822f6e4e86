/*
 * Builds a slice's flag: its fields read from the slice, its text from those fields and a
 * frequency, and its rectangle, placed lower for as long as it would cover flags placed before it.
 */
#include "display/views/PanadapterSliceFlags.h"

#include "objects/Slice.h"
#include "util/VMMegahertzFormatter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vm {

SliceFlagFields sliceFlagFields(const Slice& slice) {
    // Read once because it both sets the transmit mark and picks which antenna the flag shows.
    const bool tx = slice.sliceTxEnabled().value_or(false);
    return {.frequency = slice.sliceFrequency(),
            .title = slice.sliceTitle(),
            .tx = tx,
            .detached = slice.detached().value_or(0) != 0,
            .locked = slice.sliceLocked().value_or(false),
            .antenna = tx ? slice.sliceTxAnt() : slice.sliceRxAnt()};
}

std::string sliceFlagText(const SliceFlagFields& fields, double mhz,
                          const VMMegahertzFormatter& formatter) {
    // An unset title or antenna becomes an empty string, but the spaces around the frequency and
    // before the antenna stay.
    return fmt::format("{} {}{}{}{} {}", fields.title.value_or(""),
                       formatter.stringForObjectValue(mhz).value_or(""), fields.tx ? " TX" : "",
                       fields.detached ? " \u00D8" : "", fields.locked ? " \u2716\uFE0E" : "",
                       fields.antenna.value_or(""));
}

QRectF placeSliceFlag(double x, double viewWidth, double viewHeight, QSizeF size,
                      const std::vector<QRectF>& placed) {
    // For example, a 60-point flag in an 800-point view: a line at x = 100 gives left 105, and a
    // line at x = 700 gives 700 - 60 - 6 = 634.
    const double left = std::trunc(x < viewWidth / 2 ? x + 5 : x - size.width() - 6);
    QRectF flag(left, std::trunc(viewHeight - size.height()), size.width(), size.height());
    const auto covers = [&placed](const QRectF& rect) {
        return std::any_of(placed.begin(), placed.end(),
                           [&rect](const QRectF& other) { return other.intersects(rect); });
    };
    // Down a row while it covers a flag placed before it, as long as a row is left in the view.
    for (int row = 2; covers(flag) && row * size.height() <= viewHeight; ++row) {
        // For example, in a 200-point view with 20-point flags, row 2 sets y to 160; the loop
        // stops after row 10, where y is 0.
        flag.moveTop(std::trunc(viewHeight - row * size.height()));
    }
    // When every row covers an earlier flag, the last row tried is returned even though it
    // overlaps.
    return flag;
}

}  // namespace vm
