// What a slice panel follows of the session: a slice of the panel's number bound as the session
// lists it, with its antennas (the memory window's too), the controls it offers, its panadapter's
// name, its mode menus and then its filter preset (the mode menus refill the filter pop-up); the
// binding released as the slice goes or the session ends; the panadapter's name again as pans
// come and go (a slice reported before its panadapter is named once the panadapter comes).
#include "app/panels/SlicePanelController.h"

#include "objects/Slice.h"
#include "session/ClientSession.h"

namespace vm {

void SlicePanelController::followSession() {
    const auto self = shared_from_this();
    sessionEvents_ = session_->subscribe({
        .closing = whileAlive(self, &SlicePanelController::unbind),
        .sliceAdded = whileAlive(self, &SlicePanelController::sliceAdded),
        .sliceRemoved = whileAlive(self, &SlicePanelController::sliceRemoved),
        .panAdded = whileAlive(self, &SlicePanelController::showSlicePan),
        .panRemoved = whileAlive(self, &SlicePanelController::showSlicePan),
    });
}

void SlicePanelController::sliceAdded(const std::shared_ptr<Slice>& slice) {
    if (slice->thisSliceNumber() != index_) {
        return;
    }
    loadAntennas(slice);
    bind(slice);
    slicePanOwnerText(slice);
    adjustSliceControls();
    updateModeMenus(slice);
    setPresetPopupBasedOnFilter(slice);
}

void SlicePanelController::sliceRemoved(const std::shared_ptr<Slice>& slice) {
    if (slice->thisSliceNumber() != index_) {
        return;
    }
    unbind();
    adjustSliceControls();
}

void SlicePanelController::showSlicePan() {
    if (const auto slice = session_->slice(index_)) {
        slicePanOwnerText(slice);
    }
}

}  // namespace vm
