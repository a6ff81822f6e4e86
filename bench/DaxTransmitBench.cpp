// DAX transmit on the benchmark's own PipeWire server (DaxRig.h), quiet and beside a load:
//
// - BM_TransmitTone/<load>/<quantum>: VM_DAX_BENCH_ROUNDS rounds (20 by default): the radio keyed
//   (its transmit state, which "T 3" sets), a 5 s 1 kHz tone played by pw-play into
//   "velmorasdr_dax_tx" asking the graph for a cycle of <quantum> frames at 48 kHz, the radio
//   unkeyed half a second after the player ended, and a pw-record recording of the sink's monitor
//   (at real-time priority, as the benchmarks' recorders) taken throughout. With load 1,
//   `stress-ng` on the benchmark's cores. Per round: the frames the sink read while keyed, those
//   sent, and those the radio received; the tone's length at the radio and at the monitor (its
//   milliseconds that hold it, gaps left out); until
//   the unkey (which sends what is held at once), the longest time the radio went without a packet
//   (the kernel's time of arrival at the radio's socket) and the most packets that came within
//   16 ms; the tone's steps and gaps at the radio and at the monitor (ToneSteps.h); the transmit
//   feed's counters. A round is frame for frame when the radio received every frame the sink read
//   (the feed sent them all, none dropped or not sent); the steps and gaps the graph made in what
//   it handed the sink are in the monitor's recording too, and the rounds whose tone has more of
//   them at the radio than at the monitor are counted.
#include "support/sim/SimAudio.h"
#include "support/sim/SimDax.h"

#include "DaxRecordings.h"
#include "DaxRig.h"
#include "ToneSteps.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vm::transmit_tone {
namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::DaxRig;

constexpr double kToneHz = 1000;
constexpr double kToneSeconds = 5;
constexpr double kToneLevel = 0.4;
constexpr double kMonitorRate = sim::SimDax::kRate;

// The tone's frames in a recording at kMonitorRate: its milliseconds that hold the tone (their RMS
// above a quarter of its own), gaps and silence around it left out.
double toneFrames(const std::vector<float>& left) {
    const auto block = std::size_t(kMonitorRate / 1000);
    double frames = 0;
    for (std::size_t at = 0; at + block <= left.size(); at += block) {
        double energy = 0;
        for (std::size_t i = at; i < at + block; ++i) {
            energy += double(left[i]) * left[i];
        }
        frames += std::sqrt(energy / double(block)) > kToneLevel / std::sqrt(2.0) / 4 ? block : 0;
    }
    return frames;
}

bool writeTone(const std::filesystem::path& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    const auto frames = std::size_t(48000 * kToneSeconds);
    const auto samples = sim::stereoTone(kToneHz, 48000, frames, kToneLevel);
    sf_writef_float(file, samples.data(), sf_count_t(frames));
    sf_close(file);
    return true;
}

void BM_TransmitTone(benchmark::State& state) {
    const bool load = state.range(0) != 0;
    const auto quantum = std::to_string(state.range(1));
    const char* roundsText = std::getenv("VM_DAX_BENCH_ROUNDS");
    const int rounds = roundsText ? std::atoi(roundsText) : 20;
    const auto folder = std::filesystem::path(std::getenv("HOME")) / "transmit";
    std::filesystem::create_directories(folder);
    const auto tone = folder / "tone.wav";
    bench::RunTotals totals{state.counters};
    for (auto _ : state) {
        if (!writeTone(tone)) {
            state.SkipWithError("cannot write the tone");
            return;
        }
        DaxRig rig;
        if (!rig.start() || !rig.startTransmit()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        const pid_t stress = load ? bench::startLoad(folder) : -1;
        DaxRig::pass(2s);
        const auto& radio = rig.session->radio;
        const std::uint32_t streamId = sim::SimDax::transmitStreamId(1);
        const auto before = bench::TransmitCounters::of(rig);
        int whole = 0, worse = 0;
        for (int round = 1; round <= rounds; ++round) {
            const auto monitorPath = folder / ("monitor" + std::to_string(round) + ".wav");
            std::filesystem::remove(monitorPath);
            const pid_t monitor = bench::startRecorder(
                {"-P", "{ stream.capture.sink = true }", "--target", "velmorasdr_dax_tx", "--rate",
                 std::to_string(int(kMonitorRate)), "--channels", "2", "--format", "f32",
                 monitorPath.string()},
                (folder / "monitor.log").string());
            test::waitFor(
                [&] {
                    std::error_code ignored;
                    return std::filesystem::file_size(monitorPath, ignored) > 44 + 8 * 12000 &&
                           !ignored;
                },
                20s);
            const std::size_t heardBefore = rig.session->sim->daxTransmitAudio(streamId).size();
            const std::size_t arrivalsBefore =
                rig.session->sim->daxTransmitArrivals(streamId).size();
            const auto roundBefore = bench::TransmitCounters::of(rig);
            radio->transmitSettings().setTxState(1);
            const pid_t player = test::PrivatePipeWire::startClient(
                {"pw-play", "--target", "velmorasdr_dax_tx", "--latency", quantum, tone.string()},
                (folder / "player.log").string());
            test::PrivatePipeWire::waitForEnd(player);
            DaxRig::pass(500ms);
            const auto unkeyed = Clock::now();
            radio->transmitSettings().setTxState(0);
            DaxRig::pass(300ms);
            test::PrivatePipeWire::interrupt(monitor);
            const auto counters = bench::TransmitCounters::of(rig).since(roundBefore);
            const auto all = rig.session->sim->daxTransmitAudio(streamId);
            std::vector<float> left;
            for (std::size_t i = heardBefore; i + 1 < all.size(); i += 2) {
                left.push_back(all[i]);
            }
            const auto arrivals = rig.session->sim->daxTransmitArrivals(streamId);
            double longestGap = 0;
            std::size_t mostIn16 = 0;
            for (std::size_t i = arrivalsBefore; i < arrivals.size() && arrivals[i].at < unkeyed;
                 ++i) {
                if (i > arrivalsBefore) {
                    longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(
                                                          arrivals[i].at - arrivals[i - 1].at)
                                                          .count());
                }
                std::size_t within = 0;
                for (std::size_t j = i; j < arrivals.size() && arrivals[j].at < unkeyed &&
                                        arrivals[j].at - arrivals[i].at < 16ms;
                     ++j) {
                    ++within;
                }
                mostIn16 = std::max(mostIn16, within);
            }
            const auto monitored = bench::readSamples(monitorPath, std::size_t(kMonitorRate * 30));
            const double atRadio = toneFrames(left);
            const double atMonitor = toneFrames(monitored);
            // Steps and gaps inside the tone: from its first loud sample to its last.
            const auto within = [](const std::vector<float>& samples) {
                const auto loud = [](float s) { return std::fabs(s) > kToneLevel / 2; };
                const auto first = std::find_if(samples.begin(), samples.end(), loud);
                const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
                return first < last ? bench::toneSteps(std::vector<float>(first, last),
                                                       kMonitorRate, kToneHz, kToneLevel, 0)
                                    : bench::ToneSteps{};
            };
            const auto radioSteps = within(left);
            const auto monitorSteps = within(monitored);
            const int radioJumps = radioSteps.steps(0, 1e9);
            const bool frameForFrame = left.size() == counters.read &&
                                       counters.sent == counters.read && counters.dropped == 0 &&
                                       counters.notSent == 0;
            whole += frameForFrame ? 1 : 0;
            const int monitorEvents =
                monitorSteps.steps(0, 1e9) + int(monitorSteps.silences().size());
            const int radioEvents = radioJumps + int(radioSteps.silences().size());
            worse += radioEvents > monitorEvents ? 1 : 0;
            std::fprintf(stderr,
                         "round %d: the sink read %llu frames, the radio received %zu; the tone "
                         "%.1f ms at the radio (%d steps, %zu gaps), %.1f ms at the monitor (%d "
                         "steps, %zu gaps); the radio went %.1f ms at most without a packet, %zu "
                         "packets at most within 16 ms; %s%s\n",
                         round, (unsigned long long)counters.read, left.size(),
                         atRadio / kMonitorRate * 1000, radioJumps, radioSteps.silences().size(),
                         atMonitor / kMonitorRate * 1000, monitorSteps.steps(0, 1e9),
                         monitorSteps.silences().size(), longestGap, mostIn16,
                         counters.line(rig).c_str(), frameForFrame ? "" : "; NOT frame for frame");
            totals.add("radio_tone_steps", radioJumps);
            totals.add("radio_tone_gaps", double(radioSteps.silences().size()));
            totals.add("monitor_tone_steps", monitorSteps.steps(0, 1e9));
            totals.add("monitor_tone_gaps", double(monitorSteps.silences().size()));
            totals.most("longest_gap_ms", longestGap);
            totals.most("most_packets_within_16ms", double(mostIn16));
            totals.most("tone_ms_radio_minus_monitor_furthest",
                        std::fabs(atRadio - atMonitor) / kMonitorRate * 1000);
            DaxRig::pass(1s);
        }
        if (stress > 0) {
            test::PrivatePipeWire::interrupt(stress);
        }
        state.counters["rounds"] = rounds;
        state.counters["rounds_frame_for_frame"] = whole;
        state.counters["rounds_with_more_events_at_the_radio"] = worse;
        state.counters["sender_real_time"] = rig.transmit->senderRealTime() ? 1 : 0;
        bench::TransmitCounters::of(rig).since(before).report(state.counters);
    }
}
BENCHMARK(BM_TransmitTone)
    ->Args({0, 256})
    ->Args({0, 1024})
    ->Args({1, 256})
    ->Args({1, 1024})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vm::transmit_tone
