// The menus that name slices: rebuilt from the client's slices, their check marks and enabling,
// and the actions of their items.
#include "app/panels/SliceMenuActions.h"

#include "app/windows/MainMenus.h"
#include "display/Panafall.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "radio/ClientLimits.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <array>

namespace vm {

namespace {

// Marks the slice's item of a sub-menu; a slice without an item there is skipped.
void markSlice(MenuItem* holder, const Slice& slice, bool on) {
    // A null holder, or a holder without a sub-menu, ends quietly. The item is found by the slice
    // number that addSliceItem stored as its tag.
    Menu* menu = holder ? holder->submenu() : nullptr;
    if (MenuItem* item = menu ? menu->itemWithTag(slice.thisSliceNumber()) : nullptr) {
        item->setState(on);
    }
}

}  // namespace

void SliceMenuActions::addSliceItem(Menu& menu, const Slice& slice,
                                    void (SliceMenuActions::*action)(int)) {
    // The title comes from the slice, but the action reads the number from the chosen item's tag
    // at click time. So the item acts on whichever slice has that number then, or on none.
    MenuItem* item = menu.addItem(slice.sliceTitle().value_or(""),
                                  [weak = weak_from_this(), action](MenuItem& chosen) {
                                      if (const auto self = weak.lock()) {
                                          ((*self).*action)(chosen.tag());
                                      }
                                  });
    item->setTag(slice.thisSliceNumber());
    item->setEnabled(true);
}

void SliceMenuActions::loadSlicePopup() {
    using A = SliceMenuActions;
    // Each kind pairs a sub-menu's title and per-slice action with the two holder items it fills:
    // one in the slice menu and one in the panadapters' contextual menu.
    struct Kind {
        const char* title;
        void (A::*action)(int);
        MenuItem* main;
        MenuItem* contextual;
    };
    const std::array<Kind, 5> kinds{{
        {"active", &A::activeSubMenuChanged, menus_.activeShortcutsMenu, menus_.activeContextMenu},
        {"locked", &A::lockedSubMenuChanged, menus_.lockedShortcutsMenu, menus_.lockedContextMenu},
        {"transmit", &A::transmitSubMenuChanged, menus_.transmitShortcutsMenu,
         menus_.transmitContextMenu},
        {"center", &A::centerViewOnVFO, menus_.centerShortcutsMenu, menus_.centerContextMenu},
        {"remove", &A::removeVFO, menus_.vfoRemoveMenuItem, menus_.removeSliceContextMenu},
    }};
    // Fresh menus are built on every call and swapped in whole at the end, so items of removed
    // slices never linger.
    std::array<std::unique_ptr<Menu>, 5> built;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        built[k] = std::make_unique<Menu>(kinds[k].title);
    }
    for (const auto& slice : session_->slices()) {
        const int number = slice->thisSliceNumber();
        // Only a slice whose number indexes contextModeSubMenuItems gets a mode sub-menu. Other
        // slices still get their items in the five kinds below.
        if (number >= 0 && number < int(menus_.contextModeSubMenuItems.size())) {
            auto modes = std::make_unique<Menu>("ModeSubMenus");
            // Each mode item carries the slice number as its tag and the mode as its title. The
            // item equal to the slice's reported mode is checked, so an unreported mode checks
            // none.
            for (const auto& mode : slice->modeList().value_or(TextList{})) {
                MenuItem* item = modes->addItem(mode, [weak = weak_from_this()](MenuItem& chosen) {
                    if (const auto self = weak.lock()) {
                        self->contextModeSettingSubMenuChanged(chosen.tag(), chosen.title());
                    }
                });
                item->setTag(number);
                item->setState(mode == slice->sliceMode().value_or(""));
            }
            // Only panels with a slice get a new sub-menu; a panel without one keeps its previous
            // mode sub-menu.
            menus_.contextModeSubMenuItems[std::size_t(number)]->setSubmenu(std::move(modes));
        }
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            addSliceItem(*built[k], *slice, kinds[k].action);
        }
    }
    // A sub-menu without a slice offers nothing: its item is off until slices come.
    const bool anySlice = !session_->slices().empty();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // The contextual copy must be taken before the original is moved into the main holder,
        // because after the move built[k] is null.
        kinds[k].contextual->setSubmenu(built[k]->copy());
        kinds[k].main->setSubmenu(std::move(built[k]));
        kinds[k].contextual->setEnabled(anySlice);
        kinds[k].main->setEnabled(anySlice);
    }
}

// Only items present in the current sub-menus can be marked, so this relies on loadSlicePopup
// having run for the current slices. The center and remove sub-menus carry no marks.
void SliceMenuActions::adjustVFOMenu() {
    for (const auto& slice : session_->slices()) {
        const bool active = slice->sliceActive().value_or(false);
        const bool locked = slice->sliceLocked().value_or(false);
        const bool transmit = slice->sliceTxEnabled().value_or(false);
        markSlice(menus_.activeShortcutsMenu, *slice, active);
        markSlice(menus_.activeContextMenu, *slice, active);
        markSlice(menus_.lockedShortcutsMenu, *slice, locked);
        markSlice(menus_.lockedContextMenu, *slice, locked);
        markSlice(menus_.transmitShortcutsMenu, *slice, transmit);
        markSlice(menus_.transmitContextMenu, *slice, transmit);
    }
    const auto radio = facetOf<RadioState>(session_->radio());
    // Add Slice needs a RadioState facet that reports at least one free slice. An unreported count
    // reads as 0 and disables the item.
    menus_.vfoAddMenuItem->setEnabled(radio && radio->availableSlices().value_or(0) > 0);
    const bool a = session_->slice(0) != nullptr;
    const bool b = session_->slice(1) != nullptr;
    // Swapping, copying and toggling need slices A and B; the slice sub-menus either.
    for (MenuItem* item : {menus_.swapVFOsMenuItem, menus_.setVFOBequalsVFOAMenuItem,
                           menus_.setVFOAequalsVFOBMenuItem, menus_.toggleActiveVFOsMenuItem,
                           menus_.toggleVFOTransmitMenuItem}) {
        item->setEnabled(a && b);
    }
    for (MenuItem* item :
         {menus_.activeShortcutsMenu, menus_.lockedShortcutsMenu, menus_.transmitShortcutsMenu}) {
        // Only the slice-menu holders change here. The contextual copies keep the enabling that
        // loadSlicePopup set.
        item->setEnabled(a || b);
    }
    const std::string band = session_->focusedPanBand();
    // The title is set even when no band is known. The item is then disabled, as it also is with
    // no slices.
    menus_.centerShortcutsMenu->setTitle(fmt::format("Center {}M Panadapter over", band));
    menus_.centerShortcutsMenu->setEnabled(!band.empty() && !session_->slices().empty());
}

void SliceMenuActions::adjustPanafallMenu() {
    const auto radio = facetOf<RadioState>(session_->radio());
    const int shown = session_->panCount();
    // Adding needs at least one free panadapter reported and fewer shown than kPanadapters.
    // Removing needs only one shown, even without a RadioState facet.
    menus_.panafallAddMenuItem->setEnabled(
        radio && radio->availablePanadapters().value_or(0) >= 1 && shown < kPanadapters);
    menus_.panafallRemoveMenuItem->setEnabled(shown > 0);
}

void SliceMenuActions::activeSubMenuChanged(int sliceNumber) {
    if (const auto slice = session_->slice(sliceNumber)) {
        // This always sets the flag true, so choosing the slice that is already active changes
        // nothing here.
        slice->setSliceActive(true);
    }
}

void SliceMenuActions::lockedSubMenuChanged(int sliceNumber) {
    if (const auto slice = session_->slice(sliceNumber)) {
        // Lock is the only sub-menu that toggles. An unreported lock reads as false, so the first
        // choice locks the slice.
        slice->setSliceLocked(!slice->sliceLocked().value_or(false));
    }
}

void SliceMenuActions::transmitSubMenuChanged(int sliceNumber) {
    if (const auto slice = session_->slice(sliceNumber)) {
        slice->setSliceTxEnabled(true);
    }
}

void SliceMenuActions::centerViewOnVFO(int sliceNumber) {
    const auto slice = session_->slice(sliceNumber);
    if (!slice) {
        log("centerViewOnVFO:no slice {}", sliceNumber);
        beep();
        return;
    }
    const auto pan = session_->panUnderHud();
    if (!pan) {
        log("centerViewOnVFO:no hudOverPanafall for slice {}", sliceNumber);
        beep();
        return;
    }
    // The frequency string is parsed and narrowed to float, the same way copySlice centres the
    // pan.
    pan->setCenter(static_cast<float>(strings::doubleValue(slice->sliceFrequency().value_or(""))));
}

void SliceMenuActions::contextModeSettingSubMenuChanged(int sliceNumber, const std::string& mode) {
    const auto slice = session_->slice(sliceNumber);
    if (!slice) {
        log("contextModeSettingSubMenuChanged:no slice {}", sliceNumber);
        beep();
        return;
    }
    slice->setSliceMode(mode);
}

void SliceMenuActions::showModeMenus(int panel, const std::string& mode) {
    // A panel outside contextModeSubMenuItems is ignored, and so is a panel whose holder has no
    // sub-menu yet.
    if (panel < 0 || panel >= int(menus_.contextModeSubMenuItems.size())) {
        return;
    }
    if (Menu* modes = menus_.contextModeSubMenuItems[std::size_t(panel)]->submenu()) {
        for (int i = 0; i < modes->numberOfItems(); ++i) {
            if (MenuItem* item = modes->itemAtIndex(i)) {
                // Every item is rewritten: only titles equal to the mode are checked, and a mode
                // matching no title clears every mark.
                item->setState(item->title() == mode);
            }
        }
    }
}

}  // namespace vm
