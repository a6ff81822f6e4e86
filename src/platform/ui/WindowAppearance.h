#pragma once
// The appearance the operator chose for the windows (light or dark), which an alert shown from a
// room takes so that it looks like the windows around it; none until a choice is known. Main
// thread only.
#include <QPalette>

#include <optional>

namespace vm {

class WindowAppearance {
public:
    virtual ~WindowAppearance() = default;
    virtual std::optional<QPalette> windowAppearance() const = 0;
};

}  // namespace vm
