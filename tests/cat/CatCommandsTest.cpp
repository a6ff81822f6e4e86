// The CAT server's commands against the simulated radio: what each answers and the exact commands
// the radio receives, the values refused before anything reaches the radio, and the answers
// without a radio.
#include "cat/CatCommands.h"

#include "CatLoopbackServer.h"
#include "CatRig.h"
#include "platform/core/Process.h"
#include "support/LogCapture.h"
#include "support/sim/SimLines.h"
#include "util/SharedFunctions.h"

#include <fmt/format.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vm {
namespace {

using test::CatRig;

class CatCommandsSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.reportSlices());
        start = rig.commandCount();
    }
    void TearDown() override { rig.stop(); }

    // The answer to one line as a client sends it (the line feed added here).
    std::string ask(const std::string& line) {
        std::string answer;
        for (const cat::CatLine& l : reader.read(line + "\n")) {
            answer += commands.answer(l).bytes;
        }
        return answer;
    }
    std::vector<std::string> sent() {
        auto texts = rig.commandsSince(start);
        start = rig.commandCount();
        return texts;
    }

    CatRig rig;
    cat::CatLineReader reader;
    cat::CatCommands commands{rig.station};
    std::size_t start = 0;
};

using Sent = std::vector<std::string>;

TEST_F(CatCommandsSession, FrequencyIsSetThroughTheActiveSlicesTuneAndReadBack) {
    EXPECT_EQ(ask("f"), "14074000\n");
    EXPECT_EQ(ask("F 14076000"), "RPRT 0\n");
    EXPECT_EQ(sent(), Sent{"slice tune 0 14.076000"});
    EXPECT_EQ(ask("f"), "14076000\n");
    EXPECT_EQ(ask("+\\set_freq 21074000.000000"), "set_freq: 21074000.000000\nRPRT 0\n");
    EXPECT_EQ(ask(";\\get_freq"), "get_freq:;Frequency: 21074000;RPRT 0\n");
    EXPECT_EQ(sent(), Sent{"slice tune 0 21.074000"});
}

TEST_F(CatCommandsSession, ModeAndPassbandBecomeTheSlicesModeAndFilter) {
    EXPECT_EQ(ask("m"), "USB\n2800\n");
    EXPECT_EQ(ask("M PKTUSB 3000"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"slice set 0 mode=DIGU", "filt 0 0 2900", "filt 0 0 3000"}));
    EXPECT_EQ(ask("m"), "PKTUSB\n3000\n");
    // From below the carrier to above it the high edge goes first, so that no command asks for
    // a low edge above the high one.
    EXPECT_EQ(ask("M LSB 2700"), "RPRT 0\n");
    EXPECT_EQ(ask("M USB 2400"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"slice set 0 mode=LSB", "filt 0 -2800 3000", "filt 0 -2800 -100",
                            "slice set 0 mode=USB", "filt 0 -2800 2500", "filt 0 100 2500"}));
    // -1 keeps the filter, 0 leaves the radio its own filter for the mode.
    EXPECT_EQ(ask("M CWR -1"), "RPRT 0\n");
    EXPECT_EQ(ask("M RTTY 0"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"slice set 0 mode=CWL", "slice set 0 mode=RTTY"}));
}

TEST_F(CatCommandsSession, VfoBIsSliceBAndSplitTransmitsOnIt) {
    EXPECT_EQ(ask("s"), "0\nVFOA\n");
    EXPECT_EQ(ask("S 1 VFOB"), "RPRT 0\n");
    EXPECT_EQ(sent(), Sent{"slice set 1 tx=1"});
    EXPECT_EQ(ask("+s"), "get_split_vfo:\nSplit: 1\nTX VFO: VFOB\nRPRT 0\n");
    EXPECT_EQ(ask("I 7010000"), "RPRT 0\n");
    EXPECT_EQ(ask("X USB 2400"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"slice tune 1 7.010000", "slice set 1 mode=USB", "filt 1 100 3000",
                            "filt 1 100 2500"}));
    EXPECT_EQ(ask("i"), "7010000\n");
    EXPECT_EQ(ask(";i"), "get_split_freq:;TX Frequency: 7010000;RPRT 0\n");
    EXPECT_EQ(ask("+x"), "get_split_mode:\nTX Mode: USB\nTX Passband: 2400\nRPRT 0\n");
    // Split off: transmit goes back to the receiving (active) slice, answered so at once, before
    // the radio reports it; once off, another "S 0" changes nothing.
    EXPECT_EQ(ask("S 0 VFOB"), "RPRT 0\n");
    EXPECT_EQ(ask("s"), "0\nVFOA\n");
    EXPECT_EQ(sent(), Sent{"slice set 0 tx=1"});
    EXPECT_EQ(ask("S 0 VFOA"), "RPRT 0\n");
    EXPECT_EQ(sent(), Sent{});
    EXPECT_EQ(ask("s"), "0\nVFOA\n");
}

// "V" is this connection's choice alone: what follows lands on the slice it named, at once, and
// naming or reading VFOs sends the radio nothing, however many commands follow. Tuning the VFO
// named makes its slice the radio's active one (the operator's panel follows the program), but
// leaves the transmitter, and the split, as they were.
TEST_F(CatCommandsSession, AVfoNamedIsTheConnectionsAndMovesNoTransmitter) {
    EXPECT_EQ(ask("v"), "VFOA\n");
    for (const char* line : {"V VFOB", "f", "m", "V VFOA", "f", "f", "V Sub", "m", "x", "i"}) {
        ask(line);
    }
    EXPECT_EQ(ask("+v"), "get_vfo:\nVFO: Sub\nRPRT 0\n");
    EXPECT_EQ(ask("f"), "7074000\n");
    EXPECT_EQ(sent(), Sent{}) << "reads move nothing";
    EXPECT_EQ(ask("F 7020000"), "RPRT 0\n");
    EXPECT_EQ(ask("M USB 2400"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"slice tune 1 7.020000", "slice set 1 active=1", "slice set 1 mode=USB",
                            "filt 1 100 3000", "filt 1 100 2500"}));
    EXPECT_EQ(ask("s"), "0\nVFOA\n") << "no split that nobody asked for";
    EXPECT_TRUE(test::waitFor([&] { return rig.slice("B")->sliceActive() == Flag(true); }));
    EXPECT_EQ(rig.slice("A")->sliceTxEnabled(), Flag(true));
    // Another connection, without a VFO of its own, follows the radio's active slice; this one
    // keeps its own.
    cat::CatCommands other(rig.station);
    EXPECT_EQ(other.answer({"f", false}).bytes, "7020000\n");
    EXPECT_EQ(other.answer({"s", false}).bytes, "0\nVFOA\n");
    EXPECT_EQ(ask("V VFOA"), "RPRT 0\n");
    EXPECT_EQ(ask("q"), "RPRT 0\n");
    EXPECT_EQ(other.answer({"v", false}).bytes, "VFOB\n");
    EXPECT_EQ(sent(), Sent{}) << "the goodbye moves nothing either";
}

// A satellite program's pairing of the uplink (transmit) and downlink (receive) VFOs: split puts
// the uplink on the named VFO's slice and the downlink on the other, the current one, which the
// named VFO becomes where it was the current one; refused only where there is no other slice to
// receive on. "Main" and "Sub" are answered as the program named them.
enum class Slices { aCurrent, bCurrent, aAlone };

struct SplitCase {
    const char* name;
    Slices slices;
    std::vector<std::pair<std::string, std::string>> exchange;  // lines and their answers
    std::vector<std::string> sent;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class CatSplitPairings : public CatCommandsSession,
                         public ::testing::WithParamInterface<SplitCase> {};

TEST_P(CatSplitPairings, PutTheUplinkOnTheTransmittingSliceOrAreRefused) {
    if (GetParam().slices == Slices::bCurrent) {
        ASSERT_TRUE(rig.sim->sendStatus(sim::sliceStatus(0, "active=0")));
        ASSERT_TRUE(rig.sim->sendStatus(sim::sliceStatus(1, "active=1")));
        ASSERT_TRUE(test::waitFor([&] { return rig.station->activeSlice() == rig.slice("B"); }));
    }
    if (GetParam().slices == Slices::aAlone) {
        ASSERT_TRUE(rig.sim->sendStatus(sim::sliceStatus(1, "in_use=0")));
        ASSERT_TRUE(test::waitFor([&] { return !rig.slice("B"); }));
    }
    for (const auto& [line, answer] : GetParam().exchange) {
        EXPECT_EQ(ask(line), answer) << line;
    }
    // Each slice sends from a queue of its own: what the two send is compared in any order.
    auto got = sent();
    auto expected = GetParam().sent;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

// gpredict's four pairings with slice A current, as it sends them: split, then the downlink ("F")
// and the uplink ("I") of each Doppler step.
const SplitCase kSplitPairings[] = {
    {"sub_up_main_down",
     Slices::aCurrent,
     {{"S 1 Sub", "RPRT 0\n"},
      {"s", "1\nSub\n"},
      {"F 14080000", "RPRT 0\n"},
      {"I 7010000", "RPRT 0\n"},
      {"i", "7010000\n"},
      {"f", "14080000\n"}},
     {"slice set 1 tx=1", "slice tune 1 7.010000", "slice tune 0 14.080000"}},
    {"b_up_a_down",
     Slices::aCurrent,
     {{"S 1 VFOB", "RPRT 0\n"}, {"s", "1\nVFOB\n"}, {"I 7010000", "RPRT 0\n"}},
     {"slice set 1 tx=1", "slice tune 1 7.010000"}},
    {"main_up_sub_down",
     Slices::aCurrent,
     {{"S 1 Main", "RPRT 0\n"},
      {"s", "1\nMain\n"},
      {"v", "Sub\n"},
      {"F 7080000", "RPRT 0\n"},
      {"I 14010000", "RPRT 0\n"},
      {"i", "14010000\n"},
      {"f", "7080000\n"}},
     {"slice set 0 tx=1", "slice set 1 active=1", "slice tune 0 14.010000",
      "slice tune 1 7.080000"}},
    {"a_up_b_down",
     Slices::aCurrent,
     {{"S 1 VFOA", "RPRT 0\n"},
      {"+s", "get_split_vfo:\nSplit: 1\nTX VFO: VFOA\nRPRT 0\n"},
      {"v", "VFOB\n"},
      {"f", "7074000\n"},
      {"i", "14074000\n"},
      {"I 14010000", "RPRT 0\n"},
      {"F 7080000", "RPRT 0\n"}},
     {"slice set 0 tx=1", "slice set 1 active=1", "slice tune 0 14.010000",
      "slice tune 1 7.080000"}},
    {"current_up_other_down",
     Slices::aCurrent,
     {{"S 1 currVFO", "RPRT 0\n"}, {"s", "1\nVFOA\n"}, {"f", "7074000\n"}},
     {"slice set 0 tx=1", "slice set 1 active=1"}},
    {"main_up_sub_down_sub_current",
     Slices::bCurrent,
     {{"V Sub", "RPRT 0\n"},
      {"v", "Sub\n"},
      {"S 1 Main", "RPRT 0\n"},
      {"+s", "get_split_vfo:\nSplit: 1\nTX VFO: Main\nRPRT 0\n"},
      {"I 14010000", "RPRT 0\n"},
      {"F 7080000", "RPRT 0\n"},
      {"i", "14010000\n"},
      {"f", "7080000\n"}},
     {"slice set 0 tx=1", "slice tune 0 14.010000", "slice tune 1 7.080000"}},
    {"sub_up_main_down_sub_current",
     Slices::bCurrent,
     {{"S 1 Sub", "RPRT 0\n"},
      {"s", "1\nSub\n"},
      {"v", "Main\n"},
      {"F 14080000", "RPRT 0\n"},
      {"i", "7074000\n"}},
     {"slice set 1 tx=1", "slice set 0 active=1", "slice tune 0 14.080000"}},
    {"main_up_without_sub",
     Slices::aAlone,
     {{"S 1 Main", "RPRT -9\n"},
      {"+S 1 VFOA", "set_split_vfo: 1 VFOA\nRPRT -9\n"},
      {"s", "0\nVFOA\n"}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Pairings, CatSplitPairings, ::testing::ValuesIn(kSplitPairings),
                         [](const auto& param) { return std::string(param.param.name); });

// hamlib 4.5's NET rigctl client (Debian's rigctl -m 2), one invocation a command as a shell runs
// it. It reads another VFO by naming it with "V", reading, and naming the current one again: the
// split frequency, read so while split is on, is the transmitting slice's, and no reading moves
// the radio's active slice.
TEST_F(CatCommandsSession, HamlibsClientReadsTheSplitWithoutMovingTheActiveSlice) {
    test::CatLoopbackServer server(rig.station);
    ASSERT_NE(server.port(), 0);
    const auto rigctl = [&](std::vector<std::string> command) {
        std::vector<std::string> arguments{"-m", "2", "-r",
                                           "127.0.0.1:" + std::to_string(server.port())};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const ProcessResult result = runProcess("rigctl", arguments, Seconds(30));
        const std::string& output = result.output;
        EXPECT_TRUE(result.started) << "rigctl is missing: scripts/deps.sh installs it";
        EXPECT_EQ(result.exitCode, 0) << output;
        return output;
    };
    EXPECT_EQ(rigctl({"S", "1", "VFOB"}), "");
    EXPECT_EQ(rigctl({"I", "7020000"}), "");
    EXPECT_EQ(sent(), (Sent{"slice set 1 tx=1", "slice tune 1 7.020000"}));
    server.lines();
    EXPECT_EQ(rigctl({"i"}), "7020000\n");
    EXPECT_EQ(rigctl({"s"}), "1\nVFOB\n");
    EXPECT_EQ(rigctl({"x"}), "PKTUSB\n3000\n");
    EXPECT_EQ(rigctl({"f"}), "14074000\n");
    const auto lines = server.lines();
    EXPECT_NE(std::ranges::find(lines, "V VFOB"), lines.end()) << "VFOB named to read it";
    EXPECT_EQ(sent(), Sent{}) << "the active slice stays";
    EXPECT_EQ(rigctl({"S", "0", "VFOA"}), "");
    EXPECT_EQ(sent(), Sent{"slice set 0 tx=1"});
    EXPECT_EQ(rigctl({"s"}), "0\nVFOA\n");
    EXPECT_EQ(sent(), Sent{});

    // Split on the current VFO: the client names VFOB, sends the split and names VFOA again, and
    // slice B becomes the receiver once, for good.
    EXPECT_EQ(rigctl({"S", "1", "VFOA"}), "");
    auto moves = sent();
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (Sent{"slice set 0 tx=1", "slice set 1 active=1"}));
    ASSERT_TRUE(test::waitFor([&] { return rig.slice("A")->sliceActive() == Flag(false); }));
    EXPECT_EQ(rigctl({"s"}), "1\nVFOA\n");
    EXPECT_EQ(rigctl({"v"}), "VFOB\n");
    EXPECT_EQ(rigctl({"f"}), "7020000\n");
    EXPECT_EQ(rigctl({"i"}), "14074000\n");
    EXPECT_EQ(sent(), Sent{});

    // Split off with slice B current: the client names VFOA, ends the split and names VFOB again
    // as it leaves; the receiver, slice B, transmits, and no split is left.
    EXPECT_EQ(rigctl({"S", "0", "VFOA"}), "");
    EXPECT_EQ(sent(), Sent{"slice set 1 tx=1"});
    ASSERT_TRUE(test::waitFor([&] { return rig.slice("A")->sliceTxEnabled() == Flag(false); }));
    EXPECT_EQ(rigctl({"s"}), "0\nVFOB\n");
    EXPECT_EQ(rigctl({"v"}), "VFOB\n");
}

TEST_F(CatCommandsSession, TransmitAndTheLevelsGoThroughTheRadiosSetters) {
    EXPECT_EQ(ask("t"), "0\n");
    EXPECT_EQ(ask("T 1"), "RPRT 0\n");
    EXPECT_EQ(ask("t"), "1\n");
    EXPECT_EQ(ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(ask("L RFPOWER 0.5"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"xmit 1", "xmit 0", "transmit set rfpower=50"}));
    // The slice's own setter, from the slice's queue.
    EXPECT_EQ(ask("L AF 0.25"), "RPRT 0\n");
    EXPECT_EQ(sent(), Sent{"audio client 0 slice 0 gain 25"});
    EXPECT_EQ(ask("l RFPOWER"), "0.500000\n");
    EXPECT_EQ(ask("+l AF"), "get_level: AF\n0.250000\nRPRT 0\n");

    ASSERT_TRUE(rig.sendLevel(-63.0));
    EXPECT_EQ(ask("l STRENGTH"), "10\n") << "dB over S9";
    ASSERT_TRUE(rig.sendLevel(-100.5));
    EXPECT_EQ(ask("l STRENGTH"), "-28\n");
}

// hamlib's PTT with data (3) transmits DAX and with the microphone (2) the microphone; the source
// the radio had comes back after the release. A plain PTT (1) leaves the source alone.
TEST_F(CatCommandsSession, ADataPttTransmitsFromDaxAndGivesTheSourceBack) {
    test::LogCapture log;
    EXPECT_EQ(ask("T 3"), "RPRT 0\n");
    EXPECT_EQ(ask("t"), "1\n");
    EXPECT_EQ(ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"transmit set dax=1", "xmit 1", "xmit 0", "transmit set dax=0"}));
    EXPECT_TRUE(log.contains("CatCommands:setPtt:[3] transmit audio from DAX"));
    EXPECT_TRUE(log.contains("CatCommands:setPtt:[0] transmit audio from the microphone again"));

    EXPECT_EQ(ask("T 1"), "RPRT 0\n");
    EXPECT_EQ(ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"xmit 1", "xmit 0"})) << "a plain PTT changes no source";

    // With DAX the radio's source already, a data PTT changes nothing and the microphone's PTT
    // switches to the microphone for the transmission.
    ASSERT_TRUE(rig.sim->sendStatus("transmit dax=1"));
    ASSERT_TRUE(test::waitFor([&] { return rig.radio->txDaxEnabled() == Number(1); }));
    EXPECT_EQ(ask("T 3"), "RPRT 0\n");
    EXPECT_EQ(ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(ask("T 2"), "RPRT 0\n");
    EXPECT_EQ(ask("T 1"), "RPRT 0\n");
    EXPECT_EQ(ask("T 0"), "RPRT 0\n");
    EXPECT_EQ(sent(), (Sent{"xmit 1", "xmit 0", "transmit set dax=0", "xmit 1", "xmit 1", "xmit 0",
                            "transmit set dax=1"}));
}

// Byte for byte as Debian's rigctld (hamlib 4.5) answers, its quirks included: the lock query
// reports after its value, and some records end their line whatever the separator.
TEST_F(CatCommandsSession, TheClientLibraryFindsWhatItAsksWhenItOpens) {
    EXPECT_EQ(ask("\\chk_vfo"), "0\n");
    EXPECT_EQ(ask("+\\chk_vfo"), "ChkVFO: 0\n");
    EXPECT_EQ(ask(";\\chk_vfo"), "ChkVFO: 0\n\n");
    EXPECT_EQ(ask("\\get_powerstat"), "1\n");
    EXPECT_EQ(ask("|\\get_powerstat"), "get_powerstat:|Power Status: 1\nRPRT 0\n");
    EXPECT_EQ(ask("\\get_lock_mode"), "0\nRPRT 0\n");
    EXPECT_EQ(ask(";\\get_lock_mode"), "get_lock_mode:;Locked: 0\nRPRT 0\n");
    const std::string state = ask("\\dump_state");
    EXPECT_TRUE(state.starts_with("1\n2\n0\n30000.000000 54000000.000000 0x10dbf ")) << state;
    EXPECT_TRUE(state.ends_with("\ndone\n")) << state;
    EXPECT_TRUE(ask("+\\dump_state").ends_with("\ndone\nRPRT 0\n"));
    EXPECT_TRUE(ask(";\\dump_state").starts_with("dump_state:;1\n2\n"));
    EXPECT_TRUE(ask(",\\dump_state").ends_with("\ndone\nRPRT 0\n"));
    EXPECT_EQ(ask("J 100"), "RPRT -4\n");
    EXPECT_EQ(ask("\\set_clock 2026-01-01"), "RPRT -4\n");
    EXPECT_EQ(sent(), Sent{});
}

// What loggers and newer programs ask, laid out as rigctld -m 1 lays out the same lines, with
// this radio's values; what the radio does not offer answers as rigctld does for a rig without it.
TEST_F(CatCommandsSession, LoggersReadTheVfosTheRigAndItsModes) {
    EXPECT_EQ(ask("\\get_vfo_info VFOA"), "14074000\nUSB\n2800\n0\n0\n");
    EXPECT_EQ(ask("+\\get_vfo_info VFOB"),
              "get_vfo_info: VFOB\nFreq: 7074000\nMode: PKTUSB\nWidth: 3000\nSplit: 0\n"
              "SatMode: 0\nRPRT 0\n");
    EXPECT_EQ(ask(";\\get_vfo_info currVFO"),
              "get_vfo_info: currVFO;Freq: 14074000;Mode: USB;Width: 2800;Split: 0;SatMode: 0;"
              "RPRT 0\n");
    EXPECT_EQ(ask("\\get_vfo_info VFOQ"), "RPRT -1\n");
    EXPECT_EQ(ask("\\get_vfo_info"), "RPRT -1\n");

    EXPECT_EQ(ask("\\get_vfo_list"), "VFOA VFOB Sub Main currVFO \n");
    EXPECT_EQ(ask(";\\get_vfo_list"), "get_vfo_list:;VFOs: VFOA VFOB Sub Main currVFO \nRPRT 0\n");

    const std::string info =
        "VFO=Main Freq=14074000 Mode=USB Width=2800 RX=1 TX=1\n"
        "VFO=Sub Freq=7074000 Mode=PKTUSB Width=3000 RX=0 TX=0\n"
        "Split=0 SatMode=0\nRig=\nApp=velmoraSDR\nVersion=" +
        bundleVersionString() + "\n";
    const auto crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(info.data()), uInt(info.size()));
    const std::string withCrc = info + fmt::format("CRC={:#x}\n", crc);
    EXPECT_EQ(ask("\\get_rig_info"), withCrc + "\n");
    EXPECT_EQ(ask("+\\get_rig_info"), "get_rig_info:\n" + withCrc + "\nRPRT 0\n");
    EXPECT_EQ(ask(";\\get_rig_info"), "get_rig_info:;" + withCrc + "\nRPRT 0\n");

    const std::string modes = ask("\\get_modes");
    EXPECT_TRUE(
        modes.starts_with("AM CW USB LSB RTTY FM CWR RTTYR PKTLSB PKTUSB SAM\n"
                          "Bandwidths:\n"
                          "\tAM\tNormal: 6.0000 kHz,\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n"
                          "\tCW\tNormal: 500.0 Hz,\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n"))
        << modes;
    EXPECT_TRUE(modes.ends_with("\n\tSAM\tNormal: 6.0000 kHz,\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n"));
    EXPECT_TRUE(ask("+\\get_modes").starts_with("get_modes:\nModes: AM CW USB "));
    EXPECT_TRUE(ask("+\\get_modes").ends_with("\tWide: 0.0 Hz\nRPRT 0\n"));

    // No clock (hamlib says not implemented), no RIT, functions or antennas offered (not
    // available, as the description says).
    const std::pair<const char*, const char*> lacking[] = {
        {"\\get_clock", "RPRT -4\n"}, {"+\\get_clock", "get_clock:\nRPRT -4\n"},
        {"j", "RPRT -11\n"},          {"+j", "get_rit:\nRPRT -11\n"},
        {"u TUNER", "RPRT -11\n"},    {"+u TUNER", "get_func: TUNER\nRPRT -11\n"},
        {"y 1", "RPRT -11\n"},        {";y 1", "get_ant: 1;RPRT -11\n"},
        {"u", "RPRT -1\n"},
    };
    for (const auto& [line, answer] : lacking) {
        EXPECT_EQ(ask(line), answer) << line;
    }
    EXPECT_EQ(sent(), Sent{});
}

TEST_F(CatCommandsSession, SwrAndAlcAreTheRadiosTransmitMeters) {
    EXPECT_EQ(ask("l SWR"), "RPRT -11\n") << "no meter reported yet";
    ASSERT_TRUE(rig.sim->sendStatus(sim::meterStatus({.number = 20,
                                                      .source = "TX-",
                                                      .name = "SWR",
                                                      .low = "1.0",
                                                      .high = "999.0",
                                                      .unit = "SWR"})));
    ASSERT_TRUE(rig.sim->sendStatus(sim::meterStatus({.number = 21,
                                                      .source = "TX-",
                                                      .name = "ALC",
                                                      .low = "0.0",
                                                      .high = "4.0",
                                                      .unit = "dB"})));
    const auto meters = [&] {
        return rig.radio->metersByShortName()->with([](const auto& byName) { return byName; });
    };
    ASSERT_TRUE(test::waitFor([&] { return meters().count("SWR") && meters().count("ALC"); }));
    ASSERT_TRUE(rig.sim->waitForStreamDestination());
    ASSERT_TRUE(rig.sim->sendMeters({{20, 192}, {21, 128}}));  // 1.5 and 1 dB, in 1/128
    ASSERT_TRUE(test::waitFor([&] {
        return meters().at("SWR")->value() == 1.5f && meters().at("ALC")->value() == 1.0f;
    }));
    EXPECT_EQ(ask("l SWR"), "1.500000\n");
    EXPECT_EQ(ask("+l SWR"), "get_level: SWR\n1.500000\nRPRT 0\n");
    EXPECT_EQ(ask(";l ALC"), "get_level: ALC;0.250000;RPRT 0\n") << "a quarter of its range";
    EXPECT_EQ(ask("L SWR 1"), "RPRT -11\n") << "read only";
    EXPECT_EQ(sent(), Sent{});
}

// rigctld 4.5's full description, its records in rigctld -m 1's order after the ranges, the
// levels that can be read and set, and the end.
TEST_F(CatCommandsSession, TheDescriptionIsRigctldsFullForm) {
    const std::string state = ask("\\dump_state");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < state.size();) {
        const std::size_t end = state.find('\n', at);
        lines.push_back(state.substr(at, end - at));
        at = end + 1;
    }
    const auto vfoOps = std::find(lines.begin(), lines.end(), "vfo_ops=0x0");
    ASSERT_NE(vfoOps, lines.end()) << state;
    std::vector<std::string> keys;
    for (auto line = vfoOps; line != lines.end(); ++line) {
        keys.push_back(line->substr(0, line->find('=')));
    }
    // As rigctld -m 1 answers after "\chk_vfo".
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "vfo_ops", "ptt_type", "targetable_vfo", "has_set_vfo", "has_get_vfo",
                  "has_set_freq", "has_get_freq", "has_set_conf", "has_get_conf", "has_power2mW",
                  "has_mW2power", "timeout", "rig_model", "rigctld_version", "done"}));
    EXPECT_EQ(
        std::vector<std::string>(vfoOps - 8, vfoOps),
        (std::vector<std::string>{"0 ", "0 ", "0x0", "0x0", "0x70001008", "0x1008", "0x0", "0x0"}))
        << "preamplifiers, attenuators, functions, levels read and set, parameters";
    EXPECT_EQ(std::vector<std::string>(vfoOps + 11, vfoOps + 14),
              (std::vector<std::string>{"timeout=0", "rig_model=2",
                                        "rigctld_version=velmoraSDR " + bundleVersionString()}));
    // The client library takes a record without a value for a malformed one, and says so.
    for (auto line = vfoOps; line != lines.end(); ++line) {
        EXPECT_FALSE(line->ends_with("=")) << *line;
    }
    EXPECT_EQ(lines[1], "2") << "the rig model";
}

// What the description offers and what "M" does agree, for the modes every slice offers: each
// offered word is set and read back as itself (RTTYR sets RTTY), and a radio without reversed CW or
// synchronous AM is not offered them.
TEST_F(CatCommandsSession, EveryModeOfferedIsSetAsAsked) {
    const auto offered = [&] {
        const std::string modes = ask("\\get_modes");
        return modes.substr(0, modes.find('\n'));
    };
    const auto setsEachAsAsked = [&](const std::string& words) {
        std::istringstream list(words);
        for (std::string word; list >> word;) {
            EXPECT_EQ(ask("M " + word + " 0"), "RPRT 0\n") << word;
            const std::string mode = ask("m");
            EXPECT_EQ(mode.substr(0, mode.find('\n')), word == "RTTYR" ? "RTTY" : word);
        }
    };
    EXPECT_EQ(offered(), "AM CW USB LSB RTTY FM CWR RTTYR PKTLSB PKTUSB SAM");
    setsEachAsAsked(offered());
    for (const int slice : {0, 1}) {
        ASSERT_TRUE(rig.sim->sendStatus(
            sim::sliceStatus(slice, "mode_list=LSB,USB,CW,AM,FM,DIGU,DIGL,RTTY")));
    }
    ASSERT_TRUE(test::waitFor([&] {
        return rig.slice("A")->modeList()->size() == 8 && rig.slice("B")->modeList()->size() == 8;
    }));
    EXPECT_EQ(offered(), "AM CW USB LSB RTTY FM RTTYR PKTLSB PKTUSB");
    EXPECT_TRUE(ask("\\dump_state").starts_with("1\n2\n0\n30000.000000 54000000.000000 0xd3f "));
    setsEachAsAsked(offered());
    EXPECT_EQ(ask("M CWR 500"), "RPRT -1\n");
    EXPECT_EQ(ask("M SAM 0"), "RPRT -1\n");
}

TEST_F(CatCommandsSession, ATransverterTheRadioReportsExtendsTheRange) {
    EXPECT_EQ(ask("F 144200000"), "RPRT -1\n");
    ASSERT_TRUE(rig.sim->sendStatus("xvtr 0 name=2m rf_freq=144.0 if_freq=28.0 is_valid=1"));
    ASSERT_TRUE(test::waitFor(
        [&] { return rig.radio->xvtrs()->with([](const auto& list) { return !list.empty(); }); }));
    EXPECT_EQ(ask("F 144200000"), "RPRT 0\n");
    EXPECT_EQ(sent(), Sent{"slice tune 0 144.200000"});
    EXPECT_NE(ask("\\dump_state").find("\n144000000.000000 170000000.000000 "), std::string::npos);
}

TEST_F(CatCommandsSession, ALockedSliceIsNotRetuned) {
    ASSERT_TRUE(rig.sim->sendStatus(sim::sliceStatus(0, "lock=1")));
    ASSERT_TRUE(test::waitFor([&] { return rig.slice("A")->sliceLocked() == Flag(true); }));
    EXPECT_EQ(ask("F 14076000"), "RPRT -9\n");
    EXPECT_EQ(ask("M CW 500"), "RPRT 0\n") << "the lock holds the frequency only";
    EXPECT_EQ(sent(), (Sent{"slice set 0 mode=CW", "filt 0 -250 2900", "filt 0 -250 250"}));
}

struct Hostile {
    const char* name;
    std::string line;
    const char* answer;
};
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class CatHostileLines : public CatCommandsSession, public ::testing::WithParamInterface<Hostile> {};

// Each is answered with an error and sends the radio nothing.
TEST_P(CatHostileLines, AreRefusedAndReachNothing) {
    EXPECT_EQ(ask(GetParam().line), GetParam().answer);
    EXPECT_EQ(sent(), Sent{});
    EXPECT_EQ(ask("f"), "14074000\n") << "the client is still served";
}

const Hostile kHostile[] = {
    {"megabyte_line", std::string(1 << 20, 'F'), "RPRT -1\n"},
    {"nul_bytes",
     std::string("F 1407\0\0"
                 "4000",
                 12),
     "RPRT -1\n"},
    {"exponent", "F 1e300", "RPRT -1\n"},
    {"negative", "F -5", "RPRT -1\n"},
    {"hexadecimal", "F 0x10", "RPRT -1\n"},
    {"zero", "F 0", "RPRT -1\n"},
    {"beyond_the_radio", "F 60000000", "RPRT -1\n"},
    {"below_the_radio", "F 29999", "RPRT -1\n"},
    {"no_frequency", "F", "RPRT -1\n"},
    {"extra_argument", "F 14074000 VFOA", "RPRT -1\n"},
    {"unknown_mode", "M XYZ 0", "RPRT -1\n"},
    {"mode_in_lower_case", "M usb 2400", "RPRT -1\n"},
    {"mode_not_offered", "M WFM 0", "RPRT -1\n"},
    {"passband_too_wide", "M USB 99999", "RPRT -1\n"},
    {"passband_too_narrow", "M USB 10", "RPRT -1\n"},
    {"passband_negative", "M USB -5", "RPRT -1\n"},
    {"passband_fraction", "M USB 2400.5", "RPRT -1\n"},
    {"split_frequency_hexadecimal", "I 0x10", "RPRT -1\n"},
    {"split_mode_unknown", "X XYZ 0", "RPRT -1\n"},
    {"ptt_word", "T on", "RPRT -1\n"},
    {"ptt_number", "T 5", "RPRT -1\n"},
    {"vfo_unknown", "V VFOQ", "RPRT -1\n"},
    {"vfo_without_slice", "V VFOC", "RPRT -1\n"},
    {"split_flag", "S 2 VFOB", "RPRT -1\n"},
    {"split_vfo", "S 1 VFOQ", "RPRT -1\n"},
    {"power_above_one", "L RFPOWER 1.5", "RPRT -1\n"},
    {"power_exponent", "L RFPOWER 5e-1", "RPRT -1\n"},
    {"strength_set", "L STRENGTH 1", "RPRT -11\n"},
    {"level_unknown", "L XYZ 0.5", "RPRT -11\n"},
    {"level_unknown_extended", "+L XYZ 0.5", "set_level: XYZ 0.5\nRPRT -11\n"},
    {"extended_refusal", "+F 1e300", "set_freq: 1e300\nRPRT -1\n"},
    {"escape_sequence", "F 14074000\x1b[2J", "RPRT -1\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, CatHostileLines, ::testing::ValuesIn(kHostile),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CatCommandsSession, WithoutARadioEveryCommandAnswersAnErrorButQuit) {
    rig.session->close();
    for (const char* line : {"f", "F 14076000", "m", "T 1", "\\chk_vfo", "\\dump_state",
                             "\\get_powerstat", "l STRENGTH"}) {
        EXPECT_EQ(ask(line), "RPRT -6\n") << line;
    }
    EXPECT_EQ(ask("+f"), "get_freq:\nRPRT -6\n");
    const cat::CatReply quit = commands.answer({"q", false});
    EXPECT_EQ(quit.bytes, "RPRT 0\n");
    EXPECT_TRUE(quit.close);
    EXPECT_EQ(sent(), Sent{});
}

}  // namespace
}  // namespace vm
