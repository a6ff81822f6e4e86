// The stream manager's receive path: the CPU that datagrams cost the program, every thread they
// touch counted (the process's CPU time), against a plain copy of the same bytes (the least any
// receive path does, since each datagram is copied once out of the socket's buffer).
// - DecodeAndRoute: a realistic mix (panadapter FFT packets, waterfall tiles, Opus audio and meter
//   packets) routed to handlers that do nothing;
// - DecodeRouteAndTakeIn: the same mix taken in by real panadapters and waterfalls, whose frames
//   and tiles reach views on their own queues;
// - FftFrameIntake / TileLineIntake: one 4096-bin spectrum frame in three packets, one 3072-bin
//   waterfall line in three tiles, each against the copy of its own bytes;
// - FftFrameIntoIdleProgram: one frame at a time through the stream socket on loopback into a
//   program whose queues are all idle, until the main thread has taken the frame, as a view
//   asks for it; its counter x_copy is the ratio to copying the frame's bytes, measured in the
//   same run.
// The times of the cases with manual time are CPU time, not wall time: the process's for the
// receive path, the calling thread's for the copies.
#include "CopyingViews.h"
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"
#include "radio/VitaManager.h"
#include "support/sim/SimVita.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace vm;
using bench::CopyingViews;

constexpr std::uint32_t kPanId = 0x40000000;
constexpr std::uint32_t kWaterfallId = 0x42000000;
constexpr std::uint32_t kOpusId = 0x04000008;

struct NoOpHandler : VitaStreamHandler, VitaManagerMeterUpdate {
    void streamHandler(const VITA& packet) override { benchmark::DoNotOptimize(packet.payload); }
    void updateMeter(int value) override { benchmark::DoNotOptimize(value); }
};

Bytes streamPacket(std::uint16_t classCode, std::uint32_t streamId, const std::string& payload) {
    return sim::encodeVita(sim::streamHeader(classCode, streamId), payload);
}

// Per ten packets: five FFT packets, one waterfall tile, three Opus packets, one meter packet.
std::vector<Bytes> packetMix(std::uint32_t frameIndex = 0) {
    sim::FftFrame fft;
    fft.bins.assign(506, 1200);  // a 1 KiB payload
    fft.frameIndex = frameIndex;
    sim::WaterfallTile tile;
    tile.width = 680;
    tile.height = 1;
    tile.timecode = frameIndex;
    tile.data.assign(680, 3000);
    std::vector<sim::MeterValue> meters;
    for (std::uint16_t m = 0; m < 40; ++m) {
        meters.push_back({m, static_cast<std::int16_t>(-12800 + m)});
    }
    const Bytes fftPacket = streamPacket(sim::kClassPanFft, kPanId, sim::fftPayload(fft));
    const Bytes opusPacket = streamPacket(sim::kClassOpus, kOpusId, Bytes(240, 'o'));
    return {
        fftPacket,  fftPacket,
        fftPacket,  fftPacket,
        fftPacket,  streamPacket(sim::kClassWaterfall, kWaterfallId, sim::waterfallPayload(tile)),
        opusPacket, opusPacket,
        opusPacket, streamPacket(sim::kClassMeter, sim::kMeterStreamId, sim::meterPayload(meters)),
    };
}

std::vector<Bytes> fftFramePackets() {
    std::vector<std::uint16_t> bins(4096);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        bins[i] = static_cast<std::uint16_t>(i % 900);
    }
    std::vector<Bytes> packets;
    for (const std::string& payload : sim::fftFramePayloads(bins, 1, 3)) {
        packets.push_back(streamPacket(sim::kClassPanFft, kPanId, payload));
    }
    return packets;
}

std::vector<Bytes> tileLinePackets() {
    sim::WaterfallTile line;
    line.height = 1;
    line.timecode = 1;
    line.data.assign(3072, 2500);
    line.width = 3072;
    std::vector<Bytes> packets;
    for (const std::string& payload : sim::waterfallLinePayloads(line, 3)) {
        packets.push_back(streamPacket(sim::kClassWaterfall, kWaterfallId, payload));
    }
    return packets;
}

std::int64_t bytesOf(const std::vector<Bytes>& packets) {
    std::int64_t bytes = 0;
    for (const Bytes& packet : packets) {
        bytes += static_cast<std::int64_t>(packet.size());
    }
    return bytes;
}

// A stream manager of a 3.3 radio whose tables hold `panafall` and `waterfall` for the display
// streams and no-op handlers for the rest.
struct Router {
    std::shared_ptr<NoOpHandler> handler = std::make_shared<NoOpHandler>();
    std::shared_ptr<VitaManager> manager = VitaManager::create("127.0.0.1");
    std::shared_ptr<Radio> radio;

    Router(std::shared_ptr<VitaStreamHandler> panafall,
           std::shared_ptr<VitaStreamHandler> waterfall) {
        auto record = std::make_shared<RadioInstance>();
        record->ipAddress = "127.0.0.1";
        record->fversion = 3.3;
        radio = Radio::createDetached(record, {}, "bench", 0);
        const auto tables = std::make_shared<VitaStreamTables>();
        tables->panafalls.insert(kPanId, panafall ? panafall : handler);
        tables->waterfalls.insert(kWaterfallId, waterfall ? waterfall : handler);
        tables->opusAudioStreamHandlers.insert(kOpusId, handler);
        for (int m = 0; m < 40; ++m) {
            tables->meters.insert(m, handler);
        }
        manager->handleRadio(radio);
        manager->setStreamTables(tables);
    }
};

// CPU seconds used so far by the whole process, or by the calling thread.
double processCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double threadCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs `packets` through the receive path, kBatch times per iteration, and waits until the
// views' queues and the main queue have done what the packets gave them. The iteration's time is
// the CPU that every thread of the process used meanwhile. The receive path decodes each
// datagram where it lies and copies out only what it hands on: the bins of FFT packets into the
// pan's batch and the values of each tile into a tile of its own. copy() frees each copy inside
// the clock and so reuses one warm buffer.
constexpr int kBatch = 8;

void receive(benchmark::State& state, Router& router, const std::vector<Bytes>& packets,
             const std::vector<DispatchQueuePtr>& viewQueues) {
    for (auto _ : state) {
        const double start = processCpu();
        for (int i = 0; i < kBatch; ++i) {
            for (const Bytes& packet : packets) {
                router.manager->receiveDatagram(packet);
            }
        }
        for (const auto& queue : viewQueues) {
            queue->sync([] {});
        }
        DispatchQueue::drainMain();  // the meter values
        state.SetIterationTime(processCpu() - start);
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * kBatch * packets.size()));
    state.SetBytesProcessed(state.iterations() * kBatch * bytesOf(packets));
}

void BM_DecodeAndRoute(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    Router router(nullptr, nullptr);
    receive(state, router, packetMix(), {});
    setLogSink({});
}
BENCHMARK(BM_DecodeAndRoute)->UseManualTime();

struct Displays {
    std::shared_ptr<CopyingViews> views = std::make_shared<CopyingViews>();
    std::shared_ptr<Panafall> pan = Panafall::create(nullptr, "0x40000000");
    std::shared_ptr<Waterfall> waterfall = Waterfall::create(nullptr, "0x42000000");
    Displays() {
        pan->setDelegate(views);
        waterfall->setDelegate(views);
    }
    std::vector<DispatchQueuePtr> queues() const {
        return {pan->runQueue(), waterfall->runQueue()};
    }
};

void BM_DecodeRouteAndTakeIn(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    Displays displays;
    Router router(displays.pan, displays.waterfall);
    receive(state, router, packetMix(), displays.queues());
    setLogSink({});
}
BENCHMARK(BM_DecodeRouteAndTakeIn)->UseManualTime();

void BM_FftFrameIntake(benchmark::State& state) {
    Displays displays;
    Router router(displays.pan, displays.waterfall);
    receive(state, router, fftFramePackets(), displays.queues());
}
BENCHMARK(BM_FftFrameIntake)->UseManualTime();

// Copies each of `packets` `times` times, freeing each copy at once (so one warm buffer serves).
void copyPackets(const std::vector<Bytes>& packets, int times) {
    for (int i = 0; i < times; ++i) {
        for (const Bytes& packet : packets) {
            auto copied = std::make_shared<Bytes>(packet);
            benchmark::DoNotOptimize(copied->data());
        }
    }
}

// A view that does what the program's panadapter view does with a batch of packets: copies the
// bins under a lock and asks the main thread, once, to take the frame.
struct MainThreadView : PanafallData, std::enable_shared_from_this<MainThreadView> {
    void fftFrame(const PanafallFFTFrame& frame) override {
        {
            std::lock_guard lock(mutex);
            std::copy(frame.bins, frame.bins + frame.numBins,
                      bins.begin() + frame.startBinIndex % 8192);
        }
        packets.fetch_add(1);
        if (!asked.exchange(true)) {
            DispatchQueue::main()->async([weak = weak_from_this()] {
                if (const auto self = weak.lock()) {
                    self->asked = false;
                    self->taken = self->packets.load();
                }
            });
        }
    }
    std::mutex mutex;
    std::vector<std::uint16_t> bins = std::vector<std::uint16_t>(32768);
    std::atomic<std::uint64_t> packets{0};
    std::atomic<bool> asked{false};
    std::uint64_t taken = 0;  // packets the main thread had when it took the frame
};

void BM_FftFrameIntoIdleProgram(benchmark::State& state) {
    const auto view = std::make_shared<MainThreadView>();
    const auto pan = Panafall::create(nullptr, "0x40000000");
    pan->setDelegate(view);
    Router router(pan, nullptr);
    const auto packets = fftFramePackets();
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(router.manager->vitaPort()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto sendFrame = [&] {
        for (const Bytes& packet : packets) {
            ::sendto(sender, packet.data(), packet.size(), 0, reinterpret_cast<::sockaddr*>(&to),
                     sizeof to);
        }
    };
    // Until the queues the frame passes through have finished with it: the barriers run on this
    // (the main) thread once each queue is free, so the program's threads do nothing for them.
    const auto queuesDone = [&] {
        router.manager->vitaRunQueue()->sync([] {});
        pan->runQueue()->sync([] {});
    };
    // A warm-up frame: the sockets, queues and threads made and running.
    sendFrame();
    runMainUntil([&] { return view->taken == packets.size(); }, std::chrono::seconds(30));
    queuesDone();
    double programSeconds = 0;
    double copySeconds = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        // The program's queues are idle before the frame (the last iteration waited for them), as
        // between the radio's frames.
        const std::uint64_t wanted = view->packets.load() + packets.size();
        const double start = processCpu();
        const double sending = threadCpu();
        sendFrame();
        const double sent = threadCpu();
        if (!runMainUntil([&] { return view->taken >= wanted; }, std::chrono::seconds(30))) {
            state.SkipWithError("the frame did not reach the main thread within 30 s");
            break;
        }
        // While the main thread copies and then waits for the queues, the other threads finish
        // with the frame; the main thread's own CPU from here on is the bench's, not the program's.
        const double taken = threadCpu();
        copyPackets(packets, 1000);
        const double copied = threadCpu();
        copySeconds += (copied - taken) / 1000;
        queuesDone();
        const double benchOwn = threadCpu() - taken + (sent - sending);  // the radio's sending too
        const double program = processCpu() - start - benchOwn;
        state.SetIterationTime(program);
        programSeconds += program;
        ++frames;
    }
    ::close(sender);
    if (frames > 0) {
        state.counters["copy_us"] = copySeconds / double(frames) * 1e6;
        state.counters["x_copy"] = programSeconds / copySeconds;
    }
    state.SetBytesProcessed(state.iterations() * bytesOf(packets));
}
BENCHMARK(BM_FftFrameIntoIdleProgram)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TileLineIntake(benchmark::State& state) {
    Displays displays;
    Router router(displays.pan, displays.waterfall);
    receive(state, router, tileLinePackets(), displays.queues());
}
BENCHMARK(BM_TileLineIntake)->UseManualTime();

// The copy is the calling thread's work alone: its time is that thread's CPU time.
void copy(benchmark::State& state, const std::vector<Bytes>& packets) {
    for (auto _ : state) {
        const double start = threadCpu();
        copyPackets(packets, kBatch);
        state.SetIterationTime(threadCpu() - start);
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * kBatch * packets.size()));
    state.SetBytesProcessed(state.iterations() * kBatch * bytesOf(packets));
}

void BM_PlainCopy(benchmark::State& state) { copy(state, packetMix()); }
BENCHMARK(BM_PlainCopy)->UseManualTime();
void BM_FftFrameCopy(benchmark::State& state) { copy(state, fftFramePackets()); }
BENCHMARK(BM_FftFrameCopy)->UseManualTime();
void BM_TileLineCopy(benchmark::State& state) { copy(state, tileLinePackets()); }
BENCHMARK(BM_TileLineCopy)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
