// A panadapter's window and views, and the binding of the panafall it shows.
#include "app/panels/PanadapterController.h"

#include "app/panels/PanViewResizeWatch.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanTabTitles.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/ViewArea.h"
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "display/views/PanAdapterView.h"
#include "display/views/WaterFallView.h"
#include "lookups/PanLookups.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/WindowOrder.h"
#include "session/PanNames.h"
#include "util/VMKVOManager.h"

#include <fmt/format.h>

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vm {

namespace {

const char* const kFrameNames[] = {"velmoraSDR_window", "velmoraSDR_window1", "velmoraSDR_window2",
                                   "velmoraSDR_window3"};

QString outlet(const char* name, int pan) { return QString::fromLatin1(name) + panSuffix(pan); }

void cancel(const std::shared_ptr<VMKVOManager>& manager) {
    if (manager) {
        manager->cancelKVO();
    }
}

}  // namespace

std::shared_ptr<PanadapterController> PanadapterController::create(int pan, Around around,
                                                                   DisplayController& display,
                                                                   PanSettingsPage* settings) {
    auto controller =
        std::make_shared<PanadapterController>(Private{}, pan, around, display, settings);
    controller->connectControls();
    return controller;
}

PanadapterController::PanadapterController(Private, int pan, Around around,
                                           DisplayController& display, PanSettingsPage* settings)
    : velmoraSDRWindow(std::make_unique<PanadapterWindow>(pan)),
      panControls(velmoraSDRWindow->panControls),
      panSettings(settings),
      pan_(pan),
      around_(around),
      widestSpan_(PanControls::kWidestSpan) {
    velmoraSDRWindow->setFrameAutosaveName(kFrameNames[pan]);
    createViews(display);
}

// The managers stop before the window and its views go, so no handler reaches them meanwhile.
PanadapterController::~PanadapterController() {
    cancel(waterfallKVOManager);
    cancel(panafallKVOManager);
    waterfallTarget_.reset();
    velmoraSDRWindow.reset();
}

bool PanadapterController::debugEnabled() const { return debugOn(around_.debug); }

void PanadapterController::createViews(DisplayController& display) {
    waterFallView = new WaterFallView(display);
    waterFallView->setObjectName(outlet("waterFallView", pan_));
    waterFallView->setPanIndex(pan_);
    velmoraSDRWindow->waterFallViewArea->place(waterFallView);
    panAdapterView = new PanAdapterView(display);
    panAdapterView->setObjectName(outlet("panAdapterView", pan_));
    panAdapterView->setPanIndex(pan_);
    panAdapterView->setWaterFallView(waterFallView);
    velmoraSDRWindow->panAdapterViewArea->place(panAdapterView);
    handControlsToView();
    waterfallTarget_ = std::shared_ptr<WaterFallView>(waterFallView, [](WaterFallView*) {});
    // The watch is the view's child: it goes with the window, which this controller owns.
    new PanViewResizeWatch(panAdapterView, kResizeSettle,
                           [this](QSize size) { panViewResized(size); });
}

void PanadapterController::panViewResized(QSize size) {
    const PanSize pixels{double(size.width()), double(size.height())};
    // A view with no room (a waterfall share of 100 percent) keeps the radio at the last size.
    if (!panafall || pixels.width < 1 || pixels.height < 1 || panafall->panDimensions() == pixels) {
        return;
    }
    if (debugEnabled()) {
        log("panViewResized:streamId:[{}] size:[{}, {}]", panafall->streamId(), pixels.width,
            pixels.height);
    }
    panafall->setPanDimensions(pixels);
}

void PanadapterController::loadPanafallKVO(const std::shared_ptr<Panafall>& pan) {
    // The handlers find their controls through `panafall`: it is set before the first push, so
    // that push already fills the controls.
    panafall = pan;
    resetSpanRange(widestSpan_);
    panAdapterView->setOfflineReason({});
    waterFallView->setOfflineReason({});
    cancel(panafallKVOManager);
    cancel(waterfallKVOManager);
    panafallKVOManager = VMKVOManager::create();
    bindKeys(*panafallKVOManager, panafallKeyTable(), pan, shared_from_this());
    // A panafall whose waterfall is not known yet binds no waterfall: the view's handlers need
    // the waterfall they are told about.
    if (const std::shared_ptr<Waterfall> waterfall = pan->waterfall()) {
        waterfallKVOManager = VMKVOManager::create();
        bindKeys(*waterfallKVOManager, waterfallKeyTable(), waterfall, waterfallTarget_);
    }
    panControls->bandText->setStringValue(fmt::format("{:0.3f}", pan->center().value_or(0)));
}

PanAdapterView* PanadapterController::loadPanafallWindow(const std::shared_ptr<Panafall>& pan,
                                                         const PanWindowPlace& among) {
    panafall = pan;
    panAdapterView->setPanIndex(pan_);
    waterFallView->setPanIndex(pan_);
    pan->setDelegate(panAdapterView->panafallData());
    if (const auto waterfall = pan->waterfall()) {
        waterfall->setDelegate(waterFallView->waterfallData());
    }
    panAdapterView->setMyPanafall(pan);
    waterFallView->setMyPanafall(pan);
    waterFallView->setMyPanAdapterView(waterFallView);
    PanadapterWindow& window = *velmoraSDRWindow;
    window.setWindowTitle(QString::fromStdString("velmoraSDR " + pan->streamId()));
    if (!window.frameAutosaveName().empty()) {
        window.setFrameAutosaveName(window.frameAutosaveName());  // restores the saved frame
    }
    const PanadapterWindow* over =
        among.main && among.main != &window && among.main->isVisible() ? among.main : nullptr;
    if ((over || !among.shown.empty()) && !window.testAttribute(Qt::WA_Moved)) {
        std::vector<screens::ShownWindow> others;
        for (const PanadapterWindow* other : among.shown) {
            others.push_back(other->asShown());
        }
        window.openAmong(among.shown.empty() ? *over : *among.shown.back(), others,
                         over ? over->asMain(among.keptInSight) : screens::MainWindow{},
                         kPanadapters - 2 - int(among.shown.size()));
    }
    // A window on the screen already (the main window, which shows the chooser until the radio's
    // pan arrives in it) is not pulled over the window the operator works in, such as the
    // preferences restored at start: it comes forward when it was hidden or minimised, or when it
    // (or its heads-up display) is in front, or no window of the program is.
    const QWidget* front = windows::inFront();
    if (!window.isVisible() || window.isMinimized() || !front || front == &window) {
        window.makeKeyAndOrderFront();
    }
    if (debugEnabled()) {
        log("loadPanafallWindow:panIndex:[{}] streamId:[{}] size:[{}, {}]", pan_, pan->streamId(),
            double(panAdapterView->width()), double(panAdapterView->height()));
    }
    return panAdapterView;
}

bool PanadapterController::cancelPanafalKVO(const std::shared_ptr<Panafall>& pan) {
    if (!panafall || panafall->streamId().empty() || panafall->streamId() != pan->streamId()) {
        return false;
    }
    cancel(waterfallKVOManager);
    cancel(panafallKVOManager);
    panafall->setDelegate({});
    if (const auto waterfall = panafall->waterfall()) {
        waterfall->setDelegate({});
    }
    panAdapterView->setMyPanafall(nullptr);
    waterFallView->setMyPanafall(nullptr);
    waterFallView->setMyPanAdapterView(nullptr);
    // The first window holds the radio chooser and the status line: it stays on screen.
    if (pan_ != 0) {
        velmoraSDRWindow->hide();
    }
    panafall.reset();
    // Nothing of the pan stays in its controls; the span's range is the widest chosen again.
    resetSpanRange(widestSpan_);
    panControls->showNoPan();
    if (debugEnabled()) {
        log("cancelPanafalKVO:cancel streamID:[{}] band:[{}] bandwidth:[{}] MHz", pan->streamId(),
            pan->band().value_or(""), pan->bandwidth().value_or(0));
    }
    return true;
}

void PanadapterController::saveWindowFrame() {
    if (velmoraSDRWindow->isVisible()) {
        velmoraSDRWindow->saveFrame();
    }
}

void PanadapterController::scrollWhileRecentring() {
    QPointer<PanAdapterView> panView = panAdapterView;
    QPointer<WaterFallView> view = waterFallView;
    const auto setScrolling = [panView, view](bool on) {
        if (panView) {
            panView->setScrolling(on);
        }
        if (view) {
            view->setScrolling(on);
        }
    };
    setScrolling(true);
    DispatchQueue::main()->after(std::chrono::milliseconds(10),
                                 [setScrolling] { setScrolling(false); });
}

void PanadapterController::setDbmSliderRanges() {
    panControls->minDbmSlider->setMinValue(-180.0);
    panControls->minDbmSlider->setMaxValue(-90.0);
    panControls->maxDbmSlider->setMinValue(-100.0);
    panControls->maxDbmSlider->setMaxValue(20.0);
}

void PanadapterController::setMaxBandwidth(double megahertz) {
    resetSpanRange(megahertz);
    if (panafall) {
        holdSpan(panafall->bandwidth().value_or(megahertz));
    }
}

void PanadapterController::resetSpanRange(double widest) {
    widestSpan_ = widest;
    Slider* slider = panControls->bandwidthSlider;
    slider->setMinValue(PanControls::kNarrowestSpan);
    slider->setMaxValue(widest);
}

// The range only grows here: a range that shrank with each span sent while the knob is dragged
// would move the knob away from the pointer.
void PanadapterController::holdSpan(double megahertz) {
    if (!std::isfinite(megahertz) || megahertz <= 0) {
        return;
    }
    Slider* slider = panControls->bandwidthSlider;
    slider->setMinValue(std::min(slider->minValue(), megahertz));
    slider->setMaxValue(std::max(slider->maxValue(), megahertz));
}

PanadapterController* panadapterShowing(
    const std::array<std::shared_ptr<PanadapterController>, kPanadapters>& panadapters,
    const std::shared_ptr<Panafall>& pan) {
    const std::string streamId = pan ? pan->streamId() : "";
    if (streamId.empty()) {
        return nullptr;
    }
    for (const auto& panadapter : panadapters) {
        if (panadapter && panadapter->panafall &&
            lookups::sameStreamId(panadapter->panafall->streamId(), streamId)) {
            return panadapter.get();
        }
    }
    return nullptr;
}

}  // namespace vm
