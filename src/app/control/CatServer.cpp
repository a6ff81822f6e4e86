/*
 * Accepts TCP connections on one serial queue and parks each in a TcpLobby until it speaks.
 * admit() then turns it into a CatClient with a queue of its own, making room by taking the
 * longest-idle client or refusing the newcomer. mutex_ guards listener_, lobby_ and clients_.
 * stop(), port() and the accept handler copy what they need under it and call into sockets only
 * after releasing it. A client leaves the table through clientEnded, which logs what became of its
 * transmission and queues one count report to the main queue at a time.
 */
#include "app/control/CatServer.h"

#include "app/control/CatClient.h"
#include "app/control/CatServerStatus.h"
#include "net/PosixError.h"
#include "net/SocketAddress.h"
#include "net/TcpSocket.h"
#include "platform/core/Log.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace vm {

// The constructor is private, so the server only ever lives in a shared_ptr: weak_from_this() in
// its callbacks needs that, and std::make_shared cannot reach a private constructor.
std::shared_ptr<CatServer> CatServer::create(std::shared_ptr<CatStation> station,
                                             std::function<void(int clients)> clientsChanged,
                                             TransmitterHeard transmitter, TcpKeepAlive probes) {
    return std::shared_ptr<CatServer>(new CatServer(std::move(station), std::move(clientsChanged),
                                                    std::move(transmitter), probes));
}

CatServer::CatServer(std::shared_ptr<CatStation> station, std::function<void(int)> clientsChanged,
                     TransmitterHeard transmitter, TcpKeepAlive probes)
    : station_(std::move(station)),
      clientsChanged_(std::move(clientsChanged)),
      transmitter_(std::move(transmitter)),
      probes_(probes),
      queue_(DispatchQueue::serial("com.velmorasoftware.vmsdr.cat_server")) {}

CatServer::~CatServer() { stop(); }

bool CatServer::start(const std::string& address, std::uint16_t port, Error* error) {
    // Stopping first means a second start replaces the listener and also disconnects the programs
    // served before.
    stop();
    const TcpSocketPtr listener = TcpSocket::create(weak_from_this(), queue_);
    Error failure;
    // "0.0.0.0" and "::" are taken as they are commonly meant: every interface.
    if (!listener->acceptOnInterface(cat::meansEveryInterface(address) ? std::string() : address,
                                     port, &failure)) {
        log("CatServer:start:cannot listen on [{}] port [{}]:{} [{}]", address, port,
            failure.description, failure.failureReason);
        setError(error, std::move(failure));
        return false;
    }
    // Read after listening succeeds, so port 0 logs the port the system chose.
    const std::uint16_t listening = listener->localPort();
    // The callback holds the server weakly, so the lobby never keeps it alive. When the server is
    // gone, the descriptor has no other owner and is closed here.
    const auto lobby = TcpLobby::create(mostSilent(), CatClient::kIdleTimeout, queue_,
                                        [weak = weak_from_this()](TcpLobby::Arrival arrival) {
                                            if (const auto self = weak.lock()) {
                                                self->admit(std::move(arrival));
                                            } else {
                                                ::close(arrival.fd);
                                            }
                                        });
    // A null lobby is reported with errno as an epoll_create1() failure, and the listener already
    // opened is closed so nothing is left half started.
    if (!lobby) {
        Error watching = posixError(errno, "Error in epoll_create1() function");
        listener->disconnect();
        log("CatServer:start:cannot listen on [{}] port [{}]:{} [{}]", address, port,
            watching.description, watching.failureReason);
        setError(error, std::move(watching));
        return false;
    }
    {
        // Both are published together only once both exist; the accept handler uses the lobby only
        // for the listener stored here.
        std::lock_guard lock(mutex_);
        listener_ = listener;
        lobby_ = lobby;
    }
    log("CatServer:start:listening on [{}] port [{}]", address, listening);
    return true;
}

void CatServer::stop() {
    TcpSocketPtr listener;
    std::shared_ptr<TcpLobby> lobby;
    std::vector<std::shared_ptr<CatClient>> clients;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the lock, so isListening() is false at once and admit() closes arrivals
        // that come late.
        listener = std::exchange(listener_, nullptr);
        lobby = std::exchange(lobby_, nullptr);
        for (const auto& [key, client] : clients_) {
            clients.push_back(client);
        }
    }
    if (listener) {
        const std::uint16_t port = listener->localPort();
        listener->disconnect();
        log("CatServer:stop:stopped listening on port [{}]", port);
    }
    if (lobby) {
        // Closed on the queue that owns what waits there.
        queue_->async([lobby] { lobby->closeAll(); });
    }
    // Disconnected outside the lock; each one leaves clients_ only when clientEnded is called for
    // it.
    for (const auto& client : clients) {
        client->disconnect();
    }
}

bool CatServer::isListening() const {
    std::lock_guard lock(mutex_);
    return listener_ != nullptr;
}

std::uint16_t CatServer::port() const {
    // The socket answers on the listener's queue, whose accept handler takes mutex_: ask it
    // without the lock held.
    TcpSocketPtr listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    return listener ? listener->localPort() : 0;
}

int CatServer::clientCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(clients_.size());
}

std::size_t CatServer::mostSilent() {
    // A quarter of the descriptors this process may open (the program raises its limit as it
    // starts, platform/core/DescriptorLimit.h), within bounds: enough that a newcomer among ten
    // thousand connections a second has most of a second to say its first line.
    rlimit limit{};
    // Falls back to 1024 when getrlimit fails. A limit of 65536 gives 16384, capped at 8192; 1024
    // gives 256; 200 gives 50, raised to kMostClients (64).
    const rlim_t descriptors = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    return std::clamp<std::size_t>(std::size_t(std::min<rlim_t>(descriptors / 4, kMostSilent)),
                                   kMostClients, kMostSilent);
}

bool CatServer::socketDidAcceptDescriptor(const TcpSocketPtr& sock, int fd,
                                          const SocketAddress& peer) {
    std::shared_ptr<TcpLobby> lobby;
    {
        std::lock_guard lock(mutex_);
        // Comparing with listener_ keeps a listener replaced by a restart from feeding the new
        // lobby.
        if (sock == listener_) {
            lobby = lobby_;
        }
    }
    // Returns true, because the descriptor was taken and closed here.
    if (!lobby) {
        ::close(fd);  // accepted as the server stopped
        return true;
    }
    // True means the lobby closed an older silent connection to make room; the count is logged at
    // most once a second and reset when it is.
    if (lobby->admit(fd, peer)) {
        ++silentClosed_;
        if (silentLine_.due()) {
            log("CatServer:socketDidAcceptDescriptor:{} connections closed that had said nothing "
                "while {} newer ones waited",
                std::exchange(silentClosed_, 0), lobby->size());
        }
    }
    return true;
}

void CatServer::admit(TcpLobby::Arrival arrival) {
    // Gives "host:port", with "?" for a host that cannot be read.
    const std::string peer = sockaddr::hostFromAddress(arrival.peer).value_or("?") + ":" +
                             std::to_string(sockaddr::portFromAddress(arrival.peer));
    const int family = sockaddr::familyFromAddress(arrival.peer);
    std::shared_ptr<CatClient> client;
    std::shared_ptr<CatClient> madeRoom;
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        // The server stopped while this connection waited in the lobby.
        if (!listener_) {
            ::close(arrival.fd);
            return;
        }
        // full is set only when every place is held by a program in use or holding the
        // transmitter.
        if (clients_.size() >= std::size_t(kMostClients)) {
            madeRoom = takeLongestIdle();
            full = !madeRoom;
        }
        if (!full) {
            // A program whose host vanishes sends nothing more, not even a reset.
            if (!setKeepAlive(arrival.fd, probes_)) {
                log("CatServer:admit:[{}] not probed while silent: {}", peer, std::strerror(errno));
            }
            // fetch_add returns the value before the increment, so the first client is numbered 1.
            const unsigned number = clientNumber_.fetch_add(1) + 1;
            client = std::make_shared<CatClient>(
                TcpSocket::socketFromAcceptedFD(arrival.fd, family, weak_from_this(), queue_), peer,
                number, arrival.sentLine, station_, weak_from_this());
            // Keyed by the raw pointer, so clientEnded can find the client from a reference.
            clients_.emplace(client.get(), client);
        }
    }
    if (full) {
        refuse(arrival.fd, peer);
        return;
    }
    if (madeRoom) {
        // madeRoom has already left clients_, so its own later end finds nothing in clientEnded
        // and causes no second count report.
        closeSoon(madeRoom->socket());
        if (debug_) {
            log("CatServer:admit:[{}] disconnected: idle the longest, to make room for [{}]",
                madeRoom->peer(), peer);
        }
    }
    if (debug_) {
        log("CatServer:admit:[{}] connected", peer);
    }
    // Started only after its table entry exists and the lock is released. The queue's name carries
    // the arrival number.
    client->start(DispatchQueue::serial("com.velmorasoftware.vmsdr.cat_client-" +
                                        std::to_string(client->arrival())));
    reportClients();
}

void CatServer::refuse(int fd, const std::string& peer) {
    ::close(fd);
    ++refused_;
    if (refusalLine_.due()) {
        log("CatServer:admit:[{}] refused: all {} places are in use ({} refused)", peer,
            kMostClients, std::exchange(refused_, 0));
    }
}

// Closed on the socket's own queue, without waiting for it: the server's queue accepts the next
// and no thread of the pool is held on another's queue.
void CatServer::closeSoon(const TcpSocketPtr& socket) { socket->disconnectAfterWriting(); }

std::shared_ptr<CatClient> CatServer::takeLongestIdle() {
    // With kInUse at 60 s, a client that completed a line within the last minute, or that holds
    // the transmitter, is skipped.
    const auto inUseSince = DispatchClock::now() - toDuration(Seconds(kInUse));
    auto longest = clients_.end();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        const CatClient& candidate = *it->second;
        if ((candidate.hasSentLine() && candidate.lastLine() > inUseSince) ||
            candidate.holdsTransmitter()) {
            continue;
        }
        // Those that never sent a line go first, the oldest of each kind first.
        const auto rank = [](const CatClient& c) {
            // false sorts before true, so programs that never sent a line go first, with lastLine
            // (their arrival for those) and then arrival number breaking ties. For example,
            // (false, 5 s, 3) beats (true, 0 s, 1).
            return std::tuple(c.hasSentLine(), c.lastLine(), c.arrival());
        };
        if (longest == clients_.end() || rank(candidate) < rank(*longest->second)) {
            longest = it;
        }
    }
    if (longest == clients_.end()) {
        return nullptr;
    }
    // The pointer is moved out before erase so the caller still owns the client.
    std::shared_ptr<CatClient> taken = std::move(longest->second);
    clients_.erase(longest);
    return taken;
}

void CatServer::socketDidDisconnect(const TcpSocketPtr& sock, const std::optional<Error>&) {
    std::shared_ptr<CatClient> client;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, candidate] : clients_) {
            // A null socket never matches.
            if (sock && candidate->socket() == sock) {
                client = candidate;
            }
        }
    }
    if (client) {
        clientEnded(*client);
    }
}

void CatServer::clientEnded(const CatClient& client, const std::string& reason,
                            std::optional<Transmitter> left) {
    // Logged and reported before the table lookup, so a client already taken to make room still
    // has its transmission reported.
    if (left) {
        log("CatServer:clientEnded:{}", *left == Transmitter::released
                                            ? cat::releasedText(client.peer())
                                            : cat::leftKeyedText(client.peer()));
        // The peer and the outcome are copied into the block because the client may be gone before
        // the main queue runs it.
        DispatchQueue::main()->async([weak = weak_from_this(), peer = client.peer(), left] {
            if (const auto self = weak.lock(); self && self->transmitter_) {
                self->transmitter_(peer, *left);
            }
        });
    }
    std::shared_ptr<CatClient> ended;
    {
        std::lock_guard lock(mutex_);
        const auto found = clients_.find(&client);
        // Already removed (taken to make room): no second count report.
        if (found == clients_.end()) {
            return;
        }
        // ended keeps the client, and so the reference client, alive until the function returns;
        // any destruction it causes happens outside the lock.
        ended = std::move(found->second);
        clients_.erase(found);
    }
    if (debug_) {
        log("CatServer:socketDidDisconnect:[{}] disconnected{}", client.peer(), reason);
    }
    reportClients();
}

// The main queue hears the count as it is when the report runs, so reports from several clients'
// queues never leave an older count standing; while one is on its way, no other is queued, so
// connections that come and go as fast as they can cost the main queue one report at a time.
void CatServer::reportClients() {
    // Only the caller that flips the flag from false queues a report.
    if (reportQueued_.exchange(true)) {
        return;
    }
    DispatchQueue::main()->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Cleared before the count is read, so a change after this read queues a fresh report.
        self->reportQueued_ = false;
        if (self->clientsChanged_) {
            self->clientsChanged_(self->clientCount());
        }
    });
}

}  // namespace vm
