#pragma once
// The four panadapter views on screen, as what lies outside them reaches them all at once: a pan
// centred on request, whether one is being dragged, all drawn anew, and the views' heartbeat with
// their waterfalls' a third of a second later. Main thread only.
#include "app/control/PanViews.h"
#include "app/shell/PanViewsHeartBeat.h"
#include "radio/ClientLimits.h"

#include <array>
#include <memory>

namespace vm {

class ClientSession;
class DebugSwitch;
class PanadapterController;
class TransmitState;

class PanadapterViews : public PanViews, public PanViewsHeartBeat {
public:
    using Panadapters = std::array<std::shared_ptr<PanadapterController>, kPanadapters>;

    // `panadapters` are the controller's, which outlive this; the heartbeat shows whether the
    // station transmits as `transmit` says.
    PanadapterViews(std::shared_ptr<const ClientSession> session,
                    std::weak_ptr<const DebugSwitch> debug,
                    std::weak_ptr<const TransmitState> transmit, const Panadapters& panadapters);

    void centerPan(const std::string& streamId, double mhz) override;
    bool panadapterDragging() const override;
    void spotsChanged() override;
    void panViewsHeartBeat(bool connected) override;

private:
    const std::shared_ptr<const ClientSession> session_;
    const std::weak_ptr<const DebugSwitch> debug_;
    const std::weak_ptr<const TransmitState> transmit_;
    const Panadapters& panadapters_;
};

}  // namespace vm
