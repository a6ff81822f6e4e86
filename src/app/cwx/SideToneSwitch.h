#pragma once
// The local side tone as the radio's CW controls drive it while remote audio is on: opened or
// closed with the radio's side-tone switch, and its pitch, speed and gain taken again when a CW
// slider moves. The CWX room owns the side tone and implements it; tests implement it in a few
// lines. Main thread only.
namespace vm {

class SideToneSwitch {
public:
    virtual ~SideToneSwitch() = default;

    virtual void openCloseSideTone(bool on) = 0;
    virtual void sideToneParametersChanged() = 0;
};

}  // namespace vm
