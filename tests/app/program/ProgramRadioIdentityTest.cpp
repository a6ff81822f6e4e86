// The program as a user starts it, with the simulated radio open on a host of its own, against
// another host of the network that announces the radio's serial number (discovery is plain UDP:
// any host can), and against a flood of announcements sent with the radio's own source address.
// The radio lost, the other host is shown to the operator and never opened; the radio back from
// its own address is reopened, and the other host changes nothing of the open radio's record.
// Under its own name from another address it is what the radio moved to a new address (a DHCP
// server's doing) looks like: it too waits for the operator's choice. A flood from the radio's own
// address started before the program does not keep the program from opening it.
// VM_IDENTITY_FLOOD_RUNS=<n> (bench/radio_identity_flood.sh) starts the program n times with the
// flood and n times without it and prints how long each took to open the radio.
#include "RadioHostFixture.h"

#include "platform/core/PlistValue.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::Clock;
using test::kDiscoveryPort;
using test::occurrences;

// Waits until `done` holds, the program running; false when it ended first or 60 s passed.
bool waitUntil(test::ProgramRun& run, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + 60s;
    while (!done()) {
        if (run.program().state() != QProcess::Running || Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A plain socket bound to `address` (inside the namespace it is made in), sending to the program's
// discovery port.
class Sender {
public:
    explicit Sender(const char* address) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &from.sin_addr);
        bound_ = ::bind(fd_, reinterpret_cast<const ::sockaddr*>(&from), sizeof from) == 0;
        to_.sin_family = AF_INET;
        to_.sin_port = htons(kDiscoveryPort);
    }
    ~Sender() { ::close(fd_); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool send(const std::string& packet, const char* to) {
        ::inet_pton(AF_INET, to, &to_.sin_addr);
        return bound_ && ::sendto(fd_, packet.data(), packet.size(), 0,
                                  reinterpret_cast<const ::sockaddr*>(&to_),
                                  sizeof to_) == ssize_t(packet.size());
    }

private:
    int fd_;
    bool bound_ = false;
    sockaddr_in to_{};
};

// What the program's preferences hold under `key` (the program saves them as it quits).
std::string savedText(const test::ProgramRun& run, const std::string& key) {
    std::vector<std::string> unreadable;
    const auto saved =
        plist::parseDictionary(readWholeFile(run.preferences()).value_or(""), &unreadable);
    const auto found = saved ? saved->find(key) : PlistDict::const_iterator{};
    const std::string* text =
        saved && found != saved->end() ? found->second.get<std::string>() : nullptr;
    return text ? *text : std::string();
}

using ProgramRadioIdentity = test::RadioHostFixture;

TEST_F(ProgramRadioIdentity, AnotherHostOfTheLostRadiosSerialIsShownNeverOpened) {
    test::ProgramRun run("radio_identity");
    ASSERT_NO_FATAL_FAILURE(launch(run));
    const std::uint16_t port = sim->commandPort();
    const std::string serial = sim->identity().serial;

    stopRadio();
    ASSERT_TRUE(run.waitForLog("radioClosed cleanup done")) << run.log();
    // 3 s later another host announces the radio's serial number from its own address: first
    // under the radio's name, then as "EvilRadio", model DORO-9999, call sign X0EVIL.
    std::this_thread::sleep_for(3s);
    auto options = radioOptions(0, sim::RadioNamespace::kOtherRadioAddress);
    options.identity.nickname = "SimRadio";
    auto impostor = std::make_unique<test::AnnouncingRadio>(*radioNamespace, options);
    ASSERT_TRUE(impostor->radio());
    // Told to the operator, or (as it once was) opened.
    const std::string told =
        "radioLost:[SimRadio] not reopened: SimRadio now announces from 198.51.100.3\n";
    ASSERT_TRUE(waitUntil(run, [&] {
        return impostor->radio()->sessionCount() > 0 || run.log().find(told) != std::string::npos;
    }));
    EXPECT_EQ(impostor->radio()->sessionCount(), 0) << "the other host was opened";
    ASSERT_TRUE(run.waitForLog(told));
    const int firstSessions = impostor->radio()->sessionCount();
    impostor.reset();
    options.identity.nickname = "EvilRadio";
    options.identity.model = "DORO-9999";
    options.identity.callsign = "X0EVIL";
    impostor = std::make_unique<test::AnnouncingRadio>(*radioNamespace, options);
    ASSERT_TRUE(impostor->radio());
    ASSERT_TRUE(
        run.waitForLog("radioLost:[SimRadio] not reopened: SimRadio now announces from "
                       "198.51.100.3 as EvilRadio, model DORO-9999"));

    // The radio back from its own address, the other host announcing on.
    ASSERT_NO_FATAL_FAILURE(startRadio(port));
    ASSERT_TRUE(waitUntil(run, [&] { return firstAnnouncement() != Clock::time_point{}; }));
    const auto back = [&] {
        return occurrences(run.log(), "startupRadio:radioStartupComplete in") == 2;
    };
    ASSERT_TRUE(waitUntil(run, back)) << run.log();
    const auto took = Clock::now() - firstAnnouncement();
    EXPECT_NE(run.log().find("Radio SimRadio is back: reconnecting"), std::string::npos);
    // About 1.5 s on a quiet machine; the bound leaves room for a loaded one.
    EXPECT_LT(took, 30s) << std::chrono::duration<double>(took).count() << " s";

    // Open: the other host's announcements change nothing of the radio's record. A host of the
    // program's side announcing the serial number last is logged once the others are read.
    const std::size_t before = run.log().size();
    std::this_thread::sleep_for(2s);  // two more of the other host's announcements
    Sender last("127.0.0.5");
    sim::RadioIdentity third = sim->identity();
    third.nickname = "Third";
    ASSERT_TRUE(last.send(sim::discoveryPacket(sim::discoveryFields(third, "127.0.0.5", 4992)),
                          "127.0.0.1"));
    ASSERT_TRUE(run.waitForLog("another host announces serial [" + serial + "] from [127.0.0.5]"));
    const std::string since = run.log().substr(before);
    EXPECT_EQ(since.find("Radio updated"), std::string::npos) << since;
    EXPECT_NE(run.log().find("another host announces serial [" + serial + "] from [198.51.100.3]"),
              std::string::npos);
    EXPECT_EQ(impostor->radio()->sessionCount() + firstSessions, 0);
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_EQ(occurrences(run.log(), "connectToDoroRadio:saving radio name:[SimRadio]"), 2u);
    EXPECT_EQ(run.log().find("connectToDoroRadio:saving radio name:[EvilRadio]"),
              std::string::npos);

    ASSERT_EQ(::kill(static_cast<pid_t>(run.program().processId()), SIGTERM), 0);
    ASSERT_TRUE(run.program().waitForFinished(60000));
    EXPECT_EQ(savedText(run, "dororadio_radio_name"), "SimRadio");
    EXPECT_EQ(savedText(run, "dororadio_radio_address"), sim::RadioNamespace::kRadioAddress);
    std::cout << "the radio back in its session "
              << std::chrono::duration<double, std::milli>(took).count()
              << " ms after its first announcement\n";
}

// 1,000 announcements a second of radios that do not exist, sent with the radio's own source
// address from before the program starts until it has opened the radio.
class RadioAddressFlood {
public:
    explicit RadioAddressFlood(const sim::RadioNamespace& host) {
        host.inside(
            [&] { sender_ = std::make_unique<Sender>(sim::RadioNamespace::kRadioAddress); });
        thread_ = std::thread([this] {
            std::mt19937 random(std::random_device{}());
            sim::RadioIdentity ghost;
            const auto start = Clock::now();
            for (long n = 0; !stop_; ++n) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1000) * n);
                ghost.serial = fmt::format("{:04}-{:04}-{:04}-{:04}", random() % 10000,
                                           random() % 10000, random() % 10000, random() % 10000);
                ghost.nickname = fmt::format("Ghost{}", n);
                sender_->send(sim::discoveryPacket(sim::discoveryFields(
                                  ghost, sim::RadioNamespace::kRadioAddress, 4992)),
                              sim::RadioNamespace::kClientAddress);
                sent_ = n + 1;
            }
        });
    }
    ~RadioAddressFlood() {
        stop_ = true;
        thread_.join();
    }
    long sent() const { return sent_; }

private:
    std::unique_ptr<Sender> sender_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
};

TEST_F(ProgramRadioIdentity, AFloodFromTheRadiosOwnAddressStartedBeforeTheProgramDoesNotHideIt) {
    const char* runs = std::getenv("VM_IDENTITY_FLOOD_RUNS");
    const int count = runs ? std::max(1, std::atoi(runs)) : 1;
    // What the program saved of the radio when it last opened it.
    const std::string saved = fmt::format(
        "<key>dororadio_radio_serial</key><string>{}</string>"
        "<key>dororadio_radio_address</key><string>{}</string>"
        "<key>dororadio_radio_model</key><string>{}</string>",
        sim->identity().serial, sim::RadioNamespace::kRadioAddress, sim->identity().model);
    for (int n = 0; n < count; ++n) {
        for (const bool flooded : {true, false}) {
            if (!flooded && !runs) {
                continue;  // the suite shows the flood; the comparison is measured on request
            }
            std::unique_ptr<RadioAddressFlood> flood;
            if (flooded) {
                flood = std::make_unique<RadioAddressFlood>(*radioNamespace);
                std::this_thread::sleep_for(1s);  // under way before the program starts
            }
            test::ProgramRun run(fmt::format("radio_address_flood_{}_{}", n, int(flooded)));
            const auto started = Clock::now();
            ASSERT_NO_FATAL_FAILURE(launch(run, saved));
            const double took = std::chrono::duration<double>(Clock::now() - started).count();
            if (flood) {
                EXPECT_NE(run.log().find("RadioFactory:announcements over the budget dropped:"),
                          std::string::npos)
                    << "the flood reached the program";
            }
            std::cout << (flooded ? "with the flood:    " : "without the flood: ")
                      << "the radio opened and started up " << took
                      << " s after the program's start\n";
        }
    }
}

}  // namespace
}  // namespace vm
