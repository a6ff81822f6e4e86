#pragma once
// Whether the program writes its debug lines: the operator's debug switch, which rooms read before
// each line they would add to the log. Main thread only.

namespace vm {

class DebugSwitch {
public:
    virtual ~DebugSwitch() = default;
    virtual bool debugEnabled() const = 0;
};

}  // namespace vm
