#pragma once
// Accepted connections that have not yet sent a byte, held as bare descriptors: no socket, no
// queue and no task of their own, so that a program opening connections as fast as it can and
// never speaking costs a server an accept and a close each. Up to `capacity` wait; a newcomer
// to a full lobby closes the one that has waited the longest, after a last look that it still
// has nothing to say (one that has is handed on instead). One whose peer closes is closed at
// once, and one silent for `idleTimeout` seconds too.
//
// A connection that sends something is handed on to `spoke` with its descriptor, which is then
// the receiver's: `sentLine` tells whether what arrived already holds a complete line, so that a
// program that spoke as it connected can be known as in use before its line is read.
//
// Threads: every call, and `spoke`, run on the lobby's queue; the destructor closes what waits.
#include "net/SocketAddress.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace vm {

class TcpLobby : public std::enable_shared_from_this<TcpLobby> {
public:
    struct Arrival {
        int fd = -1;
        SocketAddress peer;
        bool sentLine = false;
    };

    // Null when the lobby cannot watch descriptors (out of descriptors).
    static std::shared_ptr<TcpLobby> create(std::size_t capacity, double idleTimeout,
                                            DispatchQueuePtr queue,
                                            std::function<void(Arrival)> spoke);
    ~TcpLobby();
    TcpLobby(const TcpLobby&) = delete;
    TcpLobby& operator=(const TcpLobby&) = delete;

    // Takes `fd` (a connection just accepted from `peer`) in; true when a silent connection was
    // closed for want of room (the one that had waited the longest, or with no room at all, this
    // one).
    bool admit(int fd, SocketAddress peer);
    // Closes every connection waiting.
    void closeAll();
    std::size_t size() const { return waiting_.size(); }

private:
    struct Waiting {
        int fd;
        SocketAddress peer;
        DispatchClock::time_point since;
    };
    enum class Look { silent, spoke, gone };

    TcpLobby(std::size_t capacity, double idleTimeout, DispatchQueuePtr queue,
             std::function<void(Arrival)> spoke, int watchFD);
    // Reads the connections that became readable; each is handed on or closed.
    void readyConnections();
    // What a waiting connection has to say, without taking it from the kernel.
    static Look lookAt(int fd, bool* sentLine);
    // Takes the connection out of the lobby and hands it on, or closes it when it is gone.
    void leave(std::map<std::uint64_t, Waiting>::iterator it, Look look, bool sentLine);
    void closeIdle();
    void armIdleTimer();

    const std::size_t capacity_;
    const DispatchClock::duration idleTimeout_;
    const DispatchQueuePtr queue_;
    const std::function<void(Arrival)> spoke_;
    const int watchFD_;  // the epoll set of the waiting descriptors, each by its number
    DispatchSourcePtr watch_;
    DispatchSourcePtr idleTimer_;
    bool idleTimerArmed_ = false;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, Waiting> waiting_;  // by arrival, the longest waiting first
};

}  // namespace vm
