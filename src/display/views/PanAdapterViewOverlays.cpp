// Tracking notch filters, band edges and spots.
#include "display/PanSpotObject.h"
#include "display/Panafall.h"
#include "display/views/DisplayController.h"
#include "display/views/PanAdapterView.h"
#include "platform/core/Log.h"
#include "platform/ui/ColorWell.h"
#include "radio/MemorySlot.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "radio/TNF.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace vm {
namespace {

// How long drawSpots waits for the radio's spot list lock. If the wait runs out, the radio's spots
// are left out of that one paint and a log line is written. overlayLook does not wait: it tries
// the lock once.
constexpr auto kSpotLockWait = std::chrono::milliseconds(100);
// The mark drawn at the right end of a label whose callStatus is above 0. Its measured width is
// added to that label's rectangle.
constexpr const char* kCheckMark = "\u221A";

// Both ends count as inside, so a band edge, memory or spot exactly at the span's start or end is
// kept. drawTNFs uses strict bounds instead.
bool within(double mhz, double startMHz, double endMHz) { return mhz >= startMHz && mhz <= endMHz; }

}  // namespace

// Draws nothing unless the radio's TNF setting is present and nonzero. Each notch inside the span
// adds a shaded rectangle and marker lines to the TNF paths, and those paths are filled and
// stroked once after the loop.
void PanAdapterView::drawTNFs(QPainter& painter, double startMHz, double endMHz) {
    const auto radio = facetOf<RadioState>(controller_.openRadio());
    if (!radio || radio->tnfEnabled().value_or(0) == 0) {
        return;
    }
    // The lambda returns the list by value, so the loop below works on what with() handed back.
    const auto tnfs = radio->tnfs()->with([](const auto& list) { return list; });
    const double w = width();
    const double h = height();
    const double bandwidth = myPanafall_->bandwidth().value_or(0);
    bool drawn = false;
    for (const auto& tnf : tnfs) {
        if (!tnf || !(startMHz < tnf->frequency && tnf->frequency < endMHz)) {
            continue;
        }
        // For example, with a start of 14.000 MHz, a bandwidth of 0.2 MHz and a width of 1000, a
        // notch at 14.05 MHz lands at x = 250. A bandwidth of 0 gives a non-finite x, which the
        // next test drops.
        const double x = (tnf->frequency - startMHz) / bandwidth * w;
        if (!(0 < x && x < w)) {
            continue;
        }
        const double notchWidth = mhzToPixels(tnf->width);
        const double left = x - notchWidth / 2;
        // A notch at least 3 pixels wide gets a marker at each side. A narrower one gets a single
        // marker at its centre, and its shading starts at 1.
        if (notchWidth >= 3) {
            tnf_bandwidth_path.addRect(toWidgetRect(left, 0, notchWidth, h));
            addVerticalLine(tnf_marker_path, left, 1, h);
            addVerticalLine(tnf_marker_path, x + notchWidth / 2, 1, h);
        } else {
            tnf_bandwidth_path.addRect(toWidgetRect(left, 1, notchWidth, h));
            addVerticalLine(tnf_marker_path, x, 1, h);
        }
        drawn = true;
    }
    // The shading uses the filter colour well and the markers use the TNF well, each falling back
    // to its default colour.
    if (drawn) {
        fillPath(painter, tnf_bandwidth_path,
                 wellColor(controls_.filterColorWell, defaultFilterColor()));
        strokeOverlay(painter, tnf_marker_path, 1.0,
                      wellColor(controls_.tnfColorWell, defaultTnfColor()));
    }
}

// The edge lists are copies, so they can be filtered and sorted here. Nothing is drawn while the
// edges are loading.
void PanAdapterView::drawBandEdges(QPainter& painter, double startMHz, double endMHz) {
    std::vector<double> lower = controller_.bandLowerEdges();
    std::vector<double> upper = controller_.bandUpperEdges();
    if ((lower.empty() && upper.empty()) || controller_.loadingBandEdges()) {
        return;
    }
    const auto inSpan = [&](std::vector<double>& edges) {
        std::erase_if(edges, [&](double mhz) { return !within(mhz, startMHz, endMHz); });
        std::sort(edges.begin(), edges.end());
    };
    inSpan(lower);
    inSpan(upper);
    const double w = width();
    const double h = height();
    const double bandwidth = myPanafall_->bandwidth().value_or(0);
    // Each edge: its line, and a flag at height 18 pointing into the band.
    const auto edge = [&](double mhz, double flagFrom, double flagTo) {
        const double x = (mhz - startMHz) / bandwidth * w;
        if (0 < x && x < w) {
            addVerticalLine(edge_path, x, 1, h);
            addHorizontalLine(edge_path, x + flagFrom, x + flagTo, 18);
        }
    };
    for (const double mhz : lower) {
        // A lower edge's flag runs 14 pixels to the right of its line. An upper edge's flag runs
        // from 1 to 14 pixels to the left, so both point into the band.
        edge(mhz, 0, 14);
    }
    for (const double mhz : upper) {
        edge(mhz, -1, -14);
    }
    strokeOverlay(painter, edge_path, 0.75, QColor::fromRgbF(0, 1, 0));
}

// While spots are loading, the previous pass's spots and label rectangles are kept and nothing new
// is collected. Those old spots are then drawn again at their old places.
void PanAdapterView::drawSpots(QPainter& painter, double startMHz, double endMHz) {
    const bool loading = controller_.loadingSpots();
    if (!loading) {
        thisBandSpots_.clear();
        spotLabels_.clear();
    }
    const bool memoriesOn = controller_.memoryShowOn();
    const bool loggerSpotsOn = controller_.trvlSpotsOn();
    const bool radioSpotsOn = controller_.radioSpotsOn();
    if (memoriesOn && !loading) {
        for (const auto& memory : controller_.userMemories()) {
            // A memory with no frequency, or one strtod cannot parse, gets 0 MHz and is dropped by
            // within unless the span reaches 0. A memory spot has callStatus -1, so it never gets
            // the check mark.
            const double mhz =
                memory && memory->freq ? std::strtod(memory->freq->c_str(), nullptr) : 0.0;
            if (memory && within(mhz, startMHz, endMHz)) {
                auto spot = std::make_shared<PanSpotObject>();
                spot->combinedCallsign = memory->name.value_or("");
                spot->megahertz = mhz;
                spot->mode = memory->mode.value_or("");
                spot->callStatus = -1;
                thisBandSpots_.push_back(std::move(spot));
            }
        }
    }
    const auto collect = [&](const std::vector<std::shared_ptr<PanSpotObject>>& spots) {
        for (const auto& spot : spots) {
            if (spot && within(spot->megahertz, startMHz, endMHz)) {
                thisBandSpots_.push_back(spot);
            }
        }
    };
    if (loggerSpotsOn && !loading) {
        collect(controller_.localSpots());
    }
    // The pointer is null when radio spots are off, when spots are loading, or when no radio is
    // open. In each case the lock is not touched.
    const auto radio =
        radioSpotsOn && !loading ? facetOf<RadioState>(controller_.openRadio()) : nullptr;
    if (radio) {
        // The list is read only under its lock, its emptiness too.
        const auto& lock = radio->radio_spots_lock();
        if (lock->tryLockFor(kSpotLockWait)) {
            collect(*radio->radio_spots());
            lock->mutex.unlock();
        } else {
            log("drawSpots:failed to lock radio_spots");
        }
    }
    // The function returns before sorting or stroking when every source is off or nothing lies in
    // the span. The spot paths then stay as they were.
    if ((!memoriesOn && !loggerSpotsOn && !radioSpotsOn) || thisBandSpots_.empty()) {
        return;
    }

    // The sort is stable, so spots at the same frequency keep their collection order: memories,
    // then logger spots, then radio spots.
    std::stable_sort(thisBandSpots_.begin(), thisBandSpots_.end(),
                     [](const auto& a, const auto& b) { return a->megahertz < b->megahertz; });
    const double checkWidth = spotLabelWidths_.width(kCheckMark);
    const QString check = QString::fromUtf8(kCheckMark);
    const double rowHeight = spotLabelWidths_.height();
    for (const auto& spot : thisBandSpots_) {
        const double labelWidth = spotLabelWidths_.width(spot->combinedCallsign);
        spot->marker_x = mhzToPixels(spot->megahertz - startMHz);
        spot->marker_y = 20;
        // Each label is centred on its tick at y 20. Its width is the callsign's width plus 3,
        // plus the check mark's width when callStatus is above 0.
        spot->label_rect = {spot->marker_x - labelWidth / 2, 20,
                            labelWidth + 3 + (spot->callStatus > 0 ? checkWidth : 0), rowHeight};
    }
    spotLabelWidths_.endPass();
    // Labels that would cover an earlier one climb a row above it, as often as needed.
    const auto rectOf = [](const SpotRect& r) { return QRectF(r.x, r.y, r.width, r.height); };
    // Each spot is tested against every earlier spot in frequency order. On an overlap its y
    // becomes that spot's y plus one row. For example, three spots at one frequency with rows 14
    // high end at y 20, 34 and 48. The third first meets the first spot and goes to 34, then meets
    // the second and goes to 48.
    for (const auto& a : thisBandSpots_) {
        for (const auto& b : thisBandSpots_) {
            if (b == a) {
                break;
            }
            if (rectOf(b->label_rect).intersects(rectOf(a->label_rect))) {
                a->label_rect.y = b->label_rect.y + rowHeight;
            }
        }
    }
    // spotLabels_ receives the rectangles only after the overlap pass has moved them.
    spotLabels_.clear();
    for (const auto& spot : thisBandSpots_) {
        spotLabels_.push_back(spot->label_rect);
    }

    const Date now = Date::now();
    for (const auto& spot : thisBandSpots_) {
        // Label colour, tick path and tick depth: the spot under the pointer, a memory, then by
        // age.
        struct Look {
            const TextStyle& style;
            QPainterPath& marker;
            double depth;
        };
        // The order of this table must match spotLook's return values 0 to 5.
        const Look looks[] = {{greenFontAttrDictionary, spot_path, 4},
                              {blueMemFontAttrDictionary, mem_path, 4},
                              {purpleFontAttrDictionary, spot_path, 4},
                              {redFontAttrDictionary, older_spot_path, 3},
                              {yellowFontAttrDictionary, oldest_spot_path, 3},
                              {darkGrayFontAttrDictionary, oldest_spot_path, 3}};
        const Look& look = looks[spotLook(*spot, now.secondsSinceReferenceDate)];
        const SpotRect& label = spot->label_rect;
        // The tick runs from depth below the label's y to one past it, so it joins the label
        // wherever the overlap pass moved it.
        addVerticalLine(look.marker, spot->marker_x, label.y - look.depth, label.y + 1);
        // A label outside the paint's area would be clipped away whole: its text is not laid out.
        const QRectF labelArea = toWidgetRect(label.x, label.y, label.width, label.height);
        if (!paintArea_.isEmpty() &&
            !paintArea_.intersects(
                labelArea
                    .adjusted(-kLabelInkMargin, -kLabelInkMargin, kLabelInkMargin, kLabelInkMargin)
                    .toAlignedRect())) {
            continue;
        }
        painter.setFont(look.style.font);
        painter.setPen(look.style.color);
        painter.drawText(labelArea, Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(spot->combinedCallsign));
        // The check mark is green when the spot was worked on this band and red otherwise. It sits
        // 2 pixels in from the label's right end.
        if (spot->callStatus > 0) {
            drawText(painter, check,
                     spot->workedThisBand ? greenFontAttrDictionary : redFontAttrDictionary,
                     label.x + label.width - checkWidth - 2, label.y);
        }
    }
    // The paths are stroked after all text, so ticks lie over labels. Memory ticks are stroked
    // last and sit on top.
    strokeOverlay(painter, oldest_spot_path, 0.5, QColor::fromRgbF(0.9f, 0.9f, 1.0f));
    strokeOverlay(painter, older_spot_path, 1.0, QColor::fromRgbF(1, 1, 0));
    strokeOverlay(painter, spot_path, 1.0, QColor::fromRgbF(1, 0, 0));
    strokeOverlay(painter, mem_path, 1.0, QColor::fromRgbF(0.16f, 0.52f, 1.0f));
}

// The function returns 0 for the spot under the pointer or one similar to it. It returns 1 for a
// spot with no timestamp, such as a memory. Otherwise it goes by age: 2 under 30 s, 3 under 300 s,
// 4 under 1800 s, else 5. abs makes a future timestamp count by its distance. For example, a spot
// 45 s old gives 3.
int PanAdapterView::spotLook(const PanSpotObject& spot, double now) const {
    if (mouseOverSpot_ && spot.similarSpot(*mouseOverSpot_)) {
        return 0;
    }
    if (!spot.timestamp) {
        return 1;
    }
    const double age = std::abs(now - spot.timestamp->secondsSinceReferenceDate);
    return age < 30 ? 2 : age < 300 ? 3 : age < 1800 ? 4 : 5;
}

}  // namespace vm
