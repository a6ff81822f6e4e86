// Groups of controls brought into line with the slices and panadapters there are: the app
// controller hands each group to the room that holds its controls.
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"

#include "app/panels/SliceMenuActions.h"
#include "app/panels/SlicePanelController.h"
#include "app/panels/TuningController.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"

namespace vm {

void AppDelegate::adjustSliceControls() {
    for (std::size_t i = 0; i < rooms_.slicePanelControllers.size(); ++i) {
        if (const auto& panel = rooms_.slicePanelControllers[i]) {
            panel->adjustSliceControls();
            const bool exists = rooms_.session->slice(int(i)) != nullptr;
            rooms_.memoryPanel->rxAntPopups[i]->setEnabled(exists);
            rooms_.memoryPanel->txAntPopups[i]->setEnabled(exists);
        }
    }
}

// What acts on the radio's slices and panadapters needs a radio: the slice panels, the pans'
// controls, the tuning controls and the menu items of the radio are disabled when a session ends
// and come back with the next.
void AppDelegate::adjustSessionControls() {
    const bool open = rooms_.session->radio() != nullptr;
    adjustSliceControls();
    rooms_.sliceMenu->adjustVFOMenu();
    rooms_.sliceMenu->adjustPanafallMenu();
    rooms_.panadapterWindows->adjustControls();
    rooms_.tuning->adjustTuningControls(open);
    for (MenuItem* item :
         {rooms_.menus->disconnectMenuItem, rooms_.menus->cwxMenuItem, rooms_.menus->memoryMenuItem,
          rooms_.menus->tnfMenuItem, rooms_.menus->tnfAddContextMenuItem}) {
        item->setEnabled(open);
    }
}

}  // namespace vm
