#pragma once
// The CAT server's listener: other programs (loggers, digital-mode programs, satellite trackers)
// connect over TCP and drive the radio in the rigctld network protocol (src/cat).
//
// A connection waits in a lobby of its own (net/TcpLobby.h), as a bare descriptor, until it says
// something: up to mostSilent() wait there, a newcomer closing the one that has waited the
// longest, so that connections that never say a word, however fast they come, cost an accept and
// a close each and take no place from a program that speaks. A program that spoke as it
// connected is looked at once more before it could be closed, and is never taken for silent.
//
// Up to kMostClients programs that spoke are served at once, and places go to the programs that
// use them: one that sent a complete line within kInUse, or that holds the transmitter, keeps its
// place. When every place is taken, a newcomer takes the place of the program idle the longest
// among the others (those that never sent a complete line first, oldest first); when there is
// none, the newcomer is refused and closed (logged at most once a second). A program idle for
// CatClient::kIdleTimeout is disconnected in any case, so idle connections never lock the others
// out.
// Each program is a CatClient with a queue of its own, so one that floods the server with garbage
// delays only itself, and nothing of it runs on the main thread. Connections that come and go as
// fast as a program can open them cost the main thread one count report at a time.
//
// A program that ends its connection with the protocol's goodbye ("q") leaves the radio as it is,
// a transmission it keyed included, as a one-shot "rigctl T 1" expects: the transmission goes on
// until any program's "T 0", the operator's unkey or the session's end. A connection that ends
// any other way (closed or reset without the goodbye, its program killed, closed as idle or to
// make room, the server stopped) releases the transmission its program held at once
// (cat/CatKeyer.h). Each connection is probed while silent (TcpKeepAlive), so that a program whose
// host vanished is noticed within the probes' limit and its transmission released. The server
// logs which happened and tells its owner.
//
// Threads: start(), stop() and the setters may be called from any thread; accepting and the
// lobby run on the server's queue, each program on its own; the count of programs reaches the
// owner on the main queue.
#include "net/TcpKeepAlive.h"
#include "net/TcpLobby.h"
#include "net/TcpSocketDelegate.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Error.h"
#include "platform/core/LogRateLimit.h"
#include "platform/core/Mutex.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vm {

class CatClient;
class CatStation;

class CatServer : public TcpSocketDelegate, public std::enable_shared_from_this<CatServer> {
public:
    static constexpr int kMostClients = 64;
    // A program that sent a complete line this recently is in use: its place is never taken.
    static constexpr double kInUse = 60.0;
    static constexpr std::size_t kMostSilent = 8192;

    // How many connections that said nothing yet may wait: a quarter of the descriptors the
    // process may open, between kMostClients and kMostSilent.
    static std::size_t mostSilent();

    // What a program's going did to the transmission it held.
    enum class Transmitter {
        released,  // unkeyed at once: the connection ended without the goodbye
        leftKeyed  // the program said goodbye: the radio transmits on
    };
    using TransmitterHeard = std::function<void(const std::string& peer, Transmitter left)>;

    // `clientsChanged` hears the number of connected programs on the main queue after connects
    // and disconnects (once for several that come together); `transmitter` hears, on the main
    // queue, the program ("127.0.0.1:40312") that went while it held the transmitter, and what
    // became of the transmission. `probes`: how each connection is probed while silent.
    static std::shared_ptr<CatServer> create(std::shared_ptr<CatStation> station,
                                             std::function<void(int clients)> clientsChanged,
                                             TransmitterHeard transmitter = {},
                                             TcpKeepAlive probes = {});
    ~CatServer() override;

    // Listens on the address (an address of this machine, "localhost", or empty, "0.0.0.0" or
    // "::" for every interface) and port (0: one the system chooses), after closing what listened
    // before. False with the reason when it cannot ("NSPOSIXErrorDomain" with errno for a port in
    // use or an address not on this machine).
    bool start(const std::string& address, std::uint16_t port, Error* error = nullptr);
    // Stops listening and disconnects every program.
    void stop();
    bool isListening() const;
    // The port listened on; 0 while not listening.
    std::uint16_t port() const;
    // The programs that spoke and hold a place (not the connections waiting in the lobby).
    int clientCount() const;

    // Connects and disconnects are logged while this is on (the debug log's detail).
    void setDebug(bool on) { debug_ = on; }
    bool debug() const { return debug_; }

    // From a client, on its queue: it is gone; `reason` (empty, or ": why") ends the log line;
    // `left`: what became of the transmission it held as it went, none when it held none.
    void clientEnded(const CatClient& client, const std::string& reason = {},
                     std::optional<Transmitter> left = std::nullopt);

    // A connection accepted: it waits in the lobby until it says something.
    bool socketDidAcceptDescriptor(const TcpSocketPtr& sock, int fd,
                                   const SocketAddress& peer) override;
    // A program that left before its client took its socket over.
    void socketDidDisconnect(const TcpSocketPtr& sock, const std::optional<Error>& error) override;

private:
    CatServer(std::shared_ptr<CatStation> station, std::function<void(int)> clientsChanged,
              TransmitterHeard transmitter, TcpKeepAlive probes);
    void reportClients();
    // On the server's queue: a connection that said something takes a place (or is refused).
    void admit(TcpLobby::Arrival arrival);
    // With the mutex held: takes the client idle the longest out of the table, among those that
    // are not in use and hold no transmitter; none when every one is.
    std::shared_ptr<CatClient> takeLongestIdle();
    // On the server's queue: a newcomer refused for want of a place, logged at most once a
    // second with the count refused since the last line.
    void refuse(int fd, const std::string& peer);
    // Closes the socket once what was written to it has gone; nothing is waited for.
    static void closeSoon(const TcpSocketPtr& socket);

    const std::shared_ptr<CatStation> station_;
    const std::function<void(int)> clientsChanged_;
    const TransmitterHeard transmitter_;
    const TcpKeepAlive probes_;
    const DispatchQueuePtr queue_;
    std::atomic<bool> debug_{false};
    std::atomic<unsigned> clientNumber_{0};
    // A count report is on its way to the main queue.
    std::atomic<bool> reportQueued_{false};
    // The server queue's own: newcomers refused, and silent connections closed for want of room
    // in the lobby, since the last line said so.
    unsigned refused_ = 0;
    LogRateLimit refusalLine_{std::chrono::seconds(1)};
    unsigned silentClosed_ = 0;
    LogRateLimit silentLine_{std::chrono::seconds(1)};

    mutable Mutex mutex_;
    TcpSocketPtr listener_;
    std::shared_ptr<TcpLobby> lobby_;
    std::map<const CatClient*, std::shared_ptr<CatClient>> clients_;
};

}  // namespace vm
