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
    for (std::size_t i = 0; i < slicePanelControllers.size(); ++i) {
        if (const auto& panel = slicePanelControllers[i]) {
            panel->adjustSliceControls();
            const bool exists = session->slice(int(i)) != nullptr;
            memoryPanel->rxAntPopups[i]->setEnabled(exists);
            memoryPanel->txAntPopups[i]->setEnabled(exists);
        }
    }
}

// What acts on the radio's slices and panadapters needs a radio: the slice panels, the pans'
// controls, the tuning controls and the menu items of the radio are disabled when a session ends
// and come back with the next.
void AppDelegate::adjustSessionControls() {
    const bool open = session->radio() != nullptr;
    adjustSliceControls();
    sliceMenu->adjustVFOMenu();
    sliceMenu->adjustPanafallMenu();
    panadapterWindows->adjustControls();
    tuning->adjustTuningControls(open);
    for (MenuItem* item : {menus->disconnectMenuItem, menus->cwxMenuItem, menus->memoryMenuItem,
                           menus->tnfMenuItem, menus->tnfAddContextMenuItem}) {
        item->setEnabled(open);
    }
}

}  // namespace vm
