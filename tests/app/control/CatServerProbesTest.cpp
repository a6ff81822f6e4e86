// The CAT server as programs on other hosts meet it, and as the client library opens it: a keyed
// program whose host vanishes (its link removed: no FIN or RST ever comes) is noticed by the
// server's probes and its transmission released, while a program that is there and silent keeps
// its transmission however long the probes go on; and Debian's rigctl opens the server without a
// word of warning about its description. The program's host is a network namespace of the test's
// own, a veth pair away (the test program runs in a namespace of its own,
// tests/audio/private_jack_namespace.sh); the probes come every second.
// VM_CAT_PROBES_AS_SHIPPED=1 (bench/cat_vanished_host.sh) probes as the program does.
#include "CatServerSession.h"

#include "cat/CatTestClient.h"
#include "platform/core/Process.h"
#include "support/LogCapture.h"
#include "support/sim/RadioNamespace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace vm {
namespace {

using test::CatServerSession;
using test::CatTestClient;
using test::waitFor;

// The keep-alive probes this network namespace has sent, as its kernel counts them.
long probesSent() {
    std::ifstream netstat("/proc/net/netstat");
    std::string keys;
    std::string values;
    while (std::getline(netstat, keys) && std::getline(netstat, values)) {
        if (!keys.starts_with("TcpExt:")) {
            continue;
        }
        std::istringstream names(keys);
        std::istringstream numbers(values);
        std::string name;
        std::string number;
        while (names >> name && numbers >> number) {
            if (name == "TCPKeepAlive") {
                return std::stol(number);
            }
        }
    }
    return -1;
}

struct HostCase {
    const char* name;
    bool vanishes;
};
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class CatProgramOnAnotherHost : public CatServerSession,
                                public ::testing::WithParamInterface<HostCase> {};

TEST_P(CatProgramOnAnotherHost, KeepsItsTransmissionWhileItsHostAnswers) {
    std::string why;
    const auto host = sim::RadioNamespace::make(&why);
    if (!host) {
        GTEST_SKIP() << "no host of its own for the program here: " << why;
    }
    // VM_CAT_PROBES_AS_SHIPPED=1 (bench/cat_vanished_host.sh): the program's own probes.
    const TcpKeepAlive kProbes = std::getenv("VM_CAT_PROBES_AS_SHIPPED")
                                     ? TcpKeepAlive{}
                                     : TcpKeepAlive{.idle = 1, .interval = 1, .count = 2};
    std::vector<std::string> releasedHere;
    const auto probing = CatServer::create(
        rig.station, {},
        [&](const std::string& peer, CatServer::Transmitter left) {
            if (left == CatServer::Transmitter::released) {
                releasedHere.push_back(peer);
            }
        },
        kProbes);
    probing->setDebug(true);
    Error error;
    ASSERT_TRUE(probing->start(sim::RadioNamespace::kClientAddress, 0, &error))
        << error.description;
    test::LogCapture log;
    std::optional<CatTestClient> program;
    host->inside([&] { program.emplace(probing->port(), sim::RadioNamespace::kClientAddress); });
    ASSERT_TRUE(program->connected());
    EXPECT_EQ(program->ask("T 1"), "RPRT 0\n");
    ASSERT_TRUE(rig.sim->waitForCommand("xmit 1"));
    const long probedBefore = probesSent();
    ASSERT_GE(probedBefore, 0) << "no probe count in /proc/net/netstat";

    if (GetParam().vanishes) {
        ASSERT_TRUE(host->cut(&why)) << why;
        const auto cut = std::chrono::steady_clock::now();
        // Given up after the probes' limit; waited for with room for a loaded machine.
        ASSERT_TRUE(waitFor([&] { return !releasedHere.empty(); }, std::chrono::seconds(90)));
        std::cout << "released "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - cut).count()
                  << " s after the link went (probes given up after " << kProbes.limit() << " s)\n";
        EXPECT_EQ(rig.commandsSince(start), (std::vector<std::string>{"xmit 1", "xmit 0"}));
        EXPECT_TRUE(log.contains("went while transmitting: transmitter released"));
    } else {
        // More probes answered than a vanished host would have been given.
        ASSERT_TRUE(waitFor([&] { return probesSent() >= probedBefore + kProbes.count + 1; },
                            std::chrono::seconds(60)));
        EXPECT_EQ(program->ask("t"), "1\n");
        EXPECT_EQ(rig.commandsSince(start), std::vector<std::string>{"xmit 1"});
        EXPECT_TRUE(releasedHere.empty());
        EXPECT_EQ(probing->clientCount(), 1);
    }
    probing->stop();
    ASSERT_TRUE(waitFor([&] { return probing->clientCount() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, CatProgramOnAnotherHost,
                         ::testing::Values(HostCase{"that_vanishes", true},
                                           HostCase{"that_stays_silent", false}),
                         [](const auto& param) { return std::string(param.param.name); });

// What the client library reads as it opens the network rig, it reads without a warning.
TEST_F(CatServerSession, DebiansRigctlOpensItWithoutAWarning) {
    const ProcessResult rigctl =
        runProcess("rigctl", {"-vvvv", "-m", "2", "-r", "127.0.0.1:" + std::to_string(port), "f"},
                   Seconds(60));
    ASSERT_TRUE(rigctl.started) << "rigctl is missing: scripts/deps.sh installs it";
    EXPECT_EQ(rigctl.exitCode, 0) << rigctl.output;
    EXPECT_NE(rigctl.output.find("\n14074000\n"), std::string::npos) << rigctl.output;
    for (const char* warning : {"invalid", "nvalid dumpcaps", "expected", "error", "unknown"}) {
        EXPECT_EQ(rigctl.output.find(warning), std::string::npos) << warning << ":\n"
                                                                  << rigctl.output;
    }
}

}  // namespace
}  // namespace vm
