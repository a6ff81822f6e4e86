/*
 * Holds accepted connections until they send their first bytes. Each connection is registered
 * under a rising number in one epoll set, whose readiness drives a dispatch read source on queue_.
 * A connection that has data is taken out of the set and handed to spoke_ along with whether its
 * first bytes hold a newline. Those closed by their peer are closed, and a one-shot timer closes
 * those that stay silent past idleTimeout_. waiting_ is ordered by number, so its first entry is
 * always the longest waiting; all handlers run on queue_.
 */
#include "net/TcpLobby.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vm {

// Returns null when epoll or the read source cannot be made. The lobby is already in a shared_ptr
// by then, so weak_from_this works, and on failure its destructor closes the epoll descriptor.
std::shared_ptr<TcpLobby> TcpLobby::create(std::size_t capacity, double idleTimeout,
                                           DispatchQueuePtr queue,
                                           std::function<void(Arrival)> spoke) {
    const int watchFD = ::epoll_create1(EPOLL_CLOEXEC);
    if (watchFD < 0) {
        return nullptr;
    }
    std::shared_ptr<TcpLobby> lobby(
        new TcpLobby(capacity, idleTimeout, std::move(queue), std::move(spoke), watchFD));
    lobby->watch_ = DispatchSource::makeRead(watchFD, lobby->queue_);
    if (!lobby->watch_) {
        return nullptr;
    }
    // The handlers hold weak references, so a source firing after the last owner has gone does
    // nothing.
    lobby->watch_->setEventHandler([weak = lobby->weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->readyConnections();
        }
    });
    lobby->watch_->resume();
    lobby->idleTimer_ = DispatchSource::makeTimer(lobby->queue_);
    lobby->idleTimer_->setEventHandler([weak = lobby->weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->closeIdle();
        }
    });
    lobby->idleTimer_->resume();
    return lobby;
}

TcpLobby::TcpLobby(std::size_t capacity, double idleTimeout, DispatchQueuePtr queue,
                   std::function<void(Arrival)> spoke, int watchFD)
    : capacity_(capacity),
      idleTimeout_(toDuration(Seconds(idleTimeout))),
      queue_(std::move(queue)),
      spoke_(std::move(spoke)),
      watchFD_(watchFD) {}

// Cancelling both sources first keeps their handlers from running while the descriptors are
// closed.
TcpLobby::~TcpLobby() {
    if (watch_) {
        watch_->cancel();
    }
    if (idleTimer_) {
        idleTimer_->cancel();
    }
    closeAll();
    ::close(watchFD_);
}

// While the lobby is full, the oldest connection gets a last look and leaves: handed on if it
// spoke, closed otherwise. Returns true when a silent one was closed to make room, or when the new
// connection itself was closed. For example, with capacity 2 and two silent connections waiting,
// the older one is closed and true is returned.
bool TcpLobby::admit(int fd, SocketAddress peer) {
    bool closedSilent = false;
    while (!waiting_.empty() && waiting_.size() >= capacity_) {
        // A last look: a connection whose bytes came after the set was read is handed on.
        bool sentLine = false;
        const Look look = lookAt(waiting_.begin()->second.fd, &sentLine);
        closedSilent = closedSilent || look == Look::silent;
        leave(waiting_.begin(), look, sentLine);
    }
    const std::uint64_t number = next_++;
    epoll_event event{};
    // Level-triggered: the set reports data as well as the peer's shutdown of its side
    // (EPOLLRDHUP).
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = number;
    // With capacity 0, and whenever epoll refuses the descriptor, the newcomer is closed and the
    // result is true.
    if (capacity_ == 0 || ::epoll_ctl(watchFD_, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        return true;
    }
    waiting_.emplace(number, Waiting{fd, std::move(peer), DispatchClock::now()});
    armIdleTimer();
    return closedSilent;
}

void TcpLobby::closeAll() {
    for (auto& [number, waiting] : waiting_) {
        ::close(waiting.fd);
    }
    waiting_.clear();
}

void TcpLobby::readyConnections() {
    std::array<epoll_event, 64> events{};
    int count = 0;
    do {
        // A zero timeout never blocks the queue. A full batch of 64 may mean more are pending, so
        // the loop reads again.
        count = ::epoll_wait(watchFD_, events.data(), int(events.size()), 0);
        for (int i = 0; i < count; ++i) {
            // A copy: the kernel's epoll_event is packed, its number not aligned for a reference.
            const std::uint64_t number = events[std::size_t(i)].data.u64;
            const auto it = waiting_.find(number);
            // A number no longer waiting has already left, through eviction or the idle timer.
            if (it == waiting_.end()) {
                continue;
            }
            bool sentLine = false;
            const Look look = lookAt(it->second.fd, &sentLine);
            // A silent result, such as EINTR, leaves the connection waiting for its next event.
            if (look != Look::silent) {
                leave(it, look, sentLine);
            }
        }
    } while (count == int(events.size()));
}

TcpLobby::Look TcpLobby::lookAt(int fd, bool* sentLine) {
    std::array<char, 512> bytes{};
    // MSG_PEEK leaves the bytes in the socket for whoever receives the connection; only the first
    // 512 are searched for a newline.
    const ssize_t n = ::recv(fd, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        *sentLine = std::memchr(bytes.data(), '\n', std::size_t(n)) != nullptr;
        return Look::spoke;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return Look::silent;
    }
    // This covers n == 0, an orderly close, and every other error.
    return Look::gone;  // closed by its peer, or reset
}

void TcpLobby::leave(std::map<std::uint64_t, Waiting>::iterator it, Look look, bool sentLine) {
    // The entry is moved out before erasing, since the iterator dies with the erase.
    Waiting waiting = std::move(it->second);
    waiting_.erase(it);
    if (look != Look::spoke) {
        ::close(waiting.fd);
        return;
    }
    ::epoll_ctl(watchFD_, EPOLL_CTL_DEL, waiting.fd, nullptr);
    spoke_(Arrival{waiting.fd, std::move(waiting.peer), sentLine});
}

void TcpLobby::closeIdle() {
    // The flag is cleared first so that armIdleTimer below can set the timer again.
    idleTimerArmed_ = false;
    const auto before = DispatchClock::now() - idleTimeout_;
    // Oldest first, stopping at the first not yet expired: with a 5 s timeout, one admitted at t =
    // 0 goes at t = 5. Each still gets a last look, so one that spoke is handed on.
    while (!waiting_.empty() && waiting_.begin()->second.since <= before) {
        bool sentLine = false;
        const Look look = lookAt(waiting_.begin()->second.fd, &sentLine);
        leave(waiting_.begin(), look, sentLine);
    }
    armIdleTimer();
}

// The timer is set for the time the connection waiting the longest runs out, and set again only
// when it fires: a newcomer costs it nothing.
void TcpLobby::armIdleTimer() {
    if (idleTimerArmed_ || waiting_.empty()) {
        return;
    }
    idleTimerArmed_ = true;
    // A time already past is clamped to zero, so the timer fires at once; nullopt makes it
    // one-shot.
    const auto due = waiting_.begin()->second.since + idleTimeout_ - DispatchClock::now();
    idleTimer_->setTimer(std::max(due, DispatchClock::duration::zero()), std::nullopt);
}

}  // namespace vm
