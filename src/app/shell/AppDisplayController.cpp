#include "app/shell/AppDisplayController.h"

#include "app/control/SiblingBridge.h"
#include "app/memory/TnfWindowController.h"
#include "app/memory/UserMemoryController.h"
#include "app/panels/PanadapterController.h"
#include "app/panels/RadioControlsController.h"
#include "app/panels/SliceMenuActions.h"
#include "app/shell/FineTuning.h"
#include "app/shell/Rooms.h"
#include "app/shell/ShellState.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/TnfPanel.h"
#include "display/Panafall.h"
#include "lookups/SliceLookups.h"
#include "radio/ClientLimits.h"

namespace vm {

namespace {

lookups::PanSpan span(const Panafall& pan) {
    return {pan.center().value_or(0), pan.bandwidth().value_or(0), pan.streamId()};
}

// The numbers of an archived list of band edges; entries of another kind are skipped.
std::vector<double> megahertz(const ArchiveArray& edges) {
    std::vector<double> out;
    for (const ArchiveValue& edge : edges) {
        if (const double* real = edge.get<double>()) {
            out.push_back(*real);
        } else if (const std::int64_t* whole = edge.get<std::int64_t>()) {
            out.push_back(static_cast<double>(*whole));
        }
    }
    return out;
}

}  // namespace

bool AppDisplayController::radioStartupComplete() const { return state_.radioStartupComplete; }
std::shared_ptr<Radio> AppDisplayController::openRadio() const { return rooms_.session->radio(); }
std::vector<std::shared_ptr<Slice>> AppDisplayController::doroSlices() const {
    return rooms_.session->slices();
}
bool AppDisplayController::debug() const { return rooms_.prefsWindow->radioPage().debugEnabled(); }
bool AppDisplayController::doroInTransmit() const {
    return rooms_.radioControls && rooms_.radioControls->doroInTransmit();
}
void AppDisplayController::setLastPanMouseEntered(PanAdapterView* view) {
    state_.lastPanMouseEntered = view;
}

bool AppDisplayController::memoryShowOn() const {
    return rooms_.prefsWindow->panadapterPage().memoryShow();
}
bool AppDisplayController::trvlSpotsOn() const {
    return rooms_.prefsWindow->panadapterPage().trvlSpots();
}
bool AppDisplayController::radioSpotsOn() const {
    return rooms_.prefsWindow->panadapterPage().radioSpots();
}
std::vector<std::shared_ptr<MemorySlot>> AppDisplayController::userMemories() const {
    return rooms_.userMemoryController ? rooms_.userMemoryController->userMemories
                                       : std::vector<std::shared_ptr<MemorySlot>>{};
}
std::vector<std::shared_ptr<PanSpotObject>> AppDisplayController::localSpots() const {
    return rooms_.siblingBridge->localSpots();
}
bool AppDisplayController::loadingSpots() const { return rooms_.siblingBridge->loadingSpots(); }
std::vector<double> AppDisplayController::bandLowerEdges() const {
    return megahertz(rooms_.siblingBridge->bandLowerEdges());
}
std::vector<double> AppDisplayController::bandUpperEdges() const {
    return megahertz(rooms_.siblingBridge->bandUpperEdges());
}
bool AppDisplayController::loadingBandEdges() const {
    return rooms_.siblingBridge->loadingBandEdges();
}
bool AppDisplayController::isTrvlRunning() const { return rooms_.siblingBridge->isTrvlRunning(); }

// The band of the pan the pointer last entered is not tracked yet: no pan is in focus.
std::string AppDisplayController::focusedPanBand() const {
    return rooms_.session->focusedPanBand();
}

std::shared_ptr<Slice> AppDisplayController::getSlice(int number) const {
    return number >= 0 && number < kSlicePanels ? rooms_.session->slice(number) : nullptr;
}
std::shared_ptr<Slice> AppDisplayController::closestSlice(double mhz) const {
    return rooms_.session->closestSlice(mhz);
}
std::shared_ptr<Slice> AppDisplayController::centerSliceInPan(const Panafall& pan) const {
    return lookups::centerSliceInPan(rooms_.session->slices(), span(pan));
}
double AppDisplayController::frequencyOutSidePanadapter(const Panafall& pan, double mhz) const {
    return lookups::frequencyOutSidePanadapter(span(pan), mhz);
}

void AppDisplayController::fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) {
    rooms_.fineTuning->fineTuneHz(hz, slice);
}
void AppDisplayController::highlightTnf(const TNF& tnf, bool openPanel) {
    if (rooms_.tnfWindowController) {
        rooms_.tnfWindowController->highlightTnf(tnf, openPanel);
    }
}
void AppDisplayController::reloadTnfTable() {
    if (rooms_.tnfPanel) {
        rooms_.tnfPanel->tnfTable->reloadData();
    }
}
void AppDisplayController::swapVFOs() { rooms_.sliceMenu->swapVFOs(); }
void AppDisplayController::setVFOBequalsVFOA() { rooms_.sliceMenu->setVFOBequalsVFOA(); }
void AppDisplayController::setVFOAequalsVFOB() { rooms_.sliceMenu->setVFOAequalsVFOB(); }

PanadapterController* AppDisplayController::panadapterOf(const PanAdapterView* view) const {
    for (const auto& panadapter : rooms_.panadapters) {
        if (view && panadapter && panadapter->panAdapterView == view) {
            return panadapter.get();
        }
    }
    return nullptr;
}

PanadapterController* AppDisplayController::panadapterAt(int pan) const {
    return pan >= 0 && pan < kPanadapters ? rooms_.panadapters[std::size_t(pan)].get() : nullptr;
}

void AppDisplayController::adjustPanadapterViews(PanAdapterView* view) {
    if (PanadapterController* panadapter = panadapterOf(view)) {
        panadapter->adjustPanadapterViews();
    }
}
void AppDisplayController::dragPanadapterViews(PanAdapterView* view, double percent) {
    if (PanadapterController* panadapter = panadapterOf(view)) {
        panadapter->dragPanadapterViews(percent);
    }
}
void AppDisplayController::viewSliderMoved(int pan) {
    if (PanadapterController* panadapter = panadapterAt(pan)) {
        panadapter->viewSliderMoved();
    }
}
void AppDisplayController::viewSliderDoneMoving(int pan) {
    if (PanadapterController* panadapter = panadapterAt(pan)) {
        panadapter->viewSliderDoneMoving();
    }
}

}  // namespace vm
