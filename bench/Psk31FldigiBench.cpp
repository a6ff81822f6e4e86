// PSK31 through the DAX devices with a digital-mode program, on the benchmark's own PipeWire
// server (DaxRig.h):
//
// - BM_Psk31SelfDecode: the benchmark's BPSK31 passes (Psk31.h) read back by its own simplest
//   receiver, character for character, between the channel's tone, at the passes' rate and the
//   recording's; it fails (skips with an error) otherwise.
// - BM_Psk31Fldigi: VM_DAX_BENCH_PASSES passes (5 by default) of a known text, each played once by
//   the radio as DAX 1's audio, received by fldigi (Debian's) capturing "velmorasdr_dax_rx_1"
//   through the PulseAudio server (Fldigi.h) in BPSK31 on the pass's carrier with its squelch low
//   and no AFC; what its receive pane shows is read over XML-RPC. Per pass: characters sent and
//   decoded, the errors (edit distance from the text; and inside it, apart from characters printed
//   before or after it), the same for a parec recording of the source taken at the same time and
//   rate and read by the benchmark's own receiver (what reached the device), and the feed's
//   counters over the pass as BM_ToneSteps reports them.
// - BM_Psk31FldigiTransmit/<load>: VM_DAX_BENCH_PASSES overs of the same text sent by fldigi in
//   BPSK31 through "velmorasdr_dax_tx" at the quantum it asks for, the radio keyed by the
//   benchmark: the errors in what the radio received and in a pw-record recording of the device's
//   monitor taken at the same time (at real-time priority, as the benchmarks' recorders), both read
//   by the benchmark's own receiver (errors inside the text), how many overs were worse at the
//   radio, and the transmit feed's counters. With load 1, `stress-ng` on the benchmark's cores.
#include "support/sim/SimDax.h"

#include "DaxRecordings.h"
#include "DaxRig.h"
#include "Fldigi.h"
#include "Psk31.h"
#include "radio/RadioTransmitSettings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

namespace vm {
namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::DaxRig;

// Callsigns, digits and punctuation.
constexpr std::string_view kText =
    "CQ DE W1VEL/P K7ABC: RST 599, QTH FN42 14.070 MHZ? 73 DE VE3XYZ.";
constexpr double kCarrierHz = 1500;
// About the level of the FT8 periods the other benchmarks play.
constexpr double kAmplitude = 0.3;
constexpr double kIdleSeconds = 1.5;
constexpr double kSquelchLevel = 10;  // of the receiver's 0-100 signal quality
// The recording beside fldigi is taken at the rate fldigi's BPSK31 receiver asks the server for,
// so that it comes through the same conversion.
constexpr int kRecordingRate = 8000;

// A text with its control characters written out, for a report on one line.
std::string shown(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    return out;
}

// A second of DAX channel 1's tone.
std::vector<float> tone(double rate) {
    std::vector<float> samples(static_cast<std::size_t>(rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(sim::SimDax::kAmplitude *
                           std::sin(2 * std::numbers::pi * 1000 * double(i) / rate));
    }
    return samples;
}

void BM_Psk31SelfDecode(benchmark::State& state) {
    std::string all;
    for (int c = 32; c < 127; ++c) {
        all += char(c);
    }
    for (auto _ : state) {
        std::size_t errors = 0;
        // The carrier and rate of the passes and of the recording beside fldigi, and another.
        for (const auto& [carrier, rate] : {std::pair{kCarrierHz, double(sim::SimDax::kRate)},
                                            {kCarrierHz, double(kRecordingRate)},
                                            {700.0, double(sim::SimDax::kRate)}}) {
            for (const std::string_view text : {kText, std::string_view(all)}) {
                // Between the channel's 1 kHz tone, as a recording finds it.
                std::vector<float> heard = tone(rate);
                const auto pass = bench::psk31Pass(text, carrier, rate, kAmplitude, kIdleSeconds);
                heard.insert(heard.end(), pass.begin(), pass.end());
                const auto after = tone(rate);
                heard.insert(heard.end(), after.begin(), after.end());
                const auto decoded = bench::psk31Decode(heard, carrier, rate);
                errors += bench::editDistance(text, decoded);
                if (decoded != text) {
                    std::fprintf(stderr, "at %.0f Hz, %.0f a second: \"%s\"\n", carrier, rate,
                                 shown(decoded).c_str());
                }
            }
        }
        // Characters printed around the text are not inside it; one lost inside it is.
        std::string cut(kText);
        cut.erase(20, 1);
        errors += bench::editDistance(kText, "e" + std::string(kText) + " ", true);
        errors += bench::editDistance(kText, "e" + cut + " ", true) != 1;
        state.counters["errors"] = double(errors);
        if (errors != 0) {
            state.SkipWithError("the receiver did not read the passes back");
        }
    }
}
BENCHMARK(BM_Psk31SelfDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Psk31Fldigi(benchmark::State& state) {
    const char* passesText = std::getenv("VM_DAX_BENCH_PASSES");
    const int passes = passesText ? std::atoi(passesText) : 5;
    const auto folder = std::filesystem::path(std::getenv("HOME")) / "psk31";
    std::filesystem::create_directories(folder);
    // Between silence, half a second before and two after, as a transmission between quiet on a
    // band: the receiver's squelch closes before the channel's tone comes back.
    std::vector<float> pass(std::size_t(sim::SimDax::kRate / 2), 0.0f);
    const auto signal =
        bench::psk31Pass(kText, kCarrierHz, sim::SimDax::kRate, kAmplitude, kIdleSeconds);
    pass.insert(pass.end(), signal.begin(), signal.end());
    pass.resize(pass.size() + std::size_t(sim::SimDax::kRate * 2), 0.0f);
    const auto passLength =
        std::chrono::milliseconds(std::lround(double(pass.size()) / sim::SimDax::kRate * 1000));
    for (auto _ : state) {
        DaxRig rig;
        if (!rig.start()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        bench::Fldigi fldigi(folder / "fldigi", "velmorasdr_dax_rx_1");
        if (!fldigi.failure().empty()) {
            state.SkipWithError(fldigi.failure().c_str());
            return;
        }
        const auto is = [](const std::string& wanted) {
            return [wanted](const std::string& value) { return value == wanted; };
        };
        const auto squelchLow = [](const std::string& value) {
            return std::atof(value.c_str()) == kSquelchLevel;
        };
        // Squelch on at a low level: the receiver prints nothing while the channel carries only
        // its tone, and opens within the pass's second and a half of idle.
        fldigi.settle("modem.set_by_name", bench::Fldigi::text("BPSK31"), "modem.get_name",
                      is("BPSK31"));
        fldigi.settle("modem.set_carrier", bench::Fldigi::number(int(kCarrierHz)),
                      "modem.get_carrier", is(std::to_string(int(kCarrierHz))));
        fldigi.settle("main.set_squelch", bench::Fldigi::boolean(true), "main.get_squelch",
                      is("1"));
        // The carrier is where the receiver is set: no frequency tracking to pull in first.
        const bool afcOff =
            fldigi.settle("main.set_afc", bench::Fldigi::boolean(false), "main.get_afc", is("0"));
        fldigi.settle("main.set_squelch_level", bench::Fldigi::real(kSquelchLevel),
                      "main.get_squelch_level", squelchLow);
        DaxRig::pass(1s);
        const auto mode = fldigi.call("modem.get_name");
        const auto carrier = fldigi.call("modem.get_carrier");
        const auto squelch = fldigi.call("main.get_squelch");
        const auto squelchLevel = fldigi.call("main.get_squelch_level");
        std::fprintf(stderr, "fldigi %s: mode %s, carrier %s Hz, squelch %s at %s, AFC %s\n",
                     fldigi.call("fldigi.version").value_or("?").c_str(),
                     mode.value_or("?").c_str(), carrier.value_or("?").c_str(),
                     squelch.value_or("?").c_str(), squelchLevel.value_or("?").c_str(),
                     afcOff ? "off" : "on");
        if (mode != "BPSK31" || carrier != std::to_string(int(kCarrierHz)) || squelch != "1" ||
            !squelchLow(squelchLevel.value_or("0")) || !afcOff) {
            state.SkipWithError(
                "fldigi did not take BPSK31 on the pass's carrier, squelch low, AFC off");
            return;
        }
        DaxRig::pass(3s);
        int clean = 0, inARow = 0, mostInARow = 0;
        std::size_t errors = 0, errorsWithin = 0, recordingErrors = 0, decodedTotal = 0;
        const auto before = bench::FeedCounters::of(rig);
        for (int p = 1; p <= passes; ++p) {
            const auto path = folder / ("pass" + std::to_string(p) + ".wav");
            std::filesystem::remove(path);
            const auto passBefore = bench::FeedCounters::of(rig);
            fldigi.call("text.clear_rx");
            const pid_t recorder = test::PrivatePipeWire::startClient(
                {"parec", "--device=velmorasdr_dax_rx_1",
                 "--rate=" + std::to_string(kRecordingRate), "--channels=1", "--format=float32le",
                 "--file-format=wav", path.string()},
                (folder / "parec.log").string());
            test::waitFor(
                [&] {
                    std::error_code ignored;
                    return std::filesystem::file_size(path, ignored) > 44 + 4 * kRecordingRate &&
                           !ignored;
                },
                20s);
            rig.session->sim->playDax(1, pass);
            // The pass, the way through the server and the program's own decoding delay.
            DaxRig::pass(passLength + 3s);
            const std::string decoded = fldigi.received().value_or("");
            test::PrivatePipeWire::interrupt(recorder);
            const std::string recorded =
                bench::psk31Decode(bench::readSamples(path, std::size_t(kRecordingRate * 120)),
                                   kCarrierHz, kRecordingRate);
            const std::size_t passErrors = bench::editDistance(kText, decoded);
            const std::size_t passErrorsWithin = bench::editDistance(kText, decoded, true);
            const std::size_t passRecordingErrors = bench::editDistance(kText, recorded);
            errors += passErrors;
            errorsWithin += passErrorsWithin;
            recordingErrors += passRecordingErrors;
            decodedTotal += decoded.size();
            clean += passErrors == 0 ? 1 : 0;
            inARow = passErrors == 0 ? inARow + 1 : 0;
            mostInARow = std::max(mostInARow, inARow);
            const auto feed = bench::FeedCounters::of(rig).since(passBefore);
            std::fprintf(
                stderr,
                "pass %d: sent %zu, decoded %zu, errors %zu (%zu inside the text); the recording's "
                "errors %zu; "
                "skips +%llu, short periods +%llu, server stalls +%llu (%.1f ms missed), "
                "withheld +%llu, capture missed +%llu\npass %d fldigi: \"%s\"\n",
                p, kText.size(), decoded.size(), passErrors, passErrorsWithin, passRecordingErrors,
                (unsigned long long)feed.skips, (unsigned long long)feed.shortPeriods,
                (unsigned long long)feed.serverStalls, double(feed.serverFramesMissed) / 24,
                (unsigned long long)feed.periodsWithheld,
                (unsigned long long)feed.captureCyclesMissed, p, shown(decoded).c_str());
            if (passRecordingErrors != 0) {
                std::fprintf(stderr, "pass %d recording: \"%s\"\n", p, shown(recorded).c_str());
            }
        }
        state.counters["passes"] = passes;
        state.counters["passes_without_error"] = clean;
        state.counters["most_in_a_row_without_error"] = mostInARow;
        state.counters["chars_sent"] = double(kText.size() * std::size_t(passes));
        state.counters["chars_decoded"] = double(decodedTotal);
        state.counters["errors"] = double(errors);
        state.counters["errors_within_text"] = double(errorsWithin);
        state.counters["recording_errors"] = double(recordingErrors);
        bench::FeedCounters::of(rig).since(before).report(state.counters);
        state.counters["shortest_cycle_frames"] = double(rig.recorder->shortestCycle.load());
    }
}
BENCHMARK(BM_Psk31Fldigi)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// fldigi transmits: each over keyed by the benchmark (the radio's transmit source DAX), the
// text put into fldigi's transmit pane ending with its return to receive, and unkeyed three
// seconds after fldigi is back on receive (what it wrote last is still in the sound server's
// buffers then). What the radio received from the sink, and a parec recording of the sink's
// monitor taken at the same time, are read by the benchmark's own receiver.
void BM_Psk31FldigiTransmit(benchmark::State& state) {
    const bool load = state.range(0) != 0;
    const char* passesText = std::getenv("VM_DAX_BENCH_PASSES");
    const int overs = passesText ? std::atoi(passesText) : 5;
    const auto folder = std::filesystem::path(std::getenv("HOME")) / "psk31tx";
    std::filesystem::create_directories(folder);
    constexpr int kMonitorRate = int(sim::SimDax::kRate);
    for (auto _ : state) {
        DaxRig rig;
        if (!rig.start() || !rig.startTransmit()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        bench::Fldigi fldigi(folder / "fldigi", "velmorasdr_dax_rx_1", "velmorasdr_dax_tx");
        if (!fldigi.failure().empty()) {
            state.SkipWithError(fldigi.failure().c_str());
            return;
        }
        const auto is = [](const std::string& wanted) {
            return [wanted](const std::string& value) { return value == wanted; };
        };
        fldigi.settle("modem.set_by_name", bench::Fldigi::text("BPSK31"), "modem.get_name",
                      is("BPSK31"));
        fldigi.settle("modem.set_carrier", bench::Fldigi::number(int(kCarrierHz)),
                      "modem.get_carrier", is(std::to_string(int(kCarrierHz))));
        const pid_t stress = load ? bench::startLoad(folder) : -1;
        const auto& radio = rig.session->radio;
        const std::uint32_t streamId = sim::SimDax::transmitStreamId(1);
        std::size_t radioErrors = 0, monitorErrors = 0, worse = 0;
        const auto transmitBefore = bench::TransmitCounters::of(rig);
        for (int over = 1; over <= overs; ++over) {
            const auto path = folder / ("monitor" + std::to_string(over) + ".wav");
            std::filesystem::remove(path);
            const pid_t monitor = bench::startRecorder(
                {"-P", "{ stream.capture.sink = true }", "--target", "velmorasdr_dax_tx", "--rate",
                 std::to_string(kMonitorRate), "--channels", "2", "--format", "f32", path.string()},
                (folder / "monitor.log").string());
            test::waitFor(
                [&] {
                    std::error_code ignored;
                    return std::filesystem::file_size(path, ignored) > 44 + 8 * kMonitorRate &&
                           !ignored;
                },
                20s);
            const std::size_t before = rig.session->sim->daxTransmitAudio(streamId).size();
            const auto overBefore = bench::TransmitCounters::of(rig);
            radio->transmitSettings().setTxState(1);
            fldigi.call("text.clear_tx");
            fldigi.call("text.add_tx", {bench::Fldigi::text(std::string(kText) + "^r")});
            fldigi.call("main.tx");
            const auto trx = [&] { return fldigi.call("main.get_trx_state").value_or("?"); };
            const bool keyed = test::waitFor([&] { return trx() == "TX"; }, 10s);
            const bool back = test::waitFor([&] { return trx() == "RX"; }, 90s);
            DaxRig::pass(3s);
            radio->transmitSettings().setTxState(0);
            test::PrivatePipeWire::interrupt(monitor);
            const auto all = rig.session->sim->daxTransmitAudio(streamId);
            std::vector<float> left;
            for (std::size_t i = before; i + 1 < all.size(); i += 2) {
                left.push_back(all[i]);
            }
            const std::string atRadio = bench::psk31Decode(left, kCarrierHz, sim::SimDax::kRate);
            const std::string atMonitor =
                bench::psk31Decode(bench::readSamples(path, std::size_t(kMonitorRate * 120)),
                                   kCarrierHz, kMonitorRate);
            const std::size_t overRadio = bench::editDistance(kText, atRadio, true);
            const std::size_t overMonitor = bench::editDistance(kText, atMonitor, true);
            radioErrors += overRadio;
            monitorErrors += overMonitor;
            worse += overRadio > overMonitor ? 1 : 0;
            std::fprintf(stderr,
                         "over %d: keyed %d, back %d; the radio received %.2f s, errors %zu; the "
                         "monitor's %zu; %s\nover %d radio: \"%s\"\nover %d monitor: \"%s\"\n",
                         over, keyed, back, double(left.size()) / sim::SimDax::kRate, overRadio,
                         overMonitor,
                         bench::TransmitCounters::of(rig).since(overBefore).line(rig).c_str(), over,
                         shown(atRadio).c_str(), over, shown(atMonitor).c_str());
            DaxRig::pass(2s);
        }
        if (stress > 0) {
            test::PrivatePipeWire::interrupt(stress);
        }
        state.counters["overs"] = overs;
        state.counters["radio_errors"] = double(radioErrors);
        state.counters["monitor_errors"] = double(monitorErrors);
        state.counters["overs_worse_at_the_radio"] = double(worse);
        bench::TransmitCounters::of(rig).since(transmitBefore).report(state.counters);
    }
}
BENCHMARK(BM_Psk31FldigiTransmit)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vm
