#pragma once
// The main window's VFO controls and the heads-up RIT and XIT switches as the slice panels keep
// them in step with their slices: the active and the alternate slice's frequency, mode and title,
// the split pop-up, and the time of the last tuning. The tuning room owns the controls and
// implements it; tests implement it in a few lines. Main thread only.
#include <memory>

namespace vm {

class Slice;

class VfoDisplay {
public:
    virtual ~VfoDisplay() = default;

    // The slice's frequency changed: the VFO fields follow it (after the handler has returned)
    // when it is the active or the alternate slice, and the time of the last tuning is now.
    virtual void sliceTuned(const std::shared_ptr<Slice>& slice) = 0;
    // The VFO mode pop-up shows the active slice's mode.
    virtual void showActiveMode() = 0;
    // The slice became active or inactive: the VFO controls show the active and the alternate
    // slice.
    virtual void activeSliceChanged(const std::shared_ptr<Slice>& slice) = 0;
    // A slice's transmit flag changed: the split pop-up follows.
    virtual void adjustSplitControls() = 0;
    // The heads-up RIT and XIT switches of the active slice.
    virtual void showHudRit(bool on) = 0;
    virtual void showHudXit(bool on) = 0;
};

}  // namespace vm
