#pragma once
// The program as a user starts it (ProgramRun.h), in a network namespace of the test's own (the
// test program runs under tests/audio/private_jack_namespace.sh), with the simulated radio on a
// host of its own a veth pair away (support/sim/RadioNamespace.h): a radio with a saved station
// (support/sim/SimStation.h) that announces itself every second to the program's discovery port.
// The program opens it by itself, as the operator who used it last. VM_PROGRAM names another
// build of the program to run instead (to compare two in the same conditions).
#include "ProgramRun.h"

#include "platform/core/AtomicFile.h"
#include "support/sim/RadioNamespace.h"
#include "support/sim/SimRadio.h"
#include "support/sim/SimStation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace vm::test {

using Clock = std::chrono::steady_clock;

inline constexpr std::uint16_t kDiscoveryPort = 4992;

// How many times `what` stands in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// A simulated radio on the radio's host (`options.address`, one of the host's two), answering the
// start-up questions as a radio with a saved station does and announcing itself every second to
// the program's discovery port, until it goes: at once, as a radio switched off (its sockets
// close with it).
class AnnouncingRadio {
public:
    AnnouncingRadio(const sim::RadioNamespace& host, const sim::SimRadioOptions& options) {
        host.inside([&] { radio_ = sim::SimRadio::start(options); });
        if (!radio_) {
            return;
        }
        radio_->scriptStartupReplies();
        sim::actAsStation(*radio_);
        announcer_ = std::thread([this] {
            while (!stop_) {
                radio_->announce({sim::RadioNamespace::kClientAddress, kDiscoveryPort});
                if (first_.load() == Clock::time_point{}) {
                    first_ = Clock::now();
                }
                for (int tick = 0; tick < 10 && !stop_; ++tick) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
    }
    ~AnnouncingRadio() {
        stop_ = true;
        if (announcer_.joinable()) {
            announcer_.join();
        }
    }
    AnnouncingRadio(const AnnouncingRadio&) = delete;
    AnnouncingRadio& operator=(const AnnouncingRadio&) = delete;

    sim::SimRadio* radio() const { return radio_.get(); }
    // When it first announced itself (the epoch until it has).
    Clock::time_point firstAnnouncement() const { return first_.load(); }

private:
    std::unique_ptr<sim::SimRadio> radio_;
    std::thread announcer_;
    std::atomic<bool> stop_{false};
    std::atomic<Clock::time_point> first_{};
};

class RadioHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "test_app_network";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        std::string why;
        radioNamespace = sim::RadioNamespace::make(&why);
        if (!radioNamespace) {
            GTEST_SKIP() << "no network namespace for the radio here: " << why;
        }
        ASSERT_NO_FATAL_FAILURE(startRadio());
    }
    void TearDown() override {
        stopRadio();
        radioNamespace.reset();
    }

    // The radio started on its host (on `port`, 0: any), at `address`.
    void startRadio(std::uint16_t port = 0,
                    const char* address = sim::RadioNamespace::kRadioAddress) {
        radio = std::make_unique<AnnouncingRadio>(*radioNamespace, radioOptions(port, address));
        sim = radio->radio();
        ASSERT_TRUE(sim);
    }
    sim::SimRadioOptions radioOptions(std::uint16_t port = 0,
                                      const char* address = sim::RadioNamespace::kRadioAddress) {
        sim::SimRadioOptions options;
        options.address = address;
        options.commandPort = port;
        options.udpPort = 4991;
        return options;
    }
    // The radio gone at once, as a radio switched off.
    void stopRadio() {
        sim = nullptr;
        radio.reset();
    }
    Clock::time_point firstAnnouncement() const {
        return radio ? radio->firstAnnouncement() : Clock::time_point{};
    }
    // The program started as the operator who last used this radio; it opens the radio itself.
    // `settings`: more of the operator's settings, as keys and values of the preferences file.
    void start(ProgramRun& run, const std::string& settings = "") {
        ASSERT_TRUE(writeFileAtomically(
            run.preferences(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>dororadio_radio_name</key><string>SimRadio</string>"
            "<key>check_for_updates</key><integer>0</integer>" +
                settings + "</dict></plist>\n"));
        const char* other = std::getenv("VM_PROGRAM");
        ASSERT_TRUE(run.start({}, other ? other : VM_APP_PROGRAM));
    }
    // Started, and in its session with the radio once the start-up chain has run.
    void launch(ProgramRun& run, const std::string& settings = "") {
        ASSERT_NO_FATAL_FAILURE(start(run, settings));
        ASSERT_TRUE(run.waitForLog("startupRadio:radioStartupComplete in")) << run.log();
    }

    // A second start hands a link over; the seconds from its end until the running program has
    // acted on the link (its log names it), or a negative number when it never did.
    double handOver(ProgramRun& run, int n) {
        const std::string link = fmt::format("kbrx://tune?freq=14.{:03}&mode=CW", n % 1000);
        QProcess second;
        second.setProcessEnvironment(run.program().processEnvironment());
        second.start(run.program().program(), {QString::fromStdString(link)});
        if (!second.waitForFinished(kQtWaitMs)) {
            ADD_FAILURE() << "the second start did not end";
            return -1;
        }
        const auto handed = Clock::now();
        const std::string acted = "handleURLEvent:url:[" + link + "]";
        while (run.log().find(acted) == std::string::npos) {
            if (Clock::now() - handed > std::chrono::seconds(60)) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::chrono::duration<double>(Clock::now() - handed).count();
    }

    std::unique_ptr<sim::RadioNamespace> radioNamespace;
    std::unique_ptr<AnnouncingRadio> radio;
    sim::SimRadio* sim = nullptr;  // the radio's
};

}  // namespace vm::test
