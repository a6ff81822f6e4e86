// A transmission keyed by a program on the CAT server belongs to that program, as a PTT line
// belongs to the cable that holds it: when its connection ends without the protocol's goodbye, the
// radio is unkeyed at once and the transmit source its PTT changed given back, with a log line
// and a word to the owner; a program that says goodbye leaves the radio keyed, as a one-shot
// "rigctl T 1" means it, until another program's "T 0", the operator's unkey or the session's
// end. The program keeps its place and its transmission while it holds the transmitter; the
// operator's own transmission is never ended by a program that goes; the source is the station's
// to give back, whichever program or control ends the transmission; and the transmission ends
// before the program takes its slices and streams from the radio.
#include "CatServerSession.h"

#include "app/control/CatClient.h"
#include "cat/CatTestClient.h"
#include "radio/RadioTransmitSettings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <list>

namespace vm {
namespace {

using test::CatServerSession;
using test::CatTestClient;
using test::waitFor;
using Sent = std::vector<std::string>;

// How the keying program goes.
enum class Going { closes, resets, isKilled, serverOff, sessionEnds };

struct GoingCase {
    const char* name;
    Going going;
    std::vector<std::string> lines;  // what it sends; the last keys the radio
    Sent sent;                       // what the radio receives, from the key to the release
};

class CatProgramGoes : public CatServerSession, public ::testing::WithParamInterface<GoingCase> {
protected:
    // A program in a process of its own, which sends the lines, reads their answers and is then
    // killed with SIGKILL.
    void keyFromAProcessThenKillIt(const std::vector<std::string>& lines) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Only calls safe after a fork of a threaded process.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            if (::connect(fd, reinterpret_cast<const ::sockaddr*>(&address), sizeof address) != 0) {
                ::_exit(1);
            }
            for (const std::string& line : lines) {
                const std::string sent = line + "\n";
                if (::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) != ssize_t(sent.size())) {
                    ::_exit(1);
                }
            }
            // Until the last answer, "RPRT 0", has come.
            char answers[65536];
            std::size_t got = 0;
            while (got < 6 || std::string_view(answers, got).find("RPRT 0\n", got - 7) ==
                                  std::string_view::npos) {
                const ssize_t n = ::recv(fd, answers + got, sizeof answers - got, 0);
                if (n <= 0) {
                    ::_exit(1);
                }
                got += std::size_t(n);
            }
            (void)::write(ready[1], "k", 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the program did not key the radio";
        ::close(ready[0]);
        ASSERT_TRUE(rig.sim->waitForCommand("xmit 1"));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
};

TEST_P(CatProgramGoes, WhileTransmittingAndTheTransmitterIsReleased) {
    const GoingCase& c = GetParam();
    test::LogCapture log;
    std::optional<CatTestClient> program;
    std::string peer;
    if (c.going == Going::isKilled) {
        ASSERT_NO_FATAL_FAILURE(keyFromAProcessThenKillIt(c.lines));
    } else {
        program.emplace(port);
        for (const std::string& line : c.lines) {
            ASSERT_TRUE(program->ask(line)) << line;
        }
        sockaddr_in own{};
        socklen_t length = sizeof own;
        ASSERT_EQ(::getsockname(program->fd(), reinterpret_cast<::sockaddr*>(&own), &length), 0);
        peer = "127.0.0.1:" + std::to_string(ntohs(own.sin_port));
        ASSERT_TRUE(rig.sim->waitForCommand("xmit 1"));
        switch (c.going) {
            case Going::closes: program->close(); break;
            case Going::resets: program->reset(); break;
            case Going::serverOff: server->stop(); break;
            case Going::sessionEnds: rig.stop(); break;
            case Going::isKilled: break;
        }
    }
    ASSERT_TRUE(rig.sim->waitForCommand(c.sent.back())) << [&] {
        std::string all;
        for (const auto& t : rig.sim->commandTexts()) {
            all += t + " | ";
        }
        for (const auto& l : log.lines()) {
            all += "\n" + l;
        }
        return all;
    }();
    auto texts = rig.sim->commandTexts();
    texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(start));
    std::erase_if(texts, [](const std::string& t) {
        return t == "ping" || test::isCommandBarrier(t) || t.starts_with("slice ") ||
               t.starts_with("sub ") || t.starts_with("client ");
    });
    EXPECT_EQ(Sent(texts.begin(), std::find(texts.begin(), texts.end(), c.sent.back()) + 1),
              c.sent);
    if (c.going == Going::sessionEnds) {
        EXPECT_TRUE(log.contains("CatKeyer:sessionEnding:transmitter released"));
        return;
    }
    ASSERT_TRUE(waitFor([&] { return !released.empty(); }));
    if (!peer.empty()) {
        EXPECT_EQ(released, std::vector<std::string>{peer});
        EXPECT_TRUE(log.contains("CatServer:clientEnded:CAT client " + peer +
                                 " went while transmitting: transmitter released"));
    }
}

const Sent kPlain{"xmit 1", "xmit 0"};
const Sent kData{"transmit set dax=1", "xmit 1", "xmit 0", "transmit set dax=0"};
// The lines a digital-mode program sends through the client library as it opens the rig, reads
// it and keys it with its audio on DAX.
const std::vector<std::string> kDigitalModeProgram{
    "\\chk_vfo", "\\dump_state", "\\get_powerstat", "v", "f", "m", "s", "T 3"};

INSTANTIATE_TEST_SUITE_P(
    Cases, CatProgramGoes,
    ::testing::Values(GoingCase{"closes", Going::closes, {"T 1"}, kPlain},
                      GoingCase{"resets", Going::resets, {"T 1"}, kPlain},
                      GoingCase{"is_killed", Going::isKilled, {"T 1"}, kPlain},
                      GoingCase{"server_off", Going::serverOff, {"T 1"}, kPlain},
                      GoingCase{"session_ends", Going::sessionEnds, {"T 1"}, kPlain},
                      GoingCase{"data_closes", Going::closes, {"T 3"}, kData},
                      GoingCase{"data_session_ends", Going::sessionEnds, {"T 3"}, kData},
                      GoingCase{"digital_mode_program_cut", Going::resets, kDigitalModeProgram,
                                kData}),
    [](const auto& param) { return std::string(param.param.name); });

// While it holds the transmitter, a program idle for longer than a place is kept keeps it against
// a crowd of newcomers, and is not closed as idle; the radio transmits until it says "T 0".
TEST_F(CatServerSession, AProgramHoldingTheTransmitterKeepsItsPlaceAndItsTransmission) {
    CatTestClient keyer(port);
    EXPECT_EQ(keyer.ask("T 1"), "RPRT 0\n");
    passTime(std::chrono::seconds(int(CatServer::kInUse) + 1));
    std::list<CatTestClient> crowd;
    for (int i = 0; i <= CatServer::kMostClients; ++i) {
        crowd.emplace_back(port);
        ASSERT_TRUE(crowd.back().send("f"));  // part of a line: a place, never in use
        if (i + 2 <= CatServer::kMostClients) {
            ASSERT_TRUE(waitFor([&] { return server->clientCount() == i + 2; })) << i;
        }
    }
    EXPECT_TRUE(crowd.front().endedByServer()) << "a newcomer took the place of an idle one";
    passTime(std::chrono::seconds(int(CatClient::kIdleTimeout) + 20));
    EXPECT_EQ(keyer.ask("t"), "1\n");
    EXPECT_EQ(rig.commandsSince(start), Sent{"xmit 1"});
    EXPECT_EQ(keyer.ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(rig.commandsSince(start), kPlain);
}

// The operator's MOX stays on when a program goes, even one that sent a PTT meanwhile; the
// operator's MOX off gives back the source a program's data PTT changed.
TEST_F(CatServerSession, TheOperatorsTransmissionIsTheOperatorsToEnd) {
    rig.radio->transmitSettings().setTxState(1);  // MOX
    {
        CatTestClient program(port);
        EXPECT_EQ(program.ask("T 1"), "RPRT 0\n");
        EXPECT_EQ(program.ask("t"), "1\n");
    }
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    EXPECT_EQ(rig.commandsSince(start), (Sent{"xmit 1", "xmit 1"}));
    EXPECT_EQ(rig.radio->txState(), Number(1));
    rig.radio->transmitSettings().setTxState(0);
    EXPECT_EQ(rig.commandsSince(start), (Sent{"xmit 1", "xmit 1", "xmit 0"}));
    start = rig.commandCount();

    CatTestClient program(port);
    EXPECT_EQ(program.ask("T 3"), "RPRT 0\n");
    rig.radio->transmitSettings().setTxState(0);  // MOX off
    ASSERT_TRUE(waitFor([&] {
        const auto texts = rig.sim->commandTexts();
        return std::find(texts.begin(), texts.end(), "transmit set dax=0") != texts.end();
    }));
    EXPECT_EQ(rig.commandsSince(start), kData);
    program.close();
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    EXPECT_EQ(rig.commandsSince(start), kData) << "given back once";
    EXPECT_TRUE(released.empty());
}

// Any program's "T 0" ends the transmission and gives the source back, once.
TEST_F(CatServerSession, AnyProgramsUnkeyGivesTheSourceBackOnce) {
    CatTestClient keying(port);
    EXPECT_EQ(keying.ask("T 3"), "RPRT 0\n");
    {
        CatTestClient unkeying(port);
        EXPECT_EQ(unkeying.ask("T 0"), "RPRT 0\n");
    }
    EXPECT_EQ(rig.commandsSince(start), kData);
    keying.close();
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    EXPECT_EQ(rig.commandsSince(start), kData);
    EXPECT_TRUE(released.empty()) << "its transmission had ended before it went";

    // The next data PTT changes the source again, and gives it back again.
    start = rig.commandCount();
    CatTestClient again(port);
    EXPECT_EQ(again.ask("T 3"), "RPRT 0\n");
    EXPECT_EQ(again.ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(rig.commandsSince(start), kData);
}

// How a transmission left keyed by a program's goodbye ends.
enum class Unkeyed { byAnotherProgram, byTheOperator, bySessionEnd };

struct GoodbyeCase {
    const char* name;
    std::string key;      // the program's PTT
    std::string goodbye;  // its last line
    Unkeyed unkeyed;
    Sent keyed;  // what the radio receives as the program keys it
    Sent sent;   // what it receives from the key to the end
};

void PrintTo(const GoodbyeCase& c, std::ostream* os) { *os << c.name; }

class CatProgramSaysGoodbye : public CatServerSession,
                              public ::testing::WithParamInterface<GoodbyeCase> {};

// Scripts key with one invocation of the client and unkey with another, each ending with the
// goodbye: the transmission lasts from the one to the other.
TEST_P(CatProgramSaysGoodbye, WhileTransmittingAndTheRadioStaysKeyed) {
    const GoodbyeCase& c = GetParam();
    test::LogCapture log;
    std::string peer;
    {
        CatTestClient program(port);
        EXPECT_EQ(program.ask(c.key), "RPRT 0\n");
        sockaddr_in own{};
        socklen_t length = sizeof own;
        ASSERT_EQ(::getsockname(program.fd(), reinterpret_cast<::sockaddr*>(&own), &length), 0);
        peer = "127.0.0.1:" + std::to_string(ntohs(own.sin_port));
        EXPECT_EQ(program.ask(c.goodbye), "RPRT 0\n");
        EXPECT_TRUE(program.endedByServer());
    }
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0 && !leftKeyed.empty(); }));
    EXPECT_EQ(leftKeyed, std::vector<std::string>{peer});
    EXPECT_TRUE(released.empty());
    EXPECT_TRUE(log.contains("CatServer:clientEnded:CAT client " + peer +
                             " said goodbye while transmitting: transmitter left keyed"));
    EXPECT_EQ(rig.commandsSince(start), c.keyed);
    EXPECT_EQ(rig.radio->txState(), Number(1));

    switch (c.unkeyed) {
        case Unkeyed::byAnotherProgram: {
            CatTestClient another(port);
            EXPECT_EQ(another.ask("t"), "1\n");
            EXPECT_EQ(another.ask("T 0"), "RPRT 0\n");
            EXPECT_EQ(another.ask("q"), "RPRT 0\n");
            break;
        }
        case Unkeyed::byTheOperator: rig.radio->transmitSettings().setTxState(0); break;
        case Unkeyed::bySessionEnd: rig.stop(); break;
    }
    // The operator's unkey gives the source back from the main queue, which this wait runs.
    ASSERT_TRUE(waitFor([&] {
        const auto texts = rig.sim->commandTexts();
        return std::find(texts.begin() + std::ptrdiff_t(start), texts.end(), c.sent.back()) !=
               texts.end();
    }));
    auto texts = rig.sim->commandTexts();
    texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(start));
    std::erase_if(texts, [](const std::string& t) {
        return t == "ping" || test::isCommandBarrier(t) ||
               !(t.starts_with("xmit") || t.starts_with("transmit"));
    });
    EXPECT_EQ(texts, c.sent);
}

const Sent kDataKeyed{"transmit set dax=1", "xmit 1"};

INSTANTIATE_TEST_SUITE_P(
    Cases, CatProgramSaysGoodbye,
    ::testing::Values(
        GoodbyeCase{
            "plain_unkeyed_by_another", "T 1", "q", Unkeyed::byAnotherProgram, {"xmit 1"}, kPlain},
        GoodbyeCase{"data_unkeyed_by_another", "T 3", "\\quit", Unkeyed::byAnotherProgram,
                    kDataKeyed, kData},
        GoodbyeCase{"data_unkeyed_by_the_operator", "T 3", "Q", Unkeyed::byTheOperator, kDataKeyed,
                    kData},
        GoodbyeCase{"data_until_the_session_ends", "T 3", "+q", Unkeyed::bySessionEnd, kDataKeyed,
                    kData}),
    [](const auto& param) { return std::string(param.param.name); });

// A data PTT held, or left keyed by the program's goodbye, when the radio's connection is reset:
// the source cannot be given back on that connection, so it is given back as the radio binds this
// client again, before anything else the session has it do, and the radio reports the
// microphone again.
struct LostCase {
    const char* name;
    bool goodbye;
};
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class CatSourceOwed : public CatServerSession, public ::testing::WithParamInterface<LostCase> {};

TEST_P(CatSourceOwed, IsGivenBackWhenTheRadioIsOpenedAgain) {
    test::LogCapture log;
    CatTestClient program(port);
    EXPECT_EQ(program.ask("T 3"), "RPRT 0\n");
    if (GetParam().goodbye) {
        EXPECT_EQ(program.ask("q"), "RPRT 0\n");
    }
    ASSERT_TRUE(waitFor([&] { return rig.sim->transmitsFromDax(); }));
    ASSERT_TRUE(rig.sim->resetSession());
    ASSERT_TRUE(waitFor([&] { return !rig.station->radio(); }));
    rig.controller->radioClosed();  // as the program ends a session it lost
    EXPECT_TRUE(
        log.contains("CatKeyer:sessionEnding:the radio's connection is gone: transmit "
                     "audio from the microphone again once radio [" +
                     rig.sim->identity().serial + "] is open"));
    EXPECT_TRUE(rig.sim->transmitsFromDax());

    ASSERT_TRUE(rig.open());
    ASSERT_TRUE(waitFor([&] { return rig.radio->txDaxEnabled() == Number(0); }));
    EXPECT_FALSE(rig.sim->transmitsFromDax());
    const auto commands = rig.sim->commands();
    const auto given = std::find_if(commands.begin(), commands.end(),
                                    [](const auto& c) { return c.text == "transmit set dax=0"; });
    ASSERT_NE(given, commands.end());
    EXPECT_EQ(given->session, 2) << "given back in the reopened session";
    EXPECT_TRUE(log.contains("CatKeyer:sessionStarted:transmit audio from the microphone again"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CatSourceOwed,
                         ::testing::Values(LostCase{"held", false},
                                           LostCase{"after_a_goodbye", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// How the program leaves the radio: quitting (its slices and pans removed, then the session
// closed) or the session closed at once (the operator's disconnect).
struct LeavingCase {
    const char* name;
    bool quits;
};

void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.name; }

class CatTransmissionAsTheProgramLeaves : public CatServerSession,
                                          public ::testing::WithParamInterface<LeavingCase> {};

// The radio hears the unkey and gets its source back before it loses a slice or a stream: what a
// room removes as the session closes (here a stream, sent at once from the main thread) comes
// after them.
TEST_P(CatTransmissionAsTheProgramLeaves, EndsBeforeTheSlicesAndStreamsGo) {
    const auto events = rig.session->subscribe({.closing = [&](const std::shared_ptr<Radio>&) {
        rig.radio->commandToRadio("stream remove 0x04000008");
    }});
    CatTestClient program(port);
    EXPECT_EQ(program.ask("T 3"), "RPRT 0\n");
    ASSERT_TRUE(rig.sim->waitForCommand("xmit 1"));
    if (GetParam().quits) {
        rig.controller->removeOurResourcesFromRadio();
    }
    rig.stop();
    ASSERT_TRUE(rig.sim->waitForCommand("stream remove 0x04000008"));
    auto texts = rig.sim->commandTexts();
    texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(start));
    std::erase_if(texts, [](const std::string& t) {
        return t == "ping" || test::isCommandBarrier(t) || t.starts_with("client ");
    });
    const Sent removals = GetParam().quits
                              ? Sent{"slice remove 0", "slice remove 1", "stream remove 0x04000008"}
                              : Sent{"stream remove 0x04000008"};
    Sent expected = kData;
    expected.insert(expected.end(), removals.begin(), removals.end());
    EXPECT_EQ(texts, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatTransmissionAsTheProgramLeaves,
                         ::testing::Values(LeavingCase{"quit", true},
                                           LeavingCase{"disconnect", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vm
