#pragma once
// An X server of the test's own with a window manager, and the test's process set to draw there
// (DISPLAY, the xcb platform, no Wayland): the programs it starts show their windows on it, framed
// and placed as on a desktop.
#include "support/WindowManager.h"
#include "support/XvfbServer.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace vm::test {

class XvfbDesktop {
public:
    XvfbDesktop() {
        if (!xvfb_.started()) {
            return;
        }
        ::setenv("DISPLAY", xvfb_.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        windowManager_.emplace();
    }

    bool started() const { return windowManager_ && windowManager_->started(); }
    std::string failure() const {
        return !xvfb_.started() ? xvfb_.failure() : windowManager_->failure();
    }
    const XvfbServer& server() const { return xvfb_; }
    XvfbServer& server() { return xvfb_; }

private:
    XvfbServer xvfb_;
    std::optional<WindowManager> windowManager_;
};

}  // namespace vm::test
