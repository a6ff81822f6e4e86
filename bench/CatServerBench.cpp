// The CAT server's answer time as a program meets it: 10,000 round trips from one client over
// loopback, "F" (tune the active slice) and "f" (read it back) in turn, while the simulated radio
// streams four panadapters with their waterfalls (25 frames a second each, 4096-bin spectra in
// three packets and 1024-bin waterfall lines in two tiles) into the session, and the main thread
// runs the main queue as the application's would. Reports the median and 99th percentile of the
// time from a command leaving the client to its whole answer arriving, for each command and for
// both together. One iteration: the figures are the counters, not the iteration time.
#include "CopyingViews.h"
#include "Percentile.h"
#include "app/control/CatServer.h"
#include "cat/CatRig.h"
#include "cat/CatTestClient.h"
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "platform/core/Log.h"
#include "radio/RadioPanSliceCommands.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace vm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bench::CopyingViews;
using bench::percentile;

constexpr int kRoundTrips = 10000;
constexpr int kPans = 4;

// The session's four panadapters, each with views on both streams.
bool requestPans(test::CatRig& rig, std::vector<std::shared_ptr<CopyingViews>>& views) {
    for (std::uint32_t n = 0; n < kPans; ++n) {
        rig.sim->scriptPanafallCreate(0x40000000 + n, 0x42000000 + n);
        if (!rig.radio->panSlices().cmdNewPanafall(1024, 400) || !test::waitFor([&] {
                return rig.radio->panafalls()->with([](const auto& p) { return p.size(); }) ==
                       n + 1;
            })) {
            return false;
        }
    }
    rig.radio->panafalls()->with([&](const auto& byId) {
        for (const auto& [id, pan] : byId) {
            auto view = std::make_shared<CopyingViews>();
            pan->setDelegate(view);
            pan->waterfall()->setDelegate(view);
            views.push_back(view);
        }
    });
    return views.size() == kPans;
}

void BM_CatRoundTrips(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    for (auto _ : state) {
        test::CatRig rig;
        std::vector<std::shared_ptr<CopyingViews>> views;
        if (!rig.start() || !rig.reportSlices() || !rig.sim->waitForStreamDestination() ||
            !requestPans(rig, views)) {
            state.SkipWithError("the session did not start");
            rig.stop();
            return;
        }
        const auto server = CatServer::create(rig.station, {});
        if (!server->start("127.0.0.1", 0)) {
            state.SkipWithError("the server did not listen");
            rig.stop();
            return;
        }

        std::atomic<bool> streaming{true};
        std::thread radio([&] {
            const std::vector<std::uint16_t> spectrum(4096, 1800);
            sim::WaterfallTile line;
            line.width = 1024;
            line.height = 1;
            line.data.assign(1024, 3000);
            auto next = Clock::now();
            for (std::uint32_t frame = 0; streaming; ++frame) {
                for (std::uint32_t n = 0; n < kPans; ++n) {
                    rig.sim->sendFftFrame(0x40000000 + n, spectrum, frame, 3);
                    line.timecode = frame;
                    rig.sim->sendWaterfallLine(0x42000000 + n, line, 2);
                }
                next += 40ms;
                std::this_thread::sleep_until(next);
            }
        });

        std::vector<double> tune, read, all;
        std::atomic<bool> finished{false};
        std::string failure;
        std::thread program([&] {
            test::CatTestClient client(server->port());
            for (int i = 0; i < kRoundTrips && failure.empty(); ++i) {
                const bool set = i % 2 == 0;
                const std::string line =
                    set ? "F " + std::to_string(14070000 + (i % 1000) * 10) : std::string("f");
                const auto sent = Clock::now();
                const auto answer = client.ask(line);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (!answer || (set && *answer != "RPRT 0\n")) {
                    failure = "no answer to " + line;
                }
                (set ? tune : read).push_back(ms);
                all.push_back(ms);
            }
            finished = true;
        });
        test::waitFor([&] { return finished.load(); }, 10min);
        program.join();
        streaming = false;
        radio.join();
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
        }
        std::uint64_t packets = 0;
        for (const auto& view : views) {
            packets += view->packets.load();
        }
        state.counters["round_trips"] = double(all.size());
        state.counters["fft_packets_taken_in"] = double(packets);
        state.counters["median_ms"] = percentile(all, 0.5);
        state.counters["p99_ms"] = percentile(all, 0.99);
        state.counters["F_median_ms"] = percentile(tune, 0.5);
        state.counters["F_p99_ms"] = percentile(tune, 0.99);
        state.counters["f_median_ms"] = percentile(read, 0.5);
        state.counters["f_p99_ms"] = percentile(read, 0.99);
        server->stop();
        rig.stop();
    }
    setLogSink({});
}
BENCHMARK(BM_CatRoundTrips)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vm

BENCHMARK_MAIN();
