// The slice panels' host: what lies outside the four panels and follows their slices (the main
// window's VFO controls and context mode menus, the heads-up RIT and XIT switches, the memory
// window's antenna pop-ups); with "mute alternate audio" on, a change of the active slice mutes the
// others (SliceMuting.h).
#include "app/shell/AppDelegate.h"

#include "app/control/SliceLookups.h"
#include "app/control/SliceMuting.h"
#include "app/panels/SlicePanelController.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SlicePanel.h"
#include "objects/Slice.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "radio/ClientLimits.h"
#include "radio/Radio.h"

namespace vm {

SlicePanelController* AppDelegate::slicePanelFor(const Slice& slice) const {
    const int number = slice.thisSliceNumber();
    return number >= 0 && number < kSlicePanels ? slicePanelControllers[std::size_t(number)].get()
                                                : nullptr;
}

std::string AppDelegate::panNameForFrequency(double mhz) const {
    return session->panNameForFrequency(mhz);
}

void AppDelegate::sliceTuned(const std::shared_ptr<Slice>& slice) {
    // The VFO fields follow once the handler has returned, with the slice's frequency then.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    if (slice == session->activeSlice()) {
        DispatchQueue::main()->async([weak, slice] {
            if (const auto self = weak.lock()) {
                self->mainControls->vfo_mhz->setDoubleValue(lookups::sliceMegahertz(*slice));
            }
        });
    }
    if (slice == session->alternateSlice()) {
        DispatchQueue::main()->async([weak, slice] {
            if (const auto self = weak.lock()) {
                self->mainControls->vfo_alt_mhz->setDoubleValue(lookups::sliceMegahertz(*slice));
                self->mainControls->vfoAltText->setText(
                    QString::fromStdString(slice->sliceTitle().value_or("")));
            }
        });
    }
    lastTuningChange = std::chrono::system_clock::now();
    adjustSplitControls();
}

void AppDelegate::showModeMenus(int panel, const std::string& mode, bool active) {
    if (active) {
        mainControls->vfo_mode->selectItemWithTitleIfPresent(mode);
    }
    if (Menu* modes = menus->contextModeSubMenuItems[std::size_t(panel)]->submenu()) {
        for (int i = 0; i < modes->numberOfItems(); ++i) {
            if (MenuItem* item = modes->itemAtIndex(i)) {
                item->setState(item->title() == mode);
            }
        }
    }
}

void AppDelegate::showActiveMode() {
    if (const auto active = session->activeSlice()) {
        mainControls->vfo_mode->selectItemWithTitleIfPresent(active->sliceMode().value_or(""));
    }
}

// The slices' first lines arrive in any order, and an inactive slice reports its state too: the
// main fields show the slice that is active now, never merely the one that reported last. Without
// an active slice they keep what they show.
void AppDelegate::activeSliceChanged(const std::shared_ptr<Slice>& /*slice*/) {
    const std::shared_ptr<Slice> active = session->activeSlice();
    const std::shared_ptr<Slice> alternate = session->alternateSlice();
    if (active) {
        mainControls->vfo_number->selectItemWithTitleIfPresent(active->sliceTitle().value_or(""));
        mainControls->vfo_mhz->setDoubleValue(lookups::sliceMegahertz(*active));
        mainControls->vfo_mode->selectItemWithTitleIfPresent(active->sliceMode().value_or(""));
    }
    mainControls->vfo_alt_mhz->setDoubleValue(alternate ? lookups::sliceMegahertz(*alternate) : 0);
    mainControls->vfoAltText->setText(
        QString::fromStdString(alternate ? alternate->sliceTitle().value_or("") : ""));
    if (prefsWindow->radioPage().muteAlternateVFO()) {
        muteAllButActive(*session, true);
    }
    adjustVFOMenu();
    adjustSplitControls();
    applyPendingTuneLinks();
}

void AppDelegate::showHudRit(bool on) {
    hud->hudRitButton->setState(on);
    hud->hudRitButton->setImage(on ? blueBulb : greyBulb);
}

void AppDelegate::showHudXit(bool on) {
    hud->hudXitButton->setState(on);
    hud->hudXitButton->setImage(on ? orangeBulb : greyBulb);
}

void AppDelegate::showMemoryRxAnt(int panel, const std::string& title) {
    memoryPanel->rxAntPopups[std::size_t(panel)]->selectItemWithTitleIfPresent(title);
}

void AppDelegate::showMemoryTxAnt(int panel, const std::string& title) {
    memoryPanel->txAntPopups[std::size_t(panel)]->selectItemWithTitleIfPresent(title);
}

void AppDelegate::adjustModeControls() {
    for (const auto& controller : slicePanelControllers) {
        controller->adjustModeControls();
    }
}

}  // namespace vm
