// Reads and writes of a connected TcpSocket against a plain peer on loopback.
#include "TcpTestSupport.h"

#include "net/TcpSocketError.h"
#include "platform/core/DispatchClock.h"

#include <sys/ioctl.h>

#include <cmath>
#include <cstring>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// Checks for exactly one disconnect carrying a TCP socket error with `code`. A failed ASSERT here
// returns only from this helper, so the caller's later checks still run.
void expectDisconnectCode(const RecordingDelegate& d, long code) {
    ASSERT_EQ(d.disconnects.size(), 1u);
    ASSERT_TRUE(d.disconnects[0].has_value());
    EXPECT_EQ(d.disconnects[0]->domain, kTcpSocketErrorDomain);
    EXPECT_EQ(d.disconnects[0]->code, code);
}

// Both lines arrive in one send. The second read is queued from inside the first read's callback,
// so the socket must keep the bytes after the first LF and serve read 2 from them.
TEST(TcpReadWrite, TwoLinesInOneSegmentAreTwoLineReads) {
    ConnectedPair pair;
    pair.delegate->afterRead = [](const TcpSocketPtr& sock, long tag) {
        // Only tag 1 chains a read, so the chain stops after two reads.
        if (tag == 1) sock->readDataToData(sockaddr::LFData(), -1, 2);
    };
    pair.sock->readDataToData(sockaddr::LFData(), -1, 1);
    sendAll(pair.peer.get(), "S1|first line\nS2|second line\n");
    ASSERT_TRUE(waitFor([&] { return pair.delegate->reads.size() == 2; }));
    EXPECT_EQ(pair.delegate->reads[0], (std::pair<long, Bytes>{1, "S1|first line\n"}));
    EXPECT_EQ(pair.delegate->reads[1], (std::pair<long, Bytes>{2, "S2|second line\n"}));
    EXPECT_TRUE(pair.delegate->disconnects.empty());
}

// The CR ends one segment and the LF starts the next, for a read into the socket's own buffer
// (through the pre-buffer) and one into a caller's buffer with room (read straight into it).
class TcpSplitTerminator : public ::testing::TestWithParam<bool> {};

// "abc\r" arrives alone, so only a partial read of 4 bytes can be reported. Once "\ndef" arrives,
// the CRLF split across two segments must still be found: the read gives "abc\r\n" and leaves
// "def".
TEST_P(TcpSplitTerminator, CrLfSplitAcrossSegmentsIsFound) {
    const bool callerBuffer = GetParam();
    ConnectedPair pair;
    // The 64 '.' bytes let the test check that the read landed at offset 0 and that the buffer
    // kept its size of 64.
    auto buffer = std::make_shared<Bytes>(64, '.');
    if (callerBuffer) {
        pair.sock->readDataToData(sockaddr::CRLFData(), -1, buffer, 0, 1);
    } else {
        pair.sock->readDataToData(sockaddr::CRLFData(), -1, 1);
    }
    sendAll(pair.peer.get(), "abc\r");
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->partialReads.empty(); }));
    // All 4 bytes count as progress, including the CR that may start the terminator.
    EXPECT_EQ(pair.delegate->partialReads[0], (std::pair<long, std::size_t>{1, 4}));
    sendAll(pair.peer.get(), "\ndef");
    ASSERT_TRUE(waitFor([&] { return pair.delegate->reads.size() == 1; }));
    EXPECT_EQ(pair.delegate->reads[0].second, "abc\r\n");
    if (callerBuffer) {
        EXPECT_EQ(buffer->substr(0, 5), "abc\r\n");
        EXPECT_EQ(buffer->size(), 64u);
    }
    // The bytes after the terminator wait for the next read.
    pair.sock->readDataToLength(3, -1, 2);
    ASSERT_TRUE(waitFor([&] { return pair.delegate->reads.size() == 2; }));
    EXPECT_EQ(pair.delegate->reads[1], (std::pair<long, Bytes>{2, "def"}));
}

// Maps false to OwnBuffer and true to CallerBuffer, so a failure names the path that broke.
INSTANTIATE_TEST_SUITE_P(Buffers, TcpSplitTerminator, ::testing::Values(false, true),
                         [](const auto& test) {
                             return test.param ? "CallerBuffer" : "OwnBuffer";
                         });

// In the first case, 10 bytes with no LF reach an explicit maximum of 10. In the second, a maximum
// of 0 falls back to kTerminatorReadLimit, and one byte more is sent. Both end in the
// maximum-length error and never deliver a read.
TEST(TcpReadWrite, TerminatorReadBeyondItsMaximumCloses) {
    struct Case {
        std::size_t maxLength;  // 0: the socket's own bound
        std::size_t sent;
    };
    for (const Case c : {Case{10, 10}, Case{0, TcpSocket::kTerminatorReadLimit + 1}}) {
        SCOPED_TRACE(c.maxLength);
        // A fresh pair for each case keeps one case's disconnect out of the next case's checks.
        ConnectedPair pair;
        pair.sock->readDataToData(sockaddr::LFData(), -1, c.maxLength, 5);
        sendAll(pair.peer.get(), Bytes(c.sent, 'x'));
        ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
        expectDisconnectCode(*pair.delegate, 6);
        EXPECT_EQ(pair.delegate->disconnects[0]->description,
                  "Read operation reached set maximum length");
        EXPECT_TRUE(pair.delegate->reads.empty());
    }
}

// Trace: the 2.0 s read timeout fires at 2.1 s, and the delegate sees elapsed 2.0 and extends by
// 3.0. At 5.2 s it fires again and reports 5.0, the total of both, not the 3.0 of the extension.
// The delegate then answers 0 and the socket disconnects.
TEST(TcpReadWrite, ReadTimeoutExtendedByTheDelegateReportsTotalElapsed) {
    ConnectedPair pair;
    pair.delegate->readTimeoutAnswers = {3.0};  // then 0: time out
    pair.sock->readDataToData(sockaddr::LFData(), 2.0, 7);
    pair.sock->isConnected();  // the read, and its timer, are set up once this answers
    DispatchClock::advance(2100ms);
    ASSERT_TRUE(waitFor([&] { return pair.delegate->readTimeoutElapsed.size() == 1; }));
    EXPECT_DOUBLE_EQ(pair.delegate->readTimeoutElapsed[0], 2.0);
    pair.sock->isConnected();  // the answer, posted to the socket queue, has been applied
    EXPECT_TRUE(pair.delegate->disconnects.empty());
    // 3100 ms passes the extended deadline of 2.0 + 3.0 s.
    DispatchClock::advance(3100ms);
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
    ASSERT_EQ(pair.delegate->readTimeoutElapsed.size(), 2u);
    EXPECT_DOUBLE_EQ(pair.delegate->readTimeoutElapsed[1], 5.0);
    expectDisconnectCode(*pair.delegate, 4);
}

// A 64 KiB receive buffer at the peer against a 32 MiB write means the write cannot go out at
// once. Since the peer reads nothing until a partial write is reported, progress must appear
// before the completion.
TEST(TcpReadWrite, LargeWriteReportsPartialProgressThenOneCompletion) {
    ConnectedPair pair(64 * 1024);  // a small receive buffer at the peer
    Bytes data(32 * 1024 * 1024, '\0');
    // Mixing the index with its 4 KiB block number means a chunk that is misplaced or sent twice
    // will not match by chance.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 4096);
    pair.sock->writeData(data, -1, 3);
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->partialWrites.empty(); }));
    EXPECT_TRUE(pair.delegate->writes.empty());
    EXPECT_EQ(receive(pair.peer.get(), data.size()), data);
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->writes.empty(); }));
    EXPECT_EQ(pair.delegate->writes, std::vector<long>{3});
    std::size_t partial = 0;
    for (const auto& [tag, length] : pair.delegate->partialWrites) {
        EXPECT_EQ(tag, 3);
        partial += length;
    }
    EXPECT_LT(partial, data.size());  // the last step completes the write instead
}

TEST(TcpReadWrite, WriteTimeoutCloses) {
    ConnectedPair pair(64 * 1024);
    pair.sock->writeData(Bytes(32 * 1024 * 1024, 'w'), 1.0, 8);  // the peer never reads
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->partialWrites.empty(); }));
    DispatchClock::advance(1500ms);
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
    expectDisconnectCode(*pair.delegate, 5);
    EXPECT_EQ(pair.delegate->disconnects[0]->description, "Write operation timed out");
    EXPECT_TRUE(pair.delegate->writes.empty());
}

// The read waits for an LF that never comes. The peer's close must end it with the
// closed-by-remote-peer error, drop "no line end" undelivered, and leave the socket unconnected.
TEST(TcpReadWrite, PeerCloseEndsWithClosedByRemotePeer) {
    ConnectedPair pair;
    pair.sock->readDataToData(sockaddr::LFData(), -1, 1);
    sendAll(pair.peer.get(), "no line end");
    pair.peer.reset();
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
    expectDisconnectCode(*pair.delegate, 7);
    EXPECT_EQ(pair.delegate->disconnects[0]->description, "Socket closed by remote peer");
    EXPECT_TRUE(pair.delegate->reads.empty());
    EXPECT_FALSE(pair.sock->isConnected());
}

// End of stream is already pending when the first read is queued. Both buffered lines must still
// be delivered before the close is reported.
TEST(TcpReadWrite, BytesBufferedBeforePeerCloseAreStillRead) {
    ConnectedPair pair;
    sendAll(pair.peer.get(), "one\ntwo\n");
    pair.peer.reset();
    // The peer is gone before any read is queued: its end of stream has reached the socket.
    ASSERT_TRUE(waitFor([&] {
        bool ended = false;
        // The check runs on the socket's queue, against its descriptor. POLLRDHUP shows the peer's
        // end of stream has arrived. The timeout of 0 checks once, and waitFor repeats the check.
        pair.sock->performBlock([&] {
            pollfd end{pair.sock->socketFD(), POLLRDHUP, 0};
            ended = ::poll(&end, 1, 0) == 1 && (end.revents & POLLRDHUP) != 0;
        });
        return ended;
    })) << "the peer's end of stream did not reach the socket";
    // Each read chains the next with tag + 1. Reads 1 and 2 take the two lines, and the third
    // finds end of stream.
    pair.delegate->afterRead = [](const TcpSocketPtr& sock, long tag) {
        sock->readDataToData(sockaddr::LFData(), -1, tag + 1);
    };
    pair.sock->readDataToData(sockaddr::LFData(), -1, 1);
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
    ASSERT_EQ(pair.delegate->reads.size(), 2u);
    EXPECT_EQ(pair.delegate->reads[1].second, "two\n");
    expectDisconnectCode(*pair.delegate, 7);
}

// With auto-disconnect off, the peer's SHUT_WR ends only the read side. The delegate hears that
// once, and a later write still reaches the peer and completes.
TEST(TcpReadWrite, HalfDuplexKeepsWritingAfterPeerEndsItsStream) {
    ConnectedPair pair(0, /*halfDuplex=*/true);
    pair.sock->readDataWithTimeout(-1, 1);
    ::shutdown(pair.peer.get(), SHUT_WR);
    ASSERT_TRUE(waitFor([&] { return pair.delegate->readStreamClosed == 1; }));
    pair.sock->writeData("still here", -1, 9);
    EXPECT_EQ(receive(pair.peer.get(), 10), "still here");
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->writes.empty(); }));
    EXPECT_TRUE(pair.delegate->disconnects.empty());
    EXPECT_TRUE(pair.sock->isConnected());
}

TEST(TcpReadWrite, ReadKindsAndDroppedRequests) {
    ConnectedPair pair;
    // Dropped without a callback: a zero length, an empty terminator, a maximum shorter than the
    // terminator, an offset past the end of the caller's buffer.
    pair.sock->readDataToLength(0, -1, 90);
    pair.sock->readDataToData(Bytes(), -1, 91);
    // A maximum of 1 is shorter than the 2-byte CRLF terminator.
    pair.sock->readDataToData(sockaddr::CRLFData(), -1, 1, 92);
    // Offset 3 lies past the end of the 2-byte buffer.
    pair.sock->readDataWithTimeout(-1, std::make_shared<Bytes>(2, 'z'), 3, 93);
    pair.sock->writeData(Bytes(), -1, 94);
    // Served in order: an exact length, what is available with a maximum, into a caller's buffer
    // at an offset.
    auto buffer = std::make_shared<Bytes>("hdr:");
    pair.sock->readDataToLength(4, -1, 1);
    // Trace: read 1 takes "abcd". This read, with offset 4 and maximum 3, takes "efg" and places
    // it after "hdr:", giving "hdr:efg".
    pair.sock->readDataWithTimeout(-1, buffer, 4, 3, 2);
    pair.sock->writeData("ping", -1, 3);
    sendAll(pair.peer.get(), "abcdefg");
    ASSERT_TRUE(waitFor(
        [&] { return pair.delegate->reads.size() == 2 && !pair.delegate->writes.empty(); }));
    EXPECT_EQ(pair.delegate->reads[0], (std::pair<long, Bytes>{1, "abcd"}));
    EXPECT_EQ(pair.delegate->reads[1], (std::pair<long, Bytes>{2, "efg"}));
    EXPECT_EQ(*buffer, "hdr:efg");
    EXPECT_EQ(pair.delegate->writes, std::vector<long>{3});
    EXPECT_EQ(receive(pair.peer.get(), 4), "ping");

    // The out-values start non-zero, so the test sees the call reset them to 0 when no read is in
    // progress.
    long tag = -1;
    std::size_t done = 1;
    std::size_t total = 1;
    EXPECT_TRUE(std::isnan(pair.sock->progressOfReadReturningTag(&tag, &done, &total)));
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(total, 0u);
    EXPECT_TRUE(std::isnan(pair.sock->progressOfWriteReturningTag(nullptr, nullptr, nullptr)));
    pair.sock->readDataToLength(10, -1, 4);
    sendAll(pair.peer.get(), "12345");
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->partialReads.empty(); }));
    // 5 of the 10 requested bytes have come: 5 / 10 = 0.5, with tag 4.
    EXPECT_FLOAT_EQ(pair.sock->progressOfReadReturningTag(&tag, &done, &total), 0.5f);
    EXPECT_EQ(tag, 4);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(total, 10u);
}

// Writes queued before disconnectAfterWriting are sent in order and complete. The write and read
// queued after it are dropped, and the disconnect carries no error.
TEST(TcpReadWrite, DisconnectAfterWritingFinishesQueuedWrites) {
    ConnectedPair pair;
    pair.sock->writeData("first ", -1, 1);
    pair.sock->writeData("second", -1, 2);
    pair.sock->disconnectAfterWriting();
    pair.sock->writeData("dropped", -1, 3);
    pair.sock->readDataWithTimeout(-1, 4);
    EXPECT_EQ(receive(pair.peer.get(), 64), "first second");  // then end of stream
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
    EXPECT_EQ(pair.delegate->writes, (std::vector<long>{1, 2}));
    EXPECT_FALSE(pair.delegate->disconnects[0].has_value());
    EXPECT_TRUE(pair.delegate->reads.empty());
}

// The peer talks while we close: what it said and we never read must not make the close a reset,
// which would throw away what we wrote last and the peer had not yet received.
TEST(TcpReadWrite, DisconnectAfterWritingEndsTheStreamWhileThePeerTalks) {
    ConnectedPair pair;
    // 64 KiB is left unread on our side. If the close became a reset, recv at the peer would fail
    // instead of returning 0, and the tail of the commands would be lost.
    sendAll(pair.peer.get(), Bytes(64 * 1024, 's'));
    ASSERT_TRUE(waitFor([&] {  // all of it sent and acknowledged: waiting on our side, unread
        int unsent = 0;
        return ::ioctl(pair.peer.get(), TIOCOUTQ, &unsent) == 0 && unsent == 0;
    }));
    std::string written;
    // 200 separate small writes make the close wait behind a long write queue.
    for (int n = 0; n < 200; ++n) {
        const std::string command = "c" + std::to_string(n) + "|xmit 0\n";
        pair.sock->writeData(command, -1, n);
        written += command;
    }
    pair.sock->disconnectAfterWriting();
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
    std::string received;
    char buffer[4096];
    ssize_t n = 0;
    while (waitReadable(pair.peer.get()) &&
           (n = ::recv(pair.peer.get(), buffer, sizeof buffer, 0)) > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    // n ends at 0 only on an orderly end of stream; a reset leaves -1, and errno names it.
    EXPECT_EQ(n, 0) << "the stream ended with " << std::strerror(errno);
    EXPECT_EQ(received, written);
}

// Disconnecting a socket that never connected reports nothing. A connected socket disconnected
// twice reports once, without error, and drops its pending read. The barriers make sure any late
// callback is counted before the checks.
TEST(TcpReadWrite, DisconnectReportsOnceAndOnlyWhenStarted) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto idle = TcpSocket::create(delegate, DispatchQueue::main());
    idle->disconnect();
    ConnectedPair pair;
    pair.sock->readDataWithTimeout(-1, 1);
    pair.sock->disconnect();
    pair.sock->disconnect();
    EXPECT_TRUE(peerClosed(pair.peer.get()));
    socketBarrier(*idle);
    socketBarrier(*pair.sock);
    ASSERT_EQ(pair.delegate->disconnects.size(), 1u);
    EXPECT_FALSE(pair.delegate->disconnects[0].has_value());
    EXPECT_TRUE(delegate->disconnects.empty());
    EXPECT_TRUE(pair.delegate->reads.empty());
}

// Releasing the test's reference closes the connection, and the delegate still hears a disconnect
// without error.
TEST(TcpReadWrite, DestroyingTheSocketClosesTheConnection) {
    ConnectedPair pair;
    pair.sock->readDataWithTimeout(-1, 1);
    pair.sock.reset();
    EXPECT_TRUE(peerClosed(pair.peer.get()));
    ASSERT_TRUE(waitFor([&] { return !pair.delegate->disconnects.empty(); }));
    EXPECT_FALSE(pair.delegate->disconnects[0].has_value());
}

}  // namespace
}  // namespace vm::test
