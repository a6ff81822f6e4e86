#include "support/WindowManager.h"

#include "platform/core/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>

extern char** environ;

namespace vm::test {

namespace {

// A loaded machine gives the manager tens of seconds to take the screen.
constexpr auto kTakeOverTimeout = std::chrono::seconds(30);

// The manager has taken the screen once the root window names its check window.
bool managing() {
    const ProcessResult result =
        runProcess("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, Seconds(10));
    return result.exitCode == 0 && result.output.find("window id #") != std::string::npos;
}

}  // namespace

WindowManager::WindowManager() {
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
    const auto deadline = std::chrono::steady_clock::now() + kTakeOverTimeout;
    while (!managing()) {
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
