#pragma once
// The program as the panadapter and waterfall views see it: the session's slices and pans, the
// rooms the views' actions go to and the controller's state, each handed over as it exists. The
// views hold it by reference; the rooms own it and it outlives them. Main thread only.
//
// Highlighting a notch filter goes to the TNF window's room, the VFO swaps to the slice menu's
// room, and the window layout calls to the panadapter of the view or pan index.
#include "display/views/DisplayController.h"
#include "radio/ClientLimits.h"
#include "session/ClientSession.h"

#include <array>
#include <memory>

namespace vm {

struct ShellState;
class DebugSwitch;
class FineTuning;
class PanadapterController;
class PanadapterPrefsPage;
class RadioControlsController;
class SiblingBridge;
class SliceMenuActions;
class TnfPanel;
class TnfWindowController;
class UserMemoryController;

class AppDisplayController : public DisplayController {
public:
    using Panadapters = std::array<std::shared_ptr<PanadapterController>, kPanadapters>;

    // What stands before the views: the session, the debug switch, the Panadapters tab, the
    // panadapters (the rooms', which outlive this) and the controller's state.
    AppDisplayController(std::shared_ptr<const ClientSession> session,
                         std::weak_ptr<const DebugSwitch> debug, const PanadapterPrefsPage& page,
                         const Panadapters& panadapters, ShellState& state)
        : session_(std::move(session)),
          debug_(std::move(debug)),
          page_(page),
          panadapters_(panadapters),
          state_(state) {}
    AppDisplayController(const AppDisplayController&) = delete;
    AppDisplayController& operator=(const AppDisplayController&) = delete;

    // The rooms made after the views, handed over once they exist; until then what they answer
    // is empty and what goes to them does nothing.
    struct MadeLater {
        std::weak_ptr<const RadioControlsController> radioControls;
        std::weak_ptr<const UserMemoryController> userMemories;
        std::weak_ptr<TnfWindowController> tnfWindow;
        TnfPanel* tnfPanel = nullptr;
        std::weak_ptr<SliceMenuActions> sliceMenu;
        std::weak_ptr<FineTuning> fineTuning;
    };
    void readFrom(MadeLater later) { later_ = std::move(later); }
    // The sibling applications' spots and band plan, once the bridge exists.
    void tellSiblings(std::weak_ptr<const SiblingBridge> siblings) {
        siblings_ = std::move(siblings);
    }

    bool radioStartupComplete() const override;
    std::shared_ptr<Radio> openRadio() const override;
    std::vector<std::shared_ptr<Slice>> doroSlices() const override;
    bool debug() const override;
    bool doroInTransmit() const override;
    void setLastPanMouseEntered(PanAdapterView* view) override;

    bool memoryShowOn() const override;
    bool trvlSpotsOn() const override;
    bool radioSpotsOn() const override;
    std::vector<std::shared_ptr<MemorySlot>> userMemories() const override;
    std::vector<std::shared_ptr<PanSpotObject>> localSpots() const override;
    bool loadingSpots() const override;
    std::vector<double> bandLowerEdges() const override;
    std::vector<double> bandUpperEdges() const override;
    bool loadingBandEdges() const override;
    bool isTrvlRunning() const override;
    std::string focusedPanBand() const override;

    std::shared_ptr<Slice> getSlice(int number) const override;
    std::shared_ptr<Slice> closestSlice(double mhz) const override;
    std::shared_ptr<Slice> centerSliceInPan(const Panafall& pan) const override;
    double frequencyOutSidePanadapter(const Panafall& pan, double mhz) const override;

    void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) override;
    void highlightTnf(const TNF& tnf, bool openPanel) override;
    void reloadTnfTable() override;
    void swapVFOs() override;
    void setVFOBequalsVFOA() override;
    void setVFOAequalsVFOB() override;

    void adjustPanadapterViews(PanAdapterView* view) override;
    void dragPanadapterViews(PanAdapterView* view, double percent) override;
    void viewSliderMoved(int pan) override;
    void viewSliderDoneMoving(int pan) override;

private:
    // The panadapter that holds the view, or the one of pan index 0 to 3; none for another.
    PanadapterController* panadapterOf(const PanAdapterView* view) const;
    PanadapterController* panadapterAt(int pan) const;

    const std::shared_ptr<const ClientSession> session_;
    const std::weak_ptr<const DebugSwitch> debug_;
    const PanadapterPrefsPage& page_;
    const Panadapters& panadapters_;
    ShellState& state_;
    MadeLater later_;
    std::weak_ptr<const SiblingBridge> siblings_;
};

}  // namespace vm
