#include "support/WindowManager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

namespace vm::test {

namespace {

// A loaded machine gives the manager tens of seconds to take the screen.
constexpr auto kTakeOverTimeout = std::chrono::seconds(30);

// The window that owns the screen's window-manager selection (WM_S<screen>), none without a
// manager. A manager takes it when it takes the screen; the server gives it up as soon as the
// manager's connection ends. (The root's _NET_SUPPORTING_WM_CHECK would not do: it stays behind
// naming a destroyed window after a manager has ended, and so says nothing of the next one.)
class ManagerSelection {
public:
    ManagerSelection() {
        int screen = 0;
        connection_ = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        const std::string name = "WM_S" + std::to_string(screen);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.c_str()),
            nullptr);
        if (atom) {
            atom_ = atom->atom;
            std::free(atom);
        }
    }
    ~ManagerSelection() { xcb_disconnect(connection_); }
    ManagerSelection(const ManagerSelection&) = delete;
    ManagerSelection& operator=(const ManagerSelection&) = delete;

    bool usable() const { return atom_ != XCB_ATOM_NONE; }
    xcb_window_t owner() const {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, atom_), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
        std::free(reply);
        return owner;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
};

// Asks the server every few milliseconds until `done` or the deadline; whether it came.
bool pollUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

WindowManager::WindowManager() {
    const ManagerSelection selection;
    if (!selection.usable()) {
        failure_ = "the X server of DISPLAY cannot be asked for its window manager";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kTakeOverTimeout;
    // A manager of an earlier test is gone only once the server has let go of its selection.
    if (!pollUntil([&] { return selection.owner() == XCB_NONE; }, deadline)) {
        failure_ = "another window manager still holds the screen after 30 s";
        return;
    }
    char program[] = "openbox";
    char* argv[] = {program, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        failure_ = "openbox cannot be started (scripts/deps.sh installs it)";
        return;
    }
    pid_ = pid;
    while (selection.owner() == XCB_NONE) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            failure_ = "openbox ended at start";
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            failure_ = "openbox did not take the screen within 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace vm::test
