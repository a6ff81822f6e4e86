#pragma once
// The four panadapter views on screen, as what lies outside them reaches them all at once: a pan
// centred on request, whether one is being dragged, all drawn anew, and the views' heartbeat with
// their waterfalls' a third of a second later. Main thread only.
#include "app/control/PanViews.h"
#include "radio/ClientLimits.h"

#include <array>
#include <memory>

namespace vm {

class ClientSession;
class DebugSwitch;
class PanadapterController;

class PanadapterViews : public PanViews {
public:
    using Panadapters = std::array<std::shared_ptr<PanadapterController>, kPanadapters>;

    // `panadapters` are the controller's, which outlive this.
    PanadapterViews(std::shared_ptr<const ClientSession> session,
                    std::weak_ptr<const DebugSwitch> debug, const Panadapters& panadapters);

    void centerPan(const std::string& streamId, double mhz) override;
    bool panadapterDragging() const override;
    void spotsChanged() override;
    // Each view's own heartbeat, and 0.33 s later its waterfall's.
    void heartBeat(bool transmitting, bool connected);

private:
    const std::shared_ptr<const ClientSession> session_;
    const std::weak_ptr<const DebugSwitch> debug_;
    const Panadapters& panadapters_;
};

}  // namespace vm
