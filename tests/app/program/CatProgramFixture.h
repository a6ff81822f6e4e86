#pragma once
// The program as a user starts it, with the simulated radio on a host of its own
// (RadioHostFixture.h) and its CAT server on, listening on a loopback port of its own.
#include "RadioHostFixture.h"

#include "support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vm::test {

class CatProgramFixture : public RadioHostFixture {
protected:
    // Started, in its session with the radio, and its CAT server listening on `catPort`.
    void launchWithCatServer(ProgramRun& run) {
        catPort = unusedLoopbackPort();
        const std::string port = std::to_string(catPort);
        ASSERT_NO_FATAL_FAILURE(
            launch(run,
                   "<key>cat_server</key><true/><key>cat_server_address</key><string>"
                   "127.0.0.1</string><key>cat_server_port</key><integer>" +
                       port + "</integer>"));
        ASSERT_TRUE(run.waitForLog("CatServer:start:listening on [127.0.0.1] port [" + port + "]"))
            << run.log();
    }

    std::uint16_t catPort = 0;
};

}  // namespace vm::test
