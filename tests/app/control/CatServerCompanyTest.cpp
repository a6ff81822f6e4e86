// Several CAT programs on one radio at once, as a logger, a satellite tracker, a rig control panel
// and a digital-mode program run side by side, each on a connection of its own, with Debian's
// rigctl (hamlib's network rig) as the program a script runs: what one program reads, and the VFOs
// it names to read them, never move the radio, another program's transmission or its split; a
// program that names VFOB and keys transmits on B from the first packet; a split stays as it was
// made until an "S" changes it, and every connection answers it at once.
#include "CatServerSession.h"

#include "cat/CatTestClient.h"
#include "platform/core/Process.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vm {
namespace {

using test::CatServerSession;
using test::CatTestClient;
using test::waitFor;
using Sent = std::vector<std::string>;

// How many lines the plain answer to a command has.
int answerLines(const std::string& line) {
    return line == "m" || line == "x" || line == "s" ? 2 : 1;
}

class CatCompany : public CatServerSession {
protected:
    // Debian's rigctl with the network rig at the server, its command words as given: its output.
    std::string rigctl(const std::vector<std::string>& words) {
        std::vector<std::string> arguments{"-m", "2", "-r", "127.0.0.1:" + std::to_string(port)};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const ProcessResult result = runProcess("rigctl", arguments, Seconds(60));
        EXPECT_TRUE(result.started) << "rigctl is missing: scripts/deps.sh installs it";
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    // A program's lines on a connection of its own, each answered; then its goodbye.
    void runProgram(const std::vector<std::string>& lines) {
        CatTestClient program(port);
        for (const std::string& line : lines) {
            ASSERT_TRUE(program.ask(line, answerLines(line))) << line;
        }
        EXPECT_EQ(program.ask("q"), "RPRT 0\n");
    }
    // The radio as a radio shows it: which of slices A and B transmits and which is active.
    void expectRadio(const char* transmitting, const char* active) {
        for (const char* letter : {"A", "B"}) {
            const bool tx = std::string(letter) == transmitting;
            const bool on = std::string(letter) == active;
            EXPECT_TRUE(waitFor([&] {
                return rig.slice(letter)->sliceTxEnabled() == Flag(tx) &&
                       rig.slice(letter)->sliceActive() == Flag(on);
            })) << "slice "
                << letter;
        }
    }
};

struct ReaderCase {
    std::string name;
    std::vector<std::string> lines;        // on a connection of the test's own
    std::vector<std::string> rigctlWords;  // or Debian's rigctl running these
    bool keyed = false;                    // another program transmits meanwhile
};
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class CatReaderBesideAnother : public CatCompany,
                               public ::testing::WithParamInterface<ReaderCase> {};

// Program K keys on slice A (or nobody keys); another reads VFOB as loggers and hamlib's client
// do, naming it and VFOA around the reads, with one, two or more commands after the "V": the radio
// receives nothing, and afterwards the split is off and slice A transmits, as before.
TEST_P(CatReaderBesideAnother, MovesNothingAtTheRadio) {
    const ReaderCase& c = GetParam();
    CatTestClient keyer(port);
    if (c.keyed) {
        EXPECT_EQ(keyer.ask("T 1"), "RPRT 0\n");
        EXPECT_EQ(rig.commandsSince(start), Sent{"xmit 1"});
        start = rig.commandCount();
    }
    if (c.rigctlWords.empty()) {
        ASSERT_NO_FATAL_FAILURE(runProgram(c.lines));
    } else {
        rigctl(c.rigctlWords);
    }
    EXPECT_EQ(rig.commandsSince(start), Sent{}) << "nothing reached the radio";
    EXPECT_EQ(keyer.ask("s", 2), "0\nVFOA\n");
    CatTestClient another(port);
    EXPECT_EQ(another.ask("s", 2), "0\nVFOA\n");
    EXPECT_EQ(another.ask("v"), "VFOA\n");
    expectRadio("A", "A");
    if (c.keyed) {
        EXPECT_EQ(keyer.ask("t"), "1\n");
        EXPECT_EQ(keyer.ask("T 0"), "RPRT 0\n");
        EXPECT_EQ(rig.commandsSince(start), Sent{"xmit 0"});
    }
}

std::vector<ReaderCase> readerCases() {
    const std::vector<ReaderCase> reads{
        {"vfob_f_m_vfoa", {"V VFOB", "f", "m", "V VFOA"}, {}},
        {"vfob_f_m_vfoa_f_f", {"V VFOB", "f", "m", "V VFOA", "f", "f"}, {}},
        {"sub_m_f_i_x_main_m", {"V Sub", "m", "f", "i", "x", "V Main", "m"}, {}},
        {"vfob_f_f_f_s", {"V VFOB", "f", "f", "f", "s"}, {}},
        {"rigctl_vfob_f_m_vfoa", {}, {"V", "VFOB", "f", "m", "V", "VFOA"}},
        {"rigctl_vfob_f_m_vfoa_f_f", {}, {"V", "VFOB", "f", "m", "V", "VFOA", "f", "f"}},
    };
    std::vector<ReaderCase> cases;
    for (const bool keyed : {true, false}) {
        for (ReaderCase c : reads) {
            c.name += keyed ? "_during_an_over" : "_idle";
            c.keyed = keyed;
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Reads, CatReaderBesideAnother, ::testing::ValuesIn(readerCases()),
                         [](const auto& param) { return param.param.name; });

// As a rig without split transmits on its current VFO: a program that names VFOB and keys has the
// radio transmit on slice B from its first packet (the slice command before the key), and the
// operator's panel follows it; its polls then move nothing, and another program tuning slice A
// during the over tunes it and nothing more. rigctl does the same in one invocation.
TEST_F(CatCompany, AProgramThatNamesVfoBAndKeysTransmitsOnB) {
    CatTestClient program(port);
    EXPECT_EQ(program.ask("V VFOB"), "RPRT 0\n");
    EXPECT_EQ(program.ask("T 1"), "RPRT 0\n");
    EXPECT_EQ(rig.commandsSince(start),
              (Sent{"slice set 1 tx=1", "slice set 1 active=1", "xmit 1"}));
    start = rig.commandCount();
    EXPECT_EQ(program.ask("f"), "7074000\n");
    EXPECT_EQ(program.ask("s", 2), "0\nVFOB\n");
    CatTestClient other(port);
    EXPECT_EQ(other.ask("V VFOA"), "RPRT 0\n");
    EXPECT_EQ(other.ask("F 14076000"), "RPRT 0\n");
    EXPECT_EQ(other.ask("t"), "1\n");
    EXPECT_EQ(rig.commandsSince(start), Sent{"slice tune 0 14.076000"});
    expectRadio("B", "B");
    EXPECT_EQ(program.ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(rig.commandsSince(start), (Sent{"slice tune 0 14.076000", "xmit 0"}));
    start = rig.commandCount();

    EXPECT_EQ(rigctl({"V", "VFOA", "T", "1"}), "");
    EXPECT_EQ(rig.commandsSince(start),
              (Sent{"slice set 0 tx=1", "slice set 0 active=1", "xmit 1"}));
    EXPECT_EQ(rigctl({"T", "0"}), "");
    expectRadio("A", "A");
}

// gpredict's full-duplex pairings: its split, then the downlink ("F") and the uplink ("I") of each
// Doppler step, while rigctl names VFOA and VFOB on connections of its own, a rig control panel
// chooses VFOB (its A/B button) and polls, and a logger polls the frequency, the mode and the
// split.
struct PairingCase {
    const char* name;
    const char* split;  // the tracker's "S" line
    int uplink;         // the slice numbers of the uplink and the downlink
    int downlink;
    const char* splitAnswer;  // what the tracker's "s" answers
};
void PrintTo(const PairingCase& c, std::ostream* os) { *os << c.name; }

class CatSplitInCompany : public CatCompany, public ::testing::WithParamInterface<PairingCase> {};

TEST_P(CatSplitInCompany, StaysAsMadeAndEverySettingLandsOnItsSlice) {
    const PairingCase& c = GetParam();
    CatTestClient tracker(port);
    CatTestClient panel(port);
    CatTestClient logger(port);
    EXPECT_EQ(tracker.ask(c.split), "RPRT 0\n");
    // Its commands go out from the slices' queues: all of them sent before the steps count any.
    EXPECT_FALSE(rig.commandsSince(start).empty()) << "the split reached the radio";
    const char* letters[] = {"A", "B"};
    expectRadio(letters[c.uplink], letters[c.downlink]);
    const std::string loggersSplit = std::string("1\n") + (c.uplink == 0 ? "VFOA" : "VFOB") + "\n";
    Sent expected;
    for (int step = 0; step < 4; ++step) {
        const std::string down = std::to_string(29425000 + step * 10);
        const std::string up = std::to_string(14075000 - step * 10);
        start = rig.commandCount();
        EXPECT_EQ(tracker.ask("F " + down), "RPRT 0\n");
        EXPECT_EQ(tracker.ask("I " + up), "RPRT 0\n");
        auto tunes = rig.commandsSince(start);
        std::sort(tunes.begin(), tunes.end());
        Sent landed{fmt::format("slice tune {} {:.6f}", c.downlink, std::stod(down) / 1e6),
                    fmt::format("slice tune {} {:.6f}", c.uplink, std::stod(up) / 1e6)};
        std::sort(landed.begin(), landed.end());
        EXPECT_EQ(tunes, landed) << "step " << step;

        start = rig.commandCount();
        rigctl({"V", step % 2 == 0 ? "VFOA" : "VFOB"});
        EXPECT_EQ(panel.ask("V VFOB"), "RPRT 0\n");
        EXPECT_TRUE(panel.ask("f"));
        EXPECT_TRUE(logger.ask("f"));
        EXPECT_TRUE(logger.ask("m", 2));
        EXPECT_EQ(logger.ask("s", 2), loggersSplit) << "step " << step;
        EXPECT_EQ(tracker.ask("s", 2), c.splitAnswer) << "step " << step;
        EXPECT_EQ(rig.commandsSince(start), Sent{}) << "step " << step;
    }
    expectRadio(letters[c.uplink], letters[c.downlink]);
}

INSTANTIATE_TEST_SUITE_P(
    Pairings, CatSplitInCompany,
    ::testing::Values(PairingCase{"main_up_sub_down", "S 1 Main", 0, 1, "1\nMain\n"},
                      PairingCase{"sub_up_main_down", "S 1 Sub", 1, 0, "1\nSub\n"},
                      PairingCase{"a_up_b_down", "S 1 VFOA", 0, 1, "1\nVFOA\n"},
                      PairingCase{"b_up_a_down", "S 1 VFOB", 1, 0, "1\nVFOB\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// The split one program makes or ends is what every program reads at once, before the radio has
// reported anything; only an "S" ends it, whichever program sends it.
TEST_F(CatCompany, EveryProgramReadsTheSplitAsMadeAtOnce) {
    CatTestClient maker(port);
    CatTestClient reader(port);
    EXPECT_EQ(maker.ask("S 1 VFOB"), "RPRT 0\n");
    EXPECT_EQ(reader.ask("s", 2), "1\nVFOB\n");
    EXPECT_EQ(rigctl({"V", "VFOA", "F", "14076000", "V", "VFOB", "s"}), "1\nVFOB\n");
    EXPECT_EQ(maker.ask("s", 2), "1\nVFOB\n");
    EXPECT_EQ(reader.ask("S 0 VFOB"), "RPRT 0\n");
    EXPECT_EQ(maker.ask("s", 2), "0\nVFOA\n");
    EXPECT_EQ(reader.ask("s", 2), "0\nVFOA\n");
    expectRadio("A", "A");
}

}  // namespace
}  // namespace vm
