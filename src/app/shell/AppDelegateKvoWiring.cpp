// How the controls learn of the session's slices and panadapters: slices 0 to 3 are bound to the
// slice panels A to D, whose controllers hold their managers; pans go to the first of the four
// windows that shows none (by stream id). A slice or pan outside those is listed but observed by
// nothing. The session controller lists them; the controls hear it from the session.
#include "app/shell/AppDelegate.h"

#include "app/panels/PanadapterController.h"
#include "app/panels/SliceMenuActions.h"
#include "app/panels/SlicePanelController.h"
#include "app/panels/TuningController.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PanadapterWindow.h"
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "display/views/PanAdapterView.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"
#include "util/VMKVOManager.h"

#include <algorithm>
#include <functional>

namespace vm {

namespace {

// Runs `then` on the main thread once the radio has described the pan: at once when it has. A
// pan made from the reply to its create command is described by its first status line, which
// may come later.
void afterStatus(const std::shared_ptr<Panafall>& pan, std::function<void()> then) {
    if (pan->statusReported()) {
        then();
        return;
    }
    auto token = std::make_shared<Observable::Token>(0);
    std::weak_ptr<Panafall> weak = pan;
    *token = pan->addObserver(pan->statusReported.key(), [weak, token, then](const Change&) {
        if (const auto described = weak.lock(); described && *token != 0) {
            described->removeObserver(std::exchange(*token, 0));
            then();
        }
    });
}

// A pan that the radio describes without a band or a span is put on 20 m with the usual levels.
void nullBandDefaults(Panafall& pan) {
    const std::string band = pan.band().value_or("");
    const double bandwidth = pan.bandwidth().value_or(0);
    if (!band.empty() && bandwidth != 0) {
        return;
    }
    pan.setBand("20");
    pan.setCenter(14.1f);
    pan.setBandwidth(0.2f);
    pan.setMaxDbm(-50.0f);
    pan.setMinDbm(-133.0f);
    if (const auto waterfall = pan.waterfall()) {
        waterfall->setColorGain(10);
    }
    log("panafallCreatedNotification:streamID:[{}] null band:[{}] or bandwidth:[{}] MHz",
        pan.streamId(), band, bandwidth);
}

}  // namespace

void AppDelegate::subscribeToSession() {
    const auto self = shared_from_this();
    sessionEvents_ = session->subscribe({
        .opened = whileAlive(self, &AppDelegate::sessionOpened),
        .closing = whileAlive(self, &AppDelegate::sessionClosing),
        .closed = whileAlive(self, &AppDelegate::sessionClosed),
        .sliceAdded = whileAlive(self, &AppDelegate::sliceAdded),
        .sliceRemoved = whileAlive(self, &AppDelegate::adjustSliceControls),
        .sliceMadeActive = whileAlive(self, &AppDelegate::activeSliceFollowUp),
        .panAdded = whileAlive(self, &AppDelegate::panAdded),
        .panRemoved = whileAlive(self, &AppDelegate::panRemoved),
    });
}

// --- Slices: the panels, the tuning controls and the slice menus follow the session themselves;
// the memory window's antenna pop-ups are offered while their panel's slice exists.

void AppDelegate::sliceAdded(const std::shared_ptr<Slice>& slice) {
    adjustSliceControls();
    if (const int number = slice->thisSliceNumber(); number >= kSlicePanels) {
        log("setPresetPopupBasedOnFilter:Slice:{} Low:{} Hi:{} Slice number out of range", number,
            std::int32_t(slice->sliceFilterLo().value_or(0)),
            std::int32_t(slice->sliceFilterHi().value_or(0)));
    }
}

// --- Panadapters

// A pan's defaults wait for what the radio says of it: only a pan it describes without a band is
// moved, never one it has not described yet.
void AppDelegate::panAdded(const std::shared_ptr<Panafall>& pan) {
    loadPanafallKVO(pan);
    QWidget* panView = loadPanafallWindow(pan);
    afterStatus(pan, [listed = std::weak_ptr<const ClientSession>(session),
                      weak = std::weak_ptr<Panafall>(pan)] {
        const auto open = listed.lock();
        const auto described = weak.lock();
        if (open && described && open->panWithStreamId(described->streamId()) == described) {
            nullBandDefaults(*described);
        }
    });
    pan->setPanDimensions(panView ? PanSize{double(panView->width()), double(panView->height())}
                                  : PanSize{0, 0});
    adjustPanafallControls();
    adjustHudTitle();
}

void AppDelegate::loadPanafallKVO(const std::shared_ptr<Panafall>& pan) {
    // No window left: past the four, as the pans numbered 4 and up.
    const std::optional<int> index = panadapterIndexFor(pan);
    if (debugEnabled()) {
        log("loadPanafallKVO:adding KVO for panIndex:{} streamID:[{}] band:[{}] bandwidth:[{}] MHz",
            index.value_or(kPanadapters), pan->streamId(), pan->band().value_or(""),
            pan->bandwidth().value_or(0));
    }
    // A pan's first panafall makes its window.
    if (index) {
        makePanadapter(*index).loadPanafallKVO(pan);
    }
}

// A window that opens for the first time opens beside the last panadapter window on the screen,
// clear of the main window's controls.
QWidget* AppDelegate::loadPanafallWindow(const std::shared_ptr<Panafall>& pan) {
    PanadapterController* panadapter = panadapterFor(pan);
    if (!panadapter) {
        return nullptr;
    }
    const QWidget* shown = nullptr;
    for (const auto& other : panadapters) {
        if (other && other.get() != panadapter && other->velmoraSDRWindow->isVisible()) {
            shown = other->velmoraSDRWindow.get();
        }
    }
    return panadapter->loadPanafallWindow(pan, shown, panadapters[0]->velmoraSDRWindow.get());
}

void AppDelegate::panRemoved(const std::shared_ptr<Panafall>& pan) {
    if (PanadapterController* panadapter = panViewFromPanafall(pan)) {
        panadapter->saveWindowFrame();
    }
    cancelPanafalKVO(pan);
    adjustPanafallControls();
    adjustPanTabTitles();
    adjustHudTitle();
}

// The panadapter that shows the panafall lets it go.
void AppDelegate::cancelPanafalKVO(const std::shared_ptr<Panafall>& pan) {
    for (const auto& panadapter : panadapters) {
        if (panadapter && panadapter->cancelPanafalKVO(pan)) {
            return;
        }
    }
    log("cancelPanafalKVO:streamID:[{}] owned by:[{}] not us:[{}]", pan->streamId(),
        pan->clientHandle().value_or(""),
        session->radio() ? session->radio()->clientHandle().value_or("") : std::string());
}

void AppDelegate::releasePanBindings() {
    for (const auto& panadapter : panadapters) {
        if (const std::shared_ptr<Panafall> shown = panadapter ? panadapter->panafall : nullptr) {
            cancelPanafalKVO(shown);
        }
    }
}

}  // namespace vm
