// The program ends when the system asks, whatever it shows: SIGTERM, SIGINT or SIGHUP while the
// launch's "Cannot reach the server." alert waits for an answer (the alert of every start on a
// machine without internet) ends the process as the Quit menu does, the alert declined. Run as root
// with DoroLink on, the start first passes the login's web engine by (it would end the program at
// once) and says why. The launch has loaded none of the libraries that join with their first use:
// FFmpeg's and libsndfile's with the first sound file, PortAudio's with the sound system,
// libsecret's with the Secret Service (when a session bus is named; this run names none of its
// own).
#include "ProgramRun.h"
#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;

// SIGTERM, SIGINT (Ctrl+C in the terminal that started it) and SIGHUP (that terminal closing).
class ProgramEnd : public ::testing::TestWithParam<int> {};

TEST_P(ProgramEnd, ASignalWithAnAlertOpenEndsTheProgramWithinFiveSeconds) {
    const std::string name = ::sigabbrev_np(GetParam());
    test::ProgramRun run("sig" + name + "_with_alert");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_TRUE(writeFileAtomically(
            run.preferences(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version="
            "\"1.0\"><dict><key>auth_use_doro_link</key><true/></dict></plist>\n"));
    }
    ASSERT_TRUE(run.start());
    // Logged just before the alert opens; the signal is read by the alert's own event loop.
    ASSERT_TRUE(run.waitForLog("checkForUpdates:error:[")) << run.log();
    ASSERT_EQ(run.program().state(), QProcess::Running);
    const auto maps = readWholeFile("/proc/" + std::to_string(run.program().processId()) + "/maps");
    ASSERT_TRUE(maps);
    std::vector<std::string> notYet = {"libavcodec", "velmorasdr-m4a",      "libsndfile",
                                       "libFLAC",    "velmorasdr-sndfile",  "libportaudio",
                                       "libasound",  "velmorasdr-portaudio"};
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        notYet.insert(notYet.end(), {"libsecret", "libgio", "velmorasdr-secrets"});
    }
    for (const std::string& library : notYet) {
        EXPECT_EQ(maps->find(library), std::string::npos) << library << " was loaded at launch";
    }

    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(run.program().processId()), GetParam()), 0);
    ASSERT_TRUE(run.program().waitForFinished(30000))
        << "the program was still running 30 s after SIG" << name << "\n"
        << run.log();
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, 5s) << std::chrono::duration<double>(took).count() << " s";
    EXPECT_EQ(run.program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.program().exitCode(), 0);
    const std::string log = run.log();
    EXPECT_NE(log.find("Alert:ended without an answer:[velmoraSDR Cannot reach the server.]"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("applicationWillTerminate"), std::string::npos);
    if (root) {
        EXPECT_NE(log.find("DoroLink login unavailable: velmoraSDR runs as root"),
                  std::string::npos);
        EXPECT_NE(log.find("openLoginWindow"), std::string::npos);
    }
    std::cout << "ended " << std::chrono::duration<double, std::milli>(took).count()
              << " ms after SIG" << name << "\n";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEnd, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& named) {
                             return std::string(::sigabbrev_np(named.param));
                         });

}  // namespace
}  // namespace vm
