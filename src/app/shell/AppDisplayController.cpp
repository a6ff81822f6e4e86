/*
 * Answers the panadapter and waterfall views' questions and passes their actions on to the rooms.
 * Reads go straight to the session, the Panadapters preferences page and the shared shell state.
 * The rooms made after the views, and the sibling bridge, are held weakly: each call locks its
 * pointer and answers empty or false, or does nothing, while that room is missing or gone.
 * Window-layout calls find their PanadapterController by the view's pointer or by pan index, and
 * are dropped when neither matches.
 */
#include "app/shell/AppDisplayController.h"

#include "app/control/SiblingBridge.h"
#include "app/memory/TnfWindowController.h"
#include "app/memory/UserMemoryController.h"
#include "app/panels/PanadapterController.h"
#include "app/panels/RadioControlsController.h"
#include "app/panels/SliceMenuActions.h"
#include "app/shell/FineTuning.h"
#include "app/shell/ShellState.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/TnfPanel.h"
#include "display/Panafall.h"
#include "lookups/SliceLookups.h"
#include "platform/core/DebugSwitch.h"
#include "radio/ClientLimits.h"

namespace vm {

namespace {

// Packs the pan for the lookups; a missing centre or bandwidth counts as 0.
lookups::PanSpan span(const Panafall& pan) {
    return {pan.center().value_or(0), pan.bandwidth().value_or(0), pan.streamId()};
}

// The numbers of an archived list of band edges; entries of another kind are skipped.
std::vector<double> megahertz(const ArchiveArray& edges) {
    // Doubles are kept and 64-bit integers widened, so an edge archived as 14 becomes 14.0;
    // entries of any other kind are skipped, so the result can be shorter than the archive.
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
std::shared_ptr<Radio> AppDisplayController::openRadio() const { return session_->radio(); }
std::vector<std::shared_ptr<Slice>> AppDisplayController::doroSlices() const {
    return session_->slices();
}
// The switch is held weakly; debugOn decides what a switch that is gone reads as.
bool AppDisplayController::debug() const { return debugOn(debug_); }
// False until the radio controls room is handed over, and again once it is gone.
bool AppDisplayController::doroInTransmit() const {
    const auto controls = later_.radioControls.lock();
    return controls && controls->doroInTransmit();
}
void AppDisplayController::setLastPanMouseEntered(PanAdapterView* view) {
    state_.lastPanMouseEntered = view;
}

bool AppDisplayController::memoryShowOn() const { return page_.memoryShow(); }
bool AppDisplayController::trvlSpotsOn() const { return page_.trvlSpots(); }
bool AppDisplayController::radioSpotsOn() const { return page_.radioSpots(); }
std::vector<std::shared_ptr<MemorySlot>> AppDisplayController::userMemories() const {
    // An empty list until the memory room exists.
    const auto memories = later_.userMemories.lock();
    return memories ? memories->userMemories : std::vector<std::shared_ptr<MemorySlot>>{};
}
std::vector<std::shared_ptr<PanSpotObject>> AppDisplayController::localSpots() const {
    // Each sibling read locks the bridge anew, so a bridge torn down between calls answers empty
    // or false rather than failing.
    const auto siblings = siblings_.lock();
    return siblings ? siblings->localSpots() : std::vector<std::shared_ptr<PanSpotObject>>{};
}
bool AppDisplayController::loadingSpots() const {
    const auto siblings = siblings_.lock();
    return siblings && siblings->loadingSpots();
}
std::vector<double> AppDisplayController::bandLowerEdges() const {
    const auto siblings = siblings_.lock();
    return siblings ? megahertz(siblings->bandLowerEdges()) : std::vector<double>{};
}
std::vector<double> AppDisplayController::bandUpperEdges() const {
    const auto siblings = siblings_.lock();
    return siblings ? megahertz(siblings->bandUpperEdges()) : std::vector<double>{};
}
bool AppDisplayController::loadingBandEdges() const {
    const auto siblings = siblings_.lock();
    return siblings && siblings->loadingBandEdges();
}
bool AppDisplayController::isTrvlRunning() const {
    const auto siblings = siblings_.lock();
    return siblings && siblings->isTrvlRunning();
}

// The band of the pan the pointer last entered is not tracked yet: no pan is in focus.
std::string AppDisplayController::focusedPanBand() const { return session_->focusedPanBand(); }

// A number outside 0 to kSlicePanels-1, such as -1, returns null without asking the session.
std::shared_ptr<Slice> AppDisplayController::getSlice(int number) const {
    return number >= 0 && number < kSlicePanels ? session_->slice(number) : nullptr;
}
std::shared_ptr<Slice> AppDisplayController::closestSlice(double mhz) const {
    return session_->closestSlice(mhz);
}
std::shared_ptr<Slice> AppDisplayController::centerSliceInPan(const Panafall& pan) const {
    return lookups::centerSliceInPan(session_->slices(), span(pan));
}
double AppDisplayController::frequencyOutSidePanadapter(const Panafall& pan, double mhz) const {
    return lookups::frequencyOutSidePanadapter(span(pan), mhz);
}

void AppDisplayController::fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) {
    if (const auto fineTuning = later_.fineTuning.lock()) {
        fineTuning->fineTuneHz(hz, slice);
    }
}
// Does nothing before the TNF window's room is handed over through readFrom.
void AppDisplayController::highlightTnf(const TNF& tnf, bool openPanel) {
    if (const auto tnfWindow = later_.tnfWindow.lock()) {
        tnfWindow->highlightTnf(tnf, openPanel);
    }
}
void AppDisplayController::reloadTnfTable() {
    // The panel is a plain pointer, not a weak one: only its null check guards the call.
    if (later_.tnfPanel) {
        later_.tnfPanel->tnfTable->reloadData();
    }
}
void AppDisplayController::swapVFOs() {
    if (const auto menu = later_.sliceMenu.lock()) {
        menu->swapVFOs();
    }
}
void AppDisplayController::setVFOBequalsVFOA() {
    if (const auto menu = later_.sliceMenu.lock()) {
        menu->setVFOBequalsVFOA();
    }
}
void AppDisplayController::setVFOAequalsVFOB() {
    if (const auto menu = later_.sliceMenu.lock()) {
        menu->setVFOAequalsVFOB();
    }
}

// Linear search over the panadapter slots: a null view or an empty slot never matches, and the
// first controller showing that view wins.
PanadapterController* AppDisplayController::panadapterOf(const PanAdapterView* view) const {
    for (const auto& panadapter : panadapters_) {
        if (view && panadapter && panadapter->panAdapterView == view) {
            return panadapter.get();
        }
    }
    return nullptr;
}

PanadapterController* AppDisplayController::panadapterAt(int pan) const {
    // The index check keeps std::array in bounds; a slot in range may still be empty, so the
    // result can be null as well.
    return pan >= 0 && pan < kPanadapters ? panadapters_[std::size_t(pan)].get() : nullptr;
}

void AppDisplayController::adjustPanadapterViews(PanAdapterView* view) {
    // Calls for a view no panadapter shows are dropped.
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
    // Slider moves for a pan index outside 0 to kPanadapters-1, or for an empty slot, are dropped.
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
