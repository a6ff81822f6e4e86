#pragma once
// Told of each new bar of the heads-up S-meter (0 to 32): the sibling bridge passes it to the
// satellite tracker while the tracker runs. Main thread only.
namespace vm {

class SMeterBarListener {
public:
    virtual ~SMeterBarListener() = default;

    virtual void sMeterBarChanged(int bar) = 0;
};

}  // namespace vm
