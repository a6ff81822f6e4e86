#pragma once
// The operator's debug check box as the rooms read it: on, their handlers write their debug
// lines. The Radio preferences page owns the check box and answers; tests answer in a line.
// Main thread only.
namespace vm {

class DebugSwitch {
public:
    virtual ~DebugSwitch() = default;

    virtual bool debugEnabled() const = 0;
};

}  // namespace vm
