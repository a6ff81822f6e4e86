/*
 * Gives the simulated radio a network namespace of its own, held by a child process, and a veth
 * link to the test's namespace. `make` first checks that the test has a namespace of its own, then
 * starts the holder (`unshare --net` that prints "ready" and blocks reading its input), creates
 * the veth pair with the radio's end moved into the holder's namespace, addresses and raises both
 * ends, and probes with a UDP datagram until one gets through. Work is run in the namespace by
 * `inside` (a thread that joins it) or, for programs, by prefixing `enterCommand`. The destructor
 * deletes the link, closes the holder's input so it exits, and reaps it.
 */
#include "support/sim/RadioNamespace.h"

#include "support/sim/SimSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

extern char** environ;

namespace vm::sim {

namespace {

// Starts `argv` with its standard input from `input` (or /dev/null) and its standard output and
// error into `output` (or /dev/null); -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv, int input, int output) {
    // File actions run in the child in the order added.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Standard error follows standard output into the /dev/null just opened on descriptor 1.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    std::vector<char*> args;
    for (const auto& arg : argv) {
        // `posix_spawnp` wants non-const pointers; the strings outlive the call, so pointing into
        // them is enough.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // The program is looked up on PATH and gets this process's environment.
    const int failed = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // `posix_spawnp` reports failure as a nonzero error number, not through `pid`.
    return failed ? -1 : pid;
}

// Reads what `fd` gives until its end or `limit`; false when the limit came first.
bool readAll(int fd, std::string* text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // A timeout (poll returns 0) or a poll error both count as the limit coming first.
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Read returns 0 only once every write end is closed: the child's dup2'd copy (dup2 clears
        // close-on-exec) and the parent's, which `run` closes right after spawning.
        if (n <= 0) {
            return true;
        }
        text->append(buffer, std::size_t(n));
    }
}

// Runs a command to its end (10 s at most); true when it exits with 0, else false with its
// words and output in `why`.
bool run(const std::vector<std::string>& argv, std::string* why) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        *why = "no pipe";
        return false;
    }
    // The command's standard output and error both go into the pipe; its input is /dev/null.
    const pid_t pid = spawn(argv, -1, pipe[1]);
    ::close(pipe[1]);
    std::string output;
    const bool ended = pid > 0 && readAll(pipe[0], &output, std::chrono::seconds(10));
    ::close(pipe[0]);
    int status = -1;
    if (pid > 0) {
        // The child is killed only when it outran the 10 s; it is waited for in every case so no
        // zombie is left.
        if (!ended) {
            ::kill(pid, SIGKILL);
        }
        ::waitpid(pid, &status, 0);
    }
    if (pid > 0 && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return true;
    }
    std::string words;
    for (const auto& arg : argv) {
        words += (words.empty() ? "" : " ") + arg;
    }
    *why = "'" + words + "' failed" + (output.empty() ? "" : ": " + output);
    return false;
}

}  // namespace

std::unique_ptr<RadioNamespace> RadioNamespace::make(std::string* whyNot) {
    std::string why;
    if (!inPrivateNetwork()) {
        *whyNot =
            "the test does not run in a network namespace of its own (VM_MACHINE_NETNS unset or "
            "equal to its own; tests/audio/private_jack_namespace.sh makes one where it can)";
        return nullptr;
    }
    // The destructor of `made` runs on every failing return below, so partial setup is torn down.
    std::unique_ptr<RadioNamespace> made(new RadioNamespace);
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        *whyNot = "no pipe";
        return nullptr;
    }
    // The holder says "ready" once it is in its namespace, then waits for its input to close.
    made->holder_ = spawn({"unshare", "--net", "sh", "-c", "echo ready; exec cat >/dev/null"},
                          input[0], output[1]);
    ::close(input[0]);
    ::close(output[1]);
    // The write end is kept: the holder's `cat` reads until it closes. Both pipes are
    // close-on-exec, so later children inherit none of their ends.
    made->holderInput_ = input[1];
    std::string ready;
    // Reads for up to 10 s, in 100 ms polls, until a full line has come; only the exact line
    // "ready\n" counts.
    const bool answered = made->holder_ > 0 && [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ready.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{output[0], POLLIN, 0};
            char buffer[64];
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(output[0], buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                ready.append(buffer, std::size_t(n));
            }
        }
        return ready == "ready\n";
    }();
    ::close(output[0]);
    if (!answered) {
        *whyNot = "'unshare --net' did not make a namespace: " + ready;
        return nullptr;
    }
    // The counter gives every namespace made in this process distinct names (vmc0/vmr0, then
    // vmc1/vmr1), since interface names must not clash in the test's namespace.
    static std::atomic<int> links{0};
    const std::string n = std::to_string(links++);
    made->clientInterface_ = "vmc" + n;
    const std::string radioInterface = "vmr" + n;
    const std::string holder = std::to_string(made->holder_);
    // The veth pair is made in the test's namespace with its peer moved straight into the holder's
    // namespace by pid; the /29 holds .1 to .6 as hosts, so all three addresses share one link.
    // Loopback is raised on the radio's side as well.
    if (!run({"ip", "link", "add", made->clientInterface_, "type", "veth", "peer", "name",
              radioInterface, "netns", holder},
             &why) ||
        !run({"ip", "addr", "add", std::string(kClientAddress) + "/29", "dev",
              made->clientInterface_},
             &why) ||
        !run({"ip", "link", "set", made->clientInterface_, "up"}, &why) ||
        !run(
            {"nsenter", "--net=/proc/" + holder + "/ns/net", "sh", "-c",
             "ip addr add " + std::string(kRadioAddress) + "/29 dev " + radioInterface +
                 " && ip addr add " + std::string(kOtherRadioAddress) + "/29 dev " +
                 radioInterface + " && ip link set " + radioInterface + " up && ip link set lo up"},
            &why)) {
        *whyNot = why;
        return nullptr;
    }
    // The link passes packets once both ends have their carrier: a datagram from here reaches a
    // socket of the radio's side.
    Fd listener;
    uint16_t port = 0;
    // The listener is bound inside so it belongs to the radio's namespace; port 0 lets the kernel
    // pick, and the port is read back.
    made->inside([&] {
        listener = bindUdp({kRadioAddress, 0}, &why);
        port = localPort(listener.get());
    });
    Fd sender = bindUdp({kClientAddress, 0}, &why);
    sockaddr_in to{};
    bool passed =
        listener.valid() && sender.valid() && allowedSockaddr({kRadioAddress, port}, to, &why);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // One probe roughly every 50 ms until the listener has something to read or 10 s have gone;
    // the probes are never read.
    while (passed) {
        ::sendto(sender.get(), "probe", 5, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        pollfd p{listener.get(), POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            break;
        }
        passed = std::chrono::steady_clock::now() < end;
    }
    if (!passed) {
        *whyNot = "the link between the namespaces passed no datagram within 10 s " + why;
        return nullptr;
    }
    return made;
}

RadioNamespace::~RadioNamespace() {
    std::string why;
    if (!clientInterface_.empty()) {
        // Deleting one end of a veth pair deletes its peer as well; after `cut` the name is empty
        // and nothing is deleted twice.
        run({"ip", "link", "del", clientInterface_}, &why);
    }
    // Closing the input ends `cat`, which `exec` made the holder itself; it must come before
    // `waitpid`, which would otherwise wait forever.
    if (holderInput_ >= 0) {
        ::close(holderInput_);
    }
    if (holder_ > 0) {
        int status = 0;
        ::waitpid(holder_, &status, 0);
    }
}

bool RadioNamespace::cut(std::string* whyNot) {
    // `exchange` empties the name even when the delete fails, so the destructor never tries it
    // again.
    return run({"ip", "link", "del", std::exchange(clientInterface_, {})}, whyNot);
}

void RadioNamespace::inside(const std::function<void()>& task) const {
    // `setns` moves only the calling thread, so a fresh thread joins the namespace and the
    // caller's stays as it was; capturing by reference is sound because of the join.
    std::thread([&] {
        const std::string path = "/proc/" + std::to_string(holder_) + "/ns/net";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            // The task is silently skipped, so a caller sees only that its effects are missing,
            // such as a descriptor still -1.
            return;  // the task does not run outside the namespace
        }
        ::close(fd);
        task();
    }).join();
}

std::vector<std::string> RadioNamespace::enterCommand() const {
    // "--" ends nsenter's own options; the program's words go after.
    return {"nsenter", "--net=/proc/" + std::to_string(holder_) + "/ns/net", "--"};
}

}  // namespace vm::sim
