// Session start-up against the simulated radio: the commands in their order, the replies that
// fill the identity, the stream port announcement, GUI binding with the saved client id, and the
// command texts of the client, profile and GUI operations as the radio receives them.
#include "platform/core/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Radio.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioConnection.h"
#include "radio/RadioProfileCommands.h"
#include "radio/RadioStartup.h"
#include "radio/RadioStreams.h"
#include "radio/VitaManager.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimRadio.h"

#include "RadioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using test::StateRecorder;
using test::waitFor;

// Each test gets a new simulated radio that already has its start-up replies scripted. connected()
// adds every session it opens to radios so that TearDown closes all of them. TearDown then waits
// on the main-queue barrier so that work the sessions posted there runs while the fixture's
// members still exist.
class RadioStartup : public ::testing::Test {
protected:
    void SetUp() override {
        sim = sim::SimRadio::start();
        ASSERT_TRUE(sim);
        sim->scriptStartupReplies();
    }
    void TearDown() override {
        for (const auto& radio : radios) {
            radio->close();
        }
        test::mainQueueBarrier();
    }

    // Builds the discovery record from the simulator's own identity, so the identity checks can
    // compare the radio's values with sim->identity().
    std::shared_ptr<RadioInstance> record() const {
        auto instance = std::make_shared<RadioInstance>();
        instance->name = "SimRadio";
        instance->model = sim->identity().model;
        instance->serialNum = sim->identity().serial;
        instance->ipAddress = "127.0.0.1";
        instance->supportsV3_API = true;
        return instance;
    }
    // Opens a session and waits for two things: the delegate must see kStateConnected, and the
    // simulator must count one session per radio opened so far. A second call waits for 2
    // sessions. When creation fails, it records a test failure and returns null.
    std::shared_ptr<Radio> connected(std::shared_ptr<RadioInstance> instance = nullptr,
                                     int logLevel = 0) {
        // A null instance falls back to the simulator-based record().
        auto radio = Radio::create(instance ? instance : record(), "127.0.0.1", sim->commandPort(),
                                   delegate, "velmoraSDR", logLevel);
        EXPECT_TRUE(radio);
        if (!radio) {
            return nullptr;
        }
        // The radio is stored before the waits, so TearDown closes it even if a wait times out.
        radios.push_back(radio);
        EXPECT_TRUE(waitFor([&] { return delegate->saw(kStateConnected); }));
        EXPECT_TRUE(sim->waitForSessions(static_cast<int>(radios.size())));
        return radio;
    }
    // The commands of the latest session, from the first one that starts with `from`, without the
    // keep-alive's pings.
    std::vector<std::string> sentFrom(const std::string& from) const {
        // The latest session's commands are those whose session number equals the session count.
        // Collecting starts at the first command with the prefix, and every later non-ping command
        // follows whatever its text. From [info, client bind x, ping, radio name y] with "client
        // bind", the result is [client bind x, radio name y].
        std::vector<std::string> texts;
        for (const auto& command : sim->commands()) {
            if (command.session == sim->sessionCount() && command.text != "ping" &&
                (!texts.empty() || command.text.starts_with(from))) {
                texts.push_back(command.text);
            }
        }
        return texts;
    }

    std::unique_ptr<sim::SimRadio> sim;
    std::shared_ptr<StateRecorder> delegate = std::make_shared<StateRecorder>();
    std::vector<std::shared_ptr<Radio>> radios;
};

TEST_F(RadioStartup, SendsTheStartUpCommandsInOrderAndFillsTheIdentity) {
    const auto radio = connected();
    // "profile mic info" is the last start-up command, so waiting for it means the whole sequence
    // has reached the simulator.
    ASSERT_TRUE(sim->waitForCommand("profile mic info"));
    const auto manager = radio->vitaManager();
    ASSERT_TRUE(manager);
    // The stream port is never below kLanStreamPort, and the first command announces the same
    // number as "client udpport".
    EXPECT_GE(manager->vitaPort(), VitaManager::kLanStreamPort);
    const std::vector<std::string> expected{
        "client udpport " + std::to_string(manager->vitaPort()),
        "ping",
        "client program velmoraSDR",
        "keepalive enable",
        "sub client all",
        "sub tx all",
        "sub atu all",
        "sub amplifier all",
        "sub meter all",
        "sub slice all",
        "sub gps all",
        "sub audio_stream all",
        "sub cwx all",
        "sub xvtr all",
        "sub memories all",
        "sub daxiq all",
        "sub dax all",
        "sub usb_cable all",
        "sub tnf all",
        "sub spot all",
        "info",
        "version",
        "ant list",
        "mic list",
        "eq rx info",
        "eq tx info",
        "profile global info",
        "profile tx info",
        "profile mic info",
    };
    auto texts = sim->commandTexts();
    ASSERT_GE(texts.size(), expected.size());
    texts.resize(expected.size());  // the keep-alive's first tick follows with its own "ping"
    EXPECT_EQ(texts, expected);
    // Every command the radio receives carries a sequence number, pings included.
    const auto commands = sim->commands();
    EXPECT_TRUE(std::all_of(commands.begin(), commands.end(),
                            [](const auto& c) { return c.seq.has_value(); }));

    const sim::RadioIdentity& id = sim->identity();
    // Replies are applied asynchronously, so the mic list serves as the marker. The identity
    // checks below rely on the earlier replies (info, version, ant list) having been applied by
    // the time it matches.
    ASSERT_TRUE(waitFor([&] { return radio->micList() == id.microphones; }));
    EXPECT_EQ(radio->radioModel(), id.model);
    EXPECT_EQ(radio->radioName(), id.nickname);
    EXPECT_EQ(radio->radioCallsign(), id.callsign);
    EXPECT_EQ(radio->radioScreenSaver(), id.screensaver);
    EXPECT_EQ(radio->atuPresent(), 1);
    EXPECT_EQ(radio->doroSdrVersion(), id.version);
    EXPECT_EQ(radio->psocMbtrxVersion(), id.psocMbtrxVersion);
    EXPECT_EQ(radio->psocMbPa100Version(), id.psocMbPa100Version);
    EXPECT_EQ(radio->fpgaMbVersion(), id.fpgaMbVersion);
    EXPECT_EQ(radio->antList(), id.antennas);

    // The announced port is where the radio's streams arrive.
    ASSERT_TRUE(sim->waitForStreamDestination());
    EXPECT_EQ(sim->streamDestination()->port, manager->vitaPort());
}

TEST_F(RadioStartup, GuiBindingWithTheSavedIdReachesStateFourAndSavesTheNewId) {
    // The saved client id is kept in the defaults under "client_" followed by the radio's serial.
    const std::string key = "client_" + sim->identity().serial;
    // The old id is seeded before connecting, so the binding reads it back.
    Defaults::standard().set(key, "OLD-ID");
    const auto radio = connected();
    radio->clients().connectAsGui(Defaults::standard().stringForKey(key));
    // isGui is 1 at once on the calling thread, before the radio has answered.
    EXPECT_EQ(radio->isGui(), 1);
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateConnectedAsGui); }));
    EXPECT_TRUE(sim->waitForCommand("client gui OLD-ID"));
    EXPECT_EQ(radio->connection().radioConnectionState(), kStateConnectedAsGui);
    // After the binding, the defaults hold the id the radio assigned in place of OLD-ID.
    EXPECT_EQ(Defaults::standard().stringForKey(key), sim->identity().clientId);
    // Exactly two states are seen, with no other state between connected and GUI.
    EXPECT_EQ(delegate->states,
              (std::vector<std::uint32_t>{kStateConnected, kStateConnectedAsGui}));
}

TEST_F(RadioStartup, RefusedGuiBindingReportsTooManyClients) {
    // Every command starting with "client gui" gets this scripted error reply with an empty
    // message. The test expects it to end in kStateTooManyGuiClients.
    sim->replyPrefix("client gui", {"50000035", ""});
    const auto radio = connected();
    // With no saved id, the binding is still asked for.
    radio->clients().connectAsGui(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateTooManyGuiClients); }));
    EXPECT_TRUE(sim->waitForCommand("client gui"));
    // A refused binding leaves isGui at 1.
    EXPECT_EQ(radio->isGui(), 1) << "stays asked for";
}

TEST_F(RadioStartup, CommandsReachTheRadioWithTheirExactTexts) {
    const auto radio = connected();
    ASSERT_TRUE(sim->waitForCommand("profile mic info"));
    // The profile lists are filled before the profile commands are sent.
    radio->globalProfiles.set(TextList{"Contest"});
    radio->txProfiles.set(TextList{"SSB"});

    radio->clients().cmdBind("6F1B2C3D");
    radio->clients().cmdSetRadioName("Shack Radio");
    // An empty station name still sends the command, with a trailing space.
    radio->clients().cmdSetStationName("");
    radio->clients().cmdSetRadioCallSign("N0CALL");
    radio->streams().cmdNewRemoteAudioRxStream("opus");
    radio->streams().cmdNewRemoteAudioTxStream();
    radio->streams().cmdRemoveRemoteAudioStream("0x04000008");
    radio->profiles().cmdSaveGlobalProfile("Contest*");
    // A double quote inside a name becomes a single quote within the quoted field, so "SS\"B" is
    // sent as "SS'B".
    radio->profiles().cmdNewTxProfile("SS\"B");
    // The expected texts show leading and trailing asterisks stripped from profile names:
    // "Contest*" and "*SSB" are both sent without them.
    radio->profiles().cmdSaveTxProfile("*SSB");
    radio->profiles().cmdNewMicProfile("Desk");
    radio->profiles().cmdSaveMicProfile("Desk");
    radio->profiles().cmdDeleteGlobalProfile("Contest");
    radio->profiles().cmdDeleteTxProfile("SSB");
    radio->profiles().cmdDeleteMicProfile("Desk");
    // The three handle forms give three texts. Null sends "client disconnect" with nothing after
    // it, an empty handle leaves a trailing space, and a handle is appended.
    radio->clients().disconnectClientByHandle(std::nullopt);
    radio->clients().disconnectClientByHandle("");
    radio->clients().disconnectClientByHandle("0x1234ABCD");
    radio->startup().wanSetForwardedPorts(true, 4994, 4993);
    // Disabling sends -1 for both ports, whatever numbers are passed.
    radio->startup().wanSetForwardedPorts(false, 4994, 4993);
    radio->startup().subscribe("pan all");
    const std::vector<std::string> expected{
        "client bind client_id=6F1B2C3D",
        "radio name Shack Radio",
        "client station ",
        "radio callsign N0CALL",
        "stream create type=remote_audio_rx compression=opus",
        "stream create type=remote_audio_tx",
        "stream remove 0x04000008",
        "profile global save \"Contest\"",
        "profile transmit create \"SS'B\"",
        "profile transmit save \"SSB\"",
        "profile mic created \"Desk\"",
        "profile mic save \"Desk\"",
        "profile global delete \"Contest\"",
        "profile transmit delete \"SSB\"",
        "profile mic delete \"Desk\"",
        "client disconnect",
        "client disconnect ",
        "client disconnect 0x1234ABCD",
        "wan set public_tls_port=4994 public_udp_port=4993",
        "wan set public_tls_port=-1 public_udp_port=-1",
        "sub pan all",
    };
    // Commands reach the simulator in the order sent, so once the last one has arrived all the
    // earlier ones have too.
    ASSERT_TRUE(sim->waitForCommand("sub pan all"));
    // sentFrom drops the start-up commands before "client bind" and any keep-alive pings mixed in.
    EXPECT_EQ(sentFrom("client bind"), expected);
}

TEST_F(RadioStartup, ProfileOperationsAnnounceOnTheMainQueue) {
    const auto radio = connected();
    ASSERT_TRUE(sim->waitForCommand("profile mic info"));
    // Only "Contest" is in the global list, and the transmit list is left empty.
    radio->globalProfiles.set(TextList{"Contest"});
    // Main thread only. The operations' own announcements, posted as each call is made, and the
    // radio's answers ("Radio...": posted when a reply arrives, so they may fall between them).
    std::vector<std::pair<std::string, std::string>> seen;
    std::vector<std::string> answers;
    // Both subscriptions live until the test ends, and their handlers record only calls made on
    // the main thread.
    const EventSubscription answered =
        radio->events().profileAnswered.subscribe([&](const ProfileAnswer& answer) {
            if (isMainThread()) {
                answers.push_back(test::profileAnswerName(answer));
            }
        });
    const EventSubscription changed =
        radio->events().profileChanged.subscribe([&](const ProfileChange& change) {
            if (isMainThread()) {
                seen.emplace_back(test::profileChangeName(change), change.name);
            }
        });
    radio->profiles().cmdSaveGlobalProfile("Field Day");
    // The seen list expects "Con*test" to be announced as "Contest" and as an update, because that
    // name is already in the global list. "Field Day" is not in the list, so it is announced as
    // created.
    radio->profiles().cmdSaveGlobalProfile("Con*test");
    // The transmit list is empty here, so the expected announcement is TxProfileCreated for "SSB".
    radio->profiles().cmdSaveTxProfile("*SSB");
    radio->profiles().cmdDeleteMicProfile("Desk");
    // Loading twice sends twice; each reply posts its notification.
    radio->profiles().setCurrentTxProfile("SSB");
    radio->profiles().setCurrentTxProfile("SSB");
    // The current transmit profile is set on the calling thread, before any reply.
    EXPECT_EQ(radio->currentTxProfile(), "SSB");
    // The loads' answers come after the four announcements, which were queued on the main queue
    // before the loads were sent.
    ASSERT_TRUE(waitFor([&] {
        return std::count(answers.begin(), answers.end(), "RadioTransmitProfileLoaded") == 2;
    }));
    const auto texts = sim->commandTexts();
    // The repeated load is not collapsed: both commands reach the radio.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "profile transmit load \"SSB\""), 2);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"GlobalProfileCreated", "Field Day"},
                        {"GlobalProfileUpdated", "Contest"},
                        {"TxProfileCreated", "SSB"},
                        {"MicProfileDeleted", "Desk"},
                    }));
}

TEST_F(RadioStartup, SetIsGuiAsksOnlyForATrueNumber) {
    const auto radio = connected();
    ASSERT_TRUE(sim->waitForCommand("profile mic info"));
    std::vector<Number> announced;
    // The observer counts each announcement of isGui.
    radio->addObserver("isGui", [&](const Change& change) {
        announced.push_back(std::any_cast<Number>(change.newValue));
    });
    // Neither 0 nor null changes isGui or announces anything, and neither sends a command.
    radio->clients().setIsGui(0);
    radio->clients().setIsGui(std::nullopt);
    EXPECT_FALSE(radio->isGui());
    EXPECT_TRUE(announced.empty());
    // Only the value 1 sets isGui, sends "client gui" and leads to the GUI state.
    radio->clients().setIsGui(1);
    EXPECT_EQ(radio->isGui(), 1);
    EXPECT_TRUE(sim->waitForCommand("client gui"));
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateConnectedAsGui); }));
    const auto texts = sim->commandTexts();
    // The binding command is sent exactly once across the whole session.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const auto& t) { return t.starts_with("client gui"); }),
              1);
}

}  // namespace
}  // namespace vm
