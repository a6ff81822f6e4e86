#pragma once
// One program connected to the CAT server: its socket, its queue, its lines and its answers.
//
// Reads take at most kReadLength bytes at a time. The lines they complete wait, in order, and are
// answered while the answers not yet sent stay under kMostUnsentBytes; past that the client is
// not read until its answers drain. A program that does not read its answers therefore holds
// at most about that much here, and its socket ends it when a write has waited kWriteTimeout
// seconds.
//
// A program that sends no complete line for kIdleTimeout seconds (a time a logger that polls
// never reaches) is disconnected, unless it holds the transmitter; bytes that complete no line do
// not count. The server may also close a program idle long enough to make room for a newcomer, so
// it reads lastLine(), hasSentLine(), holdsTransmitter() and arrival() from its own queue.
//
// When the connection ends after the program's goodbye ("q"), a transmission it keyed goes on;
// when it ends any other way, the transmission is released (CatKeyer::release). The server is
// told which.
//
// Threads: every call runs on the client's queue (the socket's delegate queue), but for
// lastLine(), hasSentLine(), holdsTransmitter(), arrival() and disconnect(), which any thread may
// call.
#include "cat/CatCommands.h"
#include "cat/CatLineReader.h"
#include "net/TcpSocketDelegate.h"
#include "platform/core/DispatchClock.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace vm {

class CatServer;

class CatClient : public TcpSocketDelegate, public std::enable_shared_from_this<CatClient> {
public:
    static constexpr std::size_t kReadLength = 4096;
    static constexpr std::size_t kMostUnsentBytes = 64 * 1024;
    static constexpr double kWriteTimeout = 10.0;
    static constexpr double kIdleTimeout = 600.0;

    // `arrival` numbers the server's clients in the order they connected; `sentLine`: a complete
    // line already waits on the socket (the client is in use from now on).
    CatClient(TcpSocketPtr socket, std::string peer, unsigned arrival, bool sentLine,
              std::shared_ptr<CatStation> station, std::weak_ptr<CatServer> server);

    // Takes the socket over (its delegate and queue become this client's) and starts reading.
    void start(DispatchQueuePtr queue);
    // Ends the connection at once.
    void disconnect();

    const std::string& peer() const { return peer_; }
    const TcpSocketPtr& socket() const { return socket_; }
    unsigned arrival() const { return arrival_; }
    // When the program last completed a line (its arrival until it has), on the dispatch clock.
    DispatchClock::time_point lastLine() const {
        return DispatchClock::time_point(DispatchClock::duration(lastLine_.load()));
    }
    bool hasSentLine() const { return sentLine_.load(); }
    // The transmission on the air is this program's (it keyed it and it has not ended).
    bool holdsTransmitter() const;

    void socketDidReadData(const TcpSocketPtr& sock, std::string_view data, long tag) override;
    void socketDidWriteDataWithTag(const TcpSocketPtr& sock, long tag) override;
    void socketDidDisconnect(const TcpSocketPtr& sock, const std::optional<Error>& error) override;
    // A program that holds the transmitter is never closed as idle.
    double socketShouldTimeoutReadWithTag(const TcpSocketPtr& sock, long tag, double elapsed,
                                          std::size_t bytesDone) override;

private:
    // Answers waiting lines while the unsent answers allow, then reads on when none wait.
    void answerLines();

    const TcpSocketPtr socket_;
    const std::string peer_;
    const unsigned arrival_;
    const std::weak_ptr<CatServer> server_;
    const std::shared_ptr<CatStation> station_;
    std::atomic<DispatchClock::rep> lastLine_;
    std::atomic<bool> sentLine_{false};
    cat::CatLineReader reader_;
    cat::CatCommands commands_;
    const unsigned holder_;  // commands_'s, for other threads
    std::deque<cat::CatLine> waiting_;
    std::size_t unsent_ = 0;
    bool reading_ = false;
    bool closing_ = false;
    bool idleOut_ = false;  // closed for want of a complete line
    bool saidGoodbye_ = false;
};

}  // namespace vm
