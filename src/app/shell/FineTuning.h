#pragma once
// Fine tuning of a slice by a step in hertz, from the VFO steppers, the display views' wheel and
// keys and the tuning knob: a tenth of the step in CW, RTTY and DIGU, never a locked slice. The
// panadapter that showed the slice follows when the new frequency leaves it (its views scroll
// while it recentres), and the sibling applications hear of the step. Main thread only.
#include "app/panels/FineTuner.h"
#include "radio/ClientLimits.h"

#include <array>
#include <memory>

namespace vm {

class ClientSession;
class DebugSwitch;
class PanadapterController;
class SiblingBridge;

class FineTuning : public FineTuner {
public:
    using Panadapters = std::array<std::shared_ptr<PanadapterController>, kPanadapters>;

    // `panadapters` (the controller's, which outlive this) are looked through for the one that
    // shows the slice's pan.
    FineTuning(std::shared_ptr<const ClientSession> session, std::weak_ptr<const DebugSwitch> debug,
               const Panadapters& panadapters);

    // The sibling bridge told of each step; none until it is given.
    void tellSiblings(std::weak_ptr<SiblingBridge> siblings);

    void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) override;
    double getFrequencyKeyModifier() const override;

private:
    const std::shared_ptr<const ClientSession> session_;
    const std::weak_ptr<const DebugSwitch> debug_;
    const Panadapters& panadapters_;
    std::weak_ptr<SiblingBridge> siblings_;
};

}  // namespace vm
