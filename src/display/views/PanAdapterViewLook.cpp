// What the panadapter's overlays show, and the repaints a change of it asks for. The spectrum
// paints only the strips where the trace changed, so an overlay that moves (a slice tuned by the
// knob, a notch filter, a spot) would stay where it was drawn until something painted the whole
// view. With every frame and before the program waits for events, when anything but the streams'
// data and paints was handled since it last looked, the view compares what it would draw with
// what it last asked to be drawn: everything the overlays read goes into one number, so no change
// is missed whoever made it, and a frame or a pass of the event loop that only fed the displays
// costs a comparison.
#include "display/PanSpotObject.h"
#include "display/Panafall.h"
#include "display/views/DisplayController.h"
#include "display/views/PanAdapterView.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/MainQueuePump.h"
#include "radio/MemorySlot.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "radio/TNF.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace vm {
namespace {

// FNV-1a over the values as they are read.
class LookHash {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ULL;
        }
    }
    template <class T>
    requires std::is_arithmetic_v<T>
    void add(T value) { add(&value, sizeof value); }
    template <class T>
    void add(const std::optional<T>& value) {
        add(value.has_value());
        if (value) {
            add(*value);
        }
    }
    void add(const std::string& text) {
        add(text.size());
        add(text.data(), text.size());
    }
    void add(const QString& text) {
        add(text.size());
        add(text.constData(), std::size_t(text.size()) * sizeof(QChar));
    }
    void add(const QColor& color) { add(color.rgba64().toArgb32()); }
    void add(const void* pointer) { add(reinterpret_cast<std::uintptr_t>(pointer)); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Counts the events the application handles that may change what the overlays show: all but
// paints, repaint requests and the main queue's drains, whose tasks the main queue counts itself
// (all but those that only feed frames, rows and meter values).
class ChangeCount : public QObject {
public:
    // Main thread only, with the application made.
    static std::uint64_t now() {
        static QPointer<ChangeCount> count;
        if (!count) {  // the first time, or the application was made again
            QCoreApplication* const application = QCoreApplication::instance();
            count = new ChangeCount(application);
            application->installEventFilter(count);
        }
        return count->events_ + DispatchQueue::mainChanges();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater: break;
            default:
                if (event->type() != MainQueuePump::drainEventType()) {
                    ++events_;
                }
        }
        return false;
    }

private:
    using QObject::QObject;
    std::uint64_t events_ = 0;
};

void addSpot(LookHash& hash, const PanSpotObject& spot, int look) {
    hash.add(spot.megahertz);
    hash.add(spot.combinedCallsign);
    hash.add(spot.callStatus);
    hash.add(spot.workedThisBand);
    hash.add(look);
}

}  // namespace

std::uint64_t PanAdapterView::overlayLook() const {
    LookHash hash;
    hash.add(width());
    hash.add(height());
    hash.add(devicePixelRatioF());
    hash.add(offlineReason_);
    hash.add(hasFocus() && window()->isActiveWindow());
    hash.add(static_cast<const void*>(myPanafall_.get()));
    if (!myPanafall_) {
        return hash.value();
    }
    const PanadapterGridLayer::Inputs grid = gridInputs(1.0);
    hash.add(grid.center);
    hash.add(grid.span);
    hash.add(grid.minDbm);
    hash.add(grid.maxDbm);
    hash.add(grid.horizontalTicks);
    hash.add(grid.verticalTicks);
    hash.add(wellColor(controls_.fftColorWell, defaultFftColor()));
    hash.add(wellColor(controls_.filterColorWell, defaultFilterColor()));
    hash.add(wellColor(controls_.tnfColorWell, defaultTnfColor()));

    for (const auto& slice : controller_.doroSlices()) {
        if (!slice) {
            continue;
        }
        hash.add(slice->thisSliceNumber());
        hash.add(slice->sliceFrequency());
        hash.add(slice->sliceTitle());
        hash.add(slice->sliceActive());
        hash.add(slice->sliceTxEnabled());
        hash.add(slice->sliceLocked());
        hash.add(slice->detached());
        hash.add(slice->sliceTxAnt());
        hash.add(slice->sliceRxAnt());
        hash.add(slice->sliceFilterLo());
        hash.add(slice->sliceFilterHi());
        hash.add(slice->sliceRitEnabled());
        hash.add(slice->sliceRitOffset());
        hash.add(slice->sliceXitEnabled());
        hash.add(slice->sliceXitOffset());
    }

    const auto radio = facetOf<RadioState>(controller_.openRadio());
    if (radio && radio->tnfEnabled().value_or(0) != 0) {
        radio->tnfs()->with([&](const auto& tnfs) {
            for (const auto& tnf : tnfs) {
                if (tnf) {
                    hash.add(tnf->frequency);
                    hash.add(tnf->width);
                }
            }
        });
    }

    const bool edgesLoading = controller_.loadingBandEdges();
    hash.add(edgesLoading);
    if (!edgesLoading) {
        for (const double mhz : controller_.bandLowerEdges()) {
            hash.add(mhz);
        }
        hash.add(-1.0);
        for (const double mhz : controller_.bandUpperEdges()) {
            hash.add(mhz);
        }
    }

    const bool spotsLoading = controller_.loadingSpots();
    const bool memoriesOn = controller_.memoryShowOn();
    const bool loggerSpotsOn = controller_.trvlSpotsOn();
    const bool radioSpotsOn = controller_.radioSpotsOn();
    hash.add(spotsLoading);
    hash.add(memoriesOn);
    hash.add(loggerSpotsOn);
    hash.add(radioSpotsOn);
    if (spotsLoading) {
        return hash.value();
    }
    hash.add(mouseOverSpot_ != nullptr);
    if (mouseOverSpot_) {
        addSpot(hash, *mouseOverSpot_, 0);
    }
    const double now = Date::now().secondsSinceReferenceDate;
    if (memoriesOn) {
        for (const auto& memory : controller_.userMemories()) {
            if (memory) {
                hash.add(memory->freq);
                hash.add(memory->name);
                hash.add(memory->mode);
            }
        }
    }
    if (loggerSpotsOn) {
        for (const auto& spot : controller_.localSpots()) {
            if (spot) {
                addSpot(hash, *spot, spotLook(*spot, now));
            }
        }
    }
    if (radioSpotsOn && radio) {
        // The list is read only under its lock; while another holds it, the spots count as
        // unchanged until the next look.
        const auto& lock = radio->radio_spots_lock();
        if (lock->mutex.try_lock()) {
            LookHash spots;
            for (const auto& spot : *radio->radio_spots()) {
                if (spot) {
                    addSpot(spots, *spot, spotLook(*spot, now));
                }
            }
            lock->mutex.unlock();
            radioSpotsLook_ = spots.value();
        }
        hash.add(radioSpotsLook_);
    }
    return hash.value();
}

void PanAdapterView::lookIfChanged() {
    if (ChangeCount::now() != changesLooked_) {
        checkLook();
    }
}

void PanAdapterView::checkLook() {
    changesLooked_ = ChangeCount::now();
    if (!onScreen()) {
        return;  // shown again, it is painted whole
    }
    const std::uint64_t look = overlayLook();
    if (look != lookAsked_) {
        lookAsked_ = look;
        readoutAsked_ = pointerReadout();
        update();
        return;
    }
    const PointerReadout& readout = pointerReadout();
    if (readout.area != readoutAsked_.area || readout.text != readoutAsked_.text) {
        update(QRegion(readoutAsked_.area) + readout.area);
        readoutAsked_ = readout;
    }
}

const PanAdapterView::PointerReadout& PanAdapterView::pointerReadout() const {
    const double center = myPanafall_ ? myPanafall_->center().value_or(0) : 0;
    const double bandwidth = myPanafall_ ? myPanafall_->bandwidth().value_or(0) : 0;
    const ReadoutInputs inputs{.inside = mouseInPanView_,
                               .pointer = mouseLocation_,
                               .spotMHz = mouseOverSpot_ ? mouseOverSpot_->megahertz : -1,
                               .center = center,
                               .bandwidth = bandwidth,
                               .size = size()};
    if (readoutInputs_ == inputs) {
        return readout_;
    }
    readoutInputs_ = inputs;
    readout_ = {};
    if (!mouseInPanView_ || !(bandwidth > 0) || !(center > 0)) {
        return readout_;
    }
    // The frequency under the pointer at the pan's present centre and span: the pan may have
    // moved since the pointer did.
    const double mhz =
        mouseOverSpot_ ? mouseOverSpot_->megahertz : frequencyAtX(mouseLocation_.x());
    const auto text = vmMegahertzFormatter_.stringForObjectValue(mhz);
    if (!text) {
        return readout_;
    }
    PointerReadout readout;
    readout.text = QString::fromStdString(*text);
    const QFontMetricsF metrics(lightGrayFontAttrDictionary.font);
    const double textWidth = metrics.horizontalAdvance(readout.text);
    const QPointF pointer = toViewPoint(mouseLocation_);
    // 12 above the pointer, and never down over the frequency scale's labels along the bottom.
    const double clearOfTheScale = kScaleLabelBase + metrics.height() + 2 * kReadoutInkMargin;
    readout.at = QPointF(width() < pointer.x() + textWidth ? pointer.x() - textWidth : pointer.x(),
                         std::max(pointer.y() + 12, clearOfTheScale));
    readout.baseline = QPointF(readout.at.x(), height() - readout.at.y() - metrics.descent());
    // The text's box with room for the edges of its glyphs.
    const int margin = int(kReadoutInkMargin);
    readout.area = toWidgetRect(readout.at.x(), readout.at.y(), textWidth, metrics.height())
                       .toAlignedRect()
                       .adjusted(-margin, -margin, margin, margin) &
                   rect();
    readout_ = std::move(readout);
    return readout_;
}

}  // namespace vm
