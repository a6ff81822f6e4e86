// How the controls learn of the session's slices and panadapters: slices 0 to 3 are bound to the
// slice panels A to D, whose controllers hold their managers; pans go to the panadapter windows
// (PanadapterWindows). A slice or pan outside those is listed but observed by nothing. The
// session controller lists them; the controls hear it from the session.
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"

#include "objects/Slice.h"

#include <algorithm>
#include <functional>

namespace vm {

void AppDelegate::subscribeToSession() {
    const auto self = shared_from_this();
    sessionEvents_ = rooms_.session->subscribe({
        .opened = whileAlive(self, &AppDelegate::sessionOpened),
        .closed = whileAlive(self, &AppDelegate::sessionClosed),
        .sliceAdded = whileAlive(self, &AppDelegate::sliceAdded),
        .sliceRemoved = whileAlive(self, &AppDelegate::adjustSliceControls),
        .sliceMadeActive = whileAlive(self, &AppDelegate::activeSliceFollowUp),
        .guiClientsChanged = whileAlive(self, &AppDelegate::clientListChangedNotification),
    });
    // The windows follow the pans after the controller, so that at a session's end they let
    // their pans go before it hears the end.
    rooms_.panadapterWindows->followSession();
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

}  // namespace vm
