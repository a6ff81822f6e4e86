// What the tuning controls follow of the session: the VFO slice pop-up and the split controls as
// this client's slices come and go, the mode pop-up filled from the first slice's modes, the
// alternate fields emptied when the alternate slice goes, and nothing of a radio shown once the
// session has ended: no slice, frequency, mode, split or band.
#include "app/panels/TuningController.h"

#include "app/windows/MainControlsBar.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "session/ClientSession.h"

#include <algorithm>

namespace vm {

void TuningController::followSession() {
    const auto self = shared_from_this();
    sessionEvents_ = session_->subscribe({
        .closed = whileAlive(self, &TuningController::sessionClosed),
        .sliceAdded = whileAlive(self, &TuningController::sliceAdded),
        .sliceRemoved = whileAlive(self, &TuningController::sliceRemoved),
    });
}

void TuningController::sliceAdded(const std::shared_ptr<Slice>& slice) {
    if (controls_.vfo_mode->numberOfItems() == 0) {
        for (const auto& mode : slice->modeList().value_or(TextList{})) {
            controls_.vfo_mode->addItem(QString::fromStdString(mode));
        }
    }
    loadSliceTitles();
    adjustSplitControls();
}

void TuningController::sliceRemoved(const std::shared_ptr<Slice>& slice) {
    // The alternate slice was the first inactive one before this one left.
    std::vector<std::shared_ptr<Slice>> before = session_->slices();
    before.push_back(slice);
    std::stable_sort(before.begin(), before.end(), [](const auto& a, const auto& b) {
        return a->thisSliceNumber() < b->thisSliceNumber();
    });
    if (slice == lookups::alternateVFO(before)) {
        controls_.vfo_alt_mhz->setDoubleValue(0.0);
        controls_.vfoAltText->setText(QString());
    }
    loadSliceTitles();
    adjustSplitControls();
}

void TuningController::sessionClosed() {
    loadSliceTitles();
    for (TextField* field : {controls_.vfo_mhz, controls_.vfo_alt_mhz}) {
        field->setStringValue({});
    }
    controls_.vfoAltText->setText(QString());
    // The next radio's slices bring their own modes.
    controls_.vfo_mode->clear();
    adjustSplitControls();
    adjustBandButtons(session_->focusedPanBand());
    showHudRit(false);
    showHudXit(false);
}

}  // namespace vm
