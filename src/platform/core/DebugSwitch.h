#pragma once
// Whether the program writes its debug lines: the operator's debug switch, which rooms read before
// each line they would add to the log. Main thread only.

#include <memory>

namespace vm {

class DebugSwitch {
public:
    virtual ~DebugSwitch() = default;
    virtual bool debugEnabled() const = 0;
};

// Whether a room's switch is there and on: a room made before its switch, or outliving it, writes
// no debug lines.
inline bool debugOn(const std::weak_ptr<const DebugSwitch>& debug) {
    const auto on = debug.lock();
    return on && on->debugEnabled();
}

}  // namespace vm
