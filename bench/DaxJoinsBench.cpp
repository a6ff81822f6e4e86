// Programs joining DAX 1 while others record it, on the benchmark's own PipeWire server (DaxRig.h),
// beside a plain tone source of another process (PlainToneSource.h) recorded the same way:
//
// - BM_RecorderJoins/<load>: three recordings of each source run throughout (pw-record at
//   real-time priority, parec, and a capture stream of this process), while programs of three kinds
//   link to DAX 1 and unlink again: pw-record (PipeWire), parec (PulseAudio) and jack_rec through
//   pw-jack (JACK), each at normal priority, as a user starts them. Four rounds of the three at
//   once, then eight one at a time in turn, every 6.5 s, each recording for 3 s: 20 joins. With
//   load 1, `stress-ng` on the benchmark's cores. Both sources send a mark 1.5 s before each join
//   and at the end, which put the recordings on the machine's clock (JudgedRecordings.h). In each
//   running recording, and in what the source gave the server (SourceTap.h, source_*): the steps
//   and silences after the first 3 s, each with its time beside the joins' times; how many of ours
//   (and of their silences) no recording of the plain source has within 50 ms; the feed's counters
//   over the run, and how many times the server restarted the source's stream.
#include "support/sim/SimDax.h"

#include "DaxRecordings.h"
#include "DaxRig.h"
#include "JudgedRecordings.h"
#include "PlainToneSource.h"
#include "ToneSteps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vm::recorder_joins {
namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::DaxRig;

constexpr double kRate = 48000;
constexpr double kSettleSeconds = 3;
constexpr double kMatchWindow = 0.050;

// A program that joins: started, and ended by `stop()`.
class Joiner {
public:
    enum class Kind { PwRecord, Parec, Jack };
    Joiner(Kind kind, const std::filesystem::path& folder, int number) : kind_(kind) {
        const std::string file = (folder / ("join" + std::to_string(number) + ".wav")).string();
        const std::string log = (folder / "joiners.log").string();
        switch (kind) {
            case Kind::PwRecord:
                pid_ = test::PrivatePipeWire::startClient(
                    {"pw-record", "--target", "velmorasdr_dax_rx_1", "--rate", "48000",
                     "--channels", "2", "--format", "f32", file},
                    log);
                break;
            case Kind::Parec:
                pid_ = test::PrivatePipeWire::startClient(
                    {"parec", "--device=velmorasdr_dax_rx_1", "--rate=48000", "--channels=2",
                     "--format=float32le", "--file-format=wav", file},
                    log);
                break;
            case Kind::Jack:
                // JACK names a node's ports after its description.
                pid_ = test::PrivatePipeWire::startClient(
                    {"pw-jack", "jack_rec", "-f", file, "-d", "3", "velmoraSDR DAX 1:capture_FL",
                     "velmoraSDR DAX 1:capture_FR"},
                    log);
                break;
        }
    }
    void stop() {
        if (pid_ > 0) {
            test::PrivatePipeWire::interrupt(pid_);
            pid_ = -1;
        }
    }
    ~Joiner() { stop(); }
    static const char* name(Kind kind) {
        return kind == Kind::PwRecord ? "pw-record" : kind == Kind::Parec ? "parec" : "jack_rec";
    }

private:
    Kind kind_;
    pid_t pid_ = -1;
};

// A parec recording of a source into a file of the benchmark's (48 kHz stereo float).
pid_t startParec(const std::string& device, const std::filesystem::path& file,
                 const std::filesystem::path& log) {
    std::filesystem::remove(file);
    return test::PrivatePipeWire::startClient(
        {"parec", "--device=" + device, "--rate=48000", "--channels=2", "--format=float32le",
         "--file-format=wav", file.string()},
        log.string());
}

void BM_RecorderJoins(benchmark::State& state) {
    const bool load = state.range(0) != 0;
    const auto folder = std::filesystem::path(std::getenv("HOME")) / "joins";
    std::filesystem::create_directories(folder);
    constexpr int kRounds = 4, kSingles = 8;
    constexpr double kFirstJoin = 8;
    constexpr double kSeconds = kFirstJoin + kRounds * 7.5 + kSingles * 6.5 + 4;
    for (auto _ : state) {
        DaxRig rig(kSeconds + 20);
        bench::PlainBeside beside;
        if (!beside.start(rig, false)) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        auto& plain = *beside.source;
        auto& plainRecorder = *beside.recorder;
        const pid_t stress = load ? bench::startLoad(folder) : -1;
        DaxRig::pass(2s);
        const auto before = bench::FeedCounters::of(rig);
        const auto restartsBefore = rig.feed->restarts();
        const auto started = Clock::now();
        const auto since = [&] {
            return std::chrono::duration<double>(Clock::now() - started).count();
        };
        rig.tap->keep();
        rig.recorder->keep(std::size_t((kSeconds + 20) * kRate));
        plainRecorder.keep(std::size_t((kSeconds + 20) * kRate));
        bench::FileRecording pwRecord("velmorasdr_dax_rx_1", folder / "pw-record.wav");
        bench::FileRecording plainPwRecord("bench_plain_tone", folder / "plain-pw-record.wav");
        const auto parecPath = folder / "parec.wav", plainParecPath = folder / "plain-parec.wav";
        const pid_t parec = startParec("velmorasdr_dax_rx_1", parecPath, folder / "recorders.log");
        const pid_t plainParec =
            startParec("bench_plain_tone", plainParecPath, folder / "recorders.log");
        const auto mark = [&] {
            plain.mark();
            rig.session->sim->sendDaxMark(1);
        };
        const auto waitUntil = [&](double at) {
            test::waitFor([&] { return since() >= at; },
                          std::chrono::seconds(std::lround(at - since()) + 30));
        };
        std::vector<double> joinedAt;
        int number = 0;
        using Kind = Joiner::Kind;
        const auto join = [&](const std::vector<Kind>& kinds, double length) {
            waitUntil(since() + 1.5);
            mark();
            waitUntil(since() + 1.5);
            const double at = since();
            std::vector<std::unique_ptr<Joiner>> joiners;
            for (const Kind kind : kinds) {
                joiners.push_back(std::make_unique<Joiner>(kind, folder, ++number));
                joinedAt.push_back(at);
                std::fprintf(stderr, "at %.2f s: %s joins\n", at, Joiner::name(kind));
            }
            waitUntil(at + 3);
            joiners.clear();
            std::fprintf(stderr, "at %.2f s: they leave\n", since());
            waitUntil(at + length - 3);
        };
        waitUntil(kFirstJoin - 3);
        for (int round = 0; round < kRounds; ++round) {
            join({Kind::PwRecord, Kind::Parec, Kind::Jack}, 7.5);
        }
        for (int single = 0; single < kSingles; ++single) {
            join({Kind(single % 3)}, 6.5);
        }
        mark();
        waitUntil(kSeconds);
        const auto ourPwRecord = pwRecord.stop(kSeconds + 10);
        const auto plainPwRecordSamples = plainPwRecord.stop(kSeconds + 10);
        test::PrivatePipeWire::interrupt(parec);
        test::PrivatePipeWire::interrupt(plainParec);
        if (stress > 0) {
            test::PrivatePipeWire::interrupt(stress);
        }
        const auto counters = bench::FeedCounters::of(rig).since(before);
        const auto restarts = rig.feed->restarts() - restartsBefore;
        const auto capture = bench::judgeCapture("capture", *rig.recorder, kSettleSeconds);
        const auto plainCapture =
            bench::judgeCapture("plain capture", plainRecorder, kSettleSeconds);
        const std::vector<bench::Judged> ours{
            capture,
            bench::judgeFile("pw-record", ourPwRecord, capture, *rig.recorder, kSettleSeconds),
            bench::judgeFile("parec",
                             bench::readSamples(parecPath, std::size_t((kSeconds + 10) * kRate)),
                             capture, *rig.recorder, kSettleSeconds)};
        const std::vector<bench::Judged> plainOnes{
            plainCapture,
            bench::judgeFile("plain pw-record", plainPwRecordSamples, plainCapture, plainRecorder,
                             kSettleSeconds),
            bench::judgeFile(
                "plain parec",
                bench::readSamples(plainParecPath, std::size_t((kSeconds + 10) * kRate)),
                plainCapture, plainRecorder, kSettleSeconds)};
        std::vector<Clock::time_point> plainEvents;
        for (const auto& judged : plainOnes) {
            plainEvents.insert(plainEvents.end(), judged.events.begin(), judged.events.end());
        }
        const auto onTheRun = [&](Clock::time_point at) {
            return std::chrono::duration<double>(at - started).count();
        };
        int lacking = 0, silencesLacking = 0;
        for (const auto* group : {&ours, &plainOnes}) {
            for (const auto& judged : *group) {
                const bool ourOwn = group == &ours;
                std::string list;
                for (const auto at : judged.events) {
                    list += " " + std::to_string(onTheRun(at)).substr(0, 6);
                }
                int unmatched = 0, silent = 0;
                if (ourOwn) {
                    unmatched = bench::unmatched(judged.events, plainEvents, kMatchWindow);
                    silent = bench::unmatched(judged.silences, plainEvents, kMatchWindow);
                }
                lacking += unmatched;
                silencesLacking += silent;
                std::fprintf(
                    stderr, "%s: %zu events at%s s%s\n", judged.name.c_str(), judged.events.size(),
                    list.c_str(),
                    ourOwn ? (", " + std::to_string(unmatched) + " (" + std::to_string(silent) +
                              " of them silences) where no plain recording has an event "
                              "within 50 ms")
                                 .c_str()
                           : "");
                std::string prefix = judged.name;
                std::replace(prefix.begin(), prefix.end(), ' ', '_');
                std::replace(prefix.begin(), prefix.end(), '-', '_');
                state.counters[prefix + "_events"] = double(judged.events.size());
                state.counters[prefix + "_silences"] = double(judged.silences.size());
            }
        }
        // What the source's calls were around each event of ours the plain source lacks, and
        // each call that found the ring short.
        std::vector<Clock::time_point> around = rig.tap->shortCalls();
        for (const auto& judged : ours) {
            for (const auto at : judged.events) {
                if (bench::unmatched({at}, plainEvents, kMatchWindow) > 0) {
                    around.push_back(at);
                }
            }
        }
        std::sort(around.begin(), around.end());
        for (std::size_t k = 0; k < around.size(); ++k) {
            if (k > 0 && around[k] - around[k - 1] < 200ms) {
                continue;
            }
            std::fprintf(stderr, "the source's calls around %.3f s:\n", onTheRun(around[k]));
            rig.tap->printCalls(around[k] - 150ms, around[k] + 60ms, started);
        }
        const auto given = bench::toneSteps(rig.tap->kept(), DAXAudio::kSampleRate, 1000,
                                            sim::SimDax::kAmplitude, kSettleSeconds);
        const auto givenMarks = bench::markStarts(rig.tap->kept(), DAXAudio::kSampleRate);
        const auto givenEvents = bench::toneEvents(given, givenMarks, kSettleSeconds);
        for (const double at : givenEvents) {
            std::fprintf(stderr, "source: event at %.3f s of the run\n", at);
        }
        state.counters["source_events"] = double(givenEvents.size());
        state.counters["ours_events_plain_lacks"] = lacking;
        state.counters["ours_silences_plain_lacks"] = silencesLacking;
        state.counters["joins"] = double(joinedAt.size());
        state.counters["stream_restarts"] = double(restarts);
        counters.report(state.counters);
    }
}
BENCHMARK(BM_RecorderJoins)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace vm::recorder_joins
