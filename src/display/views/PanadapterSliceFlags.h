#pragma once
// The flags that name the slices at the top of the panadapter: their text and where they go so
// that they do not cover one another.
#include "radio/RadioTypes.h"

#include <QRectF>
#include <QSizeF>

#include <string>
#include <vector>

namespace vm {

class Slice;
class VMMegahertzFormatter;

// What a slice's flag is made of, as read from the slice: equal fields, equal flags.
struct SliceFlagFields {
    Text frequency;  // megahertz, as sent or set
    Text title;
    bool tx = false;
    bool detached = false;
    bool locked = false;
    Text antenna;  // the transmit antenna of a transmit slice, else the receive one
    bool operator==(const SliceFlagFields&) const = default;
};
SliceFlagFields sliceFlagFields(const Slice& slice);

// The letter, the frequency, the transmit mark " TX", the detached mark " Ø", the lock mark "
// ✖︎", then a space and the antenna.
std::string sliceFlagText(const SliceFlagFields& fields, double mhz,
                          const VMMegahertzFormatter& formatter);

// The flag's rectangle in view coordinates (x, y: lower-left corner, origin at the view's lower
// left) for a slice line at x in a view of `viewWidth` x `viewHeight`: right of the line in the
// left half, left of it in the right half, touching the top edge; a row further down for as long
// as it covers a flag `placed` before it and the view has a row left (then it stays on the last).
QRectF placeSliceFlag(double x, double viewWidth, double viewHeight, QSizeF size,
                      const std::vector<QRectF>& placed);

}  // namespace vm
