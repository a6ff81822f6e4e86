// Listening TcpSockets: ports shared by both families, interface descriptions, socket files,
// accepted connections and the accessors.
#include "TcpTestSupport.h"

#include "net/TcpSocketError.h"
#include "support/LogCapture.h"
#include "support/SanitizerBuild.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <filesystem>
#include <fstream>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// A listener's delegate and socket, with delegate calls on the main queue; nothing listens until a
// test asks it to.
struct Listener {
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    TcpSocketPtr sock = TcpSocket::create(delegate, DispatchQueue::main());
};

TEST(TcpListen, PortZeroGivesBothFamiliesOnePort) {
    Listener listener;
    auto acceptedQueue = DispatchQueue::serial("accepted");
    // Sockets this listener accepts are to run on this queue, which is checked for each of them
    // below.
    listener.delegate->queueForAccepted = acceptedQueue;
    Error error;
    ASSERT_TRUE(listener.sock->acceptOnPort(0, &error)) << error.description;
    std::uint16_t port4 = 0;
    std::uint16_t port6 = 0;
    // The per-family ports are read inside performBlock, on the socket queue.
    listener.sock->performBlock([&] {
        port4 = listener.sock->localPort4();
        port6 = listener.sock->localPort6();
    });
    ASSERT_NE(port4, 0);
    // Port 0 gets one system-chosen port, and the IPv6 socket takes the same one as the IPv4
    // socket.
    EXPECT_EQ(port4, port6);
    // The listener's host reads as the IPv4 wildcard.
    EXPECT_EQ(listener.sock->localHost(), "0.0.0.0");

    Fd over4 = plainConnect(port4, AF_INET);
    Fd over6 = plainConnect(port4, AF_INET6);
    ASSERT_TRUE(waitFor([&] { return listener.delegate->accepted.size() == 2; }));
    for (const TcpSocketPtr& accepted : listener.delegate->accepted) {
        EXPECT_TRUE(accepted->isConnected());
        EXPECT_EQ(accepted->localPort(), port4);
        const auto host = accepted->connectedHost();
        ASSERT_TRUE(host.has_value());
        EXPECT_TRUE(*host == "127.0.0.1" || *host == "::1") << *host;
        bool onGivenQueue = false;
        // isCurrent, asked inside performBlock, shows that the accepted socket's queue runs on
        // acceptedQueue.
        accepted->performBlock([&] { onGivenQueue = acceptedQueue->isCurrent(); });
        EXPECT_TRUE(onGivenQueue);
    }
    // Accepted sockets outlive the listener.
    listener.sock->disconnect();
    TcpSocketPtr first = listener.delegate->accepted[0];
    first->writeData("still open", -1, 1);
    // The peer is picked by the family of the first accepted socket, since the two connections may
    // be accepted in either order.
    const int peer = first->isIPv4() ? over4.get() : over6.get();
    EXPECT_EQ(receive(peer, 10), "still open");
}

TEST(TcpListen, InterfaceDescriptions) {
    struct Case {
        std::string description;
        std::uint16_t port;
        const char* host4;  // null: no IPv4 address
        const char* host6;
        std::uint16_t expectedPort;
    };
    // A port inside the description is used only when the port given is 0, as lo:8080 with 0 and
    // with 9000 shows. A port beyond 65535 becomes 0, a bare address fills only its own family,
    // and an unknown name fills neither.
    const std::vector<Case> cases = {
        {"", 5, "0.0.0.0", "::", 5},
        {"localhost", 7, "127.0.0.1", "::1", 7},
        {"loopback", 7, "127.0.0.1", "::1", 7},
        {"lo:8080", 0, "127.0.0.1", "::1", 8080},
        {"lo:8080", 9000, "127.0.0.1", "::1", 9000},
        {":8080", 0, "0.0.0.0", "::", 8080},
        {"lo:70000", 0, "127.0.0.1", "::1", 0},
        {"127.0.0.1", 4, "127.0.0.1", nullptr, 4},
        {"::1", 4, nullptr, "::1", 4},  // an IPv6 address, not "interface:port"
        {"nosuch0", 4, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description + " port " + std::to_string(c.port));
        SocketAddress address4;
        SocketAddress address6;
        TcpSocket::getInterfaceAddress4(&address4, &address6, c.description, c.port);
        // An address left unfilled has no host, which is how a missing family is told apart.
        EXPECT_EQ(sockaddr::hostFromAddress(address4),
                  c.host4 ? std::optional<std::string>(c.host4) : std::nullopt);
        EXPECT_EQ(sockaddr::hostFromAddress(address6),
                  c.host6 ? std::optional<std::string>(c.host6) : std::nullopt);
        if (c.host4) {
            EXPECT_EQ(sockaddr::portFromAddress(address4), c.expectedPort);
        }
        if (c.host6) {
            EXPECT_EQ(sockaddr::portFromAddress(address6), c.expectedPort);
        }
    }
}

TEST(TcpListen, RefusedListens) {
    Listener listener;
    Error error;
    EXPECT_FALSE(listener.sock->acceptOnInterface("nosuch0", 0, &error));
    EXPECT_EQ(error.code, 2);
    ASSERT_TRUE(listener.sock->acceptOnInterface("127.0.0.1", 0, &error));
    EXPECT_FALSE(listener.sock->acceptOnPort(0, &error));
    EXPECT_EQ(error.description,
              "Attempting to accept while connected or accepting connections. Disconnect first.");
    // A socket made without a delegate refuses to listen on a port or on a file, both with code 1.
    auto orphan = TcpSocket::create();
    EXPECT_FALSE(orphan->acceptOnPort(0, &error));
    EXPECT_EQ(error.description, "Attempting to accept without a delegate. Set a delegate first.");
    EXPECT_FALSE(orphan->acceptOnUrl("file:///tmp/x", &error));
    EXPECT_EQ(error.code, 1);
}

TEST(TcpListen, SocketFileIsReplacedWhenStaleAndRemovedOnClose) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / ("vm-listen-" + std::to_string(::getpid()) + ".sock")).string();
    {
        // A socket file left behind by a listener that went away.
        Fd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // Binding creates the file; closing the descriptor at the end of the block leaves the file
        // behind with no listener.
        ASSERT_EQ(::bind(stale.get(), reinterpret_cast<::sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    Listener listener;
    Error error;
    ASSERT_TRUE(listener.sock->acceptOnUrl("file://" + path, &error)) << error.description;
    struct stat info {};
    // lstat looks at the path itself, showing that a new socket file was bound there.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    listener.sock->disconnect();
    EXPECT_FALSE(std::filesystem::exists(path));

    // Anything that is not a socket file is left alone.
    const std::string plain = (dir / ("vm-listen-" + std::to_string(::getpid()) + ".txt")).string();
    std::ofstream(plain) << "keep me";
    EXPECT_FALSE(listener.sock->acceptOnUrl("file://" + plain, &error));
    EXPECT_EQ(error.code, 8);
    EXPECT_EQ(error.description, "Could not remove previous unix domain socket at given url.");
    EXPECT_TRUE(std::filesystem::exists(plain));
    std::filesystem::remove(plain);

    // A path too long for a socket address is refused rather than cut short.
    EXPECT_FALSE(listener.sock->acceptOnUrl("file:///tmp/" + std::string(200, 'p'), &error));
    // The 212-character path is longer than the path field of sockaddr_un and is refused as a bad
    // argument, code 2.
    EXPECT_EQ(error.code, 2);
}

TEST(TcpListen, ConnectionWithoutADelegateQueueIsClosed) {
    Listener listener;
    ASSERT_TRUE(listener.sock->acceptOnInterface("127.0.0.1", 0));
    const std::uint16_t port = listener.sock->localPort();
    // The delegate queue is cleared after listening has begun, so the connection below has nowhere
    // to be reported.
    listener.sock->synchronouslySetDelegateQueue(nullptr);
    Fd peer = plainConnect(port);
    // With no delegate queue, the accepted connection is closed rather than reported.
    EXPECT_TRUE(peerClosed(peer.get()));
    EXPECT_TRUE(listener.delegate->accepted.empty());
}

// Takes every descriptor the process may still open, and gives them back when it ends.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        // The highest descriptor number open now, read from /proc/self/fd, sets the soft limit one
        // above it, so further opens can only fill the gaps below.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(highest) + 1;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        // Opens /dev/null until the limit refuses, taking every free number under it.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) != -1;) {
            taken_.emplace_back(fd);
        }
    }
    ~DescriptorsTaken() {
        // The taken descriptors are closed by their Fd owners, and then the saved limit is
        // restored.
        taken_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<Fd> taken_;
};

TEST(TcpListen, ConnectionsWaitWhileTheProcessIsOutOfDescriptors) {
    if (VM_SANITIZER_BUILD) {
        GTEST_SKIP() << "a sanitizer's runtime opens descriptors as it checks (a pipe to probe "
                        "memory): out of them, it reports what it cannot check";
    }
    Listener listener;
    ASSERT_TRUE(listener.sock->acceptOnInterface("127.0.0.1", 0));
    const std::uint16_t port = listener.sock->localPort();
    // One taken as usual first.
    std::vector<Fd> peers;
    // One connection is accepted while descriptors are still free.
    peers.push_back(plainConnect(port));
    ASSERT_TRUE(waitFor([&] { return listener.delegate->accepted.size() == 1; }));
    // Three sockets are created now, since none can be opened once descriptors are taken; they
    // connect inside the block below.
    for (int i = 0; i < 3; ++i) {
        peers.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    }
    LogCapture log;
    // Counts the log lines where accept failed for lack of descriptors.
    const auto saidOutOfDescriptors = [&] {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("accept: Too many open files") != std::string::npos;
        });
    };
    {
        DescriptorsTaken taken;
        const SocketAddress address = loopbackAddress(AF_INET, port);
        // Starts from the second socket, since the first is already connected and accepted.
        for (auto peer = peers.begin() + 1; peer != peers.end(); ++peer) {
            // A loopback connect completes into the listener's queue without an accept, so it
            // succeeds while the listener has no descriptor to accept with.
            ASSERT_EQ(::connect(peer->get(), reinterpret_cast<const ::sockaddr*>(address.data()),
                                static_cast<socklen_t>(address.size())),
                      0);
        }
        // (What else the process runs may free a descriptor for a moment, and a retry take one of
        // the connections: only the pause is certain here.)
        ASSERT_TRUE(waitFor([&] { return saidOutOfDescriptors() > 0; }));
    }
    // Nothing is lost: once descriptors are free again, the waiting connections are taken.
    ASSERT_TRUE(waitFor([&] { return listener.delegate->accepted.size() == peers.size(); }));
}

TEST(TcpListen, AccessorsOfDisconnectedAndConnectedSockets) {
    auto idle = TcpSocket::create();
    EXPECT_FALSE(idle->connectedHost().has_value());
    EXPECT_EQ(idle->connectedPort(), 0);
    EXPECT_FALSE(idle->connectedUrl().has_value());
    // A socket that never connected has no host, url or address, and its port is 0.
    EXPECT_TRUE(idle->connectedAddress().empty());
    EXPECT_FALSE(idle->isIPv4());

    ConnectedPair pair;
    EXPECT_EQ(pair.sock->socketFD(), -1);  // not on the socket queue
    EXPECT_EQ(pair.sock->socket4FD(), -1);
    int fd = -1;
    pair.sock->performBlock([&] { fd = pair.sock->socketFD(); });
    EXPECT_GE(fd, 0);
    EXPECT_EQ(pair.sock->connectedHost(), "127.0.0.1");
    // The peer port equals the one given in the delegate's connect report.
    EXPECT_EQ(pair.sock->connectedPort(), pair.delegate->connects[0].second);
    EXPECT_EQ(sockaddr::portFromAddress(pair.sock->connectedAddress()),
              pair.delegate->connects[0].second);
    EXPECT_EQ(pair.sock->localHost(), "127.0.0.1");
    // The local address agrees with localPort.
    EXPECT_EQ(sockaddr::portFromAddress(pair.sock->localAddress()), pair.sock->localPort());

    // A queue the socket queue targets, once marked, counts as the socket queue.
    auto owner = DispatchQueue::serial("owner");
    // The socket queue is a serial queue that targets owner.
    auto targeted = TcpSocket::create(pair.delegate, DispatchQueue::main(),
                                      DispatchQueue::serial("sock", owner));
    Error error;
    ASSERT_TRUE(targeted->acceptOnInterface("127.0.0.1", 0, &error));
    int seen = -2;
    owner->sync([&] { seen = targeted->socket4FD(); });
    // Before marking, running on owner alone does not count as being on the socket queue, so the
    // accessor answers -1.
    EXPECT_EQ(seen, -1);
    targeted->markSocketQueueTargetQueue(owner);
    owner->sync([&] { seen = targeted->socket4FD(); });
    // After marking, the same call on owner sees the listening IPv4 descriptor.
    EXPECT_GE(seen, 0);
    targeted->unmarkSocketQueueTargetQueue(owner);
}

}  // namespace
}  // namespace vm::test
