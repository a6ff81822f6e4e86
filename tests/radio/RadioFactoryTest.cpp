// Discovery on loopback: the simulated radio announces itself to the listener's port; records
// are added, refreshed, replaced and aged out with the dispatch clock moved forward.
#include "platform/core/DispatchClock.h"
#include "platform/core/NotificationCenter.h"
#include "radio/RadioFactory.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimRadio.h"

#include "RadioTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using test::waitFor;

class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        factory = RadioFactory::create(0);
        ASSERT_TRUE(factory);
        listening = factory->radioListChanged.subscribe(
            [this](const std::shared_ptr<RadioInstance>& radio) {
                EXPECT_TRUE(isMainThread());
                notified.push_back(radio);
            });
        sim = sim::SimRadio::start();
        ASSERT_TRUE(sim);
        to = {"127.0.0.1", factory->localPort()};
    }
    void TearDown() override { listening.cancel(); }

    EventSubscription listening;
    std::vector<std::shared_ptr<RadioInstance>> notified;  // main thread only
    std::shared_ptr<RadioFactory> factory;
    std::unique_ptr<sim::SimRadio> sim;
    sim::Endpoint to;
};

TEST_F(Discovery, AnnouncementAddsRefreshesReplacesAndAgesOut) {
    LogCapture capture;
    ASSERT_TRUE(sim->announce(to));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 1; }));
    auto records = factory->availableRadioInstances();
    ASSERT_EQ(records.size(), 1u);
    const auto record = records.front();
    EXPECT_EQ(notified.front(), record);
    EXPECT_EQ(record->serialNum, sim->identity().serial);
    EXPECT_EQ(record->name, sim->identity().nickname);
    EXPECT_EQ(record->ipAddress, "127.0.0.1");
    EXPECT_EQ(record->port, sim->commandPort());
    EXPECT_TRUE(record->supportsV3_API);
    EXPECT_TRUE(capture.contains("RadioFactory:radioFound:Radio added:[SimRadio] key(s/n):[" +
                                 sim->identity().serial + "]"));

    // The same announcement, with only free counts changed: the stored record stays, its time
    // moves.
    DispatchClock::advance(3s);
    auto fields = sim->discoveryFields();
    sim::setField(fields, "available_slices", "1");
    ASSERT_TRUE(sim->announce(to, fields));
    ASSERT_TRUE(
        waitFor([&] { return record->lastSeen && DispatchClock::now() - *record->lastSeen < 1s; }));
    test::mainQueueBarrier();
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_EQ(factory->availableRadioInstances().front(), record);
    EXPECT_EQ(record->availableSlices, 4);

    // Another status replaces the record.
    sim::setField(fields, "status", "In_Use");
    ASSERT_TRUE(sim->announce(to, fields));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 2; }));
    EXPECT_NE(notified.back(), record);
    EXPECT_EQ(notified.back()->status, "In_Use");
    EXPECT_EQ(factory->availableRadioInstances(),
              std::vector<std::shared_ptr<RadioInstance>>{notified.back()});
    EXPECT_TRUE(capture.contains("RadioFactory:radioFound:Radio updated:[SimRadio]"));

    // Silence: a warning after 5 s, removal after 30 s, with one notification without a record.
    DispatchClock::advance(6s);
    ASSERT_TRUE(waitFor([&] {
        return capture.contains("RadioFactory:radioTimeoutCheck:Warning: SimRadio last seen 6.");
    }));
    EXPECT_EQ(factory->availableRadioInstances().size(), 1u);
    DispatchClock::advance(25s);
    ASSERT_TRUE(waitFor([&] { return notified.size() == 3; }));
    EXPECT_EQ(notified.back(), nullptr);
    EXPECT_TRUE(factory->availableRadioInstances().empty());
    EXPECT_TRUE(capture.contains("RadioFactory:radioTimeoutCheck:Timeout: SimRadio last seen 31."));
    EXPECT_TRUE(capture.contains("seconds ago, removed from discoveredRadios"));

    // Heard again: added afresh.
    ASSERT_TRUE(sim->announce(to));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 4; }));
    EXPECT_EQ(notified.back()->status, "Available");
}

TEST_F(Discovery, LegacyAnnouncementTakesTheSendersAddress) {
    ASSERT_TRUE(sim->announceLegacy(to));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 1; }));
    const auto record = notified.front();
    EXPECT_EQ(record->ipAddress, "127.0.0.1");
    EXPECT_EQ(record->port, 4992);
    EXPECT_EQ(record->serialNum, sim->identity().serial);
    EXPECT_EQ(record->model, sim->identity().model);

    // The legacy form carries no status: heard again, it is the same radio, not a changed one.
    ASSERT_TRUE(sim->announceLegacy(to));
    ASSERT_TRUE(sim->announceLegacy(to));
    ASSERT_TRUE(waitFor([&] { return record->lastSeen != std::nullopt; }));
    const auto firstSeen = *record->lastSeen;
    DispatchClock::advance(1s);
    ASSERT_TRUE(sim->announceLegacy(to));
    ASSERT_TRUE(waitFor([&] { return *record->lastSeen > firstSeen; }));
    test::mainQueueBarrier();
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_EQ(factory->availableRadioInstances().front(), record);
}

TEST_F(Discovery, AnnouncementWithoutSerialNumberIsDropped) {
    LogCapture capture;
    auto fields = sim->discoveryFields();
    sim::setField(fields, "serial", "");
    ASSERT_TRUE(sim->announce(to, fields));
    ASSERT_TRUE(waitFor([&] {
        return capture.contains(
            "RadioFactory:radioFound:Radio:name:[SimRadio] is missing serial number!");
    }));
    test::mainQueueBarrier();
    EXPECT_TRUE(notified.empty());
    EXPECT_TRUE(factory->availableRadioInstances().empty());
}

// A record as discovery makes it, heard now.
std::shared_ptr<RadioInstance> heardRadio(const std::string& serial, const std::string& name) {
    auto radio = std::make_shared<RadioInstance>();
    radio->serialNum = serial;
    radio->name = name;
    radio->status = "Available";
    radio->lastSeen = DispatchClock::now();
    return radio;
}

bool listed(const RadioFactory& factory, const std::string& serial) {
    const auto radios = factory.availableRadioInstances();
    return std::any_of(radios.begin(), radios.end(),
                       [&](const auto& radio) { return radio->serialNum == serial; });
}

// Full, the table drops the radio heard longest ago for a newcomer, never the open radio nor the
// saved one (the one of its name heard last), however long ago they were heard.
TEST_F(Discovery, TheTableKeepsSixtyFourRadiosDroppingTheOldestButNeverTheKeptOnes) {
    LogCapture capture;
    RadioFactory::KeptRadios kept;
    kept.held.serial = "OPEN-1";
    kept.heldOpen = true;
    kept.saved.name = "Shack";
    factory->keepRadios(kept);
    factory->radioFound(heardRadio("OPEN-1", "Open"));
    factory->radioFound(heardRadio("SAVED-OLD", "Shack"));
    DispatchClock::advance(10ms);
    factory->radioFound(heardRadio("SAVED-1", "Shack"));
    for (int n = 0; n < 100; ++n) {
        DispatchClock::advance(10ms);
        factory->radioFound(heardRadio(fmt::format("FLOOD-{:03}", n), fmt::format("F{}", n)));
    }
    EXPECT_EQ(factory->availableRadioInstances().size(), RadioFactory::kMostRadios);
    EXPECT_TRUE(listed(*factory, "OPEN-1"));
    EXPECT_TRUE(listed(*factory, "SAVED-1"));
    EXPECT_FALSE(listed(*factory, "SAVED-OLD")) << "only the saved name's latest radio is kept";
    // The 62 heard last stay.
    EXPECT_FALSE(listed(*factory, "FLOOD-037"));
    EXPECT_TRUE(listed(*factory, "FLOOD-038"));
    EXPECT_TRUE(listed(*factory, "FLOOD-099"));
    EXPECT_TRUE(
        capture.contains("RadioFactory:radioFound:list full, dropped:[F0] key(s/n):[FLOOD-000]"));
}

// A burst of changes is posted once, with the record changed last, not once per change; a
// change soon after waits for the interval.
TEST_F(Discovery, ChangesArePostedAtMostOncePerInterval) {
    std::shared_ptr<RadioInstance> last;
    for (int n = 0; n < 30; ++n) {
        last = heardRadio(fmt::format("SN-{}", n), fmt::format("R{}", n));
        factory->radioFound(last);
    }
    ASSERT_TRUE(waitFor([&] { return notified.size() == 1; }));
    EXPECT_EQ(notified.back(), last);
    factory->radioFound(heardRadio("SN-LATER", "Later"));
    test::mainQueueBarrier();
    EXPECT_EQ(notified.size(), 1u) << "not before the interval has passed";
    DispatchClock::advance(RadioFactory::kListChangeInterval);
    ASSERT_TRUE(waitFor([&] { return notified.size() == 2; }));
    EXPECT_EQ(notified.back()->serialNum, "SN-LATER");
    EXPECT_EQ(factory->availableRadioInstances().size(), 31u);
}

// One host announcing without end gets a burst and then a few a second handled; another host's
// radio is still heard.
TEST_F(Discovery, AnnouncementsBeyondASendersBudgetAreDropped) {
    LogCapture capture;
    for (int n = 0; n < 200; ++n) {
        auto fields = sim->discoveryFields();
        sim::setField(fields, "serial", fmt::format("FLOOD-{}", n));
        ASSERT_TRUE(sim->announce(to, fields));
    }
    // Another host (a loopback address of its own), after the flood: once its radio is listed,
    // the flood before it has been read. It announces again each 100 ms, as the kernel may drop
    // a datagram while the socket's buffer is full of the flood.
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(::bind(other, reinterpret_cast<const ::sockaddr*>(&from), sizeof from), 0);
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    dest.sin_port = htons(factory->localPort());
    auto fields = sim->discoveryFields();
    sim::setField(fields, "serial", "OTHER-HOST");
    sim::setField(fields, "ip", "127.0.0.2");
    const std::string packet = sim::discoveryPacket(fields);
    auto next = std::chrono::steady_clock::now();
    const bool heard = waitFor([&] {
        if (std::chrono::steady_clock::now() >= next) {
            next += std::chrono::milliseconds(100);
            ::sendto(other, packet.data(), packet.size(), 0,
                     reinterpret_cast<const ::sockaddr*>(&dest), sizeof dest);
        }
        return listed(*factory, "OTHER-HOST");
    });
    ::close(other);
    ASSERT_TRUE(heard);
    const std::size_t handled = factory->availableRadioInstances().size() - 1;
    EXPECT_GE(handled, 20u);
    EXPECT_LT(handled, 40u) << "a burst of 20, then 10 a second";
    EXPECT_TRUE(
        capture.contains("RadioFactory:announcements over the budget dropped:[1] last "
                         "from:[127.0.0.1]"));
}

// The simulated radio as the program chose it.
RadioIdentity chosen(const sim::SimRadio& radio) {
    return {radio.identity().serial, radio.address(), radio.identity().model,
            radio.identity().nickname};
}

RadioFactory::KeptRadios holding(const RadioIdentity& radio, bool open) {
    RadioFactory::KeptRadios kept;
    kept.held = radio;
    kept.heldOpen = open;
    return kept;
}

RadioFactory::KeptRadios saving(const RadioIdentity& radio) {
    RadioFactory::KeptRadios kept;
    kept.saved = radio;
    return kept;
}

// Another host of the network announcing the radio's serial number, from its own address
// (127.0.0.<host>), as "EvilRadio", model DORO-9999.
std::unique_ptr<sim::SimRadio> impostorOf(const sim::SimRadio& radio, int host = 3) {
    sim::SimRadioOptions options;
    options.address = "127.0.0." + std::to_string(host);
    options.identity = radio.identity();
    options.identity.nickname = "EvilRadio";
    options.identity.model = "DORO-9999";
    return sim::SimRadio::start(options);
}

std::size_t linesWith(const LogCapture& capture, const std::string& text) {
    const auto lines = capture.lines();
    return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// The radio the program holds (open, or lost and waited for) against another host announcing its
// serial number: the open radio's record is never replaced, the lost one's only once it has
// fallen silent; the radio's own announcements always enter.
struct Holding {
    const char* name;
    bool open;
    DispatchClock::duration silence;  // since the radio was last heard
    bool kept;
};
void PrintTo(const Holding& holding, std::ostream* os) { *os << holding.name; }

class HeldRadio : public Discovery, public ::testing::WithParamInterface<Holding> {};

TEST_P(HeldRadio, AnotherHostOfItsSerialReplacesItsRecordOnlyOnceItIsLostAndSilent) {
    LogCapture capture;
    factory->keepRadios(holding(chosen(*sim), GetParam().open));
    ASSERT_TRUE(sim->announce(to));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 1; }));
    const auto record = notified.front();
    DispatchClock::advance(GetParam().silence);

    const auto impostor = impostorOf(*sim);
    ASSERT_TRUE(impostor);
    const std::string logged = "RadioFactory:radioFound:another host announces serial [" +
                               sim->identity().serial + "] from [127.0.0.3]";
    if (!GetParam().kept) {
        ASSERT_TRUE(impostor->announce(to));
        ASSERT_TRUE(waitFor([&] { return notified.size() == 2; }));
        EXPECT_EQ(notified.back()->name, "EvilRadio");
        EXPECT_EQ(notified.back()->ipAddress, "127.0.0.3");
        // The radio back: its record again.
        ASSERT_TRUE(sim->announce(to));
        ASSERT_TRUE(waitFor([&] { return notified.size() == 3; }));
        EXPECT_EQ(notified.back()->ipAddress, "127.0.0.1");
        EXPECT_EQ(notified.back()->name, "SimRadio");
        EXPECT_FALSE(capture.contains(logged));
        return;
    }
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(impostor->announce(to));
    }
    // A second other host, after them: once it is logged, the first host's announcements are in.
    const auto second = impostorOf(*sim, 4);
    ASSERT_TRUE(second && second->announce(to));
    ASSERT_TRUE(waitFor([&] {
        return capture.contains("RadioFactory:radioFound:another host announces serial [" +
                                sim->identity().serial + "] from [127.0.0.4]");
    }));
    test::mainQueueBarrier();
    EXPECT_EQ(factory->availableRadioInstances(), std::vector{record});
    EXPECT_EQ(record->name, "SimRadio");
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_EQ(linesWith(capture, logged), 1u) << "once per sender";
    EXPECT_TRUE(capture.contains(logged + ": name:[EvilRadio] model:[DORO-9999] "
                                          "address:[127.0.0.3]"));
    // The radio's own news still enters.
    auto fields = sim->discoveryFields();
    sim::setField(fields, "status", "In_Use");
    ASSERT_TRUE(sim->announce(to, fields));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 2; }));
    EXPECT_EQ(notified.back()->status, "In_Use");
}

INSTANTIATE_TEST_SUITE_P(OpenOrLost, HeldRadio,
                         ::testing::Values(Holding{"Open", true, 0s, true},
                                           Holding{"OpenAndSilent", true, 6s, true},
                                           Holding{"LostAndHeardLately", false, 3s, true},
                                           Holding{"LostAndSilent", false, 6s, false}),
                         [](const ::testing::TestParamInfo<Holding>& holding) {
                             return std::string(holding.param.name);
                         });

// A flood of radios that do not exist, sent from the known radio's own address (UDP source
// addresses are forged at will), and of announcements of its serial number from elsewhere: the
// radio's own announcements still pass, whether the program holds it or saved it (by serial
// number, or by name in an older preferences file).
struct Known {
    const char* name;
    RadioFactory::KeptRadios (*kept)(const sim::SimRadio& radio);
};
void PrintTo(const Known& known, std::ostream* os) { *os << known.name; }

class KnownRadio : public Discovery, public ::testing::WithParamInterface<Known> {};

TEST_P(KnownRadio, PassesTheBudgetWhateverFloodsFromItsAddress) {
    factory->keepRadios(GetParam().kept(*sim));
    // Twice a sender's burst: its budget is spent for the next 100 ms at least. Few enough that
    // the socket's buffer holds them all.
    for (int n = 0; n < 40; ++n) {
        auto fields = sim->discoveryFields();
        sim::setField(fields, "serial", fmt::format("FLOOD-{}", n));
        sim::setField(fields, "nickname", fmt::format("Ghost{}", n));
        ASSERT_TRUE(sim->announce(to, fields));
    }
    const auto impostor = impostorOf(*sim);
    ASSERT_TRUE(impostor);
    for (int n = 0; n < 40; ++n) {
        ASSERT_TRUE(impostor->announce(to));
    }
    ASSERT_TRUE(sim->announce(to));
    ASSERT_TRUE(waitFor([&] {
        const auto radios = factory->availableRadioInstances();
        return std::any_of(radios.begin(), radios.end(), [&](const auto& radio) {
            return radio->serialNum == sim->identity().serial && radio->name == "SimRadio";
        });
    }));
}

INSTANTIATE_TEST_SUITE_P(
    HeldOrSaved, KnownRadio,
    ::testing::Values(
        Known{"Open", [](const sim::SimRadio& radio) { return holding(chosen(radio), true); }},
        Known{"Saved", [](const sim::SimRadio& radio) { return saving(chosen(radio)); }},
        Known{"SavedByNameOnly",
              [](const sim::SimRadio& radio) {
                  RadioIdentity named;
                  named.name = radio.identity().nickname;
                  return saving(named);
              }}),
    [](const ::testing::TestParamInfo<Known>& known) { return std::string(known.param.name); });

// Copies of the saved radio's announcement sent from another address (127.0.0.9) than the one
// they name, the radio's: no radio's own. They are ignored before the budget, with one line in
// the log, so that however many they are they neither rename nor replace its record, nor keep its
// own announcements out.
TEST_F(Discovery, AnnouncementsFromAnotherAddressThanTheyNameAreIgnored) {
    LogCapture capture;
    factory->keepRadios(saving(chosen(*sim)));
    sim::SimRadioOptions options;
    options.address = "127.0.0.9";
    const auto forger = sim::SimRadio::start(options);
    ASSERT_TRUE(forger);
    auto evil = sim->discoveryFields();
    sim::setField(evil, "nickname", "EvilRadio");
    // Each more than the radio's burst: as the radio itself, then as EvilRadio.
    for (int n = 0; n < 30; ++n) {
        ASSERT_TRUE(forger->announce(to, sim->discoveryFields()));
        ASSERT_TRUE(forger->announce(to, evil));
    }
    ASSERT_TRUE(sim->announce(to));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 1; }));
    EXPECT_EQ(notified.front()->name, "SimRadio");
    // Heard: more copies, then the radio's own news.
    for (int n = 0; n < 30; ++n) {
        ASSERT_TRUE(forger->announce(to, evil));
    }
    auto news = sim->discoveryFields();
    sim::setField(news, "status", "In_Use");
    ASSERT_TRUE(sim->announce(to, news));
    ASSERT_TRUE(waitFor([&] { return notified.size() == 2; }));
    EXPECT_EQ(notified.back()->status, "In_Use");
    EXPECT_EQ(notified.back()->name, "SimRadio");
    EXPECT_EQ(factory->availableRadioInstances().size(), 1u);
    const std::string ignored =
        "RadioFactory:announcements from another address than they name ignored:";
    EXPECT_EQ(linesWith(capture, ignored), 1u) << "at most once a minute";
    EXPECT_TRUE(capture.contains(ignored + "[1] last from:[127.0.0.9] naming:[127.0.0.1] serial:[" +
                                 sim->identity().serial + "]"));
}

// Announcements from the saved radio's own address that disagree with it (another name, model or
// port), heard before or after the radio's own: its record is the one as it was chosen, and
// stays so while it is heard. Of two ports, the one heard first stays in the record and both are
// kept among its announced ports, to be tried when a connection fails.
struct OwnAddressCopy {
    const char* name;
    const char* key;
    const char* value;
    bool first;  // the copy heard before the radio
};
void PrintTo(const OwnAddressCopy& copy, std::ostream* os) { *os << copy.name; }

class CopyFromItsAddress : public Discovery,
                           public ::testing::WithParamInterface<OwnAddressCopy> {};

TEST_P(CopyFromItsAddress, LeavesTheRadiosRecordAsItWasChosen) {
    LogCapture capture;
    factory->keepRadios(saving(chosen(*sim)));
    auto copy = sim->discoveryFields();
    sim::setField(copy, GetParam().key, GetParam().value);
    if (GetParam().first) {
        ASSERT_TRUE(sim->announce(to, copy));
    }
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(sim->announce(to));
        ASSERT_TRUE(sim->announce(to, copy));
    }
    // A radio of another serial number after them: once it is listed, they have all been read.
    auto barrier = sim->discoveryFields();
    sim::setField(barrier, "serial", "BARRIER");
    ASSERT_TRUE(sim->announce(to, barrier));
    ASSERT_TRUE(waitFor([&] { return listed(*factory, "BARRIER"); }));

    const auto radios = factory->availableRadioInstances();
    const auto record = *std::find_if(radios.begin(), radios.end(), [&](const auto& radio) {
        return radio->serialNum == sim->identity().serial;
    });
    EXPECT_EQ(record->name, "SimRadio");
    EXPECT_EQ(record->model, sim->identity().model);
    const int port = sim->commandPort();
    const bool portCopy = std::string(GetParam().key) == "port";
    EXPECT_EQ(record->port, portCopy && GetParam().first ? 9 : port);
    const std::vector<int> ports = !portCopy          ? std::vector{port}
                                   : GetParam().first ? std::vector{9, port}
                                                      : std::vector{port, 9};
    EXPECT_EQ(factory->announcedPorts(chosen(*sim)), ports);
    // A copy heard first gives way once to the radio, whose record then stays.
    EXPECT_EQ(linesWith(capture, "RadioFactory:radioFound:Radio updated:"),
              GetParam().first && !portCopy ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AnotherNameModelOrPort, CopyFromItsAddress,
    ::testing::Values(OwnAddressCopy{"AnotherNameAfterTheRadio", "nickname", "EvilRadio", false},
                      OwnAddressCopy{"AnotherNameBeforeIt", "nickname", "EvilRadio", true},
                      OwnAddressCopy{"AnotherModelAfterIt", "model", "DORO-9999", false},
                      OwnAddressCopy{"AnotherPortAfterIt", "port", "9", false},
                      OwnAddressCopy{"AnotherPortBeforeIt", "port", "9", true}),
    [](const ::testing::TestParamInfo<OwnAddressCopy>& copy) {
        return std::string(copy.param.name);
    });

// Copies of the saved radio's announcement from its own address naming ports 9 to 14 in turn,
// heard before the radio and after it, and on while it is silent: the port it was opened at last
// is its record's as soon as the radio names it, stays so, and is the first of its ports to try.
TEST_F(Discovery, ThePortTheRadioWasOpenedAtOutlastsCopiesNamingOthers) {
    RadioFactory::KeptRadios kept = saving(chosen(*sim));
    kept.savedPort = sim->commandPort();
    factory->keepRadios(kept);
    const auto copies = [&] {
        for (int n = 0; n < 12; ++n) {
            auto copy = sim->discoveryFields();
            sim::setField(copy, "port", std::to_string(9 + n % 6));
            ASSERT_TRUE(sim->announce(to, copy));
        }
    };
    const auto barrier = [&](const std::string& serial) {
        auto other = sim->discoveryFields();
        sim::setField(other, "serial", serial);
        ASSERT_TRUE(sim->announce(to, other));
        ASSERT_TRUE(waitFor([&] { return listed(*factory, serial); }));
    };
    const auto record = [&] {
        const auto radios = factory->availableRadioInstances();
        return *std::find_if(radios.begin(), radios.end(), [&](const auto& radio) {
            return radio->serialNum == sim->identity().serial;
        });
    };
    ASSERT_NO_FATAL_FAILURE(copies());
    ASSERT_NO_FATAL_FAILURE(barrier("BARRIER-1"));
    EXPECT_EQ(record()->port, 9) << "heard first";
    EXPECT_EQ(factory->announcedPorts(chosen(*sim)).front(), sim->commandPort()) << "not heard yet";

    ASSERT_TRUE(sim->announce(to));
    ASSERT_NO_FATAL_FAILURE(copies());
    ASSERT_NO_FATAL_FAILURE(barrier("BARRIER-2"));
    EXPECT_EQ(record()->port, sim->commandPort());
    // Silent past the warning, the copies on.
    DispatchClock::advance(6s);
    ASSERT_NO_FATAL_FAILURE(copies());
    ASSERT_NO_FATAL_FAILURE(barrier("BARRIER-3"));
    EXPECT_EQ(record()->port, sim->commandPort());
    const auto ports = factory->announcedPorts(chosen(*sim));
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports.front(), sim->commandPort());
    EXPECT_EQ(std::count(ports.begin(), ports.end(), sim->commandPort()), 1);
    EXPECT_EQ(ports.size(), 1 + 4u) << "the four copies' ports heard last";
}

TEST_F(Discovery, ListenersShareThePortButAPortHeldElsewhereFails) {
    const auto second = RadioFactory::create(factory->localPort());
    ASSERT_TRUE(second) << "several clients on one machine hear the broadcasts";

    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(holder, reinterpret_cast<const ::sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<::sockaddr*>(&address), &length);
    LogCapture capture;
    EXPECT_FALSE(RadioFactory::create(ntohs(address.sin_port)));
    EXPECT_TRUE(capture.contains("Error binding: "));
    ::close(holder);
}

}  // namespace
}  // namespace vm
