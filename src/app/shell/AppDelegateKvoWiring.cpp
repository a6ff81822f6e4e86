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

namespace vm {

void AppDelegate::subscribeToSession() {
    const auto weak = weak_from_this();
    const auto with = [weak]<class T>(void (AppDelegate::*handler)(const std::shared_ptr<T>&)) {
        return [weak, handler](const std::shared_ptr<T>& object) {
            if (const auto self = weak.lock()) {
                ((*self).*handler)(object);
            }
        };
    };
    sessionEvents_ = session->subscribe({
        .opened = with(&AppDelegate::sessionOpened),
        .closing =
            [weak](const auto&) {
                if (const auto self = weak.lock()) {
                    self->sessionClosing();
                }
            },
        .closed =
            [weak](const auto&) {
                if (const auto self = weak.lock()) {
                    self->sessionClosed();
                }
            },
        .sliceAdded = with(&AppDelegate::sliceAdded),
        .sliceRemoved = with(&AppDelegate::sliceRemoved),
        .sliceMadeActive = {},
        .panAdded = with(&AppDelegate::panAdded),
        .panRemoved = with(&AppDelegate::panRemoved),
    });
}

// --- Slices

void AppDelegate::sliceAdded(const std::shared_ptr<Slice>& slice) {
    if (mainControls->vfo_mode->numberOfItems() == 0) {
        for (const auto& mode : slice->modeList().value_or(TextList{})) {
            mainControls->vfo_mode->addItem(QString::fromStdString(mode));
        }
    }
    loadSlicePopup();
    loadAntennas(slice);
    loadKVOSlice(slice);
    if (SlicePanelController* panel = slicePanelFor(*slice)) {
        panel->slicePanOwnerText(slice);
    }
    adjustSliceControls();
    sliceMenu->adjustVFOMenu();
    tuning->adjustSplitControls();
    // The mode menus refill the filter pop-up: its entry is selected after them.
    const int number = slice->thisSliceNumber();
    if (SlicePanelController* panel = slicePanelFor(*slice)) {
        panel->updateModeMenus(slice);
        panel->setPresetPopupBasedOnFilter(slice);
    } else if (number >= kSlicePanels) {
        log("setPresetPopupBasedOnFilter:Slice:{} Low:{} Hi:{} Slice number out of range", number,
            std::int32_t(slice->sliceFilterLo().value_or(0)),
            std::int32_t(slice->sliceFilterHi().value_or(0)));
    }
}

void AppDelegate::loadKVOSlice(const std::shared_ptr<Slice>& slice) {
    if (SlicePanelController* panel = slice ? slicePanelFor(*slice) : nullptr) {
        panel->bind(slice);
    }
}

void AppDelegate::sliceRemoved(const std::shared_ptr<Slice>& slice) {
    // The alternate slice was the first inactive one before this one left.
    std::vector<std::shared_ptr<Slice>> before = session->slices();
    before.push_back(slice);
    std::stable_sort(before.begin(), before.end(), [](const auto& a, const auto& b) {
        return a->thisSliceNumber() < b->thisSliceNumber();
    });
    if (slice == lookups::alternateVFO(before)) {
        mainControls->vfo_alt_mhz->setDoubleValue(0.0);
        mainControls->vfoAltText->setText(QString());
    }
    cancelKVOSLice(slice);
    loadSlicePopup();
    adjustSliceControls();
    sliceMenu->adjustVFOMenu();
    tuning->adjustSplitControls();
}

void AppDelegate::cancelKVOSLice(const std::shared_ptr<Slice>& slice) {
    if (SlicePanelController* panel = slice ? slicePanelFor(*slice) : nullptr) {
        panel->unbind();
    }
}

// --- Panadapters

void AppDelegate::panAdded(const std::shared_ptr<Panafall>& pan) {
    const std::string band = pan->band().value_or("");
    const double bandwidth = pan->bandwidth().value_or(0);
    loadPanafallKVO(pan);
    QWidget* panView = loadPanafallWindow(pan);
    if (band.empty() || bandwidth == 0) {
        pan->setBand("20");
        pan->setCenter(14.1f);
        pan->setBandwidth(0.2f);
        pan->setMaxDbm(-50.0f);
        pan->setMinDbm(-133.0f);
        if (const auto waterfall = pan->waterfall()) {
            waterfall->setColorGain(10);
        }
        log("panafallCreatedNotification:streamID:[{}] null band:[{}] or bandwidth:[{}] MHz",
            pan->streamId(), band, bandwidth);
    }
    pan->setPanDimensions(panView ? PanSize{double(panView->width()), double(panView->height())}
                                  : PanSize{0, 0});
    sliceMenu->adjustPanafallMenu();
    adjustPanafallControls();
    adjustHudTitle();
    showSlicePans();
}

// Each slice panel names the panadapter its slice lies in; a slice reported before its
// panadapter (as a radio lists them to a later session) is named once the panadapter comes.
void AppDelegate::showSlicePans() {
    for (const auto& slice : session->slices()) {
        if (SlicePanelController* panel = slicePanelFor(*slice)) {
            panel->slicePanOwnerText(slice);
        }
    }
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

// A window that opens for the first time cascades from the last panadapter window on the screen.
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
    return panadapter->loadPanafallWindow(pan, shown);
}

void AppDelegate::panRemoved(const std::shared_ptr<Panafall>& pan) {
    if (PanadapterController* panadapter = panViewFromPanafall(pan)) {
        panadapter->saveWindowFrame();
    }
    cancelPanafalKVO(pan);
    sliceMenu->adjustPanafallMenu();
    adjustPanafallControls();
    adjustHudTitle();
    showSlicePans();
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

void AppDelegate::releaseSliceAndPanBindings() {
    for (const auto& panel : slicePanelControllers) {
        panel->unbind();
    }
    for (const auto& panadapter : panadapters) {
        if (const std::shared_ptr<Panafall> shown = panadapter ? panadapter->panafall : nullptr) {
            cancelPanafalKVO(shown);
        }
    }
}

}  // namespace vm
