#pragma once
// The session's command connection: connecting, securing a remote radio's connection, reading one
// line at a time, the disconnect, and the connection state the delegate hears of. The socket's
// callbacks run on `radioRunQueue`; the state is read from any thread.
#include "net/TcpSocket.h"
#include "net/TcpSocketDelegate.h"
#include "platform/core/Mutex.h"
#include "radio/ConnectionState.h"
#include "radio/RadioState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vm {

class Radio;

class RadioConnection : public TcpSocketDelegate {
public:
    // A line longer than this (a radio that never sends a line feed) ends the session as an error.
    static constexpr std::size_t kMaxLineLength = 1024 * 1024;
    static constexpr double kConnectTimeout = 30.0;

    // What the session does as its connection comes up, and with every line read; each runs on
    // `radioRunQueue`.
    struct Steps {
        std::function<void()> secured;  // the TLS handshake of a DoroLink radio is done
        std::function<void()> started;  // the connection is up (secured): the start-up
        std::function<void(const std::string& line)> lineRead;
    };

    // `session`: the Radio, weakly, set once it exists; the delegate hears of it, and the socket
    // holds this connection through it.
    RadioConnection(RadioState& state, const std::weak_ptr<Radio>& session, Steps steps)
        : state_(state), session_(session), steps_(std::move(steps)) {}

    // The text of one received read: empty for bytes that are not UTF-8; leading NULs skipped;
    // up to, not including, the first line feed.
    static std::string lineFromData(std::string_view data);

    std::uint32_t radioConnectionState() const { return connectionState_.load(); }
    // Stores the state without telling the delegate.
    void storeConnectionState(std::uint32_t state) { connectionState_.store(state); }
    // Stores the state and tells the delegate.
    void setConnectionState(std::uint32_t state);
    // Tells the delegate, on the main queue, the state as it is when the delegate is called: two
    // quick changes may both report the later one.
    void tellDelegate();

    // Starts connecting to `ip`:`port`; false (logged) when the attempt cannot be started.
    bool startConnecting(const std::string& ip, std::uint16_t port);
    // This session's command connection: empty before connecting and after disconnect().
    TcpSocketPtr socket() const;
    // Whether the command connection is open or still connecting.
    bool commandConnectionOpen() const;
    // Lets the socket finish its writes and disconnect without reporting back. `keepUntilClosed`
    // is taken and held until the connection has been closed, and let go then, on
    // `radioRunQueue`; without a socket it is left with the caller.
    void disconnect(std::shared_ptr<void>&& keepUntilClosed);

    // --- Socket callbacks (on `radioRunQueue`); a socket that is not this session's is ignored.
    void socketDidConnectToHost(const TcpSocketPtr& sock, const std::string& host,
                                std::uint16_t port) override;
    bool socketDidReceiveTrust(const TcpSocketPtr& sock, const TlsTrust& trust,
                               TlsTrustCompletionHandler completionHandler) override;
    void socketDidSecure(const TcpSocketPtr& sock) override;
    void socketDidReadData(const TcpSocketPtr& sock, std::string_view data, long tag) override;
    void socketDidDisconnect(const TcpSocketPtr& sock, const std::optional<Error>& error) override;
    void socketDidAcceptNewSocket(const TcpSocketPtr& sock, const TcpSocketPtr& newSocket) override;

private:
    // The connection is up (secured, for a DoroLink radio): state 2, the start-up, the first read.
    void startSession(const TcpSocketPtr& sock);
    void queueLineRead(const TcpSocketPtr& sock);
    bool isSessionSocket(const TcpSocketPtr& sock) const;

    RadioState& state_;
    const std::weak_ptr<Radio>& session_;
    const Steps steps_;
    std::atomic<std::uint32_t> connectionState_{kStateDisconnected};
    mutable Mutex socketMutex_;
    TcpSocketPtr radioSocket_;  // cleared by disconnect()
};

}  // namespace vm
