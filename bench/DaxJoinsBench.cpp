// Programs joining DAX 1 while others record it, on the benchmark's own PipeWire server (DaxRig.h):
//
// - BM_RecorderJoins: three recordings of the channel's 1 kHz tone run throughout (pw-record at
//   real-time priority, parec, and the benchmark's own real-time capture stream), while others
//   link to the source and unlink again: four rounds of three at once (pw-record, parec and a
//   capture stream of another connection, started together), then eight one at a time every 6.5 s,
//   each recording for 3 s. In the three running recordings, and in what the source gave the
//   server (SourceTap.h, source_*): silent milliseconds and steps (ToneSteps.h: phase jumps, those
//   within 10 ms of each other counted once) after the first 3 s; each with its time, beside the
//   joins' times. Also the feed's counters over the run, and how many times the server restarted
//   the source's stream.
#include "support/sim/SimDax.h"

#include "DaxRig.h"
#include "ToneSteps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::DaxRig;

constexpr double kRate = 48000;
constexpr double kSettleSeconds = 3;

// A program that joins: started, and ended by `stop()`.
class Joiner {
public:
    enum class Kind { PwRecord, Parec, Capture };
    Joiner(Kind kind, const std::filesystem::path& folder, int number) : kind_(kind) {
        const std::string file = (folder / ("join" + std::to_string(number) + ".wav")).string();
        const std::string log = (folder / "joiners.log").string();
        switch (kind) {
            case Kind::PwRecord:
                pid_ = test::PrivatePipeWire::startClient(
                    {"chrt", "-f", "10", "pw-record", "--target", "velmorasdr_dax_rx_1", "--rate",
                     "48000", "--channels", "1", "--format", "f32", file},
                    log);
                break;
            case Kind::Parec:
                pid_ = test::PrivatePipeWire::startClient(
                    {"parec", "--device=velmorasdr_dax_rx_1", "--rate=48000", "--channels=1",
                     "--format=float32le", "--file-format=wav", file},
                    log);
                break;
            case Kind::Capture:
                capture_ = std::make_unique<bench::MarkRecorder>("velmorasdr_dax_rx_1");
                break;
        }
    }
    void stop() {
        if (pid_ > 0) {
            test::PrivatePipeWire::interrupt(pid_);
            pid_ = -1;
        }
        capture_.reset();
    }
    ~Joiner() { stop(); }
    static const char* name(Kind kind) {
        return kind == Kind::PwRecord ? "pw-record" : kind == Kind::Parec ? "parec" : "capture";
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
    pid_t pid_ = -1;
    std::unique_ptr<bench::MarkRecorder> capture_;
};

void BM_RecorderJoins(benchmark::State& state) {
    const auto folder = std::filesystem::path(std::getenv("HOME")) / "joins";
    std::filesystem::create_directories(folder);
    constexpr int kRounds = 4, kSingles = 8;
    constexpr double kSeconds = 8 + kRounds * 7.5 + kSingles * 6.5 + 4;
    for (auto _ : state) {
        DaxRig rig(kSeconds + 20);
        if (!rig.start()) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        DaxRig::pass(2s);
        const auto before = bench::FeedCounters::of(rig);
        const auto restartsBefore = rig.feed->restarts();
        const auto started = Clock::now();
        const auto since = [&] {
            return std::chrono::duration<double>(Clock::now() - started).count();
        };
        rig.tap->keep();
        rig.recorder->keep(std::size_t((kSeconds + 20) * kRate));
        const auto pwRecordPath = folder / "pw-record.wav";
        const auto parecPath = folder / "parec.wav";
        std::filesystem::remove(pwRecordPath);
        std::filesystem::remove(parecPath);
        const pid_t pwRecord = test::PrivatePipeWire::startClient(
            {"chrt", "-f", "10", "pw-record", "--target", "velmorasdr_dax_rx_1", "--rate", "48000",
             "--channels", "1", "--format", "f32", pwRecordPath.string()},
            (folder / "recorders.log").string());
        const pid_t parec = test::PrivatePipeWire::startClient(
            {"parec", "--device=velmorasdr_dax_rx_1", "--rate=48000", "--channels=1",
             "--format=float32le", "--file-format=wav", parecPath.string()},
            (folder / "recorders.log").string());
        // When each file first held audio: its recording's time 0 on the run's time line.
        double pwRecordFrom = -1, parecFrom = -1;
        const auto watchFiles = [&] {
            std::error_code ignored;
            if (pwRecordFrom < 0 && std::filesystem::file_size(pwRecordPath, ignored) > 44 &&
                !ignored) {
                pwRecordFrom = since();
            }
            if (parecFrom < 0 && std::filesystem::file_size(parecPath, ignored) > 44 && !ignored) {
                parecFrom = since();
            }
        };
        const auto waitUntil = [&](double at) {
            test::waitFor(
                [&] {
                    watchFiles();
                    return since() >= at;
                },
                std::chrono::seconds(std::lround(at - since()) + 30));
        };
        waitUntil(8);
        std::vector<double> joinedAt;
        int number = 0;
        using Kind = Joiner::Kind;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::unique_ptr<Joiner>> three;
            const double at = since();
            for (const Kind kind : {Kind::PwRecord, Kind::Parec, Kind::Capture}) {
                three.push_back(std::make_unique<Joiner>(kind, folder, ++number));
                joinedAt.push_back(at);
            }
            std::fprintf(stderr, "at %.2f s: three join (to %.2f s)\n", at, since());
            waitUntil(at + 3);
            three.clear();
            std::fprintf(stderr, "at %.2f s: they leave\n", since());
            waitUntil(at + 7.5);
        }
        for (int single = 0; single < kSingles; ++single) {
            const auto kind = Kind(single % 3);
            const double at = since();
            Joiner joiner(kind, folder, ++number);
            joinedAt.push_back(at);
            std::fprintf(stderr, "at %.2f s: %s joins\n", at, Joiner::name(kind));
            waitUntil(at + 3);
            joiner.stop();
            waitUntil(at + 6.5);
        }
        waitUntil(kSeconds);
        test::PrivatePipeWire::interrupt(pwRecord);
        test::PrivatePipeWire::interrupt(parec);
        const auto counters = bench::FeedCounters::of(rig).since(before);
        const auto restarts = rig.feed->restarts() - restartsBefore;
        // Each recording from its own start: steps and silence after its first seconds.
        struct Judged {
            const char* name;
            bench::ToneSteps steps;
            double from;  // its time 0 on the run's time line
        };
        const std::vector<Judged> judged{
            {"pw-record",
             bench::toneSteps(bench::readSamples(pwRecordPath, std::size_t(kSeconds * kRate)),
                              kRate, 1000, sim::SimDax::kAmplitude, kSettleSeconds),
             pwRecordFrom},
            {"parec",
             bench::toneSteps(bench::readSamples(parecPath, std::size_t(kSeconds * kRate)), kRate,
                              1000, sim::SimDax::kAmplitude, kSettleSeconds),
             parecFrom},
            {"capture",
             bench::toneSteps(rig.recorder->kept(), kRate, 1000, sim::SimDax::kAmplitude,
                              kSettleSeconds),
             0},
            {"source",
             bench::toneSteps(rig.tap->kept(), DAXAudio::kSampleRate, 1000, sim::SimDax::kAmplitude,
                              kSettleSeconds),
             0}};
        for (const auto& [name, steps, from] : judged) {
            for (std::size_t j = 0; j < steps.jumpSeconds.size(); ++j) {
                if (steps.jumpSeconds[j] >= kSettleSeconds) {
                    std::fprintf(stderr, "%s: phase jump at %.3f s of the run: %+.1f samples\n",
                                 name, from + steps.jumpSeconds[j], steps.jumpSamples[j]);
                }
            }
            for (const auto& [at, ms] : steps.silences()) {
                if (at >= kSettleSeconds) {
                    std::fprintf(stderr, "%s: %d ms of silence at %.3f s of the run\n", name, ms,
                                 from + at);
                }
            }
            const std::string prefix = std::string(name) == "pw-record" ? "pw_record" : name;
            const auto settled = [&](const std::vector<double>& at) {
                return double(std::count_if(at.begin(), at.end(),
                                            [](double t) { return t >= kSettleSeconds; }));
            };
            state.counters[prefix + "_steps"] = double(steps.steps(kSettleSeconds, 1e9));
            state.counters[prefix + "_silent_ms"] = settled(steps.silentSeconds);
            state.counters[prefix + "_seconds"] =
                steps.windowsPpm.size() * 0.25;  // the recording's length, to a window
        }
        state.counters["joins"] = double(joinedAt.size());
        state.counters["stream_restarts"] = double(restarts);
        counters.report(state.counters);
    }
}
BENCHMARK(BM_RecorderJoins)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace vm
