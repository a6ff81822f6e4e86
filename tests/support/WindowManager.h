#pragma once
// A window manager (openbox) on the X server of the test's DISPLAY, for the tests that look at
// windows as a desktop frames and places them. It manages every window mapped after the
// constructor returns; it ends with the object and gives the windows back to the bare server.
#include <string>

namespace vm::test {

class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool started() const { return pid_ > 0 && failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // Returns true once the manager has handled every request the X server passed it before the
    // call (a raise, an activation asked for by a program whose requests the server has handled),
    // false when it does not answer within tens of seconds: it asks the manager for the frame
    // extents of an unmapped window of the test's own, which the manager answers in the order it
    // takes its requests.
    bool caughtUp() const;

private:
    std::string failure_;
    int pid_ = 0;
};

}  // namespace vm::test
