// The client's slices: tuning lines, flags, RIT and XIT lines and filter passbands.
#include "display/Panafall.h"
#include "display/views/DisplayController.h"
#include "display/views/PanAdapterView.h"
#include "display/views/PanadapterSliceFlags.h"
#include "objects/Slice.h"
#include "platform/ui/ColorWell.h"

#include <QPainter>

#include <cmath>

namespace vm {

// The third parameter, the span's end, is unused. Each slice's tuning line, passband and RIT and
// XIT lines go into shared paths, and those paths are filled and stroked once after the loop.
void PanAdapterView::drawSlices(QPainter& painter, double startMHz, double) {
    const auto slices = controller_.doroSlices();
    if (slices.empty()) {
        return;
    }
    const double w = width();
    const double h = height();
    const double bandwidth = myPanafall_->bandwidth().value_or(0);
    for (const auto& slice : slices) {
        if (!slice) {
            continue;
        }
        const SliceFlagFields fields = sliceFlagFields(*slice);
        const SliceFlagLabels::Label& label = flagLabels_.label(fields, vmMegahertzFormatter_);
        // For example, with a start of 7.000 MHz, a bandwidth of 0.1 MHz and a width of 800, a
        // slice at 7.025 MHz gives dx = 0.025 and x = 200.
        const double dx = label.mhz - startMHz;
        const double x = dx / bandwidth * w;
        if (!(0 < x && x < w)) {  // also a bandwidth of 0
            continue;
        }
        const bool active = slice->sliceActive().value_or(false);
        QPainterPath& line = active ? main_vfo_path : alt_vfo_path;
        addVerticalLine(line, x, 1, h);

        // placeSliceFlag is handed the flags already placed in this pass so it can lay the new
        // flag out against them.
        const QRectF flag =
            placeSliceFlag(x, w, h, QSizeF(label.width, flagLabels_.height()), sliceLabeRects);
        sliceLabeRects.push_back(flag);  // x, y: the flag's lower-left corner in view coordinates
        // A flag outside the paint's area would be clipped away whole: its text is not laid out.
        const QRectF flagArea = toWidgetRect(flag.x(), flag.y(), flag.width(), flag.height());
        if (paintArea_.isEmpty() ||
            paintArea_.intersects(
                flagArea
                    .adjusted(-kLabelInkMargin, -kLabelInkMargin, kLabelInkMargin, kLabelInkMargin)
                    .toAlignedRect())) {
            drawSliceFlag(painter, label, flag, fields.locked, active);
        }

        const auto offsetLine = [&](const Flag& enabled, const Integer& offsetHz,
                                    QPainterPath& activePath, QPainterPath& otherPath) {
            if (enabled.value_or(false)) {
                // The offset in Hz becomes MHz and is added to dx. For example, a RIT of +500 Hz
                // on the slice above gives 0.0255 / 0.1 × 800 = 204.
                const double xr = (double(offsetHz.value_or(0)) / 1000000 + dx) / bandwidth * w;
                addVerticalLine(active ? activePath : otherPath, xr, 1, h);
            }
        };
        offsetLine(slice->sliceRitEnabled(), slice->sliceRitOffset(), rit_path, alt_rit_path);
        offsetLine(slice->sliceXitEnabled(), slice->sliceXitOffset(), xit_path, alt_xit_path);

        // The filter edges are in Hz relative to the slice's frequency. They are turned into MHz,
        // then into pixel offsets from x.
        const double lo = double(slice->sliceFilterLo().value_or(0)) / 1000000;
        const double hi = double(slice->sliceFilterHi().value_or(0)) / 1000000;
        const double pl = mhzToPixels(lo);
        const double ph = mhzToPixels(hi);
        // With a negative low edge, the passband line at height 18 gets its ends in the opposite
        // order to the case with a low edge of 0 or more.
        if (lo < 0) {
            addHorizontalLine(line, x + ph, x + pl, 18);
        } else {
            addHorizontalLine(line, x + pl, x + ph, 18);
        }
        filter_path.addRect(toWidgetRect(x + pl, 0, std::abs(pl - ph), h));
    }

    // The flag rectangles are cleared only after every slice is placed, so each paint starts with
    // no flags to avoid.
    sliceLabeRects.clear();
    flagLabels_.endPass();
    fillPath(painter, filter_path, wellColor(controls_.filterColorWell, defaultFilterColor()));
    const QColor ritBlue = QColor::fromRgbF(0.3f, 0.3f, 1.0f);
    const QColor orange = QColor::fromRgbF(1.0f, 0.5f, 0.0f);
    // The other slices' lines are stroked before the active slice's, so the active slice's yellow
    // line and its RIT and XIT lines lie on top.
    strokeOverlay(painter, alt_vfo_path, 1.0, QColor::fromRgbF(1, 0, 0));
    strokeOverlay(painter, alt_rit_path, 0.75, ritBlue);
    strokeOverlay(painter, alt_xit_path, 0.75, orange);
    strokeOverlay(painter, main_vfo_path, 1.0, QColor::fromRgbF(1, 1, 0));
    strokeOverlay(painter, rit_path, 0.75, ritBlue);
    strokeOverlay(painter, xit_path, 0.75, orange);
}

void PanAdapterView::drawSliceFlag(QPainter& painter, const SliceFlagLabels::Label& label,
                                   const QRectF& flag, bool locked, bool active) {
    // The shadow is drawn first at dropShadowOffsetSize, so the coloured text covers it.
    drawText(painter, label.text, dropShadowFontAttrDictionary, flag.x() + dropShadowOffsetSize.x(),
             flag.y() + dropShadowOffsetSize.y());
    // A locked slice takes its colour before an active one, and anything else is light gray.
    const TextStyle& style = locked   ? lockedLargeFontAttrDictionary
                             : active ? activeLargeFontAttrDictionary
                                      : lightGrayLargeFontAttrDictionary;
    if (label.mark.isEmpty()) {
        drawText(painter, label.text, style, flag.x(), flag.y());
        return;
    }
    // The transmit mark in red, the rest in the flag's colour.
    const double markX = flag.x() + label.markX;
    drawText(painter, label.beforeMark, style, flag.x(), flag.y());
    drawText(painter, label.mark, txMarkLargeFontAttrDictionary, markX, flag.y());
    drawText(painter, label.afterMark, style, markX + label.markWidth, flag.y());
}

}  // namespace vm
