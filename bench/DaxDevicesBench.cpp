// The DAX receive path into the desktop's sound server, on a PipeWire server of the benchmark's own
// (with WirePlumber): the simulated radio's DAX channel 1 (its tone at 24 kHz, paced by its own
// clock) reaches the source "velmorasdr_dax_rx_1" through the stream object and its DaxReceiveFeed,
// and a recorder of the benchmark's own (a PipeWire capture stream linked to the source) takes it.
//
// - BM_MarkLatency: 30 marks, one a second; the time from a mark's packet leaving the radio to the
//   recorder's process callback that holds it (median and 99th percentile, ms).
// - BM_FillWithClockOffset/100 and /-100: the radio's clock 100 ppm fast, then slow, for
//   VM_DAX_BENCH_SECONDS (600 by default) each: the fill each period finds against the target the
//   rate control holds, after a 60 s settling (lowest and highest difference, ms), the rate at the
//   end, and over the run the short periods (gaps), the dropped packets and the audio skipped to
//   come back from a fill far over the target (a stalled server).
// - BM_Ft8UnderLoad/<load>/<stall>: VM_DAX_BENCH_PERIODS (4 by default) FT8 periods made by
//   ft8sim (VM_DAX_BENCH_SNR dB, -10 by default) sent as DAX audio by the radio, each recorded from
//   the source by pw-record at 12 kHz and decoded by jt9 -8; with load 1, `stress-ng` runs four CPU
//   hogs and one of memory beside it (run the benchmark under `taskset -c 0,1` and all of it shares
//   two cores); with stall 1 the server is stopped for 80 ms a second into each period. Periods
//   decoded of those sent, the worst SNR lost against the period's own, the rate's furthest
//   excursion (ppm), and where samples went: the radio's packets the stream counted lost, packets
//   dropped at the full ring, short periods, and the audio the feed skipped (and how many times).
// - BM_Ft8Transmit: VM_DAX_BENCH_PERIODS FT8 periods made by ft8sim (VM_DAX_BENCH_SNR dB), each
//   played by pw-play into the sink "velmorasdr_dax_tx" while the radio is keyed, and decoded by
//   jt9 -8 from what the radio received: periods decoded, the worst SNR lost against the
//   period's own, and the transmit feed's counters (read, sent, dropped, underruns, the cycles
//   the graph passed over the sink) for each period and in all.
// - BM_ToneSteps/<load>/<stall>/<plain first>: the channel's 1 kHz tone recorded by pw-record at
//   48 kHz for VM_DAX_BENCH_SECONDS (600 by default), with the same load; with stall 1, ten runs
//   of 45 s instead, each from a fresh server and program, with the server stopped for 80 ms once,
//   15 s into its recording: phase jumps, silent milliseconds and the 0.25 s windows beyond 200 ppm
//   after the first 5 s (ToneSteps.h), and where frames went at each stage: the feed's own
//   counters, the server's stalls as the source's stream saw them (times, and the time its graph
//   ran on without asking for the source), the periods the server asked for and was not given (a
//   cycle asked for twice, or a later call of a burst of catching up), the cycles the benchmark's
//   capture stream was not called in, the same tone figures for what the source gave the server
//   (SourceTap.h; source_*) and for a plain tone source of the same shape recorded beside it by
//   another capture stream and by a pw-record of its own (PlainToneSource.h; plain_*,
//   plain_pw_record_*), with the calls where ours would have withheld its period. Our source's
//   node is made before the plain one's, or with plain first 1 after it: when the graph catches
//   up after a stall, its driver calls the node made first early. With stall 1, each stall on its
//   own: whether every window from 5 s after it is within 200 ppm, whether any goes beyond
//   1,000 ppm, its steps (a step split over two neighbouring milliseconds counted once), and
//   whether each recording had a step or a silence within a second after it
//   (*stalls_with_an_event_within_1s).
// VM_DAX_BENCH_QUANTUM sets the graph's period the benchmark's capture stream asks for (1024 frames
// at 48 kHz by default). One iteration each: the figures are the counters, not the iteration time.
#include "audio/AudioSessionSupport.h"
#include "audio/DAXAudio.h"
#include "audio/DaxReceiveFeed.h"
#include "platform/audio/PipeWireServer.h"
#include "platform/core/NotificationCenter.h"
#include "support/PrivateHome.h"
#include "support/ft8/Ft8Tools.h"
#include "support/pipewire/PrivatePipeWire.h"
#include "support/sim/SimDax.h"

#include "DaxRecordings.h"
#include "DaxRig.h"
#include "Percentile.h"
#include "PlainToneSource.h"
#include "SourceTap.h"
#include "ToneSteps.h"
#include "radio/RadioTransmitSettings.h"

#include <benchmark/benchmark.h>
#include <pipewire/pipewire.h>
#include <sndfile.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace vm {
namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::DaxRig;
using bench::FileRecording;
using bench::readSamples;
using bench::startLoad;
using bench::startRecorder;

void BM_MarkLatency(benchmark::State& state) {
    for (auto _ : state) {
        DaxRig rig;
        if (!rig.start()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        std::vector<double> latencies;
        for (int mark = 0; mark < 30; ++mark) {
            DaxRig::pass(1s);
            const auto before = rig.recorder->lastMark.load();
            const auto sent = rig.session->sim->sendDaxMark(1);
            if (!sent) {
                continue;
            }
            if (test::waitFor([&] { return rig.recorder->lastMark.load() != before; }, 5s)) {
                const Clock::time_point heard{Clock::duration(rig.recorder->lastMark.load())};
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(heard - *sent).count());
            }
        }
        state.counters["marks_heard"] = double(latencies.size());
        state.counters["latency_median_ms"] = bench::percentile(latencies, 0.5);
        state.counters["latency_p99_ms"] = bench::percentile(latencies, 0.99);
        state.counters["short_periods"] = double(rig.feed->shortPeriods());
        state.counters["target_ms"] = rig.feed->targetFrames() / 24.0;
    }
}
BENCHMARK(BM_MarkLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillWithClockOffset(benchmark::State& state) {
    const double ppm = double(state.range(0));
    const char* seconds = std::getenv("VM_DAX_BENCH_SECONDS");
    const auto run = std::chrono::seconds(seconds ? std::atoi(seconds) : 600);
    constexpr auto kSettle = 60s;
    for (auto _ : state) {
        DaxRig rig;
        if (!rig.start()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        rig.session->sim->setDaxClockOffsetPpm(ppm);
        const auto shortBefore = rig.feed->shortPeriods();
        const auto droppedBefore = rig.feed->droppedPackets();
        const auto skippedBefore = rig.feed->framesSkipped();
        const auto start = Clock::now();
        double lowest = 1e9, highest = -1e9;
        while (Clock::now() - start < run) {
            DaxRig::pass(50ms);
            if (Clock::now() - start < kSettle) {
                continue;
            }
            const double difference =
                (double(rig.feed->periodFillFrames()) - double(rig.feed->targetFrames())) / 24.0;
            lowest = std::min(lowest, difference);
            highest = std::max(highest, difference);
        }
        state.counters["fill_minus_target_lowest_ms"] = lowest;
        state.counters["fill_minus_target_highest_ms"] = highest;
        state.counters["target_ms"] = rig.feed->targetFrames() / 24.0;
        state.counters["rate_ppm"] = (rig.feed->rate() - 1) * 1e6;
        state.counters["short_periods"] = double(rig.feed->shortPeriods() - shortBefore);
        state.counters["dropped_packets"] = double(rig.feed->droppedPackets() - droppedBefore);
        state.counters["skipped_ms"] = double(rig.feed->framesSkipped() - skippedBefore) / 24.0;
        state.counters["seconds"] = double(run.count());
    }
}
BENCHMARK(BM_FillWithClockOffset)
    ->Arg(100)
    ->Arg(-100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The FT8 benchmarks' periods: VM_DAX_BENCH_PERIODS of them (4 by default), ft8sim's at
// VM_DAX_BENCH_SNR dB (-10 by default) in a folder of their own, and what jt9 decodes in the
// period itself; none when the tools did not run.
struct Ft8Periods {
    const int periods = [] {
        const char* text = std::getenv("VM_DAX_BENCH_PERIODS");
        return text ? std::atoi(text) : 4;
    }();
    const std::string message = "CQ K1ABC FN42";
    const std::filesystem::path folder;
    std::vector<float> period;
    std::optional<test::Ft8Decode> original;

    explicit Ft8Periods(const std::string& name)
        : folder(std::filesystem::path(std::getenv("HOME")) / name) {
        const char* snr = std::getenv("VM_DAX_BENCH_SNR");
        period = test::ft8Period(folder, message, 1500, snr ? std::atoi(snr) : -10);
        original = test::findFt8(test::decodeFt8(folder, period), message);
        if (period.empty()) {
            original.reset();
        }
    }
};

void BM_Ft8UnderLoad(benchmark::State& state) {
    const bool load = state.range(0) != 0;
    const bool stall = state.range(1) != 0;
    for (auto _ : state) {
        const Ft8Periods ft8("ft8");
        const auto& [periods, message, folder, period, original] = ft8;
        if (!original) {
            state.SkipWithError("ft8sim or jt9 did not run (the wsjtx package)");
            return;
        }
        const auto dax = test::twiceTheRate(period);
        DaxRig rig;
        if (!rig.start()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        const pid_t stress = load ? startLoad(folder) : -1;
        DaxRig::pass(5s);
        const auto lostBefore = rig.stream->lostPacketCount.get();
        int decoded = 0;
        double worstLoss = 0, furthest = 0;
        for (int p = 0; p < periods; ++p) {
            const auto path = folder / ("period" + std::to_string(p) + ".wav");
            std::filesystem::remove(path);
            rig.session->sim->playDax(1,
                                      std::vector<float>(std::size_t(DAXAudio::kSampleRate * 5)));
            const pid_t recorder =
                startRecorder({"--target", "velmorasdr_dax_rx_1", "--rate", "12000", "--channels",
                               "1", "--format", "s16", path.string()},
                              (folder / "recorder.log").string());
            const auto size = [&] {
                std::error_code ignored;
                const auto bytes = std::filesystem::file_size(path, ignored);
                return ignored ? std::uintmax_t(0) : bytes;
            };
            test::waitFor([&] { return size() > 44 + 2400; }, 20s);
            rig.session->sim->playDax(1, dax);
            const auto started = Clock::now();
            bool stalled = false;
            test::waitFor(
                [&] {
                    furthest = std::max(furthest, std::fabs(rig.feed->rate() - 1));
                    if (stall && !stalled && Clock::now() > started + 1s) {
                        stalled = rig.server.stall(80ms);
                    }
                    return size() >= 44 + std::uintmax_t(15.5 * test::kFt8Rate * 2);
                },
                60s);
            test::PrivatePipeWire::interrupt(recorder);
            const auto samples = readSamples(path, std::size_t(15 * test::kFt8Rate));
            const auto heard = test::findFt8(
                test::decodeFt8(folder / ("decode" + std::to_string(p)), samples), message);
            if (heard) {
                ++decoded;
                worstLoss = std::max(worstLoss, double(original->snr - heard->snr));
            }
        }
        if (stress > 0) {
            test::PrivatePipeWire::interrupt(stress);
        }
        state.counters["periods_sent"] = periods;
        state.counters["periods_decoded"] = decoded;
        state.counters["worst_snr_loss_db"] = worstLoss;
        state.counters["rate_furthest_ppm"] = furthest * 1e6;
        state.counters["radio_packets_lost"] =
            double(rig.stream->lostPacketCount.get() - lostBefore);
        state.counters["ring_packets_dropped"] = double(rig.feed->droppedPackets());
        state.counters["short_periods"] = double(rig.feed->shortPeriods());
        state.counters["skipped_ms"] = double(rig.feed->framesSkipped()) / 24.0;
        state.counters["skips"] = double(rig.feed->skips());
        state.counters["server_stalls"] = double(rig.feed->serverStalls());
        state.counters["periods_withheld"] = double(rig.feed->periodsWithheld());
    }
}
BENCHMARK(BM_Ft8UnderLoad)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_Ft8Transmit(benchmark::State& state) {
    for (auto _ : state) {
        const Ft8Periods ft8("ft8tx");
        const auto& [periods, message, folder, period, original] = ft8;
        if (!original) {
            state.SkipWithError("ft8sim or jt9 did not run (the wsjtx package)");
            return;
        }
        DaxRig rig;
        if (!rig.start() || !rig.startTransmit()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        const auto& radio = rig.session->radio;
        const std::uint32_t streamId = sim::SimDax::transmitStreamId(1);
        const auto before = bench::TransmitCounters::of(rig);
        int decoded = 0;
        double worstLoss = 0;
        for (int p = 0; p < periods; ++p) {
            const std::size_t heardBefore = rig.session->sim->daxTransmitAudio(streamId).size();
            const auto periodBefore = bench::TransmitCounters::of(rig);
            radio->transmitSettings().setTxState(1);
            const pid_t player =
                test::PrivatePipeWire::startClient({"pw-play", "--target", "velmorasdr_dax_tx",
                                                    (folder / "000000_000001.wav").string()},
                                                   (folder / "player.log").string());
            test::PrivatePipeWire::waitForEnd(player);
            // The last cycles on their way through the graph.
            DaxRig::pass(500ms);
            radio->transmitSettings().setTxState(0);
            const auto all = rig.session->sim->daxTransmitAudio(streamId);
            const auto left = test::leftAtHalfTheRate(
                std::vector<float>(all.begin() + std::ptrdiff_t(heardBefore), all.end()));
            const auto heard = test::findFt8(
                test::decodeFt8(folder / ("decode" + std::to_string(p)), left), message);
            if (heard) {
                ++decoded;
                worstLoss = std::max(worstLoss, double(original->snr - heard->snr));
            }
            std::fprintf(stderr, "period %d: %s at the radio (%.1f s received); %s\n", p + 1,
                         heard ? ("decoded at " + std::to_string(heard->snr) + " dB").c_str()
                               : "not decoded",
                         double(left.size()) / test::kFt8Rate,
                         bench::TransmitCounters::of(rig).since(periodBefore).line(rig).c_str());
            DaxRig::pass(1s);
        }
        state.counters["periods_sent"] = periods;
        state.counters["periods_decoded"] = decoded;
        state.counters["worst_snr_loss_db"] = worstLoss;
        bench::TransmitCounters::of(rig).since(before).report(state.counters);
    }
}
BENCHMARK(BM_Ft8Transmit)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ToneSteps(benchmark::State& state) {
    const bool load = state.range(0) != 0;
    const bool stall = state.range(1) != 0;
    // Which of the two sources the graph has first: the node made first is the one its driver
    // calls early when it catches up after a stall.
    const bool plainFirst = state.range(2) != 0;
    const char* secondsText = std::getenv("VM_DAX_BENCH_SECONDS");
    // A stall is met alone: each of the runs starts from a fresh server and program.
    const int runs = stall ? 10 : 1;
    const double seconds = stall ? 45 : secondsText ? std::atof(secondsText) : 600;
    const auto folder = std::filesystem::path(std::getenv("HOME")) / "tone";
    std::filesystem::create_directories(folder);
    // The runs' figures: summed, or the furthest of them.
    bench::RunTotals totals{state.counters};
    const auto add = [&](const std::string& name, double value) { totals.add(name, value); };
    const auto most = [&](const std::string& name, double value) { totals.most(name, value); };
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            if (runs > 1) {
                std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
            }
            DaxRig rig(seconds + 10);
            // The plain source and the benchmark's capture stream of it.
            bench::PlainBeside beside;
            if (!beside.start(rig, plainFirst)) {
                state.SkipWithError(rig.error.c_str());
                return;
            }
            auto& plain = beside.source;
            auto& plainRecorder = beside.recorder;
            std::fprintf(stderr, "%s source made first\n", plainFirst ? "the plain" : "our");
            const pid_t stress = load ? startLoad(folder) : -1;
            DaxRig::pass(2s);
            const auto shortBefore = rig.feed->shortPeriods();
            const auto skipsBefore = rig.feed->skips();
            const auto stallsBefore = rig.feed->serverStalls();
            const auto missedBefore = rig.feed->serverFramesMissed();
            const auto withheldBefore = rig.feed->periodsWithheld();
            const auto captureMissedBefore = rig.recorder->cyclesMissed.load();
            rig.recorder->keep(std::size_t((seconds + 5) * 48000));
            plainRecorder->keep(std::size_t((seconds + 5) * 48000));
            rig.tap->keep();
            // The time 0 of what this process keeps.
            const auto started = Clock::now();
            // Each source's pw-record, started in the order the sources were made.
            std::optional<FileRecording> recorder, plainFile;
            for (int made = 0; made < 2; ++made) {
                if ((made == 0) != plainFirst) {
                    recorder.emplace("velmorasdr_dax_rx_1", folder / "tone.wav");
                } else {
                    plainFile.emplace("bench_plain_tone", folder / "plain.wav");
                }
            }
            const auto& recording = recorder->began;
            auto nextStall = started + 15s;
            double furthest = 0;
            // Each stage's events as they come, by the time from the start, to set beside the
            // phase jumps.
            std::vector<Clock::time_point> stalledAt;
            std::vector<double> rateAfter;  // each stall's: the rate furthest from 1 from 5 s after
            std::array<std::uint64_t, 5> seen{};
            const auto events = [&] {
                return std::array<std::uint64_t, 5>{
                    rig.feed->serverStalls(), rig.feed->periodsWithheld(), rig.feed->skips(),
                    rig.feed->shortPeriods(), rig.recorder->cyclesMissed.load()};
            };
            seen = events();
            test::waitFor(
                [&] {
                    furthest = std::max(furthest, std::fabs(rig.feed->rate() - 1));
                    recorder->watch();
                    plainFile->watch();
                    if (!stalledAt.empty() && Clock::now() > stalledAt.back() + 5s) {
                        rateAfter.back() =
                            std::max(rateAfter.back(), std::fabs(rig.feed->rate() - 1));
                    }
                    // A stall only where the recording goes on for at least 25 s after it.
                    if (stall && recording && Clock::now() > nextStall &&
                        Clock::now() < *recording + std::chrono::duration<double>(seconds - 25)) {
                        rig.server.stall(80ms);
                        stalledAt.push_back(Clock::now());
                        rateAfter.push_back(0);
                        std::fprintf(stderr, "at %.2f s: the server stopped for 80 ms\n",
                                     std::chrono::duration<double>(Clock::now() - started).count());
                        nextStall += 60s;
                    }
                    if (const auto now = events(); now != seen) {
                        std::fprintf(
                            stderr,
                            "at %.2f s: server stalls +%llu (%.1f ms missed so far), withheld "
                            "+%llu, skips +%llu, short +%llu, capture missed +%llu\n",
                            std::chrono::duration<double>(Clock::now() - started).count(),
                            (unsigned long long)(now[0] - seen[0]),
                            double(rig.feed->serverFramesMissed()) / 24.0,
                            (unsigned long long)(now[1] - seen[1]),
                            (unsigned long long)(now[2] - seen[2]),
                            (unsigned long long)(now[3] - seen[3]),
                            (unsigned long long)(now[4] - seen[4]));
                        seen = now;
                    }
                    return recorder->size() >= 44 + std::uintmax_t(seconds * 48000 * 8);
                },
                std::chrono::seconds(std::lround(seconds * 2 + 60)));
            const auto samples = recorder->stop(seconds);
            const auto plainSamples = plainFile->stop(seconds);
            if (stress > 0) {
                test::PrivatePipeWire::interrupt(stress);
            }
            const auto capturedKept = rig.recorder->kept();
            const auto plainKept = plainRecorder->kept();
            const auto steps = bench::toneSteps(samples, 48000, 1000, sim::SimDax::kAmplitude, 5);
            // The same tone as the benchmark's own real-time capture stream took it in this
            // process: what both show is the source's; what only pw-record shows is the recorder's.
            const auto direct =
                bench::toneSteps(capturedKept, 48000, 1000, sim::SimDax::kAmplitude, 5);
            // And as the source gave it, at its own rate (the resampler's rate is not in it): a
            // jump here is the program's own.
            const auto given = bench::toneSteps(rig.tap->kept(), DAXAudio::kSampleRate, 1000,
                                                sim::SimDax::kAmplitude, 5);
            // The plain source, as another capture stream of this process took it at the same
            // time: what the graph does to any source.
            const auto plainSteps =
                bench::toneSteps(plainKept, 48000, 1000, sim::SimDax::kAmplitude, 5);
            const auto plainFileSteps =
                bench::toneSteps(plainSamples, 48000, 1000, sim::SimDax::kAmplitude, 5);
            for (const auto& [what, found] : {std::pair{"pw-record", &steps},
                                              {"capture", &direct},
                                              {"source", &given},
                                              {"plain", &plainSteps},
                                              {"plain pw-record", &plainFileSteps}}) {
                for (std::size_t j = 0; j < found->jumpSeconds.size(); ++j) {
                    std::fprintf(stderr, "%s: phase jump at %.3f s: %+.1f samples\n", what,
                                 found->jumpSeconds[j], found->jumpSamples[j]);
                }
                for (const auto& [at, ms] : found->silences()) {
                    std::fprintf(stderr, "%s: %d ms of silence at %.3f s\n", what, ms, at);
                }
            }
            // Each stall as `found` shows it (to the next stall or the end), on its recording's
            // time line (from `origin`), the counters' names begun with `prefix`. The source's
            // samples do not hold the rate it gave the resampler: its windows are judged with that
            // rate added (the furthest it went after the stall, and in the whole run).
            const auto judgeStalls = [&](const bench::ToneSteps& found, const char* what,
                                         const std::string& prefix, bool addRate,
                                         Clock::time_point origin) {
                int settled = 0, beyond = 0, mostSteps = 0, mostAtIt = 0, withAnEvent = 0;
                const auto onIt = [&](std::size_t k) {
                    return std::chrono::duration<double>(stalledAt[k] - origin).count();
                };
                for (std::size_t k = 0; k < stalledAt.size(); ++k) {
                    const double at = onIt(k);
                    const double end = k + 1 < stalledAt.size() ? onIt(k + 1) : seconds;
                    double after = 0, worst = 0;
                    for (std::size_t w = 0; w < found.windowsPpm.size(); ++w) {
                        const double from = double(w) * 0.25;
                        if (from >= at - 0.5 && from < end) {
                            worst = std::max(worst, found.windowsPpm[w]);
                        }
                        if (from >= at + 5 && from < end) {
                            after = std::max(after, found.windowsPpm[w]);
                        }
                    }
                    if (addRate) {
                        after += rateAfter[k] * 1e6;
                        worst += furthest * 1e6;
                    }
                    const int stepsHere = found.steps(at - 1, end - 1);
                    // The stall's own, apart from what the machine's load does in the rest of the
                    // minute.
                    const int stepsAtIt = found.steps(at - 1, at + 2);
                    // What a listener hears of the stall: a step or a silence within 1 s after
                    // it. The time is the stall's end, and a recording's time line can be a few
                    // tenths of a second off the run's: from half a second before.
                    const int stepsNear = found.steps(at - 0.5, at + 1);
                    int silentNear = 0;
                    for (const auto& [from, ms] : found.silences()) {
                        silentNear += from >= at - 0.5 && from <= at + 1 ? ms : 0;
                    }
                    std::fprintf(
                        stderr,
                        "%s, stall %zu at %.1f s: worst window %.0f ppm, from 5 s after %.0f "
                        "ppm, %d steps in its minute, %d within 2 s of it; within 1 s %d steps "
                        "and %d ms of silence\n",
                        what, k + 1, at, worst, after, stepsHere, stepsAtIt, stepsNear, silentNear);
                    withAnEvent += stepsNear > 0 || silentNear > 0 ? 1 : 0;
                    mostAtIt = std::max(mostAtIt, stepsAtIt);
                    settled += after <= 200 ? 1 : 0;
                    beyond += worst > 1000 ? 1 : 0;
                    mostSteps = std::max(mostSteps, stepsHere);
                }
                add(prefix + "stalls_within_200ppm_5s_after", settled);
                add(prefix + "stalls_beyond_1000ppm", beyond);
                most(prefix + "most_steps_in_a_stalls_minute", mostSteps);
                most(prefix + "most_steps_within_2s_of_a_stall", mostAtIt);
                add(prefix + "stalls_with_an_event_within_1s", withAnEvent);
            };
            if (stall) {
                add("stalls", double(stalledAt.size()));
                judgeStalls(steps, "pw-record", "", false, recording.value_or(started));
                judgeStalls(given, "source", "source_", true, started);
                judgeStalls(direct, "capture", "capture_", false, started);
                judgeStalls(plainSteps, "plain", "plain_", false, started);
                judgeStalls(plainFileSteps, "plain pw-record", "plain_pw_record_", false,
                            plainFile->began.value_or(started));
            }
            add("source_phase_jumps", given.phaseJumps);
            add("source_windows_over_200ppm", given.windowsOver200Ppm);
            add("capture_phase_jumps", direct.phaseJumps);
            add("capture_silent_ms", direct.silentMilliseconds);
            add("capture_windows_over_200ppm", direct.windowsOver200Ppm);
            add("plain_phase_jumps", plainSteps.phaseJumps);
            add("plain_silent_ms", plainSteps.silentMilliseconds);
            add("plain_pw_record_phase_jumps", plainFileSteps.phaseJumps);
            add("plain_pw_record_silent_ms", plainFileSteps.silentMilliseconds);
            add("plain_calls_again", double(plain->callsAgain.load()));
            add("seconds_recorded", double(samples.size()) / 48000);
            add("phase_jumps", steps.phaseJumps);
            add("silent_ms", steps.silentMilliseconds);
            add("windows", steps.windows);
            add("windows_over_200ppm", steps.windowsOver200Ppm);
            most("worst_window_ppm", steps.worstWindowPpm);
            most("rate_furthest_ppm", furthest * 1e6);
            add("short_periods", double(rig.feed->shortPeriods() - shortBefore));
            add("skips", double(rig.feed->skips() - skipsBefore));
            add("server_stalls", double(rig.feed->serverStalls() - stallsBefore));
            add("server_missed_ms", double(rig.feed->serverFramesMissed() - missedBefore) / 24.0);
            add("periods_withheld", double(rig.feed->periodsWithheld() - withheldBefore));
            add("capture_cycles_missed",
                double(rig.recorder->cyclesMissed.load() - captureMissedBefore));
        }
    }
}
BENCHMARK(BM_ToneSteps)
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vm

// A home and folders of the benchmark's own, as the tests' main gives them.
int main(int argc, char** argv) {
    const vm::test::PrivateHome home;
    if (!home.made()) {
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
