// The sound server stalling again and again while DAX 1 is recorded, beside a plain tone source of
// another process (PlainToneSource.h), on the benchmark's own PipeWire server (DaxRig.h):
//
// - BM_StallSeries/<load>/<plain first>: VM_DAX_BENCH_RUNS runs (3 by default), each from a fresh
//   server and program: DAX 1's 1 kHz tone and the plain source's, each recorded by pw-record and
//   by a capture stream of this process, for 66 s; ten 80 ms stalls of the server 5 s apart from
//   12.5 s on; with load 1, `stress-ng` on the benchmark's cores; with plain first 1 the plain
//   source's node is made before ours (the graph's driver calls the node made first early when it
//   catches up). The radio and the plain source send a mark at 10 s (2.5 s before the first stall),
//   2.5 s after each stall but the last, and 5 s after the last. Per run: DAX 1's delay (from the
//   mark's packet leaving the radio to its first sample at the capture stream) at each mark; each
//   recording's events (steps and silences, ToneEvents.h) on the machine's clock, and how many of
//   ours no recording of the plain source has within 50 ms, with the source's calls around each
//   (SourceTap.h); at each stall, which recordings had an event within a second of it; the events
//   in what the source gave the server (source_events); and the feed's counters (the headroom skips
//   and the cuts among them).
//
// The pw-record files are put on the machine's clock by their marks, which the capture stream of
// the same source also took.
#include "support/sim/SimDax.h"

#include "DaxRecordings.h"
#include "DaxRig.h"
#include "JudgedRecordings.h"
#include "PlainToneSource.h"
#include "ToneEvents.h"
#include "ToneSteps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vm::stall_series {
namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::DaxRig;

constexpr double kRate = 48000;
constexpr double kSeconds = 66;
constexpr double kSettleSeconds = 3;
constexpr double kFirstStall = 12.5;
constexpr int kStalls = 10;
constexpr double kStallSpacing = 5;
constexpr double kMatchWindow = 0.050;

void BM_StallSeries(benchmark::State& state) {
    const bool load = state.range(0) != 0;
    const bool plainFirst = state.range(1) != 0;
    const char* runsText = std::getenv("VM_DAX_BENCH_RUNS");
    const int runs = runsText ? std::atoi(runsText) : 3;
    const auto folder = std::filesystem::path(std::getenv("HOME")) / "stalls";
    std::filesystem::create_directories(folder);
    bench::RunTotals totals{state.counters};
    const auto add = [&](const std::string& name, double value) { totals.add(name, value); };
    const auto most = [&](const std::string& name, double value) { totals.most(name, value); };
    for (auto _ : state) {
        for (int run = 1; run <= runs; ++run) {
            std::fprintf(stderr, "run %d of %d, %s source made first%s\n", run, runs,
                         plainFirst ? "the plain" : "our", load ? ", under load" : "");
            DaxRig rig(kSeconds + 10);
            bench::PlainBeside beside;
            if (!beside.start(rig, plainFirst)) {
                state.SkipWithError(rig.error.c_str());
                return;
            }
            auto& plain = beside.source;
            auto& plainRecorder = beside.recorder;
            const pid_t stress = load ? bench::startLoad(folder) : -1;
            DaxRig::pass(2s);
            const auto before = bench::FeedCounters::of(rig);
            rig.tap->keep();
            rig.recorder->keep(std::size_t((kSeconds + 5) * kRate));
            plainRecorder->keep(std::size_t((kSeconds + 5) * kRate));
            const auto started = Clock::now();
            const auto since = [&] {
                return std::chrono::duration<double>(Clock::now() - started).count();
            };
            std::optional<bench::FileRecording> ours, plainFile;
            for (int made = 0; made < 2; ++made) {
                if ((made == 0) != plainFirst) {
                    ours.emplace("velmorasdr_dax_rx_1", folder / "ours.wav");
                } else {
                    plainFile.emplace("bench_plain_tone", folder / "plain.wav");
                }
            }
            std::vector<double> markAt{kFirstStall - 2.5};
            for (int k = 0; k < kStalls - 1; ++k) {
                markAt.push_back(kFirstStall + k * kStallSpacing + 2.5);
            }
            markAt.push_back(kFirstStall + (kStalls - 1) * kStallSpacing + 5);
            std::vector<Clock::time_point> marksSent, stalledAt;
            std::size_t nextMark = 0;
            test::waitFor(
                [&] {
                    ours->watch();
                    plainFile->watch();
                    const double now = since();
                    if (nextMark < markAt.size() && now >= markAt[nextMark]) {
                        plain->mark();
                        if (const auto sent = rig.session->sim->sendDaxMark(1)) {
                            marksSent.push_back(*sent);
                        }
                        ++nextMark;
                    }
                    if (int(stalledAt.size()) < kStalls &&
                        now >= kFirstStall + double(stalledAt.size()) * kStallSpacing) {
                        rig.server.stall(80ms);
                        stalledAt.push_back(Clock::now());
                        std::fprintf(stderr, "at %.2f s: the server stopped for 80 ms\n", since());
                    }
                    return now >= kSeconds;
                },
                std::chrono::seconds(int(kSeconds) + 60));
            const auto ourSamples = ours->stop(kSeconds + 5);
            const auto plainSamples = plainFile->stop(kSeconds + 5);
            if (stress > 0) {
                test::PrivatePipeWire::interrupt(stress);
            }
            const auto counters = bench::FeedCounters::of(rig).since(before);
            const bench::Judged ourCapture =
                bench::judgeCapture("capture", *rig.recorder, kSettleSeconds);
            const bench::Judged plainCapture =
                bench::judgeCapture("plain capture", *plainRecorder, kSettleSeconds);
            const bench::Judged ourFile = bench::judgeFile("pw-record", ourSamples, ourCapture,
                                                           *rig.recorder, kSettleSeconds);
            const bench::Judged plainPwRecord = bench::judgeFile(
                "plain pw-record", plainSamples, plainCapture, *plainRecorder, kSettleSeconds);
            const auto onTheRun = [&](Clock::time_point at) {
                return std::chrono::duration<double>(at - started).count();
            };
            // DAX 1's delay at each mark: to the first mark the capture stream took after it
            // left, within a second (a mark lost on the way has none).
            std::vector<double> delays;
            for (const auto sent : marksSent) {
                const auto heard = std::find_if(ourCapture.marks.begin(), ourCapture.marks.end(),
                                                [&](Clock::time_point at) { return at > sent; });
                if (heard != ourCapture.marks.end() && *heard - sent < 1s) {
                    delays.push_back(
                        std::chrono::duration<double, std::milli>(*heard - sent).count());
                }
            }
            std::string delayLine;
            for (const double d : delays) {
                delayLine += " " + std::to_string(int(std::lround(d * 10))) + "e-1";
            }
            const double cycleMs = double(rig.recorder->shortestCycle.load()) / 48.0;
            std::fprintf(stderr, "delays at the marks (ms):%s; the graph's cycle %.1f ms\n",
                         delayLine.c_str(), cycleMs);
            std::vector<Clock::time_point> plainEvents = plainCapture.events;
            plainEvents.insert(plainEvents.end(), plainPwRecord.events.begin(),
                               plainPwRecord.events.end());
            int oursPlainLacks = 0;
            for (const bench::Judged* judged :
                 {&ourCapture, &ourFile, &plainCapture, &plainPwRecord}) {
                const bool ourOwn = judged == &ourCapture || judged == &ourFile;
                const int lacking =
                    ourOwn ? bench::unmatched(judged->events, plainEvents, kMatchWindow) : 0;
                oursPlainLacks += lacking;
                std::string list;
                for (const auto at : judged->events) {
                    list += " " + std::to_string(onTheRun(at)).substr(0, 6);
                }
                std::fprintf(stderr, "%s: %zu events at%s s%s\n", judged->name.c_str(),
                             judged->events.size(), list.c_str(),
                             ourOwn ? (", " + std::to_string(lacking) +
                                       " of them where no plain recording has one within 50 ms")
                                          .c_str()
                                    : "");
                std::string prefix = judged->name;
                std::replace(prefix.begin(), prefix.end(), ' ', '_');
                std::replace(prefix.begin(), prefix.end(), '-', '_');
                add(prefix + "_events", double(judged->events.size()));
                int atStalls = 0;
                for (const auto stall : stalledAt) {
                    atStalls +=
                        std::any_of(judged->events.begin(), judged->events.end(),
                                    [&](Clock::time_point at) {
                                        const double off =
                                            std::chrono::duration<double>(at - stall).count();
                                        return off > -0.5 && off < 1;
                                    })
                            ? 1
                            : 0;
                }
                add(prefix + "_stalls_with_an_event", atStalls);
            }
            // What the source's calls were around each event of ours the plain source lacks.
            std::vector<Clock::time_point> lacked;
            for (const bench::Judged* judged : {&ourCapture, &ourFile}) {
                for (const auto at : judged->events) {
                    if (bench::unmatched({at}, plainEvents, kMatchWindow) > 0) {
                        lacked.push_back(at);
                    }
                }
            }
            std::sort(lacked.begin(), lacked.end());
            for (std::size_t k = 0; k < lacked.size(); ++k) {
                if (k == 0 || lacked[k] - lacked[k - 1] >= 200ms) {
                    std::fprintf(stderr, "the source's calls around %.3f s:\n",
                                 onTheRun(lacked[k]));
                    rig.tap->printCalls(lacked[k] - 150ms, lacked[k] + 60ms, started);
                }
            }
            // What the source gave the server (its own time line, at the DAX rate).
            const auto kept = rig.tap->kept();
            const auto given = bench::toneSteps(kept, DAXAudio::kSampleRate, 1000,
                                                sim::SimDax::kAmplitude, kSettleSeconds);
            const auto givenEvents = bench::toneEvents(
                given, bench::markStarts(kept, DAXAudio::kSampleRate), kSettleSeconds);
            for (const double at : givenEvents) {
                std::fprintf(stderr, "source: event at %.3f s of what it gave\n", at);
            }
            add("source_events", double(givenEvents.size()));
            add("ours_events_plain_lacks", oursPlainLacks);
            add("stalls", double(stalledAt.size()));
            add("headroom_skips", double(counters.skips));
            add("cuts", double(counters.cuts));
            add("cut_ms", double(counters.framesCut) / 24.0);
            add("short_periods", double(counters.shortPeriods));
            add("server_stalls", double(counters.serverStalls));
            add("server_missed_ms", double(counters.serverFramesMissed) / 24.0);
            add("periods_withheld", double(counters.periodsWithheld));
            add("capture_cycles_missed", double(counters.captureCyclesMissed));
            add("marks_heard", double(delays.size()));
            if (delays.size() == markAt.size()) {
                most("delay_first_ms", delays.front());
                most("delay_last_ms", delays.back());
                most("delay_change_most_ms", std::fabs(delays.back() - delays.front()));
            }
            most("cycle_ms", cycleMs);
        }
    }
}
BENCHMARK(BM_StallSeries)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vm::stall_series
