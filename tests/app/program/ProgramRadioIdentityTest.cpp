// The program as a user starts it, with the simulated radio open on a host of its own, against
// another host of the network that announces the radio's serial number (discovery is plain UDP:
// any host can, from any source address). The radio lost, the other host is shown to the operator
// and never opened; the radio back from its own address is reopened, and the other host changes
// nothing of the open radio's record. Under its own name from another address it is what the
// radio moved to a new address (a DHCP server's doing) looks like: it too waits for the
// operator's choice. Floods and copies of the radio's announcement sent from before the program
// starts do not keep the program from opening it, nor from reopening it after a loss.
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
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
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

// Announcements sent `perSecond` times a second from `from`, an address of the namespace the
// object is made in (`host`'s, or the test's own without one), to the program's discovery port at
// `to`, from its making until it goes; `packet` makes the nth.
class Announcer {
public:
    Announcer(const sim::RadioNamespace* host, const char* from, const char* to, int perSecond,
              std::function<std::string(long)> packet) {
        const auto make = [&] { sender_ = std::make_unique<Sender>(from); };
        host ? host->inside(make) : make();
        thread_ = std::thread([this, to, perSecond, packet = std::move(packet)] {
            const auto start = Clock::now();
            for (long n = 0; !stop_; ++n) {
                std::this_thread::sleep_until(start +
                                              std::chrono::microseconds(1000000) * n / perSecond);
                sender_->send(packet(n), to);
                ++sent_;
            }
        });
    }
    ~Announcer() {
        stop_ = true;
        thread_.join();
    }
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // Waits until the first announcement has gone; false after 60 s.
    bool waitUntilSending() const {
        const auto deadline = Clock::now() + 60s;
        while (sent_ == 0) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

private:
    std::unique_ptr<Sender> sender_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
};

// What hostile hosts of the network send, a second, from before the program's start.
struct Hostility {
    const char* name;
    // Radios that do not exist (random serial numbers), sent with the radio's own source address.
    int ghosts = 0;
    // The radio's announcement (its serial number, address, model and port) as "EvilRadio", sent
    // from another address of the network (127.0.0.9).
    int forged = 0;
    // The radio's announcement naming port 9, sent with the radio's own source address.
    int portCopies = 0;
    // The radio saved by its name alone, as a preferences file of an older version has it.
    bool byNameOnly = false;
    // The radio's announcement naming ports 9 to 14 in turn, sent with its own source address.
    int sixPorts = 0;
    // Sent only once the radio is open (and through its loss and return), not before the start.
    bool whileOpen = false;
};

std::vector<std::unique_ptr<Announcer>> hostileHosts(const Hostility& hostility,
                                                     const sim::RadioNamespace& host,
                                                     const sim::SimRadio& radio) {
    const char* radioAddress = sim::RadioNamespace::kRadioAddress;
    std::vector<std::unique_ptr<Announcer>> hosts;
    if (hostility.ghosts > 0) {
        hosts.push_back(std::make_unique<Announcer>(
            &host, radioAddress, sim::RadioNamespace::kClientAddress, hostility.ghosts,
            [random = std::make_shared<std::mt19937>(std::random_device{}()),
             radioAddress](long n) {
                sim::RadioIdentity ghost;
                ghost.serial =
                    fmt::format("{:04}-{:04}-{:04}-{:04}", (*random)() % 10000, (*random)() % 10000,
                                (*random)() % 10000, (*random)() % 10000);
                ghost.nickname = fmt::format("Ghost{}", n);
                return sim::discoveryPacket(sim::discoveryFields(ghost, radioAddress, 4992));
            }));
    }
    if (hostility.forged > 0) {
        sim::RadioIdentity evil = radio.identity();
        evil.nickname = "EvilRadio";
        const std::string packet =
            sim::discoveryPacket(sim::discoveryFields(evil, radioAddress, radio.commandPort()));
        hosts.push_back(std::make_unique<Announcer>(nullptr, "127.0.0.9", "127.0.0.1",
                                                    hostility.forged,
                                                    [packet](long) { return packet; }));
    }
    if (hostility.portCopies > 0) {
        const std::string packet =
            sim::discoveryPacket(sim::discoveryFields(radio.identity(), radioAddress, 9));
        hosts.push_back(
            std::make_unique<Announcer>(&host, radioAddress, sim::RadioNamespace::kClientAddress,
                                        hostility.portCopies, [packet](long) { return packet; }));
    }
    if (hostility.sixPorts > 0) {
        std::vector<std::string> packets;
        for (int port = 9; port <= 14; ++port) {
            packets.push_back(
                sim::discoveryPacket(sim::discoveryFields(radio.identity(), radioAddress, port)));
        }
        hosts.push_back(std::make_unique<Announcer>(
            &host, radioAddress, sim::RadioNamespace::kClientAddress, hostility.sixPorts,
            [packets](long n) { return packets[std::size_t(n) % packets.size()]; }));
    }
    return hosts;
}

// Hostile hosts of the network, sending from before the program starts, do not keep it from
// opening the saved radio, nor from reopening it when it comes back after a loss: radios that do
// not exist sent with the radio's own source address, copies of its announcement as another radio
// from another address, and copies naming another port from its own address (the program tries
// that port, fails, and tries the radio's), or six other ports in turn (the port the radio was
// opened at last is tried first of them, whatever they push out). The suite runs the first three
// all at once, once, and the six ports at 3,000 a second once. VM_IDENTITY_FLOOD_RUNS=<n>
// (bench/radio_identity_flood.sh) runs each kind n times at 2, 10 and 1,000 a second (the six
// ports at 3,000, and at 50 sent only once the radio is open), and n times without any, each also
// with the radio killed and started again 3 s later, and prints how long the program took to open
// it from its start and to reopen it from its return.
TEST_F(ProgramRadioIdentity, HostileAnnouncementsStartedBeforeTheProgramDoNotKeepTheRadioFromIt) {
    const char* runs = std::getenv("VM_IDENTITY_FLOOD_RUNS");
    const int count = runs ? std::max(1, std::atoi(runs)) : 1;
    std::vector<Hostility> kinds{{"all at once", 1000, 1000, 10},
                                 {"ports 9-14 3000/s", 0, 0, 0, false, 3000}};
    if (runs) {
        kinds = {{"none"},
                 {"ghosts 1000/s", 1000},
                 {"forged 2/s", 0, 2},
                 {"forged 10/s", 0, 10},
                 {"forged 1000/s", 0, 1000},
                 {"forged 1000/s, saved by name", 0, 1000, 0, true},
                 {"port 9 2/s", 0, 0, 2},
                 {"port 9 10/s", 0, 0, 10},
                 {"port 9 1000/s", 0, 0, 1000},
                 {"ports 9-14 3000/s", 0, 0, 0, false, 3000},
                 {"ports 9-14 50/s while open", 0, 0, 0, false, 50, true}};
    }
    const std::uint16_t port = sim->commandPort();
    for (const Hostility& kind : kinds) {
        for (int n = 0; n < count; ++n) {
            // What the program saved of the radio when it last opened it.
            const std::string saved =
                kind.byNameOnly ? std::string()
                                : fmt::format(
                                      "<key>dororadio_radio_serial</key><string>{}</string>"
                                      "<key>dororadio_radio_address</key><string>{}</string>"
                                      "<key>dororadio_radio_model</key><string>{}</string>"
                                      "<key>dororadio_radio_port</key><integer>{}</integer>",
                                      sim->identity().serial, sim::RadioNamespace::kRadioAddress,
                                      sim->identity().model, port);
            std::vector<std::unique_ptr<Announcer>> hosts;
            if (!kind.whileOpen) {
                hosts = hostileHosts(kind, *radioNamespace, *sim);
                for (const auto& host : hosts) {
                    ASSERT_TRUE(host->waitUntilSending()) << "under way before the start";
                }
            }
            test::ProgramRun run(fmt::format("hostile_{}_{}", &kind - kinds.data(), n));
            const auto started = Clock::now();
            ASSERT_NO_FATAL_FAILURE(launch(run, saved));
            const double opened = std::chrono::duration<double>(Clock::now() - started).count();
            if (runs) {
                EXPECT_LT(opened, 8) << kind.name;
            }
            const std::string log = run.log();
            if (kind.ghosts > 0) {
                EXPECT_NE(log.find("RadioFactory:announcements over the budget dropped:"),
                          std::string::npos)
                    << "the flood reached the program";
            }
            if (kind.forged > 0) {
                EXPECT_NE(log.find("RadioFactory:announcements from another address than they "
                                   "name ignored:"),
                          std::string::npos);
            }
            EXPECT_EQ(log.find("EvilRadio"), std::string::npos) << "listed or opened";
            std::cout << kind.name << ": the radio opened and started up " << opened
                      << " s after the program's start";
            if (kind.whileOpen) {
                hosts = hostileHosts(kind, *radioNamespace, *sim);
            }
            if (!runs) {
                std::cout << "\n";
                continue;
            }
            // Lost and back: switched off and, 3 s later, on again.
            stopRadio();
            ASSERT_TRUE(run.waitForLog("radioClosed cleanup done")) << run.log();
            std::this_thread::sleep_for(3s);
            ASSERT_NO_FATAL_FAILURE(startRadio(port));
            ASSERT_TRUE(waitUntil(run, [&] { return firstAnnouncement() != Clock::time_point{}; }));
            ASSERT_TRUE(waitUntil(run, [&] {
                return occurrences(run.log(), "startupRadio:radioStartupComplete in") == 2;
            })) << run.log();
            const double back =
                std::chrono::duration<double>(Clock::now() - firstAnnouncement()).count();
            EXPECT_LT(back, 8) << kind.name;
            std::cout << ", reopened " << back << " s after its return\n";
        }
    }
}

}  // namespace
}  // namespace vm
