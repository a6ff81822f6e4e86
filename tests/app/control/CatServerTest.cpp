// The CAT server's listener on loopback, against the simulated radio: programs served and their
// coming and going logged, a newcomer always served (idle programs closed to make room, and after
// ten minutes without a line), a program that never reads or that floods the server bounded
// without keeping the others waiting, listening refused with the reason, and the
// status line's texts.
#include "CatServerSession.h"
#include "app/control/CatClient.h"
#include "app/control/CatServer.h"
#include "app/control/CatServerStatus.h"
#include "cat/CatRig.h"
#include "cat/CatTestClient.h"
#include "platform/core/DispatchClock.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <cerrno>
#include <list>
#include <random>
#include <thread>

namespace vm {
namespace {

using test::CatServerSession;
using test::CatTestClient;
using test::waitFor;

TEST_F(CatServerSession, ServesEachProgramAndLogsItsComingAndGoing) {
    test::LogCapture log;
    CatTestClient client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.ask("f"), "14074000\n");
    EXPECT_EQ(client.ask("+F 14076000", 2), "set_freq: 14076000\nRPRT 0\n");
    EXPECT_EQ(rig.commandsSince(start), std::vector<std::string>{"slice tune 0 14.076000"});
    ASSERT_TRUE(waitFor([&] { return !counts.empty() && counts.back() == 1; }));

    EXPECT_EQ(client.ask("q"), "RPRT 0\n");
    EXPECT_TRUE(client.endedByServer());
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0 && counts.back() == 0; }));
    const std::string peer = "[127.0.0.1:";
    EXPECT_TRUE(log.contains("CatServer:admit:" + peer));
    EXPECT_TRUE(log.contains("] connected"));
    EXPECT_TRUE(log.contains("CatServer:socketDidDisconnect:" + peer));
    EXPECT_TRUE(log.contains("] disconnected"));

    // Without the debug log's detail nothing is said of them.
    server->setDebug(false);
    test::LogCapture quiet;
    {
        CatTestClient other(port);
        EXPECT_EQ(other.ask("f"), "14076000\n");
    }
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    EXPECT_FALSE(quiet.contains("CatServer:"));
}

// Programs that connected and said part of a line never lock a newcomer out: with every place
// taken, the program idle the longest is closed to make room, at once and still later.
TEST_F(CatServerSession, SixtyFourIdleProgramsLeaveRoomForANewcomerAtOnceAndLater) {
    test::LogCapture log;
    std::list<CatTestClient> idle;
    for (int i = 0; i < CatServer::kMostClients; ++i) {
        idle.emplace_back(port);
        ASSERT_TRUE(idle.back().send("f")) << i;
        ASSERT_TRUE(waitFor([&] { return server->clientCount() == i + 1; })) << i;
    }
    ASSERT_GE(CatServer::kMostClients, 64);

    const auto answeredWithinTwoSeconds = [&](CatTestClient& newcomer) {
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(newcomer.ask("f"), "14074000\n");
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    };
    CatTestClient first(port);
    answeredWithinTwoSeconds(first);
    EXPECT_TRUE(idle.front().endedByServer()) << "the program idle the longest made room";
    EXPECT_TRUE(log.contains("] disconnected: idle the longest, to make room for [127.0.0.1:"));
    EXPECT_EQ(server->clientCount(), CatServer::kMostClients);

    // Thirty seconds later every place is still taken; a newcomer is served all the same, and
    // the program that was just served keeps its place.
    passTime(std::chrono::seconds(30));
    CatTestClient later(port);
    answeredWithinTwoSeconds(later);
    EXPECT_EQ(first.ask("f"), "14074000\n");
    EXPECT_TRUE(std::next(idle.begin())->endedByServer());
    EXPECT_EQ(server->clientCount(), CatServer::kMostClients);
    EXPECT_EQ(rig.commandsSince(start), std::vector<std::string>{});
}

// A program that sends no complete line for ten minutes (a byte now and then does not count) is
// closed, whether or not its place is wanted, and so is one that never says a word; one that sends
// lines keeps its place.
TEST_F(CatServerSession, AProgramIdleForTenMinutesIsClosed) {
    test::LogCapture log;
    CatTestClient silent(port);
    CatTestClient trickling(port);
    CatTestClient talking(port);
    ASSERT_TRUE(trickling.send("f"));
    ASSERT_EQ(talking.ask("f"), "14074000\n");
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 2; }));
    const auto step = std::chrono::seconds(int(CatClient::kIdleTimeout) / 4);
    for (int i = 0; i < 3; ++i) {
        passTime(step);
        ASSERT_TRUE(trickling.send("f"));
        EXPECT_EQ(talking.ask("f"), "14074000\n");
    }
    EXPECT_EQ(server->clientCount(), 2);
    passTime(step + std::chrono::seconds(1));
    EXPECT_TRUE(silent.endedByServer());
    // The read after the trickling program's last byte may be armed after the clock moved on, and
    // a moved clock counts from there: one step more, still well short of ten minutes since that
    // byte, which a byte that counted as a line would have bought.
    passTime(step);
    EXPECT_TRUE(trickling.endedByServer());
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 1; }));
    EXPECT_EQ(talking.ask("f"), "14074000\n");
    EXPECT_TRUE(log.contains("] disconnected: no complete line for 600 s"));
}

// More connections at once than may wait without a word: the oldest silent ones are closed to
// make room (said at most once a second), and take no place; those still waiting are served as
// they speak, one that spoke as it connected among them.
TEST_F(CatServerSession, SilentConnectionsBeyondTheLobbyAreClosedOldestFirstAndTakeNoPlace) {
    test::LogCapture log;
    const std::size_t lobby = CatServer::mostSilent();
    const std::size_t beyond = 10;
    // The one that speaks leaves the lobby: `beyond` silent ones are one too many each.
    const std::size_t total = lobby + beyond + 1;
    std::vector<std::unique_ptr<CatTestClient>> clients;
    for (std::size_t i = 0; i < total; ++i) {
        clients.push_back(std::make_unique<CatTestClient>(port));
        ASSERT_TRUE(clients.back()->connected()) << i;
        if (i == beyond) {
            ASSERT_TRUE(clients.back()->send("f\n"));
        }
    }
    for (std::size_t i = 0; i < beyond; ++i) {
        EXPECT_TRUE(clients[i]->endedByServer()) << i;
    }
    EXPECT_TRUE(log.contains("connections closed that had said nothing while"));
    EXPECT_EQ(clients[beyond]->readLines(1), "14074000\n");
    EXPECT_EQ(server->clientCount(), 1);
    for (std::size_t i = total - 10; i < total; ++i) {
        EXPECT_EQ(clients[i]->ask("f"), "14074000\n") << i;
    }
    EXPECT_EQ(server->clientCount(), 11);
    EXPECT_EQ(rig.commandsSince(start), std::vector<std::string>{});

    clients.clear();
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    CatTestClient later(port);
    EXPECT_EQ(later.ask("f"), "14074000\n");
}

TEST_F(CatServerSession, AProgramThatNeverReadsIsHeldToABoundAndEndedWhileOthersAreServed) {
    CatTestClient stalled(port);
    ASSERT_TRUE(stalled.connected());
    ASSERT_EQ(::fcntl(stalled.fd(), F_SETFL, O_NONBLOCK), 0);
    // Each line asks for about a kilobyte. Once the server stops reading, the kernel's buffers
    // fill and the program can send no more: what it makes the server hold is bounded.
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            text += "\\dump_state\n";
        }
        return text;
    }();
    std::size_t accepted = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const ssize_t n = ::send(stalled.fd(), lines.data(), lines.size(), MSG_NOSIGNAL);
        if (n > 0) {
            accepted += std::size_t(n);
            continue;
        }
        if (errno == EAGAIN) {
            // Full for a moment, or for good: look again after the server had time to read.
            pollfd p{stalled.fd(), POLLOUT, 0};
            if (::poll(&p, 1, 2000) == 0) {
                break;
            }
            continue;
        }
        FAIL() << "send failed: " << errno;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    EXPECT_LT(accepted, std::size_t(256) << 20) << "the server went on reading";

    CatTestClient other(port);
    EXPECT_EQ(other.ask("f"), "14074000\n");

    // Its answers wait longer than a write may: the server ends it.
    test::advanceBarrier(DispatchQueue::main(),
                         std::chrono::seconds(int(CatClient::kWriteTimeout) + 1));
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 1; }))
        << "the stalled program is still connected";
    EXPECT_EQ(other.ask("f"), "14074000\n");
}

TEST_F(CatServerSession, AProgramFloodingGarbageDelaysOnlyItself) {
    std::atomic<bool> done{false};
    std::thread flood([&] {
        CatTestClient garbage(port);
        std::mt19937 random(58);
        std::string bytes(1 << 16, '\0');
        for (int round = 0; round < 64 && !done; ++round) {
            for (char& c : bytes) {
                c = char(random());
                c = c == 'q' || c == 'Q' ? 'x' : c;  // a line "q" would end the flood early
            }
            if (!garbage.send(bytes)) {
                break;
            }
            garbage.dropArrived();
        }
    });
    CatTestClient client(port);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(client.ask("f"), "14074000\n") << i;
    }
    done = true;
    flood.join();
    EXPECT_EQ(rig.commandsSince(start), std::vector<std::string>{})
        << "random bytes happened to make a command that passes every check";
}

TEST_F(CatServerSession, ListeningAnewElsewhereEndsTheOldConnections) {
    CatTestClient client(port);
    EXPECT_EQ(client.ask("f"), "14074000\n");
    ASSERT_TRUE(server->start("127.0.0.1", 0));
    EXPECT_TRUE(client.endedByServer());
    CatTestClient moved(server->port());
    EXPECT_EQ(moved.ask("f"), "14074000\n");
}

TEST_F(CatServerSession, ListeningIsRefusedWithTheReason) {
    const auto second = CatServer::create(rig.station, {});
    Error error;
    EXPECT_FALSE(second->start("127.0.0.1", port, &error));
    EXPECT_EQ(cat::notListeningText("127.0.0.1", port, error),
              "Not listening: port " + std::to_string(port) + " is in use");
    // An address no interface of this machine has: nothing is sent anywhere, the bind fails.
    for (const char* address : {"192.0.2.1", "no.such.host.invalid"}) {
        EXPECT_FALSE(second->start(address, 0, &error)) << address;
        EXPECT_EQ(cat::notListeningText(address, 0, error),
                  std::string("Not listening: ") + address + " is not an address of this machine");
    }
    EXPECT_FALSE(second->isListening());
}

TEST(CatServerStatus, TheLineSaysWhereItListensAndForHowMany) {
    EXPECT_EQ(cat::listeningText("127.0.0.1", 4532, 2),
              "Listening on 127.0.0.1:4532, 2 programs connected");
    EXPECT_EQ(cat::listeningText("127.0.0.1", 4532, 1),
              "Listening on 127.0.0.1:4532, 1 program connected");
    EXPECT_EQ(cat::listeningText("::1", 4534, 0), "Listening on [::1]:4534, no programs connected");
    EXPECT_EQ(cat::listeningText("localhost", 4532, 0),
              "Listening on localhost:4532, no programs connected");
    const std::string everyInterface =
        "Listening on *:4532, no programs connected. Warning: listening on every interface: any "
        "host on your network can key the transmitter";
    EXPECT_EQ(cat::listeningText("", 4532, 0), everyInterface);
    EXPECT_EQ(cat::listeningText("0.0.0.0", 4532, 0), everyInterface);
    EXPECT_EQ(cat::listeningText("::", 4532, 0), everyInterface);
    EXPECT_EQ(cat::notListeningText("127.0.0.1", 4532, {"SomeDomain", 3, "It broke"}),
              "Not listening: It broke");
}

// An address other hosts can reach is warned of; one of this machine alone, or one it does not
// have (it cannot be listened on), is not.
TEST(CatServerStatus, AnAddressThatReachesBeyondThisMachineIsWarnedOf) {
    const std::string every =
        "listening on every interface: any host on your network can key the transmitter";
    for (const char* address : {"", "0.0.0.0", "::"}) {
        EXPECT_EQ(cat::reachWarning(address), every) << address;
    }
    for (const char* address : {"127.0.0.1", "127.0.0.2", "::1", "localhost", "lo", "192.0.2.1",
                                "no.such.host.invalid"}) {
        EXPECT_EQ(cat::reachWarning(address), "") << address;
    }
    // An address of this machine's own network interfaces, when it has one besides loopback.
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    std::vector<std::string> lan;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET &&
            !(entry->ifa_flags & IFF_LOOPBACK)) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            lan.push_back(text);
            lan.push_back(entry->ifa_name);
        }
    }
    ::freeifaddrs(list);
    for (const std::string& address : lan) {
        EXPECT_EQ(cat::reachWarning(address),
                  "listening on " + address +
                      ": any host that can reach this address can key the transmitter");
    }
}

}  // namespace
}  // namespace vm
