/*
 * Spawns and supervises the processes of a private sound stack. The helpers spawn(), reaped() and
 * end() start processes with posix_spawnp, poll waitpid with WNOHANG, and escalate SIGTERM to
 * SIGKILL. start() points the environment at folders under root_ and starts a session bus.
 * startServers() then starts pipewire, wireplumber and pipewire-pulse, each checked ready through
 * run() of a client before the next starts. children_ keeps them in start order so stop() can end
 * them in reverse, and fail() adds the servers' logs to error_.
 */
#include "support/pipewire/PrivatePipeWire.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vm::test {

namespace {

using namespace std::chrono_literals;

// Starts `argv` with standard output and error into `log` (none: a pipe read by the caller).
pid_t spawn(const std::vector<std::string>& command, const std::string& log, int* readEnd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int pipeFds[2] = {-1, -1};
    // With a pipe, both output streams go into its write end; the pipe's own descriptors are
    // close-on-exec, so the child keeps only the copies on 1 and 2.
    if (readEnd) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    } else {
        // Appending keeps one log across restarts of the same program.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    std::vector<char*> argv;
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that reads see end of file once the child's copies are
    // gone.
    if (readEnd) {
        ::close(pipeFds[1]);
        *readEnd = pipeFds[0];
    }
    return error == 0 ? pid : -1;
}

// Waits up to `timeout` for the child to end; true when it has (it is reaped).
bool reaped(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The do-while checks at least once, even for a zero timeout, and then polls every 5 ms.
    do {
        int waited = 0;
        if (::waitpid(pid, &waited, WNOHANG) == pid) {
            if (status) {
                *status = waited;
            }
            return true;
        }
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void end(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    // A process that ignores SIGTERM for 5 s is killed, and the second wait reaps it.
    if (!reaped(pid, 5s)) {
        ::kill(pid, SIGKILL);
        reaped(pid, 5s);
    }
}

}  // namespace

PrivatePipeWire::PrivatePipeWire(std::filesystem::path root) : root_(std::move(root)) {}

PrivatePipeWire::~PrivatePipeWire() { stop(); }

PrivatePipeWire::Output PrivatePipeWire::run(const std::vector<std::string>& command) {
    Output output;
    int readEnd = -1;
    const pid_t pid = spawn(command, {}, &readEnd);
    if (pid < 0) {
        output.text = command.front() + " cannot be started";
        return output;
    }
    // The clients print little; the pipe is drained once they end, or given up after kWait.
    ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    int status = 0;
    std::array<char, 4096> buffer{};
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // Each pass waits up to 20 ms for the end and then drains what is there, so the pass that
        // sees the end still collects the last output.
        ended = reaped(pid, 20ms, &status);
        for (ssize_t n; (n = ::read(readEnd, buffer.data(), buffer.size())) > 0;) {
            output.text.append(buffer.data(), std::size_t(n));
        }
    }
    ::close(readEnd);
    if (!ended) {
        // A client that outlives kWait is ended, and exitCode stays -1.
        end(pid);
        return output;
    }
    // A signal maps to 128 plus its number, as shells report it: SIGKILL gives 137.
    output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return output;
}

pid_t PrivatePipeWire::startClient(const std::vector<std::string>& command,
                                   const std::string& log) {
    return spawn(command, log, nullptr);
}

bool PrivatePipeWire::interrupt(pid_t pid) {
    ::kill(pid, SIGINT);
    if (reaped(pid, kWait)) {
        return true;
    }
    end(pid);
    return false;
}

bool PrivatePipeWire::waitForEnd(pid_t pid) {
    if (reaped(pid, kWait)) {
        return true;
    }
    end(pid);
    return false;
}

std::optional<unsigned> PrivatePipeWire::nodeId(const std::string& name) {
    // "\tid 45, type PipeWire:Interface:Node/3" and then the node's properties, one a line.
    const Output listed = run({"pw-cli", "ls", "Node"});
    std::istringstream lines(listed.text);
    std::optional<unsigned> current;
    for (std::string line; std::getline(lines, line);) {
        // A node's header line sets current, and its properties follow until the next header, so a
        // node.name match belongs to the latest id. For example, on "\tid 45, type ..." atoi stops
        // at the comma and gives 45.
        if (const auto at = line.find("id ");
            at != std::string::npos &&
            line.find("type PipeWire:Interface:Node") != std::string::npos) {
            current = unsigned(std::atoi(line.c_str() + at + 3));
        } else if (current && line.find("node.name = \"" + name + "\"") != std::string::npos) {
            return current;
        }
    }
    return std::nullopt;
}

bool PrivatePipeWire::waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    // done() is checked before the first sleep, so a condition that already holds returns at once.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool PrivatePipeWire::fail(const std::string& reason) {
    // Returns false so that callers can return fail(...) directly.
    error_ = reason + "\n" + logs();
    return false;
}

std::string PrivatePipeWire::logs() const {
    std::ostringstream text;
    for (const char* name : {"dbus", "pipewire", "wireplumber", "pipewire-pulse"}) {
        std::ifstream in(root_ / (std::string(name) + ".log"));
        text << "--- " << name << ".log\n" << in.rdbuf() << "\n";
    }
    return text.str();
}

bool PrivatePipeWire::start() {
    namespace fs = std::filesystem;
    const fs::path runtime = root_ / "run";
    std::error_code ignored;
    fs::create_directories(runtime, ignored);
    // Makes the runtime folder owner-only (0700). Errors are ignored here; a failure shows later
    // as a server that does not answer.
    fs::permissions(runtime, fs::perms::owner_all, ignored);
    fs::create_directories(root_ / "state", ignored);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    // Clears the variables that would lead clients to another server or bus before anything is
    // started.
    for (const char* name : {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PULSE_SERVER",
                             "PULSE_RUNTIME_PATH", "DBUS_SESSION_BUS_ADDRESS"}) {
        ::unsetenv(name);
    }
    // WirePlumber ends without a session bus: one of the test's own.
    const std::string busAddress = "unix:path=" + (runtime / "bus").string();
    // --fork lets the command end once the daemon runs, so run() returns. --print-pid=1 prints the
    // daemon's pid on standard output, and busPid_ is read from it.
    const Output bus = run({"dbus-daemon", "--session", "--fork", "--print-pid=1",
                            "--address=" + busAddress, "--nopidfile"});
    if (bus.exitCode != 0) {
        return fail("dbus-daemon did not start: " + bus.text);
    }
    busPid_ = pid_t(std::atoi(bus.text.c_str()));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    return startServers();
}

bool PrivatePipeWire::startServers() {
    // Each server must answer before the next starts; wireplumber and pipewire-pulse are clients
    // of pipewire.
    if (!startChild("pipewire", {}) || !waitUntil([&] { return serverReady(); })) {
        return fail("pipewire did not answer");
    }
    if (!startChild("wireplumber", {}) || !waitUntil([&] { return sessionManagerReady(); })) {
        return fail("wireplumber did not publish its \"default\" metadata");
    }
    if (!startChild("pipewire-pulse", {}) || !waitUntil([&] { return pulseReady(); })) {
        return fail("pipewire-pulse did not answer");
    }
    return true;
}

bool PrivatePipeWire::startChild(const std::string& program,
                                 const std::vector<std::string>& arguments) {
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Output goes to <root>/<program>.log, the files logs() reads.
    const pid_t pid = spawn(command, (root_ / (program + ".log")).string(), nullptr);
    if (pid < 0) {
        error_ = program + " cannot be started";
        return false;
    }
    children_.push_back({program, pid});
    return true;
}

bool PrivatePipeWire::stall(std::chrono::milliseconds length) {
    const auto server = std::find_if(children_.begin(), children_.end(),
                                     [](const Child& child) { return child.name == "pipewire"; });
    // Only the first child named pipewire is stopped, and the calling thread sleeps for length
    // meanwhile.
    if (server == children_.end() || ::kill(server->pid, SIGSTOP) != 0) {
        return false;
    }
    std::this_thread::sleep_for(length);
    return ::kill(server->pid, SIGCONT) == 0;
}

void PrivatePipeWire::stopChild(const std::string& name) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->name == name) {
            end(it->pid);
            // Returns right after erasing, so the invalidated iterator is not used again; only the
            // first child of that name is ended.
            children_.erase(it);
            return;
        }
    }
}

bool PrivatePipeWire::serverReady() { return run({"pw-cli", "info", "0"}).exitCode == 0; }

bool PrivatePipeWire::sessionManagerReady() {
    const Output listed = run({"pw-cli", "ls", "Metadata"});
    return listed.exitCode == 0 &&
           listed.text.find("metadata.name = \"default\"") != std::string::npos;
}

bool PrivatePipeWire::pulseReady() { return run({"pactl", "info"}).exitCode == 0; }

bool PrivatePipeWire::restartSessionManager() {
    stopChild("wireplumber");
    // Waiting for the old metadata to vanish keeps the readiness check below from passing on what
    // the ended instance left.
    if (!waitUntil([&] { return !sessionManagerReady(); })) {
        return fail("the \"default\" metadata stayed after wireplumber ended");
    }
    if (!startChild("wireplumber", {}) || !waitUntil([&] { return sessionManagerReady(); })) {
        return fail("wireplumber did not come back");
    }
    return true;
}

bool PrivatePipeWire::restartServer() {
    // Clients go first, then the server: the reverse of the order in startServers().
    for (const char* name : {"pipewire-pulse", "wireplumber", "pipewire"}) {
        stopChild(name);
    }
    return startServers();
}

void PrivatePipeWire::stop() {
    // Ends them in reverse start order, so pipewire ends after its clients.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        end(it->pid);
    }
    children_.clear();
    if (busPid_ > 0) {
        ::kill(busPid_, SIGTERM);  // forked off: not our child to reap
        // Reset, like children_, so a later stop(), as from the destructor, signals no process a
        // second time.
        busPid_ = -1;
    }
}

}  // namespace vm::test
