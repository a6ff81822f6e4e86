/*
 * Sets up one panadapter view and does its work outside the drawing proper: it builds the label
 * styles and colour presets, restores the tick sliders and colour wells from the defaults and
 * stores their changes, enables the context menu's items from the controller's slices and radio,
 * and reports the frame rate once a second. Frames reach framesArrived() through the inbox's
 * callback, which renders the trace and asks for a repaint of only the changed region.
 * paintEvent() records the requested region in paintArea_ so that fillPath() and strokeOverlay()
 * can skip figures outside it, then requests again whatever the trace changed beyond it. The pan
 * index must be set before setControls(), because the colour wells' keys are read from it.
 */
#include "display/views/PanAdapterView.h"

#include "display/views/OfflineVeil.h"

#include "display/Panafall.h"
#include "display/views/DisplayController.h"
#include "display/views/LightFont.h"
#include "display/views/PointerTuning.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "radio/ClientLimits.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"

#include <fmt/printf.h>

#include <QAbstractEventDispatcher>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QWindow>

namespace vm {
namespace {

// The context menu's items that follow the slices and the radio, by position.
constexpr int kFirstSliceItem = 4;  // 4 to 7: slices A to D
// These are fixed positions in the menu, so inserting or moving a menu item shifts what they point
// at; menuWillOpen() skips an index the menu does not have.
constexpr int kCenterOverBandItem = 13;
constexpr std::array<int, 3> kSliceCopyItems{15, 16, 17};
constexpr int kNewSliceItem = 19;
// The tick count used when a pan has no slider, or when the defaults hold no stored count.
constexpr int kDefaultTicks = 10;

// Index 0 keeps the bare base key and other indexes append their number, so
// ("vertical_axis_ticks", 2) gives "vertical_axis_ticks2".
std::string indexedKey(const char* base, int index) {
    return index == 0 ? std::string(base) : fmt::format("{}{}", base, index);
}

// The pan index a control carries as its "tag" property; -1 without one.
int tagOf(const QObject* control) {
    // A null control, a missing property or one that does not convert to an int all leave ok
    // false, so each of them gives -1.
    bool ok = false;
    const int tag = control ? control->property("tag").toInt(&ok) : -1;
    return ok ? tag : -1;
}

// The pixel size is truncated to an int. The descent is kept so that drawText() can place text by
// the lower edge of its glyphs rather than by its baseline.
PanAdapterView::TextStyle textStyle(double pixels, const QColor& color) {
    QFont font = lightFont(QStringLiteral("Helvetica"));
    font.setPixelSize(static_cast<int>(pixels));
    return {font, color, QFontMetricsF(font).descent()};
}

}  // namespace

// Built once, on the first call. Preset i becomes the colour dialog's custom colour slot i in the
// constructor.
const std::array<PanAdapterView::ColorPreset, 7>& PanAdapterView::colorList() {
    static const std::array<ColorPreset, 7> presets{{
        {"Filter Default", QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.05f)},
        {"Filter Aqua", QColor::fromRgbF(0.0f, 0.59f, 1.0f, 0.25f)},
        {"Panadapter Default", QColor::fromRgbF(0.0f, 1.0f, 0.0f, 0.0f)},
        {"Panadapter Licorice", QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f)},
        {"Panadapter Lead", QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1.0f)},
        {"Panadapter Green", QColor::fromRgbF(0.0f, 1.0f, 0.0f, 0.1f)},
        {"Panadapter Blue", QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.25f)},
    }};
    return presets;
}

PanAdapterView::PanAdapterView(DisplayController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      bins_(std::make_unique<PanafallFrameInbox::Bins>()),
      lastCalc_(DispatchClock::now()) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // the whole view is painted every time
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // bins_ starts zeroed, so anything that reads it before the first frame is copied in sees
    // zeros.
    bins_->fill(0);
    // The callback captures this. The inbox is shared with the pan through panafallData() and may
    // outlive the view, which is why the destructor calls inbox_->disconnect().
    inbox_ = PanafallFrameInbox::create([this] { framesArrived(); });
    // Whatever changed what the overlays show is painted before the program waits again.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // Without an event dispatcher no connection is made, and the look is then checked only
        // when frames arrive.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { lookIfChanged(); });
    }

    const QColor gray = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    // The flags read at 7:1 and more against the background (grey 0.5 gave 4.1:1, the locked
    // flag's dark red 1.6:1); the active slice's flag is yellow, as its line is.
    lightGrayLargeFontAttrDictionary = textStyle(18, QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    lockedLargeFontAttrDictionary = textStyle(18, QColor::fromRgbF(0.95f, 0.6f, 0.6f));
    activeLargeFontAttrDictionary = textStyle(18, QColor::fromRgbF(1, 1, 0));
    txMarkLargeFontAttrDictionary = textStyle(18, QColor::fromRgbF(1, 0, 0));
    dropShadowFontAttrDictionary = textStyle(18, Qt::black);
    lightGrayFontAttrDictionary = textStyle(12, QColor::fromRgbF(2 / 3.0f, 2 / 3.0f, 2 / 3.0f));
    grayFontAttrDictionary = textStyle(12, gray);
    darkGrayFontAttrDictionary = textStyle(12, QColor::fromRgbF(1 / 3.0f, 1 / 3.0f, 1 / 3.0f));
    veryDarkGrayFontAttrDictionary = textStyle(12, QColor::fromRgbF(0.12f, 0.12f, 0.1f));
    yellowFontAttrDictionary = textStyle(12, QColor::fromRgbF(1, 1, 0));
    redFontAttrDictionary = textStyle(12, QColor::fromRgbF(1, 0, 0));
    purpleFontAttrDictionary = textStyle(12, QColor::fromRgbF(1, 0, 1));
    greenFontAttrDictionary = textStyle(12, QColor::fromRgbF(0, 1, 0));
    bandEdgeFontAttrDictionary = textStyle(12, QColor::fromRgbF(0, 1, 0));
    blueMemFontAttrDictionary = textStyle(12, QColor::fromRgbF(0.16f, 0.52f, 1.0f));
    // The flags and the spots' labels are measured with the same fonts they are drawn with, so
    // these fonts are set only after the styles above.
    flagLabels_.setFont(lightGrayLargeFontAttrDictionary.font);
    spotLabelWidths_.setFont(lightGrayFontAttrDictionary.font);

    // The presets are the colour dialog's custom colours, which every colour well's dialog shows.
    for (int i = 0; i < int(colorList().size()); ++i) {
        // Every view that is constructed writes the same seven slots again with the same values.
        QColorDialog::setCustomColor(i, colorList()[i].color);
    }
}

PanAdapterView::~PanAdapterView() { inbox_->disconnect(); }

std::shared_ptr<PanafallData> PanAdapterView::panafallData() const { return inbox_; }

// --- Preferences.

std::string PanAdapterView::fftKey(int index) { return fmt::sprintf("fft_color_well_%02d", index); }
std::string PanAdapterView::filterKey(int index) {
    return fmt::sprintf("filter_color_well_%02d", index);
}
std::string PanAdapterView::tnfKey(int index) { return fmt::sprintf("tnf_color_well_%02d", index); }
std::string PanAdapterView::verticalTicksKey(int index) {
    return indexedKey("vertical_axis_ticks", index);
}
std::string PanAdapterView::horizontalTicksKey(int index) {
    return indexedKey("horizontal_axis_ticks", index);
}

// For each of the four pans, both tick sliders are restored and wired up. The three colour wells
// are restored only under this view's pan index and take the defaults' fallback colours when no
// colour is stored.
void PanAdapterView::setControls(const PanadapterControls& controls) {
    controls_ = controls;
    const auto restore = [](Slider* slider, const std::string& key) {
        if (slider) {
            // A stored integer wins; otherwise the slider is set to kDefaultTicks (10).
            slider->setIntValue(Defaults::standard().intForKey(key).value_or(kDefaultTicks));
        }
    };
    for (int pan = 0; pan < kPanadapters; ++pan) {
        restore(controls_.verticalAxisTicksSliders[pan], verticalTicksKey(pan));
        restore(controls_.horizontalAxisTicksSliders[pan], horizontalTicksKey(pan));
        for (Slider* slider :
             {controls_.verticalAxisTicksSliders[pan], controls_.horizontalAxisTicksSliders[pan]}) {
            if (slider) {
                // The grid takes the new count from the slider at once.
                connect(slider, &Slider::action, this, [this, slider] {
                    // A slider without a tag gives -1, which ticksSlidersMoved() ignores, but the
                    // view is still repainted.
                    ticksSlidersMoved(tagOf(slider));
                    update();
                });
            }
        }
    }
    const auto restoreWell = [this](ColorWell* well, const std::string& key, const QColor& fallback,
                                    void (PanAdapterView::*clicked)(int)) {
        if (well) {
            well->setColorWithPrefKey(key, fallback);
            connect(well, &ColorWell::action, this, [this, well, clicked] {
                // The well's tag picks the pan whose key it saves under; a well without a tag
                // saves nothing but still triggers a repaint.
                if (const int tag = tagOf(well); tag >= 0) {
                    (this->*clicked)(tag);
                }
                update();
            });
        }
    };
    restoreWell(controls_.fftColorWell, fftKey(panIndex_), defaultFftColor(),
                &PanAdapterView::fftColorWellClicked);
    restoreWell(controls_.filterColorWell, filterKey(panIndex_), defaultFilterColor(),
                &PanAdapterView::filterColorWellClicked);
    restoreWell(controls_.tnfColorWell, tnfKey(panIndex_), defaultTnfColor(),
                &PanAdapterView::tnfColorWellClicked);
    // The aboutToShow connection is made here, so a menu passed in the controls is wired up just
    // as one set later would be.
    setContextMenu(controls.panaviewContextMenu);
}

void PanAdapterView::setContextMenu(Menu* menu) {
    controls_.panaviewContextMenu = menu;
    if (menu) {
        connect(menu, &QMenu::aboutToShow, this, [this] { menuWillOpen(); });
    }
}

void PanAdapterView::ticksSlidersMoved(int tag) {
    // Only pans 0 to 3 have stored tick counts.
    if (tag < 0 || tag > 3) {
        return;
    }
    // Both sliders of the pan are stored, whichever one moved; the double value is truncated, so
    // 7.9 is stored as 7.
    if (Slider* slider = controls_.verticalAxisTicksSliders[tag]) {
        Defaults::standard().set(verticalTicksKey(tag),
                                 PlistValue(static_cast<long long>(slider->doubleValue())));
    }
    if (Slider* slider = controls_.horizontalAxisTicksSliders[tag]) {
        Defaults::standard().set(horizontalTicksKey(tag),
                                 PlistValue(static_cast<long long>(slider->doubleValue())));
    }
}

void PanAdapterView::fftColorWellClicked(int tag) {
    if (controls_.fftColorWell) {
        controls_.fftColorWell->saveColorWithKey(fftKey(tag));
    }
}

void PanAdapterView::filterColorWellClicked(int tag) {
    if (controls_.filterColorWell) {
        controls_.filterColorWell->saveColorWithKey(filterKey(tag));
    }
}

void PanAdapterView::tnfColorWellClicked(int tag) {
    if (controls_.tnfColorWell) {
        controls_.tnfColorWell->saveColorWithKey(tnfKey(tag));
    }
}

int PanAdapterView::verticalTicks() const {
    // A pan index outside 0 to kPanadapters - 1 reads no slider and falls back to 10 ticks.
    const Slider* slider = panIndex_ >= 0 && panIndex_ < kPanadapters
                               ? controls_.verticalAxisTicksSliders[panIndex_]
                               : nullptr;
    return slider ? static_cast<int>(slider->doubleValue()) : kDefaultTicks;
}

int PanAdapterView::horizontalTicks() const {
    const Slider* slider = panIndex_ >= 0 && panIndex_ < kPanadapters
                               ? controls_.horizontalAxisTicksSliders[panIndex_]
                               : nullptr;
    return slider ? static_cast<int>(slider->doubleValue()) : kDefaultTicks;
}

QColor PanAdapterView::wellColor(const ColorWell* well, const QColor& fallback) const {
    return well ? well->color() : fallback;
}

// --- Context menu and the slice-copy actions.

void PanAdapterView::contextMenuEvent(QContextMenuEvent* event) {
    if (controls_.panaviewContextMenu) {
        controls_.panaviewContextMenu->popup(event->globalPos());
    }
}

// Runs every time the menu is about to open, so the items follow the slices and the radio as they
// are at that moment.
void PanAdapterView::menuWillOpen() {
    Menu* menu = controls_.panaviewContextMenu;
    if (!menu) {
        return;
    }
    const auto enable = [menu](int index, bool on) {
        if (MenuItem* item = menu->itemAtIndex(index)) {
            item->setEnabled(on);
        }
    };
    for (int slice = 0; slice < kSlicePanels; ++slice) {
        // Slice n enables item kFirstSliceItem + n only while the controller has that slice.
        enable(kFirstSliceItem + slice, controller_.getSlice(slice) != nullptr);
    }
    const std::string band = controller_.focusedPanBand();
    if (MenuItem* item = menu->itemAtIndex(kCenterOverBandItem)) {
        // For example, band "20" gives "Center 20M Panadapter over". An empty band, or a submenu
        // with no entries, leaves the item disabled.
        item->setTitle(fmt::format("Center {}M Panadapter over", band));
        // It offers the slices to centre on.
        item->setEnabled(!band.empty() && item->submenu() && item->submenu()->numberOfItems() > 0);
    }
    // The copy and swap items act on slices A and B, so they need both of them to exist.
    const bool aAndB = controller_.getSlice(0) && controller_.getSlice(1);
    for (const int index : kSliceCopyItems) {
        enable(index, aAndB);
    }
    const auto radio = facetOf<RadioState>(controller_.openRadio());
    // An unknown slice count counts as zero, so the new-slice item is enabled only when the radio
    // reports a free slice.
    enable(kNewSliceItem, radio && radio->availableSlices().value_or(0) != 0);
}

void PanAdapterView::swapVFOs() { controller_.swapVFOs(); }
void PanAdapterView::setVFOBequalsVFOA() { controller_.setVFOBequalsVFOA(); }
void PanAdapterView::setVFOAequalsVFOB() { controller_.setVFOAequalsVFOB(); }

// --- Heartbeat.

bool PanAdapterView::heartBeatTimer(int, bool inTx, bool connected) {
    const auto show = [this](const std::string& text) {
        if (controls_.frameStatus) {
            controls_.frameStatus->setStringValue(text);
        }
    };
    // The first unmet condition is the one reported, in the order connection, pan, startup, first
    // FFT. Each returns false and repaints, so the veil or status is refreshed.
    const char* waiting = !connected                            ? "Radio Not Connected"
                          : !myPanafall_                        ? "No Panafall"
                          : !controller_.radioStartupComplete() ? "Starting up"
                          : !firstFftReceived_                  ? "Waiting for first fft"
                                                                : nullptr;
    if (waiting) {
        show(waiting);
        update();
        return false;
    }
    if (inTx) {
        // While transmitting, neither lastCalc_ nor the frame counter is reset, so the first check
        // after transmitting averages over the whole transmit period.
        return true;
    }
    const auto now = DispatchClock::now();
    const double elapsed = std::chrono::duration<double>(now - lastCalc_).count();
    lastCalc_ = now;
    const auto frames = inbox_->takeFrameCount();
    // For example, 3 frames in 1.5 s give 2.0 fps, which passes and clears the status. 1 frame in
    // 2 s gives 0.5, which is shown as "dropped to 0.5 fps". A zero elapsed time counts as 0 fps.
    const double rate = elapsed > 0 ? double(frames) / elapsed : 0.0;
    if (rate >= 0.9) {
        show("");
        return true;
    }
    show(fmt::sprintf("Waterfall frame rate dropped to %0.1f fps", rate));
    return false;
}

// --- Frames.

void PanAdapterView::framesArrived() {
    // Frames that arrive before the radio's startup is complete are dropped without being marked
    // as waiting.
    if (!controller_.radioStartupComplete()) {
        return;
    }
    if (!firstFftReceived_) {
        firstFftReceived_ = true;
        log("fftFrame: first fft: streamId: {} dispatch_queue: {}",
            myPanafall_ ? myPanafall_->streamId() : "",
            myPanafall_ ? myPanafall_->runQueue()->label() : "");
    }
    // Only the bin count and a flag are taken here; renderTrace() copies the bins themselves when
    // it sees frameWaiting_.
    numFrameBins_ = inbox_->frameBins();
    frameWaiting_ = true;
    // A view that is off the screen keeps frameWaiting_ set and takes the frame at its next paint.
    // lookIfChanged() runs first, so a changed overlay asks for the whole view before the trace
    // asks for its own region.
    if (myPanafall_ && onScreen()) {
        lookIfChanged();
        update(renderTrace(devicePixelRatioF()));
    }
}

bool PanAdapterView::onScreen() const {
    // windowHandle() is null until the window has a native window, and such a view counts as not
    // on the screen.
    const QWindow* const handle = window()->windowHandle();
    return isVisible() && handle && handle->isExposed();
}

// --- Drawing.

void PanAdapterView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // paintArea_ is valid only during this paint. When it is empty, as it is outside paintEvent(),
    // the helpers treat the whole view as the area being painted.
    paintChanges_ = QRegion();
    paintArea_ = event->region();
    drawRect(painter);
    // The veil is drawn last, so it dims everything drawRect() painted.
    drawOfflineVeil(painter, rect(), offlineReason_);
    // A spectrum that changed beyond this paint (a new look while only part of the view was
    // asked for) is shown whole by the next one.
    const QRegion rest = paintChanges_.subtracted(paintArea_);
    paintChanges_ = QRegion();
    paintArea_ = QRegion();
    if (!rest.isEmpty()) {
        update(rest);
    }
}

void PanAdapterView::setOfflineReason(const QString& reason) {
    offlineReason_ = reason;
    update();
}

void PanAdapterView::drawRect(QPainter& painter) {
    if (!myPanafall_) {
        // With WA_OpaquePaintEvent set, Qt does not clear the widget first, so even a view without
        // a pan must cover its whole rectangle.
        painter.fillRect(rect(), backgroundColor());
        return;
    }
    // A pan without a centre or bandwidth yet spans 0 to 0 MHz.
    const double center = myPanafall_->center().value_or(0);
    const double bandwidth = myPanafall_->bandwidth().value_or(0);
    const double startMHz = center - bandwidth / 2;
    const double endMHz = center + bandwidth / 2;
    // For example, a 0.2 MHz span gives a hit tolerance of 0.0025 MHz.
    vfoLineSkirt_ = bandwidth / 80;

    drawfft(painter);  // with the grid over it
    drawTNFs(painter, startMHz, endMHz);
    drawBandEdges(painter, startMHz, endMHz);
    drawSpots(painter, startMHz, endMHz);
    drawSlices(painter, startMHz, endMHz);
    drawMouseMhz(painter);  // over everything the pointer may be over

    if (hasFocus() && window()->isActiveWindow()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor::fromRgbF(0.16f, 0.52f, 1.0f), 1.5));
        painter.setBrush(Qt::NoBrush);
        // A 1.5 pixel pen centred 0.75 pixels in from each edge puts the whole ring inside the
        // view.
        painter.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

double PanAdapterView::mhzToPixels(double mhz) const {
    const double bandwidth = myPanafall_ ? myPanafall_->bandwidth().value_or(0) : 0;
    return pointer_tuning::mhzToPixels(mhz, width(), bandwidth);
}

double PanAdapterView::pixelsToMHz(double pixels) const {
    const double bandwidth = myPanafall_ ? myPanafall_->bandwidth().value_or(0) : 0;
    return pointer_tuning::pixelsToMHz(pixels, width(), bandwidth);
}

double PanAdapterView::frequencyAtX(double x) const {
    if (!myPanafall_) {
        return 0;
    }
    return pointer_tuning::pointerMHz(myPanafall_->center().value_or(0),
                                      myPanafall_->bandwidth().value_or(0), x, width());
}

QPointF PanAdapterView::toViewPoint(const QPointF& widgetPoint) const {
    // For example, at a height of 200 the widget point y = 50 becomes view y = 150.
    return {widgetPoint.x(), height() - widgetPoint.y()};
}

QRectF PanAdapterView::toWidgetRect(double x, double y, double w, double h) const {
    // In view coordinates, y is the rectangle's bottom edge. For example, at a height of 200, y =
    // 10 and h = 20 give a widget top of 170.
    return {x, height() - y - h, w, h};
}

void PanAdapterView::addVerticalLine(QPainterPath& path, double x, double y0, double y1) const {
    path.moveTo(x, height() - y0);
    path.lineTo(x, height() - y1);
}

void PanAdapterView::addHorizontalLine(QPainterPath& path, double x0, double x1, double y) const {
    path.moveTo(x0, height() - y);
    path.lineTo(x1, height() - y);
}

// Qt's raster engine hands a blend of more than about 96 pixel rows to its thread pool, and
// waking the pool costs far more than blending the thin, tall areas of passbands and notches. So
// a translucent area is filled in bands of 32 rows (64 device rows at a pixel ratio of 2).
void PanAdapterView::fillPath(QPainter& painter, QPainterPath& path, const QColor& color) const {
    if (path.isEmpty()) {
        return;
    }
    constexpr int kBandRows = 32;
    // Whole rows, so that bands neither overlap nor leave a row out.
    const QRect area = path.boundingRect().toAlignedRect() & rect();
    // Only the bands that reach the paint's area: the others would be clipped away whole (a
    // frame's paint is a few strips, and a passband crosses most of them nowhere).
    const QRegion reach = paintArea_.isEmpty() ? QRegion(area) : paintArea_ & area;
    const QRect rows = reach.boundingRect();
    if (!reach.isEmpty()) {
        painter.save();
        // Bands are anchored at area.top(), and the loop starts at the first band that reaches the
        // painted rows. For example, with a top of 100 and painted rows from 170, (70 / 32) * 32 =
        // 64, so the first band starts at 164.
        for (int y = area.top() + (rows.top() - area.top()) / kBandRows * kBandRows;
             y <= rows.bottom(); y += kBandRows) {
            const QRect band(area.left(), y, area.width(), kBandRows);
            if (reach.intersects(band)) {
                painter.setClipRect(band);
                painter.fillPath(path, color);
            }
        }
        painter.restore();
    }
    // The path is emptied even when nothing was filled, so the next pass starts from an empty
    // figure.
    path.clear();
}

void PanAdapterView::strokeOverlay(QPainter& painter, QPainterPath& path, double width,
                                   const QColor& color) const {
    // Outside the paint's area the stroke would be clipped away whole: the line's width and its
    // antialiasing around the figure's points.
    const double pad = width + 1;
    if (!paintArea_.isEmpty() &&
        !paintArea_.intersects(
            path.controlPointRect().adjusted(-pad, -pad, pad, pad).toAlignedRect())) {
        path.clear();
        return;
    }
    strokePath(painter, path, width, color);
}

void PanAdapterView::strokePath(QPainter& painter, QPainterPath& path, double width,
                                const QColor& color) {
    if (!path.isEmpty()) {
        painter.strokePath(path, QPen(color, width));
        path.clear();
    }
}

void PanAdapterView::drawText(QPainter& painter, const QString& text, const TextStyle& style,
                              double x, double y) const {
    painter.setFont(style.font);
    painter.setPen(style.color);
    // y is the lower edge of the glyphs, so the baseline sits one descent higher, and that height
    // is then flipped into widget coordinates.
    painter.drawText(QPointF(x, height() - y - style.descent), text);
}

}  // namespace vm
