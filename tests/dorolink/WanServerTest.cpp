// The connection to the DoroLink server: TLS with the server's name checked, the registration once
// per connection, the radio list, a radio made ready, the keep-alive, and every way the link ends.
#include "WanServerFixture.h"

#include <algorithm>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::DoroLinkTestServer;
using test::kRegistration;
using test::LogCapture;
using test::Notice;

// Adds nothing to the fixture; it gives the link tests their own suite name.
class WanServerLink : public test::WanServerFixture {};

// Three pieces cut at "|": a full entry carrying the public address used later, a short
// "serial=12" entry that is skipped, and an entry with no radio_name whose name the tests expect
// as "7777-8888"; the empty piece after the last "|" is skipped too.
constexpr const char* kList =
    "radio list radio_name=Shack serial=1111-2222-3333-4444 status=Available version=3.3.28.0 "
    "public_ip=127.0.0.2 public_tls_port=4994|serial=12|"
    "serial=5555-6666-7777-8888 status=In_Use version=2.4.9.1|\n";

// Runs the whole happy path on one connection: connect, TLS, registration, first ping, then three
// list messages checked for notices and fresh records.
TEST_F(WanServerLink, RegistersOnceOnASecureLinkAndListsTheRadios) {
    startTrusted();
    LogCapture capture;
    connectAndRegister();
    EXPECT_TRUE(wan->connected());
    EXPECT_EQ(delegate->readyCallbacks, std::vector<bool>{true});
    // At least three, because each ping adds a further flash after the first three statuses.
    ASSERT_GE(delegate->statuses.size(), 3u);
    EXPECT_EQ(std::vector<bool>(delegate->statuses.begin(), delegate->statuses.begin() + 3),
              (std::vector<bool>{false, true, true}))
        << "down while connecting, up with TCP, up again with TLS (then the pings' flashes)";
    EXPECT_EQ(server->secured(), 1);
    EXPECT_TRUE(runMainUntil([&] { return server->count("ping from client") == 1; }))
        << "the first ping goes out at once";

    // A second registration while the first waits for its answer is refused.
    wan->sendRegisterApplicationMessageToServer(test::kToken);
    // The refusal is only logged; the server never sees a second registration, which is checked
    // once the first is accepted.
    EXPECT_TRUE(
        capture.contains("WanServer:SendRegisterApplicationMessageToServer: The register "
                         "command has already been called for this connection"));
    EXPECT_EQ(authComplete, 1);
    EXPECT_FALSE(capture.contains(test::kToken)) << "the token is never logged";

    // The list: a short entry and the piece after the last "|" are skipped.
    ASSERT_TRUE(serverSays(kList, [&] { return !listChanges.empty(); }));
    const auto radios = wan->remoteRadios();
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(radios[0]->name, "Shack");
    EXPECT_EQ(radios[1]->name, "7777-8888");
    EXPECT_TRUE(std::all_of(radios.begin(), radios.end(),
                            [](const auto& r) { return r->wanRadio == true; }));
    // Only one radio is handed to the list-change callback per list, and it is the last one
    // parsed.
    EXPECT_EQ(listChanges.back(), radios[1]) << "the last radio of the list goes with the news";
    EXPECT_EQ(authComplete, 2);
    EXPECT_EQ(notices, (std::vector<Notice>{
                           {"Remote radio added",
                            "Remote radio 1111-2222-3333-4444 Shack added. Status: Available"},
                           {"Remote radio added",
                            "Remote radio 5555-6666-7777-8888 7777-8888 "
                            "added. Status: In_Use"}}));
    // The log pads the serial and the name into fixed columns, hence the runs of spaces.
    EXPECT_TRUE(
        capture.contains("WanServer:ParseRadioListMessage: 1111-2222-3333-4444  Shack     "
                         "           added, status:[Available]"));

    // Accepted now: refused again, and the server saw one registration on this connection.
    wan->sendRegisterApplicationMessageToServer(test::kToken);
    // The barrier lets any send queued by the refused call reach the server before the count.
    test::mainQueueBarrier();
    EXPECT_EQ(server->count(kRegistration), 1u);

    // The same radios again tell the user nothing; a radio gone from the list is reported.
    notices.clear();
    // A repeated list still fires one list change (the count goes from 1 to 2) but adds no notice,
    // since every serial was already known.
    ASSERT_TRUE(serverSays(kList, [&] { return listChanges.size() == 2; }));
    EXPECT_TRUE(notices.empty());
    // A list holding only the 5555 radio: the 1111 radio is gone, so it alone is reported as
    // removed.
    ASSERT_TRUE(serverSays("radio list serial=5555-6666-7777-8888 status=Available|\n",
                           [&] { return listChanges.size() == 3; }));
    EXPECT_EQ(notices, (std::vector<Notice>{{"Remote radio removed",
                                             "Remote radio 1111-2222-3333-4444 Shack removed. "
                                             "Status: Available"}}));
    // After the third list the 5555 radio is at index 0, yet it is a different object from the one
    // the first list built.
    EXPECT_NE(wan->remoteRadios()[0], radios[1]) << "every list builds fresh records";
}

// A list and the radio's handle in one read: two messages, the second finding the first's radio.
TEST_F(WanServerLink, ConnectReadyBehindTheListGivesTheListedRadioItsHandle) {
    startTrusted();
    connectAndRegister();
    // The connect request goes out with hole_punch_port=0, which the predicate matches exactly.
    wan->sendConnectMessageToRadio("1111-2222-3333-4444");
    ASSERT_TRUE(runMainUntil([&] {
        return server->count("application connect serial=1111-2222-3333-4444 hole_punch_port=0") ==
               1;
    }));
    // The list and connect_ready arrive in one write, so the second message must find the radio
    // the first one just created.
    ASSERT_TRUE(serverSays(
        std::string(kList) + "radio connect_ready handle=0x7A11C0DE serial=1111-2222-3333-4444\n",
        [&] { return !readyRadios.empty(); }));
    ASSERT_EQ(readyRadios.size(), 1u);
    EXPECT_EQ(readyRadios[0]->wanHandle, "0x7A11C0DE");
    // The public address comes from the list entry, not from the connect_ready message.
    EXPECT_EQ(readyRadios[0]->publicIp, "127.0.0.2");
    EXPECT_EQ(wan->remoteRadioforSerial("1111-2222-3333-4444"), readyRadios[0]);
    EXPECT_EQ(authComplete, 1) << "the list's, and none for the radio made ready";
}

// name labels the instance and its printout, message is sent with a newline appended, log is the
// line expected in the capture.
struct ReadyFailure {
    const char* name;
    const char* message;
    const char* log;
};

// Makes gtest print just the case name instead of the raw struct bytes.
void PrintTo(const ReadyFailure& c, std::ostream* os) { *os << c.name; }

class WanServerReadyFailure : public test::WanServerFixture,
                              public ::testing::WithParamInterface<ReadyFailure> {};

TEST_P(WanServerReadyFailure, IsLoggedAndEndsTheExchange) {
    startTrusted();
    connectAndRegister();
    // The list comes first so the listed radio exists; the capture starts after it so only the
    // failure's log is looked for.
    ASSERT_TRUE(serverSays(kList, [&] { return authComplete == 1; }));
    LogCapture capture;
    // A failed connect_ready still raises the completion count from 1 to 2.
    ASSERT_TRUE(
        serverSays(std::string(GetParam().message) + "\n", [&] { return authComplete == 2; }));
    EXPECT_TRUE(capture.contains(GetParam().log));
    EXPECT_TRUE(readyRadios.empty());
    // The listed radio keeps no handle when the message is refused.
    EXPECT_FALSE(wan->remoteRadios()[0]->wanHandle);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, WanServerReadyFailure,
    ::testing::Values(
        ReadyFailure{"NoHandle", "radio connect_ready serial=1111-2222-3333-4444",
                     "WanServer:ParseRadioConnectReadyMessage:missing handle or "
                     "serial:[1111-2222-3333-4444]"},
        ReadyFailure{"NoSerial", "radio connect_ready handle=0x1",
                     "WanServer:ParseRadioConnectReadyMessage:missing handle or serial:[]"},
        ReadyFailure{"UnlistedRadio", "radio connect_ready handle=0x1 serial=9-9-9-9",
                     "WanServer:ParseRadioConnectReadyMessage:failed to find radioInstance for "
                     "serial:[9-9-9-9]"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct RefusedCertificate {
    const char* name;
    // A function, not a reference, so the certificates are fetched only when the test runs.
    const test::TestIdentity& (*identity)();
    const char* reason;
};

void PrintTo(const RefusedCertificate& c, std::ostream* os) { *os << c.name; }

class WanServerRefused : public test::WanServerFixture,
                         public ::testing::WithParamInterface<RefusedCertificate> {};

// The user hears of it once; nothing is said in the clear and nothing tries again by itself.
TEST_P(WanServerRefused, TellsTheUserOnceAndDoesNotRetry) {
    // Starts the server with the parameter's certificate instead of the trusted one.
    start(GetParam().identity());
    LogCapture capture;
    wan->connectWanServer();
    ASSERT_TRUE(runMainUntil([&] { return delegate->unchecks == 1; }));
    EXPECT_FALSE(wan->connected());
    // Zero: the certificate was refused, so no TLS session completed on the server side.
    EXPECT_EQ(server->secured(), 0);
    EXPECT_TRUE(delegate->readyCallbacks.empty());
    EXPECT_EQ(delegate->statuses.back(), false);
    EXPECT_FALSE(wan->pingTimer());
    EXPECT_EQ(notices, (std::vector<Notice>{{"DoroLink server refused",
                                             std::string("The DoroLink server \"localhost\" was "
                                                         "refused: ") +
                                                 GetParam().reason}}));
    EXPECT_TRUE(capture.contains("WanServer:socketDidDisconnect:"));

    // Waiting past the secure timeout shows no retry: still one accepted connection, one notice,
    // and no line reached the server.
    test::advanceBarrier(DispatchQueue::main(), WanServer::kSecureTimeout + 1s);
    serverCaughtUp();
    EXPECT_EQ(server->accepted(), 1);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(server->lines().empty());

    // The next connect comes from the owner, and is judged anew.
    wan->connectWanServer();
    ASSERT_TRUE(runMainUntil([&] { return delegate->unchecks == 2; }));
    serverCaughtUp();
    EXPECT_EQ(server->accepted(), 2);
    EXPECT_EQ(notices.size(), 2u);
}

// Plain functions so they fit the identity function pointer in RefusedCertificate.
const test::TestIdentity& otherName() { return test::doroLinkCertificates().otherName; }
const test::TestIdentity& expired() { return test::doroLinkCertificates().expired; }

INSTANTIATE_TEST_SUITE_P(
    Certificates, WanServerRefused,
    ::testing::Values(RefusedCertificate{"WrongHostName", otherName,
                                         "The peer's certificate is not valid for the peer name"},
                      RefusedCertificate{"Expired", expired, "The peer's certificate has expired"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A server that takes the connection and never answers the handshake.
TEST_F(WanServerLink, GivesUpAHandshakeThatDoesNotEnd) {
    DoroLinkTestServer::Options options;
    // The server accepts TCP but never finishes TLS, so only the secure timeout ends the attempt.
    options.completeHandshakes = false;
    startTrusted(options);
    wan->connectWanServer();
    ASSERT_TRUE(runMainUntil([&] { return wan->connected(); }));
    // One second short of the timeout the link is still up; the next second ends it.
    test::advanceBarrier(DispatchQueue::main(), WanServer::kSecureTimeout - 1s);
    EXPECT_TRUE(wan->connected());
    test::advanceBarrier(DispatchQueue::main(), 1s);
    ASSERT_TRUE(runMainUntil([&] { return delegate->unchecks == 1; }));
    EXPECT_FALSE(wan->connected());
    EXPECT_EQ(notices,
              (std::vector<Notice>{{"DoroLink server not answering",
                                    "No secure connection to the DoroLink server \"localhost\" "
                                    "within 30 seconds"}}));
    // Another full timeout passes with one accepted connection and one notice: the give-up does
    // not reconnect.
    test::advanceBarrier(DispatchQueue::main(), WanServer::kSecureTimeout);
    serverCaughtUp();
    EXPECT_EQ(server->accepted(), 1);
    EXPECT_EQ(notices.size(), 1u);
}

// Pings every 10 s keep the link; 30 s without one and the server ends it, saying why.
TEST_F(WanServerLink, ThirtySecondsWithoutPingsEndTheConnection) {
    DoroLinkTestServer::Options options;
    // The server ends the session after 30 s with no ping received.
    options.pingWindow = 30s;
    startTrusted(options);
    connectAndRegister();
    ASSERT_TRUE(runMainUntil([&] { return server->count("ping from client") == 1; }));
    test::mainQueueBarrier();
    // Pings 2 to 5, one per kPingInterval of advanced main-queue time.
    for (std::size_t pings = 2; pings <= 5; ++pings) {
        // Cleared so each round sees only this ping's flash.
        delegate->statuses.clear();
        test::advanceBarrier(DispatchQueue::main(), WanServer::kPingInterval);
        // The light's flash reaches the main queue on its own way, maybe after the ping.
        ASSERT_TRUE(runMainUntil([&] {
            return server->count("ping from client") == pings && !delegate->statuses.empty();
        }));
        test::mainQueueBarrier();
        EXPECT_EQ(delegate->statuses, std::vector<bool>{true}) << "each ping flashes the light";
    }
    EXPECT_EQ(server->ended(), 0);

    LogCapture capture;
    // From here the server ignores pings; the window counts from ping 5, so 20 s keeps the link
    // and the next 10 s reach 30 s and end it.
    server->losePings(true);
    test::advanceBarrier(DispatchQueue::main(), 20s);
    serverCaughtUp();
    EXPECT_TRUE(wan->connected());
    EXPECT_FALSE(capture.contains("lack of ping"));
    test::advanceBarrier(DispatchQueue::main(), 10s);
    ASSERT_TRUE(runMainUntil([&] { return delegate->unchecks == 1; }));
    EXPECT_TRUE(capture.contains("WanServer:Disconnecting: Disconnecting due to lack of ping"));
    // Still one, the same as before the server ended the link.
    EXPECT_EQ(authComplete, 1);
    EXPECT_FALSE(wan->connected());
    EXPECT_FALSE(wan->pingTimer());
    EXPECT_EQ(notices, (std::vector<Notice>{{"DoroLink server disconnected",
                                             "The DoroLink server \"localhost\" closed the "
                                             "connection: Disconnecting due to lack of ping"}}));
}

// Turning DoroLink off ends the link at once, so that turning it on again connects anew.
TEST_F(WanServerLink, ACommandedDisconnectLetsTheNextConnectRegisterAgain) {
    startTrusted();
    connectAndRegister();
    ASSERT_TRUE(serverSays(kList, [&] { return listChanges.size() == 1; }));
    // Counts the notices so far (the list's additions) to show the disconnect adds none.
    const std::size_t told = notices.size();

    // The disconnect takes effect synchronously: state, timer and radio list are cleared before it
    // returns.
    wan->disconnectWanServer();
    EXPECT_FALSE(wan->connected());
    EXPECT_FALSE(wan->pingTimer());
    EXPECT_TRUE(wan->remoteRadios().empty());
    EXPECT_EQ(authComplete, 2);
    ASSERT_EQ(listChanges.size(), 2u);
    // The emptied list is announced with a null radio.
    EXPECT_EQ(listChanges.back(), nullptr);
    EXPECT_EQ(delegate->statuses.back(), false);
    // The server sees its session end only later, on its own thread.
    ASSERT_TRUE(runMainUntil([&] { return server->ended() == 1; }));
    test::mainQueueBarrier();
    EXPECT_EQ(delegate->unchecks, 0) << "the check box went off by the user's hand";
    EXPECT_EQ(notices.size(), told) << "nothing to report to the user who asked for it";

    // A new connection registers afresh; the server counts it as its second session.
    connectAndRegister();
    EXPECT_EQ(server->count(kRegistration), 2u);
    EXPECT_EQ(server->lines().back().session, 2);
}

// The server hangs up in the middle of a message: the piece is dropped, the user told once.
TEST_F(WanServerLink, AServerThatClosesMidLineLeavesNoHalfMessage) {
    startTrusted();
    connectAndRegister();
    LogCapture capture;
    // A 44-byte piece with no newline: "radio list " is 11 bytes, "radio_name=Half " 16,
    // "serial=1111-2222-" 17.
    server->send("radio list radio_name=Half serial=1111-2222-");
    server->closeSession();
    ASSERT_TRUE(runMainUntil([&] { return delegate->unchecks == 1; }));
    EXPECT_TRUE(listChanges.size() == 1 && listChanges[0] == nullptr)
        << "only the emptied list is announced";
    // No completion is counted: neither the half line nor the close produces one.
    EXPECT_EQ(authComplete, 0);
    EXPECT_TRUE(
        capture.contains("WanServer:socketDidDisconnect:dropped 44 bytes of an unfinished "
                         "message"));
    EXPECT_EQ(notices,
              (std::vector<Notice>{{"DoroLink server disconnected",
                                    "The DoroLink server \"localhost\" closed the connection"}}));

    // Its registration counts no more: the next connection registers again.
    connectAndRegister();
    // The dropped connection's registration no longer blocks a new one, so the server sees two.
    EXPECT_EQ(server->count(kRegistration), 2u);
}

}  // namespace
}  // namespace vm
