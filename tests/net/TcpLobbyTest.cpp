// The lobby of connections that have said nothing yet, on socket pairs: the test holds the
// program's end of each, the lobby the server's. What a connection says hands it on unread; a full
// lobby closes the one that waited the longest, unless it has spoken since; a connection whose
// peer left, or that stays silent past the idle time, is closed.
#include "TcpTestSupport.h"

#include "net/TcpLobby.h"

#include <array>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

class TcpLobbyTest : public ::testing::Test {
protected:
    static constexpr double kIdle = 600;

    void open(std::size_t capacity) {
        lobby = TcpLobby::create(capacity, kIdle, queue, [this](TcpLobby::Arrival arrival) {
            spoke.push_back(std::move(arrival));
        });
        ASSERT_TRUE(lobby);
    }
    // A connection taken into the lobby: the program's end. `closedSilent` hears admit()'s answer.
    Fd admit(bool* closedSilent = nullptr) {
        std::array<int, 2> ends{};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()), 0);
        queue->sync([&] {
            const bool closed = lobby->admit(ends[1], SocketAddress("peer"));
            if (closedSilent) {
                *closedSilent = closed;
            }
        });
        return Fd(ends[0]);
    }
    std::size_t handedOn() {
        std::size_t count = 0;
        queue->sync([&] { count = spoke.size(); });
        return count;
    }
    std::size_t waiting() {
        std::size_t count = 0;
        queue->sync([&] { count = lobby->size(); });
        return count;
    }
    void TearDown() override {
        queue->sync([&] {
            for (const auto& arrival : spoke) {
                ::close(arrival.fd);
            }
            lobby.reset();
        });
    }

    const DispatchQueuePtr queue = DispatchQueue::serial("lobby");
    std::shared_ptr<TcpLobby> lobby;
    std::vector<TcpLobby::Arrival> spoke;  // the lobby's queue
};

struct Saying {
    const char* name;
    const char* bytes;
    bool sentLine;
};

class TcpLobbySaying : public TcpLobbyTest, public ::testing::WithParamInterface<Saying> {};

TEST_P(TcpLobbySaying, HandsTheConnectionOnWithWhatItSaidUnread) {
    open(4);
    Fd program = admit();
    Fd silent = admit();
    sendAll(program.get(), GetParam().bytes);
    ASSERT_TRUE(waitFor([&] { return handedOn() == 1; }));
    EXPECT_EQ(waiting(), 1u);
    const TcpLobby::Arrival arrival = spoke.front();
    EXPECT_EQ(arrival.sentLine, GetParam().sentLine);
    EXPECT_EQ(arrival.peer, SocketAddress("peer"));
    EXPECT_EQ(receive(arrival.fd, std::strlen(GetParam().bytes)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Sayings, TcpLobbySaying,
                         ::testing::Values(Saying{"a_line", "f\n", true},
                                           Saying{"part_of_a_line", "f", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TcpLobbyTest, AFullLobbyClosesTheSilentOneThatWaitedLongestNotOneThatSpoke) {
    open(2);
    bool closedSilent = true;
    Fd first;
    Fd second;
    Fd third;
    // The lobby's queue is held throughout, so the lobby cannot have read what the first said.
    queue->sync([&] {
        first = admit();
        sendAll(first.get(), "f\n");
        second = admit();
        third = admit(&closedSilent);
    });
    EXPECT_FALSE(closedSilent);
    ASSERT_EQ(handedOn(), 1u);
    EXPECT_TRUE(spoke.front().sentLine);
    EXPECT_EQ(receive(spoke.front().fd, 2), "f\n");

    Fd fourth = admit(&closedSilent);
    EXPECT_TRUE(closedSilent);
    EXPECT_TRUE(peerClosed(second.get()));
    EXPECT_EQ(waiting(), 2u);
    EXPECT_EQ(handedOn(), 1u);
}

TEST_F(TcpLobbyTest, ClosesAConnectionWhosePeerLeftAndOneSilentForTheIdleTime) {
    open(4);
    Fd leaving = admit();
    Fd silent = admit();
    leaving.reset();
    ASSERT_TRUE(waitFor([&] { return waiting() == 1; }));

    advanceBarrier(queue, std::chrono::seconds(int(kIdle) - 10));
    EXPECT_EQ(waiting(), 1u);
    DispatchClock::advance(20s);
    EXPECT_TRUE(peerClosed(silent.get()));
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(handedOn(), 0u);
}

}  // namespace
}  // namespace vm::test
