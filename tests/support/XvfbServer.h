#pragma once
// An X server of the test's own (Xvfb) on the first display number that is free, so that tests
// running at the same time never share one. The server ends with the object.
#include <csignal>
#include <string>

namespace vm::test {

class XvfbServer {
public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit XvfbServer(const std::string& screen = "1366x768x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool started() const { return pid_ > 0 && !display_.empty(); }
    // ":<n>", for DISPLAY.
    const std::string& display() const { return display_; }
    const std::string& failure() const { return failure_; }
    // Ends the server now, as a crash, a restart or the end of the desktop session ends it (the
    // connections of the programs on it break): by `signal` (SIGTERM, or SIGKILL as a crash).
    void end(int signal = SIGTERM);

private:
    std::string display_;
    std::string failure_;
    int pid_ = 0;
};

}  // namespace vm::test
