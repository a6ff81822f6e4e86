#pragma once
// A JACK server with its dummy driver, for tests that run the real PortAudio backend without a
// sound card: `jackd -n <name> -d dummy -r 48000 -p <period>` (480 frames, 10 ms, unless the
// test asks for another), started and stopped by the test. The
// server paces callbacks in real time. PortAudio's JACK host API reaches it through
// JACK_DEFAULT_SERVER; JACK_NO_START_SERVER keeps a client from starting a server of its own.
// The programs that use it run in namespaces of their own (private_jack_namespace.sh), so that the
// server's shared-memory registry is theirs alone; every wait on the server is bounded.
#include <sys/types.h>
#include <chrono>
#include <string>

namespace vm::test {

class JackServer {
public:
    JackServer() = default;
    ~JackServer() { stop(); }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts the server under a name of this process and start, and waits (5 s at most) until a
    // client can open it; then points this process's JACK clients at it. False with the reason in
    // error(): jackd missing, ended early (its output is quoted) or not answering in time.
    bool start(int periodFrames = 480);
    void stop();
    // Stops the server's process where it stands (SIGSTOP), as a stalled sound server, and lets
    // it go on (SIGCONT). Freeze only while no client changes the graph: the continue can break
    // off the server's wait for a client's answer to a notification ("Cannot read socket ...
    // Interrupted system call" in its log), and after that a PortAudio stream close may crash in
    // libjack: its notification thread walks the client's list of ports while the close, on
    // another thread, removes a port from it.
    void freeze();
    void thaw();
    // Waits until no client of that name is left on the server (a program's client closes on
    // a thread of its own, after the program has let go of it); true when none is, false with
    // the reason in error() when `limit` passed first or the server could not be asked.
    bool waitForClientToLeave(const std::string& client, std::chrono::seconds limit);
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }
    // What the server has printed so far (its xruns and the clients it gave up on).
    std::string serverLog() const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string logPath_;
    std::string error_;
};

}  // namespace vm::test
