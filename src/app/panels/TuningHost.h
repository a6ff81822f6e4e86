#pragma once
// What the main window's tuning controls need from the application beyond the session's slices and
// pans: a way to have the radio make slice A or B when this client lacks it, the band stacks and
// their editor and the VFO steppers' tuning. The app controller implements
// it; tests implement it in a few lines. Main thread only.
#include "app/control/MasterVolumeHost.h"

#include <memory>
#include <string>

namespace vm {

class BandStacks;
class Slice;

// The volume stepper drives the master volume.
class TuningHost : public MasterVolumeHost {
public:
    virtual ~TuningHost() = default;

    // Asks the radio, when the client has no slice of the number (0 for A, 1 for B), to make it.
    virtual bool needDoroVFO(int vfo) = 0;

    // --- The band buttons: the stacks of every band.
    virtual BandStacks& bandStackStore() = 0;
    // The band-stack editor opened on a band's stack ("20M").
    virtual void editBandStack(const std::string& band) = 0;

    // --- The VFO steppers: a slice moved by a step in Hz (a tenth of it in the narrow modes,
    // never a locked slice), and the step of one click for the modifier keys held now.
    virtual void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) = 0;
    virtual double getFrequencyKeyModifier() const = 0;
};

}  // namespace vm
