// The command connection: connecting, securing a remote radio's connection, reading one line at a
// time, the disconnect, and the connection state the delegate hears of.
#include "radio/RadioConnection.h"

#include "net/SocketAddress.h"
#include "net/TcpSocketError.h"
#include "net/TlsSettings.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"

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
    DispatchQueue::main()->async([self = radio_.shared_from_this()] {
        if (const auto owner = self->delegate().lock()) {
            owner->radioConnectionStateChange(self, self->connection().radioConnectionState());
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
    auto sock = TcpSocket::create(std::shared_ptr<RadioConnection>(radio_.shared_from_this(), this),
                                  radio_.radioRunQueue());
    sock->setIPv4PreferredOverIPv6(true);
    sock->setIPv6Enabled(false);
    {
        std::lock_guard lock(socketMutex_);
        radioSocket_ = sock;
    }
    Error error;
    if (!sock->connectToHost(ip, port, kConnectTimeout, &error)) {
        log("Radio:Error connecting to [{}] ip:[{}] port:[{}] error:[{}]", radio_.radioNameForLog(),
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
    std::shared_ptr<TcpSocketDelegate> closing;
    if (keepUntilClosed) {
        closing = std::make_shared<HeldUntilDisconnect>(std::move(keepUntilClosed));
        sock->setUserData(closing);  // a socket already closed lets it go with itself
    }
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
    const auto instance = radio_.radioInstance();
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
    const auto instance = radio_.radioInstance();
    radio_.startup().cmdWanValidateByHandle(instance ? instance->wanHandle : Text{});
    startSession(sock);
}

void RadioConnection::startSession(const TcpSocketPtr& sock) {
    connectionState_.store(kStateConnected);
    radio_.startup().initializeRadio();
    queueLineRead(sock);
    tellDelegate();
}

void RadioConnection::socketDidReadData(const TcpSocketPtr& sock, std::string_view data,
                                        long /*tag*/) {
    if (!isSessionSocket(sock)) {
        return;
    }
    const std::string line = RadioLines::lineFromData(data);
    if (radio_.debugLogLevel() >= 2 && !line.ends_with("|0|")) {
        log("Radio:<-{}", line);
    }
    radio_.lines().parseRadioStream(line);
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
