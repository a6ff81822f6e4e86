// UdpSocket: the send queue, name lookup, the send filter, per-datagram failures, and connect.
#include "UdpTestSupport.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// The fixture adds a peer to send to, plus a wait until the recorder reports at least n send
// outcomes.
class UdpSendTest : public UdpSocketTest {
protected:
    bool waitForSendResults(std::size_t n) {
        return runMainUntil([&] { return recorder->sendResults() >= n; });
    }
    UdpPeer peer;
};

// These sends come before any bind, and the first one binds the socket implicitly. The empty
// payload yields no result, so the three results are tags 1 to 3, in the order they were queued.
TEST_F(UdpSendTest, SendsQueuedBeforeBindGoOutInOrderAndBindTheSocket) {
    EXPECT_TRUE(udp->isClosed());
    udp->sendData("", peer.address(), -1, 0);  // nothing to send: no packet, no callback
    for (long tag = 1; tag <= 3; ++tag) {
        udp->sendData("datagram " + std::to_string(tag), peer.address(), -1, tag);
    }
    ASSERT_TRUE(waitForSendResults(3));
    EXPECT_EQ(recorder->sent, (std::vector<long>{1, 2, 3}));
    EXPECT_TRUE(recorder->notSent.empty());
    for (int i = 1; i <= 3; ++i) {
        auto got = peer.receive();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first, "datagram " + std::to_string(i));
        // Every datagram left from the port the socket reports, so one implicit bind served all
        // three.
        EXPECT_EQ(sockaddr::portFromAddress(got->second), udp->localPort());
    }
    EXPECT_FALSE(udp->isClosed());
    EXPECT_NE(udp->localPort(), 0);  // bound by the first send
    // And it can now receive on that port.
    ASSERT_TRUE(udp->beginReceiving());
    peer.sendTo(loopback4(udp->localPort()), "reply");
    ASSERT_TRUE(runMainUntil([&] { return !recorder->received.empty(); }));
}

// With IPv6 disabled there are five sends: an unresolvable name, an empty host, no destination on
// an unconnected socket, then two good ones. Each failure is reported against its own tag and does
// not hold back later datagrams.
TEST_F(UdpSendTest, HostNamesAreLookedUpAndFailuresStayWithTheirDatagram) {
    udp->setIPv6Enabled(false);
    udp->sendData("bad name", "no-such-radio.invalid", peer.port(), -1, 1);
    udp->sendData("no host", "", peer.port(), -1, 2);
    udp->sendData("no destination", 3);
    udp->sendData("to localhost", "localhost", peer.port(), -1, 4);
    udp->sendData("numeric", "127.0.0.1", peer.port(), -1, 5);
    ASSERT_TRUE(waitForSendResults(5));
    ASSERT_EQ(recorder->notSent.size(), 3u);
    EXPECT_EQ(recorder->notSent[0].first, 1);
    EXPECT_EQ(recorder->notSent[0].second.domain, "kCFStreamErrorDomainNetDB");
    // Only the lookup error's domain is pinned; its code is only required to be non-zero.
    EXPECT_NE(recorder->notSent[0].second.code, 0);
    EXPECT_EQ(recorder->notSent[1],
              std::make_pair(
                  2L, Error{"UdpSocketErrorDomain", 2,
                            "The host param is nil. Should be domain name or IP address string."}));
    EXPECT_EQ(recorder->notSent[2],
              std::make_pair(
                  3L, Error{"UdpSocketErrorDomain", 1,
                            "You must specify destination of packet for a non-connected socket"}));
    EXPECT_EQ(recorder->sent, (std::vector<long>{4, 5}));
    EXPECT_EQ(peer.receive()->first, "to localhost");
    EXPECT_EQ(peer.receive()->first, "numeric");
    EXPECT_TRUE(recorder->closed.empty());
}

// Three datagrams fail in different ways. A 70000-byte payload is rejected by the kernel with
// EMSGSIZE. An IPv6 destination is refused by the socket itself, since only the IPv4 socket
// exists. Port 0 fails too. Only "fine" reaches the peer, and the socket stays open.
TEST_F(UdpSendTest, ADatagramTheKernelRefusesFailsAloneAndTheSocketGoesOn) {
    udp->setIPv6Enabled(false);
    udp->sendData(Bytes(70000, 'x'), peer.address(), -1, 1);  // larger than any UDP datagram
    udp->sendData("to IPv6", loopback6(peer.port()), -1, 2);  // a family this socket does not have
    udp->sendData("to port 0", loopback4(0), -1, 3);
    udp->sendData("fine", peer.address(), -1, 4);
    ASSERT_TRUE(waitForSendResults(4));
    ASSERT_EQ(recorder->notSent.size(), 3u);
    EXPECT_EQ(recorder->notSent[0].second.domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(recorder->notSent[0].second.code, EMSGSIZE);
    EXPECT_EQ(recorder->notSent[0].second.description, std::strerror(EMSGSIZE));
    EXPECT_EQ(recorder->notSent[0].second.failureReason, "Error in send() function.");
    // The wrong-family refusal carries the socket's own domain, not an errno.
    EXPECT_EQ(recorder->notSent[1].second.domain, "UdpSocketErrorDomain");
    // For the port-0 send only the tag is checked, not which error it carried.
    EXPECT_EQ(recorder->notSent[2].first, 3);
    EXPECT_EQ(recorder->sent, std::vector<long>{4});
    EXPECT_EQ(peer.receive()->first, "fine");
    EXPECT_TRUE(recorder->closed.empty());
    EXPECT_FALSE(udp->isClosed());
}

TEST_F(UdpSendTest, FilterDecidesAndADroppedDatagramCountsAsSent) {
    // The same checks run with the filter asynchronous, then synchronous. The filter sees each
    // datagram's address and tag.
    for (const bool async : {true, false}) {
        SCOPED_TRACE(async);
        recorder->sent.clear();
        std::atomic<int> calls{0};
        udp->setSendFilter(
            [&calls, port = peer.port()](const Bytes& data, const SocketAddress& address,
                                         long tag) {
                ++calls;
                EXPECT_EQ(sockaddr::portFromAddress(address), port);
                return data != "drop" && tag != 0;
            },
            DispatchQueue::serial("filter"), async);
        udp->sendData("drop", peer.address(), -1, 1);
        udp->sendData("keep", peer.address(), -1, 2);
        ASSERT_TRUE(waitForSendResults(2));
        // Rejecting "drop" still reports tag 1 as sent, so the recorder sees 1 then 2, while the
        // peer receives only "keep".
        EXPECT_EQ(recorder->sent, (std::vector<long>{1, 2}));
        EXPECT_EQ(calls, 2);
        // A loopback datagram is with its receiver once sent, and "drop" would have come first.
        EXPECT_EQ(peer.receive()->first, "keep");
        // A zero wait confirms nothing else is waiting at the peer.
        EXPECT_FALSE(peer.receive(0ms).has_value());
    }
    // Clearing the filter with two nulls lets everything out again, so "drop" now arrives.
    udp->setSendFilter(nullptr, nullptr);
    udp->sendData("drop", peer.address(), -1, 3);
    EXPECT_EQ(peer.receive()->first, "drop");
}

TEST_F(UdpSendTest, CloseAfterSendingLetsTheQueueDrainFirst) {
    for (long tag = 1; tag <= 3; ++tag)
        udp->sendData("last words", peer.address(), -1, tag);
    // Queued behind three sends, the close callback comes only after all three report sent, and it
    // carries no error.
    udp->closeAfterSending();
    ASSERT_TRUE(runMainUntil([&] { return !recorder->closed.empty(); }));
    EXPECT_EQ(recorder->sent, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(recorder->closed[0], std::nullopt);
    EXPECT_TRUE(udp->isClosed());
}

TEST_F(UdpSendTest, DatagramsQueuedByAnOwnerThatLetGoAreStillSent) {
    auto released = UdpSocket::create();  // no delegate: nothing else holds the socket
    released->setIPv6Enabled(false);
    released->sendData("last words", peer.address(), -1, 1);
    // Releasing the only outside reference right after queuing the send must not cancel the send.
    released.reset();
    auto got = peer.receive();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first, "last words");
    // The queued work held the socket last; its release closed the socket.
    EXPECT_TRUE(runMainUntil([&] { return portIsFree(sockaddr::portFromAddress(got->second)); }));
}

TEST_F(UdpSendTest, ConnectedSocketTalksOnlyWithItsPeer) {
    udp->setIPv6Enabled(false);
    Error error;
    // connectToHost returns true at once. The connected callback comes later, with the resolved
    // address.
    ASSERT_TRUE(udp->connectToHost("localhost", peer.port(), &error)) << error.description;
    // The first connect is already under way, so a second one is refused immediately.
    EXPECT_FALSE(udp->connectToAddress(peer.address(), &error));
    EXPECT_EQ(error, (Error{"UdpSocketErrorDomain", 1, "Cannot connect a socket more than once."}));
    ASSERT_TRUE(runMainUntil([&] { return !recorder->connected.empty(); }));
    EXPECT_EQ(recorder->connected[0], peer.address());
    EXPECT_TRUE(udp->isConnected());
    EXPECT_EQ(udp->connectedHost(), "127.0.0.1");
    EXPECT_EQ(udp->connectedPort(), peer.port());
    EXPECT_EQ(udp->connectedAddress(), peer.address());
    // Connecting bound the socket, so an explicit bind afterwards is refused.
    EXPECT_FALSE(udp->bindToPort(0, &error));
    EXPECT_EQ(error.description, "Cannot bind a socket more than once.");

    // No destination means the peer. A named host is refused. An explicit address is accepted, and
    // the datagram still reaches the peer even though port 1 was given.
    udp->sendData("hello peer", 1);
    udp->sendData("named", "localhost", peer.port(), -1, 2);
    udp->sendData("given", loopback4(1), -1, 3);  // a connected socket sends to its peer
    ASSERT_TRUE(waitForSendResults(3));
    EXPECT_EQ(recorder->sent, (std::vector<long>{1, 3}));
    ASSERT_EQ(recorder->notSent.size(), 1u);
    EXPECT_EQ(recorder->notSent[0].second.description,
              "Cannot specify destination of packet for connected socket");
    EXPECT_EQ(peer.receive()->first, "hello peer");
    EXPECT_EQ(peer.receive()->first, "given");

    ASSERT_TRUE(udp->beginReceiving());
    UdpPeer stranger;
    stranger.sendTo(loopback4(udp->localPort()), "not for you");
    peer.sendTo(loopback4(udp->localPort()), "from the peer");
    // The peer's datagram came after the stranger's: once it is in, the stranger's was dealt with.
    ASSERT_TRUE(runMainUntil([&] { return !recorder->received.empty(); }));
    // The barrier lets the socket queue finish what followed the first delivery, so a late
    // delivery of the stranger's datagram would show in the count.
    queueBarrier(socketQueue);
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_EQ(recorder->received[0].data, "from the peer");

    udp->close();
    // Closing clears the connection state at once: no connected address and port 0.
    EXPECT_FALSE(udp->isConnected());
    EXPECT_TRUE(udp->connectedAddress().empty());
    EXPECT_EQ(udp->connectedPort(), 0);
}

TEST_F(UdpSendTest, ConnectFailuresAreReported) {
    udp->setIPv6Enabled(false);
    Error error;
    // An empty address is refused straight away, through the return value.
    EXPECT_FALSE(udp->connectToAddress("", &error));
    EXPECT_EQ(error.description, "The address param is nil. Should be a valid address.");
    // A bad host name is accepted, then fails later through the not-connected callback. After
    // that, the socket can try again.
    ASSERT_TRUE(udp->connectToHost("no-such-radio.invalid", 4991, &error));
    ASSERT_TRUE(runMainUntil([&] { return !recorder->notConnected.empty(); }));
    EXPECT_EQ(recorder->notConnected[0].domain, "kCFStreamErrorDomainNetDB");
    EXPECT_FALSE(udp->isConnected());
    // The attempt is over: another may follow.
    ASSERT_TRUE(udp->connectToAddress(loopback6(4991), &error));
    ASSERT_TRUE(runMainUntil([&] { return recorder->notConnected.size() == 2; }));
    EXPECT_EQ(recorder->notConnected[1].description,
              "IPv6 has been disabled and DNS lookup found no IPv4 address(es).");
    // This last connect to the peer succeeds, so the two failed attempts left the socket able to
    // connect.
    ASSERT_TRUE(udp->connectToAddress(peer.address(), &error));
    ASSERT_TRUE(runMainUntil([&] { return !recorder->connected.empty(); }));
}

}  // namespace
}  // namespace vm::test
