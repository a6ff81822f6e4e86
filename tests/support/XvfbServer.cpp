/*
 * Starts Xvfb with -displayfd, so the server picks a free display itself and writes the number
 * into a pipe. It then reads that number back within kStartTimeout and keeps the child's pid so
 * end() can signal and reap it. The constructor leaves either display_ set or failure_ saying why
 * not. pid_ may be set while display_ is empty, so the destructor still ends a server that never
 * reported.
 */
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <vector>

extern char** environ;

namespace vm::test {

namespace {

// The server is given tens of seconds to come up on a loaded machine.
constexpr auto kStartTimeout = std::chrono::seconds(30);

}  // namespace

XvfbServer::XvfbServer(const std::string& screen) {
    int fds[2];
    if (::pipe(fds) != 0) {
        failure_ = "no pipe for -displayfd";
        return;
    }
    // The server writes the display number it chose into the pipe's write end, which it
    // inherits; the read end stays ours.
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", displayFd,   "-screen",
                                  "0",    screen,       "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        failure_ = "Xvfb cannot be started (scripts/deps.sh installs it)";
        return;
    }
    pid_ = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Reads one byte per ready poll until a newline, end of file or the deadline, and skips bytes
    // that are not digits. A read of 0 bytes means the server closed its end, and it also stops
    // the loop with number as far as it got.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait{fds[0], POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) {
            continue;
        }
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number += c;
        }
    }
    ::close(fds[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not say which display it took within 30 s";
        return;
    }
    // For example, a reported 1 gives ":1".
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() { end(); }

// waitpid blocks until the child has ended, so pid_ is zeroed only once the child is reaped. A
// later call, as from the destructor after an explicit end(), does nothing.
void XvfbServer::end(int signal) {
    if (pid_ > 0) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }
}

}  // namespace vm::test
