#pragma once
// The CAT server listening on loopback for the tests, against the simulated radio with this
// client's slices A and B (CatRig.h), its debug log on; the counts of programs and the programs
// that went while transmitting, as the main queue heard them.
#include "app/control/CatServer.h"
#include "cat/CatRig.h"
#include "platform/core/DispatchClock.h"
#include "radio/RadioTransmitSettings.h"
#include "support/QueueBarrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vm::test {

class CatServerSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.reportSlices());
        server = CatServer::create(
            rig.station, [this](int clients) { counts.push_back(clients); },
            [this](const std::string& peer, CatServer::Transmitter left) {
                (left == CatServer::Transmitter::released ? released : leftKeyed).push_back(peer);
            });
        server->setDebug(true);
        Error error;
        ASSERT_TRUE(server->start("127.0.0.1", 0, &error)) << error.description;
        port = server->port();
        ASSERT_NE(port, 0);
        start = rig.commandCount();
    }
    void TearDown() override {
        rig.radio->transmitSettings().setTxState(0);
        server->stop();
        ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
        server.reset();
        rig.stop();
    }

    // Passes dispatch time in steps the radio's keep-alive survives: after each, the radio has
    // answered a ping sent after it.
    void passTime(std::chrono::seconds total) {
        using namespace std::chrono_literals;
        while (total > 0s) {
            const auto step = std::min(total, 20s);
            total -= step;
            test::advanceBarrier(DispatchQueue::main(), step);
            const auto now = DispatchClock::now();
            ASSERT_TRUE(waitFor([&] {
                const auto last = rig.radio->lastPingRxtime();
                return last && *last >= now;
            }));
        }
    }

    test::CatRig rig;
    std::shared_ptr<CatServer> server;
    std::uint16_t port = 0;
    std::vector<int> counts;  // main thread
    // Main thread: programs that went while transmitting, and had the transmitter released or
    // left it keyed.
    std::vector<std::string> released;
    std::vector<std::string> leftKeyed;
    std::size_t start = 0;
};

}  // namespace vm::test
