/*
 * Builds one pan's window from top to bottom: a controls bar (pan 0 only), then the panadapter and
 * waterfall areas joined in a ViewSplit that takes the spare height, then the pan's controls, then
 * a status label (pan 0 only). Object names carry the pan's suffix so each window's areas can be
 * told apart. asMain and asShown turn the live widget geometry into screens:: records that are
 * used to place other windows. Every rectangle they report is in global screen coordinates, taken
 * through onScreen.
 */
#include "app/windows/PanadapterWindow.h"

#include "app/windows/MainControlsBar.h"
#include "app/windows/PanControls.h"
#include "app/windows/ViewArea.h"
#include "app/windows/ViewSplit.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vm {

namespace {

constexpr int kSmallestWidth = 940;
constexpr int kSmallestMainHeight = 480;
constexpr int kSmallestHeight = 360;

}  // namespace

PanadapterWindow::PanadapterWindow(int pan, QWidget* parent) : Window(parent), pan_(pan) {
    const QString suffix = panSuffix(pan);
    // Pan 0 gets the bare name, and pan 2, for example, gets "velmoraSDRWindow2".
    setObjectName(pan == 0 ? QStringLiteral("velmoraSDRWindow")
                           : QStringLiteral("velmoraSDRWindow%1").arg(pan));
    setWindowTitle(QStringLiteral("velmoraSDR"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only pan 0 creates controlsBar; the other windows leave it null, and asMain and asShown test
    // for that.
    if (pan == 0) {
        controlsBar = new MainControlsBar(central);
        layout->addWidget(controlsBar);
    }
    panAdapterViewArea = new ViewArea(QStringLiteral("panAdapterViewArea") + suffix,
                                      QStringLiteral("Panadapter %1").arg(pan + 1), central);
    waterFallViewArea = new ViewArea(QStringLiteral("waterFallViewArea") + suffix,
                                     QStringLiteral("Waterfall %1").arg(pan + 1), central);
    viewSplit = new ViewSplit(panAdapterViewArea, waterFallViewArea, central);
    // Stretch 1 gives the views all the height that the bars above and below don't need.
    layout->addWidget(viewSplit, 1);
    panControls = new PanControls(pan, central);
    layout->addWidget(panControls);
    setCentralWidget(central);
    if (pan == 0) {
        frameStatus = new QLabel(this);
        frameStatus->setObjectName(QStringLiteral("frameStatus"));
        statusBar()->addWidget(frameStatus, 1);
    }
    // The smallest window still fits a 1920 x 1080 screen at a scale of 2 (960 x 540, less a
    // window manager's borders and title bar), every control apart.
    setMinimumSize(kSmallestWidth, pan == 0 ? kSmallestMainHeight : kSmallestHeight);
    // The starting size sits above the minimum: 1200 x 700 for pan 0 against its 940 x 480 floor,
    // and 1200 x 560 for the others against 940 x 360.
    resize(1200, pan == 0 ? 700 : 560);
}

namespace {

// Mapping the widget's top-left corner to global coordinates puts parts of different windows in
// one coordinate space, so they can be compared.
QRect onScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

}  // namespace

// `kept` is taken by value, so the caller's list is extended in a copy that is then moved into the
// result.
screens::MainWindow PanadapterWindow::asMain(std::vector<QRect> kept) const {
    const QRect frame = frameGeometry();
    kept.push_back(screens::titleBar(frame, geometry()));
    // The casts give the initializer list a single element type. A null controlsBar (any window
    // but pan 0) and any hidden part are skipped by the test below.
    for (const QWidget* part :
         {static_cast<const QWidget*>(menuBar()), static_cast<const QWidget*>(controlsBar),
          static_cast<const QWidget*>(panControls), static_cast<const QWidget*>(statusBar())}) {
        if (part && part->isVisible()) {
            kept.push_back(onScreen(*part));
        }
    }
    return {frame, std::move(kept), onScreen(*panAdapterViewArea)};
}

QRect PanadapterWindow::viewsArea() const { return onScreen(*viewSplit); }

screens::ShownWindow PanadapterWindow::asShown() const {
    const QRect frame = frameGeometry();
    QRect heading = screens::titleBar(frame, geometry());
    if (heading.isEmpty()) {
        // No window manager frames it: its top stands for the title bar.
        heading = QRect(frame.topLeft(), QSize(frame.width(), screens::kUnframedHeading));
    }
    if (controlsBar) {
        // The union stretches the heading down from the frame's top to the controls bar's bottom
        // edge, so the title bar and the operating controls count as one area to keep clear.
        heading |= QRect(frame.topLeft(), QPoint(frame.right(), onScreen(*controlsBar).bottom()));
    }
    return {frame, heading, onScreen(*panAdapterViewArea)};
}

}  // namespace vm
