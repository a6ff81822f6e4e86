// The radio session against the simulated radio on loopback: connection states, the command
// channel's numbering and reply routing, line dispatch through the socket, the keep-alive (with
// the dispatch clock moved forward) and closing.
#include "platform/core/DispatchClock.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Radio.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioConnection.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimRadio.h"

#include "RadioTestSupport.h"
#include "SimSessionFixture.h"
#include "support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using test::ReplyRecorder;
using test::StateRecorder;
using test::waitFor;

// Each test gets its own simulated radio, started in SetUp. Every Radio made through connect() is
// kept in radios, so TearDown can close it even when an assertion ends the test early.
class RadioSession : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs, so no test body needs to check
        // sim itself.
        sim = sim::SimRadio::start();
        ASSERT_TRUE(sim);
    }
    // Closes every Radio the test created, then waits on the main queue so work queued by the
    // closes runs while the recorders and the simulator still exist.
    void TearDown() override {
        for (const auto& radio : radios) {
            radio->close();
        }
        test::mainQueueBarrier();
    }

    // Starts a connection to the simulator's command port and returns at once, without waiting for
    // any state change; the instance carries the simulator's own model and serial. A null result
    // is not kept, so TearDown only sees real radios.
    std::shared_ptr<Radio> connect(const std::shared_ptr<StateRecorder>& to, int logLevel = 0) {
        auto instance = std::make_shared<RadioInstance>();
        instance->name = "SimRadio";
        instance->model = sim->identity().model;
        instance->serialNum = sim->identity().serial;
        auto radio =
            Radio::create(instance, "127.0.0.1", sim->commandPort(), to, "velmoraSDR", logLevel);
        if (radio) {
            radios.push_back(radio);
        }
        return radio;
    }
    std::shared_ptr<Radio> connected(int logLevel = 0) { return connected(delegate, logLevel); }
    // Waits for the delegate to see kStateConnected and for the simulator to have accepted as many
    // sessions as the fixture holds radios, closed ones included. A second call therefore waits
    // for session 2, which is the one later simulator lines go to.
    std::shared_ptr<Radio> connected(const std::shared_ptr<StateRecorder>& to, int logLevel = 0) {
        auto radio = connect(to, logLevel);
        EXPECT_TRUE(radio);
        EXPECT_TRUE(waitFor([&] { return to->saw(kStateConnected); }));
        // Lines the test sends go to the latest session the radio has accepted.
        EXPECT_TRUE(sim->waitForSessions(static_cast<int>(radios.size())));
        return radio;
    }
    // Counts commands whose whole text is ping, over every session the simulator has seen; the
    // keep-alive tests compare it before and after moving the clock.
    std::size_t pings() const {
        const auto texts = sim->commandTexts();
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), "ping"));
    }

    std::unique_ptr<sim::SimRadio> sim;
    // Default recipient of state changes; tests needing a second Radio pass their own recorder so
    // its states are not mixed into this one.
    std::shared_ptr<StateRecorder> delegate = std::make_shared<StateRecorder>();
    std::vector<std::shared_ptr<Radio>> radios;
};

// Started before connecting, so the greeting's own log lines are captured along with the later
// ones.
TEST_F(RadioSession, ConnectsThenReportsThePeerClosing) {
    const auto radio = connected();
    EXPECT_EQ(delegate->states, std::vector<std::uint32_t>{kStateConnected});
    // The delegate is handed the Radio itself as the source of the change.
    EXPECT_EQ(delegate->from.front(), radio);
    // Waiting for the start-up ping makes sure the session is fully up before the simulator drops
    // it.
    ASSERT_TRUE(sim->waitForCommand("ping"));
    // The simulator ends the session from its side, which the Radio reports as
    // kStateDisconnectedByPeer rather than the kStateDisconnected a local close() gives.
    ASSERT_TRUE(sim->closeSession());
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateDisconnectedByPeer); }));
    EXPECT_EQ(delegate->states,
              (std::vector<std::uint32_t>{kStateConnected, kStateDisconnectedByPeer}));
    EXPECT_EQ(radio->connection().radioConnectionState(), kStateDisconnectedByPeer);
}

TEST_F(RadioSession, RefusedConnectionReportsConnectFailed) {
    LogCapture capture;
    auto instance = std::make_shared<RadioInstance>();
    const auto radio =
        Radio::create(instance, "127.0.0.1", test::unusedLoopbackPort(), delegate, "velmoraSDR", 0);
    // Nothing listens on that port, yet create still returns a Radio: the refusal arrives later as
    // kStateConnectFailed, with no kStateConnected before it.
    ASSERT_TRUE(radio);
    radios.push_back(radio);
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateConnectFailed); }));
    EXPECT_EQ(delegate->states, std::vector<std::uint32_t>{kStateConnectFailed});
    // The refusal is logged from the socket's disconnect handler together with its error code.
    EXPECT_TRUE(capture.contains("Radio:socketDidDisconnect:err.code:"));
}

TEST_F(RadioSession, ConnectionThatCannotStartGivesNoRadio) {
    LogCapture capture;
    auto instance = std::make_shared<RadioInstance>();
    instance->name = "Nowhere";
    // An empty address keeps the connection from starting, so create returns no Radio and logs the
    // instance's name, the address and the port.
    EXPECT_FALSE(Radio::create(instance, "", 4992, delegate, "velmoraSDR", 0));
    EXPECT_TRUE(capture.contains("Radio:Error connecting to [Nowhere] ip:[] port:[4992] error:["));
    // Drains the main queue first, so any state change queued by the failed start would already
    // have reached the delegate.
    test::mainQueueBarrier();
    EXPECT_TRUE(delegate->states.empty());
}

TEST_F(RadioSession, SequenceNumbersRunOnAcrossSessions) {
    const auto first = connected();
    first->commandToRadio("radio uptime");  // not among the start-up commands
    ASSERT_TRUE(sim->waitForCommand("radio uptime"));
    // A local close; the second Radio below uses a fresh recorder, so its kStateConnected cannot
    // be confused with the first one's.
    first->close();
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateDisconnected); }));

    const auto second = connected(std::make_shared<StateRecorder>());
    second->commandToRadio("radio temperature");
    ASSERT_TRUE(sim->waitForCommand("radio temperature"));
    // Holds both sessions' start-up commands plus the two test commands, so at least four: the
    // first came on session 1, the last on session 2.
    const auto commands = sim->commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands.front().session, 1);
    EXPECT_EQ(commands.back().session, 2);
    // Each command's number is one more than the one before, also across the switch: if session 1
    // ended on c12, session 2 starts on c13.
    for (std::size_t i = 1; i < commands.size(); ++i) {
        ASSERT_TRUE(commands[i].seq && commands[i - 1].seq);
        EXPECT_EQ(*commands[i].seq, *commands[i - 1].seq + 1) << commands[i].text;
    }
}

TEST_F(RadioSession, ReplyReachesItsReceiverOnceAndStrayRepliesAreDropped) {
    const auto radio = connected();
    // Registers the simulator's answer to info in advance, so the reply goes out as soon as the
    // command arrives.
    sim->reply("info", {"0", "model=\"DORO-6700\""});
    const auto receiver = std::make_shared<ReplyRecorder>();
    // Returns the sequence number the command was sent with; the receiver is called with that
    // number and the whole reply line.
    const auto seq = radio->commandToRadio("info", receiver);
    ASSERT_TRUE(seq);
    // The line the simulator answered with; for sequence 17 it reads R17|0|model="DORO-6700".
    const std::string reply = "R" + std::to_string(*seq) + "|0|model=\"DORO-6700\"";
    ASSERT_TRUE(waitFor([&] { return !receiver->received().empty(); }));

    // Started only now, so the log holds just what the three lines below cause.
    LogCapture capture;
    sim->sendLine(reply);             // the same reply again
    sim->sendLine("R4000000000|0|");  // nobody waits for this one
    sim->sendLine("V2.0.0.0");  // lines are parsed in order: when this one is in, so are the others
    ASSERT_TRUE(waitFor([&] { return radio->apiVersion() == "V2.0.0.0"; }));
    EXPECT_EQ(receiver->received(),
              (std::vector<std::pair<std::uint32_t, std::string>>{{*seq, reply}}));
    // Neither the repeated reply nor the unknown one reaches the receiver or logs anything; only
    // the version line is logged.
    EXPECT_EQ(test::loggedLines(capture),
              std::vector<std::string>{"Radio:parseVersionType:[V2.0.0.0]"});
}

TEST_F(RadioSession, EveryKindOfLineIsDispatched) {
    LogCapture capture;
    const auto radio = connected();
    // The greeting's V and H lines.
    ASSERT_TRUE(waitFor([&] {
        // The greeting sends a V line with the protocol version and an H line with the handle;
        // both must be in before the status lines follow.
        return radio->apiVersion() == "V" + sim->identity().protocolVersion && radio->apiHandle();
    }));
    EXPECT_EQ(radio->apiHandle(), sim->identity().handle);
    EXPECT_EQ(radio->clientHandle(), "0x" + sim->identity().handle);

    // A recognized status line logs nothing, which is why mixer is absent from the expected list.
    sim->sendStatus("mixer lineout_gain=50");
    sim->sendStatus("spot index=1 rx_freq=14.100000");
    // A status line from another handle is still parsed, and its log shows that handle in the
    // payload.
    sim->sendStatusFrom("1234ABCD", "weather temp=20");
    sim->sendLine("Q no such line");
    sim->sendMessage("31000002", "Overtemperature");
    const std::string handle = sim->identity().handle;
    const std::vector<std::string> expected{
        "Radio:parseStatusType:Unrecognized token:[spot] payload:[S" + handle +
            "|spot index=1 rx_freq=14.100000]",
        "Radio:parseStatusType:Unrecognized token:[weather] payload:[S1234ABCD|weather temp=20]",
        "Radio:parseRadioStream:Unrecognized message type from radio - Q no such line",
        "Radio:parseMessageType:severity:[1] [Overtemperature]",
    };
    // The message is sent last, so once its log line is in, every earlier line has been parsed.
    ASSERT_TRUE(waitFor([&] { return capture.contains("Overtemperature"); }));
    auto lines = test::loggedLines(capture);
    // Keeps only parser log lines, dropping connection and other logging.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return !l.starts_with("Radio:parse"); }),
                lines.end());
    lines.erase(lines.begin());  // the version line
    EXPECT_EQ(lines, expected);
}

TEST_F(RadioSession, DebugLevelTwoLogsTrafficExceptPingsAndPlainReplies) {
    LogCapture capture;
    // Set before connecting, so the version command's reply carries text.
    sim->reply("version", {"0", "FPGA-MB=2.15"});
    // Log level 2 logs outgoing lines as Radio:-> and incoming ones as Radio:<-.
    const auto radio = connected(2);
    const auto info = radio->commandToRadio("info", std::make_shared<ReplyRecorder>());
    const auto version = radio->commandToRadio("version", std::make_shared<ReplyRecorder>());
    ASSERT_TRUE(waitFor([&] {
        // The version reply follows the info command, so once it is logged the info exchange is
        // over too.
        return capture.contains("Radio:<-R" + std::to_string(*version) + "|0|FPGA-MB=2.15");
    }));
    // Lets logging still queued on the session's queue run before the checks.
    test::queueBarrier(radio->radioRunQueue());
    EXPECT_TRUE(capture.contains("Radio:->c" + std::to_string(*info) + "|info"));
    EXPECT_TRUE(capture.contains("Radio:<-V" + sim->identity().protocolVersion));
    // The reply to info, which has no registered answer, is expected unlogged, while the version
    // reply with its text is logged.
    EXPECT_FALSE(capture.contains("Radio:<-R" + std::to_string(*info) + "|"));
    EXPECT_FALSE(capture.contains("|ping"));
}

TEST_F(RadioSession, SilentRadioIsWarnedAboutThenTimedOut) {
    // The simulator never answers ping, so the session's last-seen time stays at its start.
    sim->reply("ping", sim::SimReply::none());
    LogCapture capture;
    const auto radio = connected();
    // The start-up ping and the first tick: a new session is not late yet.
    ASSERT_TRUE(waitFor([&] { return pings() == 2; }));
    // After the session queue has run, still no warning has been logged.
    test::queueBarrier(radio->radioRunQueue());
    EXPECT_FALSE(capture.contains("Radio:pingTimerFired"));

    // Moves the dispatch clock instead of sleeping; 6 s of silence gives a warning but not yet a
    // time-out.
    DispatchClock::advance(6s);
    ASSERT_TRUE(waitFor(
        [&] { return capture.contains("Radio:pingTimerFired:Warning: SimRadio last seen 6."); }));
    ASSERT_TRUE(waitFor([&] { return pings() == 3; })) << "a late tick still pings";
    // A warning changes no connection state.
    EXPECT_EQ(delegate->states, std::vector<std::uint32_t>{kStateConnected});

    // Silence now totals 6 + 25 = 31 s, past the time-out, which the delegate hears as
    // kStateTimedOut.
    DispatchClock::advance(25s);
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateTimedOut); }));
    EXPECT_TRUE(capture.contains("Radio:pingTimerFired:Timeout: SimRadio last seen 31."));
    EXPECT_TRUE(
        capture.contains("seconds ago, sending radioTimedOut radio connection state change"));
    // Counts pings at the time-out, then moves the clock another 5 s and makes a round trip
    // through the simulator, so a ping from any further tick would have arrived by the check.
    const std::size_t pinged = pings();
    test::advanceBarrier(radio->radioRunQueue(), 5s);
    test::commandBarrier(*radio, *sim);
    EXPECT_EQ(pings(), pinged) << "no tick after the time-out";
    EXPECT_EQ(delegate->states, (std::vector<std::uint32_t>{kStateConnected, kStateTimedOut}));
    // A time-out only stops the keep-alive: the socket stays open while the ping timer is gone.
    EXPECT_TRUE(sim->sessionOpen()) << "the connection stays open";
    EXPECT_FALSE(radio->pingTimer());
}

TEST_F(RadioSession, AnsweredPingsKeepTheSessionAlive) {
    std::atomic<int> pinged{0};
    LogCapture capture;
    const auto radio = connected();
    // Counts each answered ping; the subscription is cancelled below, before pinged goes out of
    // scope.
    EventSubscription heard = radio->events().pingAnswered.subscribe([&] { ++pinged; });
    for (int i = 0; i < 10; ++i) {  // 40 s in all
        // Each step is 4 s, so silence never reaches the 6 s warning, while the ten steps together
        // pass the 31 s that timed out the silent session.
        DispatchClock::advance(4s);
        const auto movedTo = DispatchClock::now();
        // Waits for a ping reply at or after the moved clock, so the next step starts from a fresh
        // last-seen time.
        ASSERT_TRUE(waitFor([&] { return radio->lastPingRxtime() >= movedTo; })) << i;
    }
    EXPECT_TRUE(waitFor([&] { return pinged.load() >= 10; })) << "one notification per reply";
    heard.cancel();
    EXPECT_FALSE(capture.contains("Radio:pingTimerFired"));
    EXPECT_EQ(delegate->states, std::vector<std::uint32_t>{kStateConnected});
}

TEST_F(RadioSession, OverlongLineEndsTheSessionAsAnError) {
    const auto radio = connected();
    // One byte past the line limit, with no line end, is treated as an error and reported as
    // kStateConnectFailed, not as a peer close.
    sim->sendRaw(std::string(RadioConnection::kMaxLineLength + 1, 'x'));
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateConnectFailed); }));
}

TEST_F(RadioSession, CloseTellsTheDelegateAndHearsNothingMore) {
    const auto radio = connected();
    ASSERT_TRUE(sim->waitForCommand("ping"));
    radio->close();
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateDisconnected); }));
    ASSERT_TRUE(waitFor([&] { return !sim->sessionOpen(); }));
    EXPECT_EQ(radio->connection().radioConnectionState(), kStateDisconnected);
    // Closing also stops the keep-alive and empties all eight slice slots.
    EXPECT_FALSE(radio->pingTimer());
    radio->slices()->with([](const auto& slots) {
        EXPECT_EQ(slots.size(), 8u);
        EXPECT_TRUE(std::all_of(slots.begin(), slots.end(), [](const auto& s) { return !s; }));
    });
    // Counted after the close; the command below and 3 s of clock must add nothing.
    const std::size_t sent = sim->commands().size();
    radio->commandToRadio("info");
    // Moves the clock 3 s and drains the session queue, so any delayed send or tick has had its
    // chance.
    test::advanceBarrier(radio->radioRunQueue(), 3s);
    // What was written before the close reached the radio before the connection ended.
    ASSERT_TRUE(waitFor([&] { return !sim->sessionOpen(); }));
    EXPECT_EQ(sim->commands().size(), sent) << "nothing is sent after close";
    EXPECT_EQ(delegate->states, (std::vector<std::uint32_t>{kStateConnected, kStateDisconnected}));
}

// What the caller of close() keeps is let go once the connection has written everything and
// closed, not before, also when it is nothing but a deleter (the lost display's wait for the
// radio's connection: the program ends as soon as it is let go). The peer reads nothing at first,
// so the writes cannot finish until it does.
TEST_F(RadioSession, WhatTheCloseKeepsIsLetGoOnceEverythingWrittenHasGone) {
    // A plain listening socket instead of the simulator, so the peer can leave everything unread
    // until the test chooses to read.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Zero-filled, so sin_port is 0: bind picks a free port, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<const ::sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<::sockaddr*>(&address), &length), 0);
    auto instance = std::make_shared<RadioInstance>();
    const auto radio =
        Radio::create(instance, "127.0.0.1", ntohs(address.sin_port), delegate, "velmoraSDR", 0);
    ASSERT_TRUE(radio);
    radios.push_back(radio);
    // Accepted only after create has started connecting; the listen backlog holds the connection
    // until then.
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateConnected); }));

    // More than the two sockets' buffers hold, the last command marked.
    const std::string filler(4000, 'x');
    // 8000 commands of about 4 KB each, roughly 32 MB, leave most of the output still waiting to
    // be written when close() is called.
    for (int i = 0; i < 8000; ++i) {
        radio->commandToRadio("info " + filler);
    }
    radio->commandToRadio("slice remove 0");
    const auto letGo = std::make_shared<std::atomic<bool>>(false);
    // A shared_ptr holding no object, only a deleter: the deleter runs when close() lets go of its
    // last copy, and it sets letGo.
    radio->close(std::shared_ptr<void>(nullptr, [letGo](void*) { *letGo = true; }));
    // Even with the session queue drained, the deleter has not run, because the unread writes are
    // still pending.
    test::queueBarrier(radio->radioRunQueue());
    EXPECT_FALSE(*letGo) << "let go while the commands were still being written";

    std::string received;
    char chunk[65536];
    // Reads until recv returns 0, the end of stream that comes once the Radio has written
    // everything and closed.
    for (ssize_t n; (n = ::recv(peer, chunk, sizeof chunk, 0)) > 0;) {
        received.append(chunk, std::size_t(n));
    }
    ::close(peer);
    // The stream ends with the marked command and its line end, so nothing queued before close()
    // was dropped.
    EXPECT_TRUE(received.ends_with("|slice remove 0\n"))
        << "the connection ended before the last command: " << received.size() << " bytes, ending "
        << received.substr(received.size() - std::min<std::size_t>(received.size(), 80));
    EXPECT_TRUE(waitFor([&] { return letGo->load(); })) << "never let go";
}

// Lines still arriving while the session closes are either parsed before the teardown or not at
// all (ThreadSanitizer watches the rest).
TEST_F(RadioSession, CloseWhileLinesArrive) {
    LogCapture capture;
    const auto radio = connected();
    // 1500 lines in all: slice status, spot lines that log Unrecognized token and V lines that log
    // their version, so parsing leaves a trail in the log.
    for (int i = 0; i < 500; ++i) {
        sim->sendStatus("slice " + std::to_string(i % 8) + " in_use=1");
        sim->sendStatus("spot index=" + std::to_string(i));
        sim->sendLine("V" + std::to_string(i));
    }
    // Closes only once parsing has started, so lines are still in flight during the close.
    ASSERT_TRUE(waitFor([&] { return capture.contains("Unrecognized token"); }));
    radio->close();
    // The log count taken right after close() must not grow once the session queue has run.
    const std::size_t parsed = test::loggedLines(capture).size();
    test::queueBarrier(radio->radioRunQueue());
    EXPECT_EQ(test::loggedLines(capture).size(), parsed) << "a line was parsed after close";
}

TEST_F(RadioSession, ClosingAnOldSessionLeavesTheNewOneAlone) {
    const auto oldRadio = connected();
    const auto newDelegate = std::make_shared<StateRecorder>();
    // The second Radio has its own recorder and becomes session 2 on the same simulator.
    const auto newRadio = connected(newDelegate);
    ASSERT_TRUE(sim->waitForSessions(2));
    // Closing the old Radio must leave the new session's state and traffic untouched.
    oldRadio->close();
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateDisconnected); }));
    sim->sendLine("V3.0.0.0");  // to the latest session, the new one
    ASSERT_TRUE(waitFor([&] { return newRadio->apiVersion() == "V3.0.0.0"; }));
    EXPECT_EQ(newRadio->connection().radioConnectionState(), kStateConnected);
    EXPECT_EQ(newDelegate->states, std::vector<std::uint32_t>{kStateConnected});
    newRadio->commandToRadio("radio uptime");  // not among the start-up commands
    const auto info = sim->waitForCommand("radio uptime");
    ASSERT_TRUE(info);
    // The command arrives on session 2, the new Radio's.
    EXPECT_EQ(info->session, 2);
}

TEST_F(RadioSession, CommandSetterSendsItsCommandFromTheSessionQueue) {
    const auto radio = connected();
    // setAndSend stores the value at once, as the next check shows on the calling thread, and
    // sends xmit 1 from the session's queue.
    radio->commands().setAndSend(radio->txState, Number(1), "xmit 1");
    EXPECT_EQ(radio->txState(), 1);
    EXPECT_TRUE(sim->waitForCommand("xmit 1"));
}

}  // namespace
}  // namespace vm
