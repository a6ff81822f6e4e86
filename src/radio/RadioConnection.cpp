// The command connection: connecting, securing a remote radio's connection, reading one line at a
// time, the disconnect, and the connection state the delegate hears of.
#include "radio/RadioConnection.h"

#include "net/SocketAddress.h"
#include "net/TcpSocketError.h"
#include "net/TlsSettings.h"
#include "platform/core/Log.h"
#include "radio/RadioDelegate.h"
#include "util/Utf16.h"

#include <utility>

namespace vm {

namespace {

// What the caller of close() keeps until the connection is closed: the closing socket holds it as
// its user data and reports its disconnect to it.
class HeldUntilDisconnect : public TcpSocketDelegate {
public:
    explicit HeldUntilDisconnect(std::shared_ptr<void> held) : held_(std::move(held)) {}
    void socketDidDisconnect(const TcpSocketPtr& sock, const std::optional<Error>&) override {
        if (sock) {
            // The descriptor itself is closed by a task the disconnect left on the socket's
            // queue; a question asked there is answered after it.
            [[maybe_unused]] const bool closed = sock->isDisconnected();
        }
        held_.reset();
    }

private:
    std::shared_ptr<void> held_;
};

}  // namespace

void RadioConnection::setConnectionState(std::uint32_t state) {
    connectionState_.store(state);
    tellDelegate();
}

void RadioConnection::tellDelegate() {
    DispatchQueue::main()->async([self = session_.lock(), this] {
        if (const auto owner = state_.delegate().lock()) {
            owner->radioConnectionStateChange(self, radioConnectionState());
        }
    });
}

bool RadioConnection::isSessionSocket(const TcpSocketPtr& sock) const {
    std::lock_guard lock(socketMutex_);
    return sock && sock == radioSocket_;
}

TcpSocketPtr RadioConnection::socket() const {
    std::lock_guard lock(socketMutex_);
    return radioSocket_;
}

bool RadioConnection::commandConnectionOpen() const {
    const TcpSocketPtr sock = socket();
    return sock && !sock->isDisconnected();
}

// The socket hears of its delegate weakly, through the Radio's own pointer.
bool RadioConnection::startConnecting(const std::string& ip, std::uint16_t port) {
    auto sock = TcpSocket::create(std::shared_ptr<RadioConnection>(session_.lock(), this),
                                  state_.radioRunQueue());
    sock->setIPv4PreferredOverIPv6(true);
    sock->setIPv6Enabled(false);
    {
        std::lock_guard lock(socketMutex_);
        radioSocket_ = sock;
    }
    Error error;
    if (!sock->connectToHost(ip, port, kConnectTimeout, &error)) {
        log("Radio:Error connecting to [{}] ip:[{}] port:[{}] error:[{}]", state_.radioNameForLog(),
            ip, port, error.description);
        std::lock_guard lock(socketMutex_);
        radioSocket_.reset();
        return false;
    }
    return true;
}

void RadioConnection::disconnect(std::shared_ptr<void>&& keepUntilClosed) {
    TcpSocketPtr sock;
    {
        std::lock_guard lock(socketMutex_);
        sock = std::move(radioSocket_);
    }
    if (!sock) {
        return;
    }
    // Held whatever it points to: a caller may keep nothing but the deleter that tells it the
    // connection has closed.
    const auto closing = std::make_shared<HeldUntilDisconnect>(std::move(keepUntilClosed));
    sock->setUserData(closing);  // a socket already closed lets it go with itself
    sock->setDelegate(closing);
    sock->disconnectAfterWriting();
}

void RadioConnection::queueLineRead(const TcpSocketPtr& sock) {
    sock->readDataToData(sockaddr::LFData(), -1, kMaxLineLength, 0);
}

void RadioConnection::socketDidConnectToHost(const TcpSocketPtr& sock, const std::string& host,
                                             std::uint16_t port) {
    if (!isSessionSocket(sock)) {
        return;
    }
    const auto instance = state_.radioInstance();
    const bool wan = instance && instance->wanRadio.value_or(false);
    log("Radio:didConnectToHost:wan:[{}] ip:[{}] port:[{}]", wan ? 1 : 0, host, port);
    if (wan) {
        // A radio reached over the internet: nothing is said before the handshake ends.
        log("Radio:didConnectToHost:secure socket...");
        sock->startTLS({{kTcpSocketManuallyEvaluateTrust, true}});
        return;
    }
    startSession(sock);
}

// The radio's certificate is its own, signed by no authority that could be checked: it is
// accepted as it is.
bool RadioConnection::socketDidReceiveTrust(const TcpSocketPtr& sock, const TlsTrust& /*trust*/,
                                            TlsTrustCompletionHandler completionHandler) {
    if (!isSessionSocket(sock)) {
        return false;
    }
    log("Radio:didReceiveTrust");
    completionHandler(true);
    return true;
}

// The remote session validates its handle before anything else goes out.
void RadioConnection::socketDidSecure(const TcpSocketPtr& sock) {
    if (!isSessionSocket(sock)) {
        return;
    }
    log("Radio:socketDidSecure:{}", static_cast<const void*>(sock.get()));
    steps_.secured();
    startSession(sock);
}

void RadioConnection::startSession(const TcpSocketPtr& sock) {
    connectionState_.store(kStateConnected);
    steps_.started();
    queueLineRead(sock);
    tellDelegate();
}

std::string RadioConnection::lineFromData(std::string_view data) {
    if (!utf16::isValidUtf8(data)) {
        return {};
    }
    const std::size_t start = data.find_first_not_of('\0');
    if (start == std::string_view::npos) {
        return {};
    }
    data.remove_prefix(start);
    return std::string(data.substr(0, data.find('\n')));
}

void RadioConnection::socketDidReadData(const TcpSocketPtr& sock, std::string_view data,
                                        long /*tag*/) {
    if (!isSessionSocket(sock)) {
        return;
    }
    const std::string line = lineFromData(data);
    if (state_.debugLogLevel() >= 2 && !line.ends_with("|0|")) {
        log("Radio:<-{}", line);
    }
    steps_.lineRead(line);
    queueLineRead(sock);
}

void RadioConnection::socketDidDisconnect(const TcpSocketPtr& sock,
                                          const std::optional<Error>& error) {
    if (!isSessionSocket(sock)) {
        return;
    }
    std::uint32_t state = kStateDisconnected;
    if (error) {
        log("Radio:socketDidDisconnect:err.code:{}, domain:{}, description:{}", error->code,
            error->domain, error->description);
        const bool closedByPeer = error->domain == kTcpSocketErrorDomain &&
                                  error->code == static_cast<long>(TcpSocketErrorCode::Closed);
        state = closedByPeer ? kStateDisconnectedByPeer : kStateConnectFailed;
    }
    setConnectionState(state);
}

void RadioConnection::socketDidAcceptNewSocket(const TcpSocketPtr& /*sock*/,
                                               const TcpSocketPtr& newSocket) {
    log("Radio::didAcceptNewSocket:{}", static_cast<const void*>(newSocket.get()));
}

}  // namespace vm
