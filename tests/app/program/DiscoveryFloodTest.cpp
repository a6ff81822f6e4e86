// The program as a user starts it, in a network namespace of the test's own, with the simulated
// radio open on a host of its own (a veth pair away, support/sim/RadioNamespace.h), while other
// hosts of the network announce radios that do not exist, as fast as they can: the main thread
// keeps answering (a kbrx link handed over by a second start is acted on, within 1 s in the full
// flood, during the flood and after it), the memory stays bounded, and SIGTERM still ends it. The
// suite floods 2,000 radios over 2 s from 100 addresses; VM_FLOOD_FULL=1 (bench/discovery_flood.sh)
// floods 2,000 over 10 s, then 20,000 over 20 s, handing a link over every 5 s and for 60 s after.
// VM_PROGRAM names another build of the program to run instead.
#include "RadioHostFixture.h"

#include "platform/core/AtomicFile.h"
#include "support/sim/RadioNamespace.h"
#include "support/sim/SimRadio.h"
#include "support/sim/SimStation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::kDiscoveryPort;
using Clock = test::Clock;

// The resident memory of a process, in MiB (0 when it cannot be read).
double residentMiB(qint64 pid) {
    const auto status = readWholeFile("/proc/" + std::to_string(pid) + "/status").value_or("");
    const auto at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::strtod(status.c_str() + at + 6, nullptr) / 1024;
}

// Announces `count` radios that do not exist, each once, spread evenly over `span`, from
// `senders` loopback addresses of this namespace (127.0.1.1 upward) to the program's discovery
// port.
void flood(int round, int count, Clock::duration span, int senders) {
    std::vector<int> sockets;
    for (int s = 0; s < senders; ++s) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7F000101 + std::uint32_t(s));
        EXPECT_EQ(::bind(fd, reinterpret_cast<const ::sockaddr*>(&from), sizeof from), 0);
        sockets.push_back(fd);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(kDiscoveryPort);
    sim::RadioIdentity identity;
    const auto start = Clock::now();
    for (int n = 0; n < count; ++n) {
        std::this_thread::sleep_until(start + span * n / count);
        identity.serial = fmt::format("9999-{:04}-{:06}", round, n);
        identity.nickname = fmt::format("Ghost{}-{}", round, n);
        // Each radio at the address it is sent from, as a radio's own announcement is.
        const std::uint32_t from = 0x7F000101 + std::uint32_t(n % senders);
        const std::string address = fmt::format("{}.{}.{}.{}", from >> 24, (from >> 16) & 0xFF,
                                                (from >> 8) & 0xFF, from & 0xFF);
        const std::string packet =
            sim::discoveryPacket(sim::discoveryFields(identity, address, 4992));
        ::sendto(sockets[std::size_t(n % senders)], packet.data(), packet.size(), 0,
                 reinterpret_cast<const ::sockaddr*>(&to), sizeof to);
    }
    for (const int fd : sockets) {
        ::close(fd);
    }
}

using DiscoveryFlood = test::RadioHostFixture;

TEST_F(DiscoveryFlood, TheProgramAnswersThroughAFloodOfAnnouncedRadiosAndEndsOnSigterm) {
    const bool full = std::getenv("VM_FLOOD_FULL") != nullptr;
    test::ProgramRun run("discovery_flood");
    ASSERT_NO_FATAL_FAILURE(launch(run));
    const qint64 pid = run.program().processId();

    struct Round {
        int count;
        Clock::duration span;
        int senders;
    };
    const std::vector<Round> rounds = full
                                          ? std::vector<Round>{{2000, 10s, 100}, {20000, 20s, 1000}}
                                          : std::vector<Round>{{2000, 2s, 100}};
    const auto every = full ? Clock::duration(5s) : Clock::duration(700ms);
    const auto after = full ? Clock::duration(60s) : Clock::duration(1s);
    int links = 0;
    double slowest = 0;
    double mostMiB = 0;
    auto check = [&](const char* when) {
        const double took = handOver(run, links++);
        const double mib = residentMiB(pid);
        std::cout << when << ": link acted on " << took * 1000 << " ms after its hand-over, RSS "
                  << mib << " MiB\n";
        EXPECT_GE(took, 0) << when << ": the link was never acted on";
        // The full flood measures the operator's second; the suite, on a loaded machine, only
        // that the main thread was never held (before, it answered nothing for a minute).
        EXPECT_LT(took, full ? 1.0 : 20.0) << when;
        slowest = std::max(slowest, took);
        mostMiB = std::max(mostMiB, mib);
    };
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        std::thread flooding(flood, int(r), rounds[r].count, rounds[r].span, rounds[r].senders);
        const auto end = Clock::now() + rounds[r].span;
        for (auto next = Clock::now() + every / 2; next < end; next += every) {
            std::this_thread::sleep_until(next);
            check("during the flood");
        }
        flooding.join();
    }
    const auto end = Clock::now() + after;
    for (auto next = Clock::now(); next < end; next += every) {
        std::this_thread::sleep_until(next);
        check("after the flood");
    }
    EXPECT_LT(mostMiB, 100) << "resident memory";
    // The flood reached the program: its table filled and the budget dropped the rest.
    const std::string log = run.log();
    EXPECT_NE(log.find("RadioFactory:radioFound:list full, dropped:"), std::string::npos);
    EXPECT_NE(log.find("RadioFactory:announcements over the budget dropped:"), std::string::npos);
    EXPECT_EQ(run.program().state(), QProcess::Running);

    const auto asked = Clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(run.program().waitForFinished(60000)) << "still running 60 s after SIGTERM";
    const auto took = Clock::now() - asked;
    EXPECT_LT(took, full ? Clock::duration(10s) : Clock::duration(30s))
        << std::chrono::duration<double>(took).count() << " s";
    std::cout << "slowest link " << slowest * 1000 << " ms, most RSS " << mostMiB << " MiB, ended "
              << std::chrono::duration<double, std::milli>(took).count() << " ms after SIGTERM\n";
}

}  // namespace
}  // namespace vm
