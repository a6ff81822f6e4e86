#pragma once
// The CAT server's listener: other programs (loggers, digital-mode programs, satellite trackers)
// connect over TCP and drive the radio in the rigctld network protocol (src/cat). Up to
// kMostClients programs are served at once. A newcomer is always served: when every place is
// taken, the program idle the longest (the one whose last complete line, or arrival, is oldest)
// is disconnected to make room, and a program idle for CatClient::kIdleTimeout is disconnected
// in any case, so idle connections never lock the others out.
// Each program is a CatClient with a queue of its own, so one that floods the server with garbage
// delays only itself, and nothing of it runs on the main thread.
//
// Threads: start(), stop() and the setters may be called from any thread; accepting runs on the
// server's queue, each program on its own; the count of programs reaches the owner on the main
// queue.
#include "net/TcpSocketDelegate.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Error.h"
#include "platform/core/Mutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vm {

class CatClient;
class CatStation;

class CatServer : public TcpSocketDelegate, public std::enable_shared_from_this<CatServer> {
public:
    static constexpr int kMostClients = 64;

    // `clientsChanged` hears the number of connected programs on the main queue after each
    // connect and disconnect.
    static std::shared_ptr<CatServer> create(std::shared_ptr<CatStation> station,
                                             std::function<void(int clients)> clientsChanged);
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
    int clientCount() const;

    // Connects and disconnects are logged while this is on (the debug log's detail).
    void setDebug(bool on) { debug_ = on; }
    bool debug() const { return debug_; }

    // From a client, on its queue: it is gone; `reason` (empty, or ": why") ends the log line.
    void clientEnded(const CatClient& client, const std::string& reason = {});

    void socketDidAcceptNewSocket(const TcpSocketPtr& sock, const TcpSocketPtr& newSocket) override;
    // A program that left before its client took its socket over.
    void socketDidDisconnect(const TcpSocketPtr& sock, const std::optional<Error>& error) override;

private:
    CatServer(std::shared_ptr<CatStation> station, std::function<void(int)> clientsChanged);
    void reportClients();
    // With the mutex held: takes the client idle the longest out of the table.
    std::shared_ptr<CatClient> takeLongestIdle();

    const std::shared_ptr<CatStation> station_;
    const std::function<void(int)> clientsChanged_;
    const DispatchQueuePtr queue_;
    std::atomic<bool> debug_{false};
    std::atomic<unsigned> clientNumber_{0};

    mutable Mutex mutex_;
    TcpSocketPtr listener_;
    std::map<const CatClient*, std::shared_ptr<CatClient>> clients_;
};

}  // namespace vm
