#pragma once
// What the TNF window needs from outside beyond the session's radio and panadapters: the frequency
// under the mouse in the panadapter it last entered, and the alerts' appearance. The application's
// controller implements it. Main thread only.
#include <QPalette>

#include <optional>

namespace vm {

class TnfHost {
public:
    virtual ~TnfHost() = default;

    // MHz; nothing when there is no such panadapter.
    virtual std::optional<double> mouseMHzOfLastPanEntered() const = 0;
    virtual std::optional<QPalette> windowAppearance() const = 0;
};

}  // namespace vm
