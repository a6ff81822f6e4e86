#pragma once
// A debug switch a test turns on and off, for the rooms that read one.
#include "platform/core/DebugSwitch.h"

namespace vm::test {

struct DebugSwitchStandIn : DebugSwitch {
    bool on = false;
    bool debugEnabled() const override { return on; }
};

}  // namespace vm::test
