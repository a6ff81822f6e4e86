// The spectrum trace, the grid with its labels and the frequency under the pointer.
#include "display/PanSpotObject.h"
#include "display/Panafall.h"
#include "display/views/OutlinedText.h"
#include "display/views/PanAdapterView.h"
#include "display/views/PanadapterGrid.h"
#include "platform/ui/ColorWell.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vm {

void PanAdapterView::drawfft(QPainter& painter) {
    // The device painted on: a widget's paint may be redirected to an image of another ratio.
    const QPaintDevice* device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    paintChanges_ += renderTrace(ratio);
    traceFrame_.paint(painter, paintArea_.isEmpty() ? QRegion(rect()) : paintArea_, gridLayer_);
}

QRegion PanAdapterView::renderTrace(double pixelRatio) {
    const PanadapterGridLayer::Inputs inputs = gridInputs(pixelRatio);
    gridLayer_.update(inputs,
                      [this](QPainter& grid, std::vector<QRectF>& ink) { drawGrids(grid, ink); });
    std::uint32_t count = 0;
    if (myPanafall_ && numFrameBins_ != 0 && myPanafall_->center().value_or(0) != 0 &&
        myPanafall_->bandwidth().value_or(0) != 0) {
        // Bin i is column i: columns right of the view are not drawn (one past its edge is, so the
        // trace reaches it), and no more bins than the array holds are read.
        const auto columns = static_cast<std::uint32_t>(std::max(0, width())) + 1;
        count = std::min({numFrameBins_, PanafallFFTFrame::kMaxBins, columns});
        if (frameWaiting_ || count != binsTaken_) {
            inbox_->copyBins(bins_->data(), count);
            binsTaken_ = count;
            frameWaiting_ = false;
            binsChanged_ = true;
        }
    }
    const QColor fill = wellColor(controls_.fftColorWell, defaultFftColor());
    const PanadapterTraceFrame::Look look{.size = size(),
                                          .pixelRatio = inputs.pixelRatio,
                                          .background = backgroundColor(),
                                          .fill = fill.alphaF() > 0.01 ? fill : QColor(),
                                          .gridRedraws = gridLayer_.redraws()};
    // A paint after the frame's own render (the usual case) finds the same bins and look: the
    // trace is as it was, and is not worked out again.
    if (!binsChanged_ && count == binsRendered_ && traceFrame_.shows(look)) {
        return {};
    }
    binsChanged_ = false;
    binsRendered_ = count;
    return traceFrame_.render(look, bins_->data(), count);
}

void PanAdapterView::drawGrids(QPainter& painter, std::vector<QRectF>& ink) {
    const double w = width();
    const double h = height();
    const TextStyle& style = lightGrayFontAttrDictionary;
    const QFontMetricsF metrics(style.font);
    // A label and the widget rectangle it covers; a line's rectangle is two pixels across.
    const auto label = [&](const QString& text, double x, double y) {
        drawText(painter, text, style, x, y);
        ink.push_back(toWidgetRect(x, y, metrics.horizontalAdvance(text), metrics.height()));
    };
    for (const GridMark& mark :
         frequencyGridMarks(myPanafall_->center().value_or(0), myPanafall_->bandwidth().value_or(0),
                            horizontalTicks())) {
        const double x = mhzToPixels(mark.offset);
        addVerticalLine(grid_path, x, 1, h);
        ink.push_back(QRectF(x - 1, 0, 2, h));
        label(QString::fromStdString(mark.label), x + 3, kScaleLabelBase);
    }
    for (const GridMark& mark :
         levelGridMarks(myPanafall_->minDbm().value_or(0), myPanafall_->maxDbm().value_or(0),
                        verticalTicks())) {
        const double y = mark.offset * h;
        addHorizontalLine(grid_path, 0, w, y);
        ink.push_back(toWidgetRect(0, y - 1, w, 2));
        // Right-aligned 4 points from the right edge, just below its line.
        const QString text = QString::fromStdString(mark.label);
        label(text, w - metrics.horizontalAdvance(text) - 4, y - metrics.height());
    }
    strokePath(painter, grid_path, 0.5, QColor::fromRgbF(0.9f, 0.9f, 1.0f));
}

PanadapterGridLayer::Inputs PanAdapterView::gridInputs(double pixelRatio) const {
    return {.size = size(),
            .pixelRatio = pixelRatio,
            .center = myPanafall_->center().value_or(0),
            .span = myPanafall_->bandwidth().value_or(0),
            .minDbm = myPanafall_->minDbm().value_or(0),
            .maxDbm = myPanafall_->maxDbm().value_or(0),
            .horizontalTicks = horizontalTicks(),
            .verticalTicks = verticalTicks(),
            .font = lightGrayFontAttrDictionary.font,
            .textColor = lightGrayFontAttrDictionary.color};
}

void PanAdapterView::drawMouseMhz(QPainter& painter) {
    const PointerReadout& readout = pointerReadout();
    readoutPicture_.draw(painter, readout.baseline, lightGrayFontAttrDictionary.font, readout.text);
}

}  // namespace vm
