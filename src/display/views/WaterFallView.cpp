/*
 * Drives the waterfall widget. Batches of tiles reach waterfallTile through the inbox. Each tile
 * is stored in rows_, and when a row is complete the picture scrolls down one pixel and the new
 * top row is painted through the colour map; while the pan is scrolling, every stored row is
 * painted again instead. paintEvent draws the picture, then the pointer readout and focus frame,
 * then the offline veil. The control actions send settings to the Waterfall, and the model's
 * change callbacks rebuild the colour map and set the controls. Pointer, wheel and key events turn
 * positions into megahertz to tune slices or drag the pan's centre.
 */
#include "display/views/WaterFallView.h"

#include "display/views/OfflineVeil.h"

#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "display/views/DisplayController.h"
#include "display/views/LightFont.h"
#include "display/views/OutlinedText.h"
#include "display/views/PointerTuning.h"
#include "display/views/ViewTuning.h"
#include "display/views/WaterfallTileInbox.h"
#include "objects/Slice.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

#include <fmt/printf.h>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vm {
namespace {

// The top of the black level and colour gain sliders in log mode; setControls uses 100 in linear
// mode.
constexpr double kLogSliderMaximum = 4.605170185988092;  // ln 100
// The room kept around the pointer readout's text box for the letters' edges and the outline.
constexpr int kReadoutMargin = 3;

// Megahertz as the slice commands of the view send them: "%g", not rounded to a tuning step.
std::string pointerFrequencyText(double mhz) { return fmt::sprintf("%g", mhz); }

}  // namespace

// lastCalc_ starts now, so the first heartbeat measures the tile rate from construction.
WaterFallView::WaterFallView(DisplayController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      lastCalc_(DispatchClock::now()),
      readoutFont_(lightFont(QStringLiteral("Helvetica"))) {
    // paintEvent covers every pixel, with the picture or a floor-coloured fill, so Qt need not
    // clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    readoutFont_.setPointSizeF(12);
    // Without tracking, mouseMoveEvent would come only with a button held, and the readout and
    // slice hover would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The inbox calls back with batches, and the callback captures this; the destructor
    // disconnects it.
    inbox_ = WaterfallTileInbox::create(
        [this](WaterfallTileInbox::Tiles& tiles) { waterfallTiles(tiles); });
    // The key is optional, and useLogSliders_ keeps its default of true unless the key is set; a
    // true key means linear sliders.
    if (const auto linear = Defaults::standard().boolForKey("linear_waterfall_color_sliders")) {
        useLogSliders_ = !*linear;
    }
    // The picture is made at the view's size when the view is first laid out, painted or given a
    // tile, not for the size a widget has before it is placed.
}

// Cuts the inbox's callback, which holds this, before the view goes away.
WaterFallView::~WaterFallView() { inbox_->disconnect(); }

// The inbox itself is what the Waterfall is given as its delegate.
std::shared_ptr<WaterfallData> WaterFallView::waterfallData() const { return inbox_; }

std::shared_ptr<Waterfall> WaterFallView::waterfall() const {
    return myPanafall_ ? myPanafall_->waterfall() : nullptr;
}

// controls_ is stored even when the pan index is out of range; only the slider ranges and
// connections are skipped then.
void WaterFallView::setControls(const WaterfallControls& controls) {
    controls_ = controls;
    if (!hasControls()) {
        return;
    }
    const double maximum = useLogSliders_ ? kLogSliderMaximum : 100.0;
    for (Slider* slider : {controls_.blackLevelSlider, controls_.colorGainSlider}) {
        if (slider) {
            slider->setMaxValue(maximum);
        }
    }
    if (controls_.autoBlackEnabledCheckBox) {
        connect(controls_.autoBlackEnabledCheckBox, &CheckBox::action, this,
                [this] { autoBlackCheckBoxChanged(); });
    }
    if (controls_.blackLevelSlider) {
        connect(controls_.blackLevelSlider, &Slider::action, this,
                [this] { blackLevelSliderChanged(); });
    }
    if (controls_.colorGainSlider) {
        connect(controls_.colorGainSlider, &Slider::action, this,
                [this] { colorGainSliderChanged(); });
    }
    if (controls_.lineDurationSlider) {
        connect(controls_.lineDurationSlider, &Slider::action, this,
                [this] { lineDurationSliderChanged(); });
    }
}

// --- Tiles and rows.

void WaterFallView::waterfallTiles(std::vector<std::shared_ptr<WaterfallTile>>& tiles) {
    for (const auto& tile : tiles) {
        waterfallTile(tile);
    }
}

// The order of the checks matters: startup, a picture, a tile, a non-empty tile, the colour map,
// then the row intake. Only after all of them does a tile change the black level or the picture.
void WaterFallView::waterfallTile(const std::shared_ptr<WaterfallTile>& tile) {
    if (!controller_.radioStartupComplete()) {
        return;
    }
    // A view of zero size still yields no picture after this, and the tile is dropped below.
    if (!bitmap_.hasData()) {
        adjustBitMap();
    }
    if (!bitmap_.hasData()) {
        // Once per spell without a picture: every tile of a waterfall with no room would log.
        if (!busyLogged_) {
            log("waterfallTile:bit map busy");
            busyLogged_ = true;
        }
        return;
    }
    // Reset so that the next spell without a picture logs once again.
    busyLogged_ = false;
    if (!tile) {
        log("waterfallTile:null tile");
        return;
    }
    if (tile->height == 0) {
        return;
    }
    if (!firstTileReceived_) {
        const auto source = waterfall();
        log("waterfallTile: first tile: streamId: {} dispatch_queue: {}",
            source ? source->streamId() : "", source ? source->runQueue()->label() : "");
        firstTileReceived_ = true;
    }
    // The map is built lazily. If building it fails, setupColorGradient detaches the delegate and
    // this tile is dropped.
    if (!colorMap_.exists()) {
        setupColorGradient();
        if (!colorMap_.exists()) {
            return;
        }
    }
    // While the pan is scrolling, new tiles are not stored; the rows already kept are painted
    // again at the new centre.
    if (!scrolling_) {
        // Both values are read before store, which may replace row 0.
        const bool otherTimecode = rows_.size() > 0 && rows_.at(0).timecode != tile->timecode;
        const std::uint32_t topTimecode = rows_.size() > 0 ? rows_.at(0).timecode : 0;
        // Only a completed row counts toward the heartbeat's tile rate and goes on to be drawn.
        switch (rows_.store(tile, rowCount_)) {
            case WaterfallRows::Intake::Dropped:
                if (debug_ && otherTimecode) {
                    log("waterfallTile:timecodes: topTile:{} dropping:{}", topTimecode,
                        tile->timecode);
                }
                return;
            case WaterfallRows::Intake::Incomplete: return;
            case WaterfallRows::Intake::Complete: ++frameCount_; break;
        }
    }
    // Clamped to the 0 to 65535 range that blackLevelChanged also keeps. The map is rebuilt only
    // when the level differs, not for every tile.
    const int autoBlack = static_cast<int>(std::min<std::uint32_t>(tile->autoBlackLevel, 65535));
    if (autoBlackEnabled_ && autoBlack != blackLevel()) {
        setBlackLevel(autoBlack);
        showBlackLevelPercent(blackLevelPercent(autoBlack));
        setupColorGradient();
    }
    if (scrolling_) {
        drawFullWaterfall();
    } else if (resizing_) {
        // While resizing, the rows are cleared instead of being drawn into a picture of the old
        // size.
        rows_.clear();
    } else {
        scrollAndRedraw();
    }
}

// For example, a centre of 14.1 MHz, a bandwidth of 0.2 MHz and a pan 1000 pixels wide give a
// start of 14.0 MHz and 0.0002 MHz per pixel. Missing values count as 0. The result is false only
// without a pan, and callers ignore it.
bool WaterFallView::panGeometry(double& startMHz, double& mhzPerPixel) const {
    startMHz = 0;
    mhzPerPixel = 0;
    if (!myPanafall_) {
        return false;
    }
    const double center = myPanafall_->center().value_or(0);
    const double bandwidth = myPanafall_->bandwidth().value_or(0);
    const double pixels = myPanafall_->panDimensions().width;
    startMHz = center - bandwidth / 2;
    mhzPerPixel = pixels > 0 ? bandwidth / pixels : 0;
    return true;
}

void WaterFallView::scrollAndRedraw() {
    // Moves the picture's rows down one pixel, leaving row 0 to be painted with the newest line.
    if (!bitmap_.scrollDown()) {
        log("scrollAndRedraw:scrollDown:no bitmapData");
        return;
    }
    double startMHz = 0;
    double mhzPerPixel = 0;
    panGeometry(startMHz, mhzPerPixel);
    if (blitScanLine(0, startMHz, mhzPerPixel)) {
        showNewRow();
    } else {
        log("scrollAndRedraw:blitScanLine:no bitmapData");
    }
}

void WaterFallView::showNewRow() {
    // What is on the screen moves down a row and only the new row is painted. The offline veil
    // lies over the whole picture, so with it the picture is painted whole.
    if (!offlineReason_.isEmpty() || bitmap_.width() != width() || bitmap_.height() != height()) {
        update();
        return;
    }
    // Qt moves the pixels already shown and repaints only the row exposed at the top.
    scroll(0, 1);
    if (!mouseInWaterfall_) {
        return;
    }
    // The pointer's readout and the focus frame moved down with the picture: the readout is
    // painted again where it went and where it belongs now, the frame along the top and bottom
    // edges (its sides move onto themselves).
    const auto& shown = readout();
    // The old readout moved down with the picture, so both its moved place and its new place are
    // repainted.
    QRegion moved(readoutOnScreen_.translated(0, 1));
    readoutOnScreen_ = shown ? shown->area : QRect();
    moved += readoutOnScreen_;
    // The top band is one row taller than the frame because the frame's top edge also moved down
    // one row.
    moved += QRect(0, 0, width(), kFrameRows + 1);
    moved += QRect(0, height() - kFrameRows, width(), kFrameRows);
    update(moved);
}

void WaterFallView::drawFullWaterfall() {
    double startMHz = 0;
    double mhzPerPixel = 0;
    panGeometry(startMHz, mhzPerPixel);
    // Each failing row is logged on its own.
    for (int row = 0; row < rowCount_; ++row) {
        if (!blitScanLine(row, startMHz, mhzPerPixel)) {
            log("drawFullWaterfall:blitScanLine:no bitmapData");
        }
    }
    update();
}

bool WaterFallView::blitScanLine(int row, double startMHz, double mhzPerPixel) {
    // Rows outside the picture are refused.
    if (!bitmap_.hasData() || row < 0 || row >= bitmap_.height()) {
        return false;
    }
    // A row that holds data needs the colour map; rows past the stored ones are still painted,
    // with the floor colour.
    if (row < rows_.size() && !colorMap_.exists()) {
        return false;
    }
    // The width is the smaller of the size last laid out and the picture's width.
    rows_.paintRow(row, bitmap_.row(row), std::min(rowWidth_, bitmap_.width()), startMHz,
                   mhzPerPixel, palette_.mapIndexes(), floorColor());
    return true;
}

void WaterFallView::adjustBitMap() {
    rowWidth_ = width();
    rowCount_ = height();
    // Only a change of size makes a new picture. The old rows are dropped because they were cut
    // for the old width.
    if (bitmap_.hasData() && bitmap_.width() == rowWidth_ && bitmap_.height() == rowCount_) {
        return;
    }
    bitmap_ = WaterfallPicture(rowWidth_, rowCount_, palette_, floorColor());
    rows_.clear();
}

std::uint16_t WaterFallView::floorColor() {
    // The ramp starts at the black level: noise there is its first colour (values below it take
    // the map's low colour, which no line of noise at the floor shows).
    const std::uint16_t* indexes = palette_.mapIndexes();
    if (colorMap_.exists() && indexes) {
        // lowThreshold is clamped into the map's entries so the index stays inside the table.
        return indexes[std::clamp(colorMap_.lowThreshold(), 0, WaterfallColorMap::kEntries - 1)];
    }
    // The map is made with the first line; before it, the floor of a map of the same settings.
    WaterfallColorMap settings;
    // A throwaway map with the same black level and gain gives the floor colour that the real map
    // will have.
    settings.setBlackLevel(colorMap_.blackLevel());
    settings.setColorGain(colorMap_.colorGain());
    if (!settings.setupColorGradient()) {
        // If even that map cannot be built, the palette's first colour is used.
        return WaterfallPalette::kFirst;
    }
    const int floor = std::clamp(settings.lowThreshold(), 0, WaterfallColorMap::kEntries - 1);
    return palette_.indexOf(WaterfallRows::opaquePixel(settings.entries()[floor]));
}

void WaterFallView::setupColorGradient() {
    colorMap_.setDebug(debug_);
    // The palette follows only a map that was built.
    if (colorMap_.setupColorGradient()) {
        palette_.follow(colorMap_);
        return;
    }
    const auto source = waterfall();
    log(")Unable to allocate memory for colorMap {}", source ? source->streamId() : "");
    if (source) {
        // With no delegate, the waterfall sends this view no more tiles.
        source->setDelegate({});
    }
}

// --- Heartbeat.

bool WaterFallView::heartBeatTimer(bool transmitting, bool connected) {
    // The debug flag is refreshed each heartbeat and passed to the colour map on its next rebuild.
    debug_ = controller_.debug();
    if (!controller_.radioStartupComplete()) {
        if (frameStatus_) {
            frameStatus_->setStringValue("Starting up");
        }
        return false;
    }
    if (!connected || !myPanafall_) {
        if (rows_.size() > 0) {
            rows_.clear();
            // Emptying the picture first makes adjustBitMap build a new one even at the same size,
            // since it returns early when the size is unchanged.
            bitmap_ = WaterfallPicture();
            adjustBitMap();
        }
        update();
        return false;
    }
    // While transmitting, neither frameCount_ nor lastCalc_ is reset, so the next rate spans the
    // transmit time.
    if (transmitting) {
        return true;
    }
    const auto now = DispatchClock::now();
    const double elapsed = std::chrono::duration<double>(now - lastCalc_).count();
    lastCalc_ = now;
    // For example, 20 completed rows in 2.0 seconds give 10 tps. The counter restarts for the next
    // interval.
    const double rate = elapsed > 0 ? double(frameCount_) / elapsed : 0.0;
    frameCount_ = 0;
    if (hasControls() && controls_.waterfallFpsText) {
        controls_.waterfallFpsText->setStringValue(fmt::sprintf("WF tps: %0.2g", rate));
    }
    const auto source = waterfall();
    std::string status;
    // The warning needs both a rate under 0.1 and a line duration of at least 51; otherwise the
    // status is cleared.
    if (rate < 0.1 && source && source->lineDuration().value_or(0) >= 51) {
        status = fmt::sprintf("Waterfall tile rate dropped to %0.2f tps", rate);
    }
    if (frameStatus_) {
        frameStatus_->setStringValue(status);
    }
    return status.empty();
}

// --- The model's changes and the controls.

void WaterFallView::setSliderValue(Slider* slider, double value, bool logarithmic) {
    if (!slider) {
        return;
    }
    if (logarithmic) {
        slider->setLogValue(value);
    } else {
        slider->setDoubleValue(value);
    }
}

double WaterFallView::sliderValue(const Slider* slider) const {
    // The slider must not be null; every caller checks it first.
    return useLogSliders_ ? slider->getLogValue() : slider->doubleValue();
}

void WaterFallView::showBlackLevelPercent(int percent) {
    if (!hasControls()) {
        return;
    }
    // The percent is the slider's value in both modes; the mode picks only how the slider takes
    // it.
    setSliderValue(controls_.blackLevelSlider, percent, useLogSliders_);
    if (controls_.blackLevelText) {
        controls_.blackLevelText->setIntValue(percent);
    }
}

void WaterFallView::colorGainChanged(const std::shared_ptr<Waterfall>& source, const Change*) {
    // A missing gain counts as 0.
    const int gain = source->colorGain().value_or(0);
    setColorGain(gain);
    setupColorGradient();
    if (hasControls()) {
        setSliderValue(controls_.colorGainSlider, gain, useLogSliders_);
        if (controls_.colorGainText) {
            controls_.colorGainText->setIntValue(gain);
        }
    }
}

void WaterFallView::blackLevelChanged(const std::shared_ptr<Waterfall>& source, const Change*) {
    // With auto black on, the map is not rebuilt here; the next tile whose auto level differs
    // rebuilds it.
    const int level = std::clamp(source->blackLevel().value_or(0), 0, 65535);
    setBlackLevel(level);
    if (!autoBlackEnabled_) {
        setupColorGradient();
    }
    showBlackLevelPercent(blackLevelPercent(level));
}

void WaterFallView::autoBlackChanged(const std::shared_ptr<Waterfall>& source, const Change*) {
    // A missing value means auto black is off.
    autoBlackEnabled_ = source->autoBlack().value_or(false);
    setupColorGradient();
    if (hasControls() && controls_.autoBlackEnabledCheckBox) {
        controls_.autoBlackEnabledCheckBox->setState(autoBlackEnabled_);
    }
}

// The line duration touches only the controls, not the picture.
void WaterFallView::lineDurationChanged(const std::shared_ptr<Waterfall>& source, const Change*) {
    if (!hasControls()) {
        return;
    }
    const int duration = source->lineDuration().value_or(0);
    if (controls_.lineDurationSlider) {
        controls_.lineDurationSlider->setIntValue(duration);
    }
    if (controls_.lineDurationText) {
        controls_.lineDurationText->setIntValue(duration);
    }
}

void WaterFallView::autoBlackCheckBoxChanged() {
    if (const auto source = waterfall(); source && controls_.autoBlackEnabledCheckBox) {
        source->setAutoBlack(controls_.autoBlackEnabledCheckBox->state());
    }
}

void WaterFallView::blackLevelSliderChanged() {
    if (const auto source = waterfall(); source && controls_.blackLevelSlider) {
        // The slider does not change the colour map itself; only blackLevelChanged does that, when
        // the model reports the new level.
        source->setBlackLevel(blackLevelFromPercent(sliderValue(controls_.blackLevelSlider)));
    }
}

void WaterFallView::colorGainSliderChanged() {
    if (const auto source = waterfall(); source && controls_.colorGainSlider) {
        const double value = sliderValue(controls_.colorGainSlider);
        // Log values are rounded and linear ones truncated by the cast: 37.6 becomes 38 in log
        // mode and 37 in linear mode.
        source->setColorGain(static_cast<int>(useLogSliders_ ? std::round(value) : value));
    }
}

void WaterFallView::lineDurationSliderChanged() {
    if (const auto source = waterfall(); source && controls_.lineDurationSlider) {
        // The cast truncates the slider's value.
        source->setLineDuration(static_cast<int>(controls_.lineDurationSlider->doubleValue()));
    }
}

// --- Drawing.

double WaterFallView::pixelsToMHz(double pixels) const {
    const double bandwidth = myPanafall_ ? myPanafall_->bandwidth().value_or(0) : 0;
    return pointer_tuning::pixelsToMHz(pixels, width(), bandwidth);
}

double WaterFallView::mhzToPixels(double mhz) const {
    const double bandwidth = myPanafall_ ? myPanafall_->bandwidth().value_or(0) : 0;
    return pointer_tuning::mhzToPixels(mhz, width(), bandwidth);
}

void WaterFallView::resizeEvent(QResizeEvent*) { adjustBitMap(); }

void WaterFallView::paintEvent(QPaintEvent* event) {
    // For example, a 0.2 MHz bandwidth gives a skirt of 0.0025 MHz, the distance around a slice
    // line within which sliceUnderPointer finds the slice. The skirt is set only here, so it stays
    // 0 until the first paint.
    vfoLineSkirt_ = myPanafall_ ? myPanafall_->bandwidth().value_or(0) / 80.0 : 0;
    if (!bitmap_.hasData()) {
        adjustBitMap();
    }
    QPainter painter(this);
    if (bitmap_.hasData()) {
        // Only the region asked for is drawn, so the one-row repaints after a scroll stay cheap.
        bitmap_.draw(painter, QRectF(rect()), event->region());
    } else {
        painter.fillRect(rect(), QColor::fromRgb(palette_.color(floorColor())));
    }
    if (mouseInWaterfall_) {
        drawOverlay(painter);
    } else {
        // Forgetting the readout's place keeps showNewRow from repainting a readout that was never
        // drawn.
        readoutOnScreen_ = QRect();
    }
    // Drawn last so that it lies over the picture and the readout.
    drawOfflineVeil(painter, rect(), offlineReason_);
}

void WaterFallView::setOfflineReason(const QString& reason) {
    offlineReason_ = reason;
    update();
}

const std::optional<WaterFallView::Readout>& WaterFallView::readout() const {
    // The frequency comes from the panadapter view, which may be this view itself.
    const ReadoutInputs inputs{
        .mhz = myPanAdapterView_ ? myPanAdapterView_->pointerMHzNow() : std::nullopt,
        .pointer = mouseLocation_,
        .size = size()};
    if (readoutInputs_ == inputs) {
        return readout_;
    }
    readoutInputs_ = inputs;
    readout_.reset();
    const auto text = inputs.mhz ? formatter_.stringForObjectValue(*inputs.mhz) : std::nullopt;
    // Without a pan span or formatted text, the readout stays empty.
    if (!text) {
        return readout_;
    }
    Readout shown{.text = QString::fromStdString(*text), .rect = {}, .baseline = {}, .area = {}};
    const QFontMetricsF metrics(readoutFont_);
    const double textWidth = metrics.horizontalAdvance(shown.text);
    const double textHeight = metrics.height();
    // Placed with the origin at the lower left, as the label's rules are written.
    const double viewWidth = width();
    const double viewHeight = height();
    // For example, in a view 800 pixels wide with the pointer at x 750 and a text 80 wide, x is
    // 760. That would end at 840, so x moves to 660 and the text ends 10 pixels left of the
    // pointer.
    double x = mouseLocation_.x() + 10;
    if (viewWidth < x + textWidth) {
        x -= textWidth + 20;
    }
    // y is the pointer's height above the bottom edge. For example, in a view 300 high with the
    // pointer at y 100, y is 200 and the box spans from 100 minus the text's height down to 100,
    // just above the pointer. Near the top edge the box is lowered by its own height so that it
    // sits below the pointer.
    double y = viewHeight - mouseLocation_.y();
    if (viewHeight < y + textHeight) {
        y -= textHeight;
    }
    shown.rect = QRectF(x, viewHeight - y - textHeight, textWidth, textHeight);
    shown.baseline = QPointF(x, shown.rect.bottom() - metrics.descent());
    // Around the text's box: the edges of its glyphs and their outline.
    shown.area = shown.rect.toAlignedRect().adjusted(-kReadoutMargin, -kReadoutMargin,
                                                     kReadoutMargin, kReadoutMargin) &
                 rect();
    readout_ = std::move(shown);
    return readout_;
}

void WaterFallView::drawOverlay(QPainter& painter) {
    const auto& shown = readout();
    if (shown) {
        readoutPicture_.draw(painter, shown->baseline, readoutFont_, shown->text);
    }
    // Recorded so that showNewRow knows where the drawn readout sits once the picture scrolls.
    readoutOnScreen_ = shown ? shown->area : QRect();
    if (hasFocus() && window()->isActiveWindow()) {
        painter.setPen(QPen(QColor::fromRgbF(0.16f, 0.52f, 1.0f, 1.0f), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 1.5-pixel pen is inset by half its width so the whole stroke falls inside the view.
        painter.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// --- Pointer and keys.

void WaterFallView::updatePointer(const QPointF& position) {
    mouseLocation_ = position;
    const double center = myPanafall_ ? myPanafall_->center().value_or(0) : 0;
    const double bandwidth = myPanafall_ ? myPanafall_->bandwidth().value_or(0) : 0;
    // mouseMHz_ is what slice picking, double clicks and drags read.
    mouseMHz_ = pointer_tuning::pointerMHz(center, bandwidth, position.x(), width());
}

std::optional<double> WaterFallView::pointerMHzNow() const {
    const double center = myPanafall_ ? myPanafall_->center().value_or(0) : 0;
    const double bandwidth = myPanafall_ ? myPanafall_->bandwidth().value_or(0) : 0;
    // Both values must be positive; a pan that has not yet reported counts as none.
    if (!(center > 0 && bandwidth > 0)) {
        return std::nullopt;
    }
    return pointer_tuning::pointerMHz(center, bandwidth, mouseLocation_.x(), width());
}

std::shared_ptr<Slice> WaterFallView::sliceUnderPointer() const {
    // Of the slices within the skirt of the pointer's frequency, the first one is taken.
    return pointer_tuning::sliceNear(controller_.doroSlices(), mouseMHz_, vfoLineSkirt_,
                                     pointer_tuning::Pick::First);
}

// The frequency under the pointer is known from the entry on, also when the pointer is already
// inside as the window appears and has not moved yet; the label shows it at once.
// The label shows once the pointer moves in the view: an entry alone may be a window appearing
// where a platform without a pointer keeps its notional one (offscreen). From then on it reads
// the frequency under the pointer's place of the entry.
void WaterFallView::enterEvent(QEnterEvent* event) {
    // mouseInWaterfall_ is left unset here; the first move sets it.
    setFocus();
    updatePointer(event->position());
    setCursor(Qt::CrossCursor);
}

void WaterFallView::leaveEvent(QEvent*) {
    mouseInWaterfall_ = false;
    setCursor(Qt::ArrowCursor);
    // Clearing the flag makes the next paint skip the readout and forget where it was.
    update();  // without the readout
}

void WaterFallView::mouseMoveEvent(QMouseEvent* event) {
    if (!mouseInWaterfall_) {
        mouseInWaterfall_ = true;
        update();  // with the readout
    }
    // With the left button held, the move is a drag; the hover cursor and the slice are left as
    // they were.
    if (event->buttons() & Qt::LeftButton) {
        mouseDragged(event->position());
        return;
    }
    updatePointer(event->position());
    if (const auto slice = sliceUnderPointer()) {
        setCursor(Qt::SizeHorCursor);
        // The slice is kept when the pointer moves off it; only a release clears it, so the wheel
        // still tunes it.
        mouseOverSlice_ = slice;
    } else {
        setCursor(rect().contains(event->position().toPoint()) ? Qt::CrossCursor : Qt::ArrowCursor);
    }
}

void WaterFallView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus();
    updatePointer(event->position());
    if (const auto slice = sliceUnderPointer()) {
        // The slice pressed on is the one the drag moves, also when no move came first.
        mouseOverSlice_ = slice;
        // A nonzero dragStartMHz_ marks a slice drag; 0 means that dragging moves the pan's
        // centre.
        dragStartMHz_ = mouseMHz_;
        setCursor(Qt::SizeHorCursor);
    } else {
        setCursor(rect().contains(event->position().toPoint()) ? Qt::OpenHandCursor
                                                               : Qt::ArrowCursor);
    }
}

void WaterFallView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus();
    updatePointer(event->position());
    // While mouseOverSlice_ is set from a hover, a double click does not tune.
    if (mouseOverSlice_) {
        return;
    }
    setCursor(Qt::SizeHorCursor);
    if (const auto slice = controller_.closestSlice(mouseMHz_)) {
        slice->setSliceFrequency(pointerFrequencyText(mouseMHz_), 0);
    }
}

void WaterFallView::mouseDragged(const QPointF& position) {
    if (!myPanafall_) {
        return;
    }
    // Dragging the background: dx is positive when the pointer moves left. The move is passed as a
    // size in MHz together with the sign of dx. mouseLocation_ advances so each move adds only its
    // own step.
    if (dragStartMHz_ == 0.0) {
        const double dx = mouseLocation_.x() - position.x();
        view_tuning::dragCentre(*myPanafall_, dx, pixelsToMHz(std::abs(dx)),
                                [this](bool scrolling) { setScrollingBoth(scrolling); });
        mouseLocation_ = position;
        return;
    }
    // updatePointer sets the frequency the slice is tuned to, but mouseLocation_ is put back to
    // its earlier value.
    const QPointF location = mouseLocation_;
    updatePointer(position);
    mouseLocation_ = location;
    if (mouseOverSlice_) {
        view_tuning::tuneAndFollow(controller_, this, myPanafall_, mouseOverSlice_,
                                   pointerFrequencyText(mouseMHz_), mouseMHz_,
                                   [this](bool scrolling) { setScrollingBoth(scrolling); });
    }
}

void WaterFallView::setScrollingBoth(bool scrolling) {
    // When the panadapter view is this view, the same flag is simply set twice.
    scrolling_ = scrolling;
    if (myPanAdapterView_) {
        myPanAdapterView_->setScrolling(scrolling);
    }
}

void WaterFallView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A release always ends scrolling. After a slice drag, the dragged slice is made active and
    // the drag state is reset.
    setScrollingBoth(false);
    if (dragStartMHz_ != 0.0) {
        dragStartMHz_ = 0.0;
        if (mouseOverSlice_) {
            mouseOverSlice_->setSliceActive(true);
        }
    }
    mouseOverSlice_.reset();
}

void WaterFallView::wheelEvent(QWheelEvent* event) {
    // The event is accepted even when nothing is tuned, so it does not pass on to the parent.
    event->accept();
    const QPoint delta = event->angleDelta();
    // Tuning needs a slice from a hover or press and a nonzero delta.
    if (!mouseOverSlice_ || (delta.x() == 0 && delta.y() == 0)) {
        return;
    }
    const double step = frequencyStepForModifiers(event->modifiers());
    view_tuning::wheelTune(
        controller_, this, mouseOverSlice_,
        pointer_tuning::wheelSteps(delta.x(), delta.y(), event->inverted(), step));
}

void WaterFallView::keyPressEvent(QKeyEvent* event) {
    // Accepted always; which key tunes what is left to arrowKeyTune.
    event->accept();
    view_tuning::arrowKeyTune(controller_, myPanafall_.get(), event->key(),
                              frequencyStepForModifiers(event->modifiers()));
}

}  // namespace vm
