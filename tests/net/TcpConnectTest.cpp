// Connecting a TcpSocket: refused requests, name resolution over both families, failures,
// the connect time-out, Unix-domain sockets and adopting a connected descriptor.
#include "TcpTestSupport.h"

#include "net/TcpSocketError.h"
#include "platform/core/DispatchClock.h"

#include <sys/un.h>

#include <cerrno>
#include <filesystem>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

TEST(TcpConnect, RefusedRequestsAnswerAtOnceAndReportNothing) {
    // Each case runs its optional set-up on a fresh socket, then a request that must fail on the
    // spot. The code is 1 where the socket itself is not ready (no delegate queue, no delegate, no
    // family enabled) and 2 where an argument is unusable.
    struct Case {
        const char* name;
        std::function<bool(TcpSocket&, Error*)> request;
        std::function<void(TcpSocket&)> setUp;
        long code;
        const char* description;
    };
    // A free port that nothing listens on; none of these requests gets far enough to use it.
    const std::uint16_t port = unusedLoopbackPort();
    const std::vector<Case> cases = {
        {"EmptyHost", [](TcpSocket& s, Error* e) { return s.connectToHost("", 4992, 30, e); },
         nullptr, 2,
         "Invalid host parameter (nil or \"\"). Should be a domain name or IP address string."},
        {"NoDelegateQueue",
         [port](TcpSocket& s, Error* e) { return s.connectToHost("127.0.0.1", port, e); },
         [](TcpSocket& s) { s.synchronouslySetDelegateQueue(nullptr); }, 1,
         "Attempting to connect without a delegate queue. Set a delegate queue first."},
        {"NoDelegate",
         [port](TcpSocket& s, Error* e) { return s.connectToHost("127.0.0.1", port, e); },
         [](TcpSocket& s) { s.synchronouslySetDelegate(std::weak_ptr<TcpSocketDelegate>()); }, 1,
         "Attempting to connect without a delegate. Set a delegate first."},
        {"BothFamiliesDisabled",
         [port](TcpSocket& s, Error* e) { return s.connectToHost("127.0.0.1", port, e); },
         [](TcpSocket& s) {
             s.setIPv4Enabled(false);
             s.setIPv6Enabled(false);
         },
         1, "Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first."},
        {"UnknownInterface",
         [port](TcpSocket& s, Error* e) {
             return s.connectToHost("127.0.0.1", port, "nosuch0", 5, e);
         },
         nullptr, 2,
         "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address."},
        {"ShortAddress",
         [](TcpSocket& s, Error* e) { return s.connectToAddress(Bytes(8, '\0'), e); }, nullptr, 2,
         "A valid IPv4 or IPv6 address was not given"},
        {"DisabledFamilyAddress",
         [port](TcpSocket& s, Error* e) {
             return s.connectToAddress(loopbackAddress(AF_INET6, port), e);
         },
         [](TcpSocket& s) { s.setIPv6Enabled(false); }, 2,
         "IPv6 has been disabled and an IPv6 address was passed."},
        {"EmptyUrl", [](TcpSocket& s, Error* e) { return s.connectToUrl("file://", 5, e); },
         nullptr, 2, "Invalid unix domain socket url."},
        {"NetServiceWithoutAddresses",
         [](TcpSocket& s, Error* e) { return s.connectToNetService({}, e); }, nullptr, 2,
         "A valid IPv4 or IPv6 address was not given"},
        {"NetServiceOfRefusedAddresses",
         [port](TcpSocket& s, Error* e) {
             // The 8-byte entry is passed over as no address, and the error reported is the one
             // for the IPv6 address after it, since IPv6 is disabled.
             return s.connectToNetService({Bytes(8, '\0'), loopbackAddress(AF_INET6, port)}, e);
         },
         [](TcpSocket& s) { s.setIPv6Enabled(false); }, 2,
         "IPv6 has been disabled and an IPv6 address was passed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<RecordingDelegate>();
        // A new socket per case, with the main queue as its delegate queue, so no case inherits
        // another's state.
        auto sock = TcpSocket::create(delegate, DispatchQueue::main());
        if (c.setUp) c.setUp(*sock);
        Error error;
        // Failure shows in the return value and the error filled in, not through the delegate.
        EXPECT_FALSE(c.request(*sock, &error));
        EXPECT_EQ(error.domain, kTcpSocketErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.description, c.description);
        EXPECT_TRUE(sock->isDisconnected());
        // After socketBarrier, a disconnect report queued by the refused call would already be
        // recorded, so an empty list means none was sent.
        socketBarrier(*sock);
        EXPECT_TRUE(delegate->disconnects.empty());
    }
}

TEST(TcpConnect, NetServiceConnectsAtTheFirstAddressAccepted) {
    PlainListener listener;
    auto delegate = std::make_shared<RecordingDelegate>();
    auto sock = TcpSocket::create(delegate, DispatchQueue::main());
    // With IPv6 off, the IPv6 address listed first is skipped and the second, IPv4 address is
    // connected, rather than the call failing as it does when no usable address follows.
    sock->setIPv6Enabled(false);
    Error error;
    ASSERT_TRUE(sock->connectToNetService(
        {loopbackAddress(AF_INET6, listener.port()), loopbackAddress(AF_INET, listener.port())},
        &error))
        << error.description;
    ASSERT_TRUE(waitFor([&] { return !delegate->connects.empty(); }));
    EXPECT_EQ(delegate->connects[0],
              (std::pair<std::string, std::uint16_t>{"127.0.0.1", listener.port()}));
    // The socket's TLS path is its own engine on every system.
    EXPECT_FALSE(sock->usingCFStreamForTLS());
    EXPECT_TRUE(sock->usingSecureTransportForTLS());
}

TEST(TcpConnect, SecondConnectWhileConnectedIsRefused) {
    ConnectedPair pair;
    Error error;
    // Port 1 is never dialled: a connected socket refuses a new connect with code 1 and keeps its
    // connection.
    EXPECT_FALSE(pair.sock->connectToHost("127.0.0.1", 1, &error));
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.description,
              "Attempting to connect while connected or accepting connections. Disconnect first.");
    EXPECT_TRUE(pair.sock->isConnected());
}

TEST(TcpConnect, RefusedPortReportsTheConnectError) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto sock = TcpSocket::create(delegate, DispatchQueue::main());
    // Unlike the refusals above, the request is taken and returns true; the refused connection
    // arrives later through the delegate as a POSIX error, with no connect report before it.
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", unusedLoopbackPort(), 30));
    ASSERT_TRUE(waitFor([&] { return !delegate->disconnects.empty(); }));
    ASSERT_TRUE(delegate->disconnects[0].has_value());
    const Error& error = *delegate->disconnects[0];
    EXPECT_EQ(error.domain, kPosixErrorDomain);
    EXPECT_EQ(error.code, ECONNREFUSED);
    EXPECT_EQ(error.failureReason, "Error in connect() function");
    EXPECT_TRUE(delegate->connects.empty());
    EXPECT_TRUE(sock->isDisconnected());
}

// "localhost" resolves to 127.0.0.1 and ::1; the listener below takes both on one port.
struct LocalhostListener {
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    TcpSocketPtr sock = TcpSocket::create(delegate, DispatchQueue::main());
    std::uint16_t port = 0;
    // Port 0 lets the system choose; the chosen port is read back once listening has begun.
    explicit LocalhostListener(const std::string& interface = "localhost") {
        Error error;
        EXPECT_TRUE(sock->acceptOnInterface(interface, 0, &error)) << error.description;
        port = sock->localPort();
    }
};

TEST(TcpConnect, LocalhostGivesExactlyOneConnect) {
    LocalhostListener listener;
    auto delegate = std::make_shared<RecordingDelegate>();
    // The socket gets a serial queue of its own, so advanceBarrier can move the clock and drain
    // that queue past the point where the other family would be tried.
    const auto queue = DispatchQueue::serial("TcpSocket");
    auto sock = TcpSocket::create(delegate, DispatchQueue::main(), queue);
    ASSERT_TRUE(sock->connectToHost("localhost", listener.port, 30));
    ASSERT_TRUE(waitFor([&] { return !delegate->connects.empty(); }));
    advanceBarrier(queue, 1s);  // well past the second family's turn
    // IPv4 is tried first and wins, and the later IPv6 turn adds no second connect.
    ASSERT_EQ(delegate->connects.size(), 1u);
    EXPECT_EQ(delegate->connects[0],
              (std::pair<std::string, std::uint16_t>{"127.0.0.1", listener.port}));
    EXPECT_TRUE(sock->isIPv4());
    EXPECT_FALSE(sock->isIPv6());
    EXPECT_TRUE(delegate->disconnects.empty());
}

TEST(TcpConnect, SecondFamilyWinsWhenThePreferredOneIsRefused) {
    LocalhostListener listener("::1");  // nothing on 127.0.0.1 at that port
    auto delegate = std::make_shared<RecordingDelegate>();
    auto sock = TcpSocket::create(delegate, DispatchQueue::main());
    ASSERT_TRUE(sock->connectToHost("localhost", listener.port, 30));
    // The IPv4 attempt has ended once its descriptor is closed while the IPv6 one stays (or the
    // socket closed altogether).
    ASSERT_TRUE(waitFor([&] {
        bool ended = false;
        // The descriptor accessors answer -1 off the socket queue, so they are read inside
        // performBlock.
        sock->performBlock([&] {
            ended = sock->socket4FD() == -1 && (sock->socket6FD() != -1 || sock->isDisconnected());
        });
        return ended;
    })) << "the IPv4 attempt did not end";
    // Drains the main queue, where delegate calls arrive, so any report of the IPv4 failure would
    // be seen by now.
    mainQueueBarrier();
    EXPECT_TRUE(delegate->disconnects.empty());  // the IPv4 failure alone is silent
    // The IPv6 attempt waits on DispatchClock; advancing it by a second starts that attempt.
    DispatchClock::advance(1s);
    ASSERT_TRUE(waitFor([&] { return !delegate->connects.empty(); }));
    EXPECT_EQ(delegate->connects[0].first, "::1");
    EXPECT_TRUE(sock->isIPv6());
    // Even after the socket queue drains, there is still a single connect: the IPv6 success is
    // reported once.
    socketBarrier(*sock);
    EXPECT_EQ(delegate->connects.size(), 1u);
    EXPECT_TRUE(delegate->disconnects.empty());
}

TEST(TcpConnect, DisabledFamilyIsNotTried) {
    LocalhostListener listener("::1");
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto queue = DispatchQueue::serial("TcpSocket");
    auto sock = TcpSocket::create(delegate, DispatchQueue::main(), queue);
    sock->setIPv6Enabled(false);  // as the radio session does
    ASSERT_TRUE(sock->connectToHost("localhost", listener.port, 30));
    ASSERT_TRUE(waitFor([&] { return !delegate->disconnects.empty(); }));
    EXPECT_EQ(delegate->disconnects[0]->code, ECONNREFUSED);
    // A second past where IPv6 would have been tried, the listener has accepted nothing, so no
    // IPv6 attempt was made.
    advanceBarrier(queue, 1s);
    EXPECT_TRUE(delegate->connects.empty());
    EXPECT_TRUE(listener.delegate->accepted.empty());
}

TEST(TcpConnect, ConnectTimeoutAgainstASilentHost) {
    // A listener whose accept queue is full drops further connection requests unanswered.
    PlainListener listener(AF_INET, 0);
    // This plain connection fills the listener's queue, so the socket's request below gets no
    // answer.
    Fd queued = plainConnect(listener.port());
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto queue = DispatchQueue::serial("TcpSocket");
    auto sock = TcpSocket::create(delegate, DispatchQueue::main(), queue);
    ASSERT_TRUE(sock->connectToAddress(loopbackAddress(AF_INET, listener.port()), 30));
    // Just short of the 30 s time-out, nothing has been reported.
    advanceBarrier(queue, 29s);
    EXPECT_TRUE(delegate->disconnects.empty());
    // Once past the time-out, the socket gives up with code 3 through the delegate.
    DispatchClock::advance(31s);
    ASSERT_TRUE(waitFor([&] { return !delegate->disconnects.empty(); }));
    EXPECT_EQ(delegate->disconnects[0]->code, 3);
    EXPECT_EQ(delegate->disconnects[0]->description, "Attempt to connect to host timed out");
    listener.accept();  // room in the queue: a late answer must change nothing
    socketBarrier(*sock);
    EXPECT_TRUE(delegate->connects.empty());
    EXPECT_EQ(delegate->disconnects.size(), 1u);
    EXPECT_TRUE(sock->isDisconnected());
}

TEST(TcpConnect, SocketCanConnectAgainAfterAClose) {
    ConnectedPair pair;
    pair.sock->disconnect();
    // The first connection's disconnect is awaited, so the socket is fully disconnected before it
    // connects again.
    ASSERT_TRUE(waitFor([&] { return pair.delegate->disconnects.size() == 1; }));
    PlainListener listener;
    // Connect through the loopback interface on a port of our choosing.
    const std::uint16_t localPort = unusedLoopbackPort();
    // The interface string carries a local port after the colon, which the socket binds to; the
    // local port is checked at the end.
    ASSERT_TRUE(pair.sock->connectToHost("127.0.0.1", listener.port(),
                                         "127.0.0.1:" + std::to_string(localPort), 5));
    // Requests made before the connection is up are served, in order, once it is.
    pair.sock->writeData("again", -1, 1);
    pair.sock->readDataToLength(2, -1, 2);
    Fd peer = listener.accept();
    sendAll(peer.get(), "ok");
    EXPECT_EQ(receive(peer.get(), 5), "again");
    // Two connects in all: the pair's original one and this one.
    ASSERT_TRUE(waitFor(
        [&] { return pair.delegate->connects.size() == 2 && !pair.delegate->reads.empty(); }));
    // The two-byte read queued before connecting completes with the peer's reply and its tag 2.
    EXPECT_EQ(pair.delegate->reads[0], (std::pair<long, Bytes>{2, "ok"}));
    EXPECT_EQ(pair.sock->localPort(), localPort);
}

TEST(TcpConnect, UnixDomainSocketConnectsToAListeningFile) {
    // The process id in the name keeps runs at the same time from sharing a socket file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vm-tcp-" + std::to_string(::getpid()) + ".sock"))
                                 .string();
    const std::string url = "file://" + path;
    auto serverDelegate = std::make_shared<RecordingDelegate>();
    auto server = TcpSocket::create(serverDelegate, DispatchQueue::main());
    Error error;
    ASSERT_TRUE(server->acceptOnUrl(url, &error)) << error.description;

    auto delegate = std::make_shared<RecordingDelegate>();
    auto client = TcpSocket::create(delegate, DispatchQueue::main());
    ASSERT_TRUE(client->connectToUrl(url, 5, &error)) << error.description;
    ASSERT_TRUE(waitFor(
        [&] { return !delegate->urlConnects.empty() && !serverDelegate->accepted.empty(); }));
    EXPECT_EQ(delegate->urlConnects[0], url);
    // A connection over a file reports its url and no host.
    EXPECT_EQ(client->connectedUrl(), url);
    EXPECT_FALSE(client->connectedHost().has_value());

    TcpSocketPtr accepted = serverDelegate->accepted[0];
    // The server-side read completes at the first line feed, so the whole line written by the
    // client comes back as one read.
    accepted->readDataToData(sockaddr::LFData(), -1, 1);
    client->writeData("over the file\n", -1, 2);
    ASSERT_TRUE(waitFor([&] { return !serverDelegate->reads.empty(); }));
    EXPECT_EQ(serverDelegate->reads[0].second, "over the file\n");
    server->disconnect();
    // Disconnecting the listener removes its socket file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TcpConnect, AdoptingAConnectedDescriptor) {
    PlainListener listener;
    Fd client = plainConnect(listener.port());
    Fd peer = listener.accept();
    auto delegate = std::make_shared<RecordingDelegate>();
    Error error;
    // release() hands the descriptor to the socket, so the Fd does not also close it.
    TcpSocketPtr sock = TcpSocket::socketFromConnectedSocketFD(
        client.release(), delegate, DispatchQueue::main(), nullptr, &error);
    ASSERT_TRUE(sock);
    // Adopting an already connected descriptor still reports a connect, with the listener's port
    // as the peer port.
    ASSERT_TRUE(waitFor([&] { return !delegate->connects.empty(); }));
    EXPECT_EQ(delegate->connects[0].second, listener.port());
    sock->readDataToLength(2, -1, 1);
    sendAll(peer.get(), "hi");
    ASSERT_TRUE(waitFor([&] { return !delegate->reads.empty(); }));
    EXPECT_EQ(delegate->reads[0].second, "hi");

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Fd a(pair[0]);
    Fd b(pair[1]);
    // A connected Unix-domain pair is refused with code 8; here a keeps ownership of its
    // descriptor and closes it afterwards.
    EXPECT_FALSE(TcpSocket::socketFromConnectedSocketFD(a.get(), delegate, DispatchQueue::main(),
                                                        nullptr, &error));
    EXPECT_EQ(error.code, 8);
    EXPECT_EQ(error.description,
              "Attempt to create socket from socket FD failed. socket FD is neither IPv4 nor IPv6");
}

}  // namespace
}  // namespace vm::test
