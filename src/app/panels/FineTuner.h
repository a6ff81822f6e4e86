#pragma once
// Fine tuning of a slice by a step in hertz, as the VFO steppers, the display views and the knob
// ask for it, with the step of one click for the modifier keys held now. The controller's fine
// tuning answers; tests answer in a few lines. Main thread only.
#include <memory>

namespace vm {

class Slice;

class FineTuner {
public:
    virtual ~FineTuner() = default;

    // The slice moves by the step (a tenth of it in the narrow modes, never a locked slice).
    virtual void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) = 0;
    virtual double getFrequencyKeyModifier() const = 0;
};

}  // namespace vm
