#pragma once
// The panadapter views' heartbeat, which the controller's heartbeat timer drives a third of a
// second after its own tick. The panadapter views implement it; tests implement it in a line.
// Main thread only.
namespace vm {

class PanViewsHeartBeat {
public:
    virtual ~PanViewsHeartBeat() = default;

    // Each view's own heartbeat (whether the radio is connected as this client's GUI), and
    // 0.33 s later its waterfall's.
    virtual void panViewsHeartBeat(bool connected) = 0;
};

}  // namespace vm
