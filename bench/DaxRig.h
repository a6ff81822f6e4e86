#pragma once
// The DAX receive path on a PipeWire server of the benchmark's own, as the DAX benchmarks share it:
// the simulated radio's DAX channel 1 reaches the source "velmorasdr_dax_rx_1" through the stream
// object and its DaxReceiveFeed, and a recorder of the benchmark's own (a PipeWire capture stream
// linked to the source) takes it.
#include "audio/AudioSessionSupport.h"
#include "audio/DAXAudio.h"
#include "audio/DaxReceiveFeed.h"
#include "audio/DaxTransmitFeed.h"
#include "objects/Slice.h"
#include "platform/audio/PipeWireServer.h"
#include "platform/core/NotificationCenter.h"
#include "support/pipewire/PrivatePipeWire.h"
#include "support/sim/SimLines.h"

#include "LoopStream.h"
#include "SourceTap.h"

#include <benchmark/benchmark.h>
#include <pipewire/pipewire.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vm::bench {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The graph's period the recorder asks for: VM_DAX_BENCH_QUANTUM frames at 48 kHz (1024 by
// default, the server's own; a decoder that wants little latency asks for 256 or 512).
inline const std::string& latency() {
    static const std::string value = [] {
        const char* quantum = std::getenv("VM_DAX_BENCH_QUANTUM");
        return std::string(quantum ? quantum : "1024") + "/48000";
    }();
    return value;
}

// A capture stream linked to the source: when the first sample of each mark (a run of samples
// above 0.7, which the channels' tones never reach) came, as its process callback's time plus the
// mark's place in the callback's buffer. From keep() on it also keeps the left channel of what it
// takes, and each callback's time with the count kept before it, so that a place in what it kept
// has a time on the machine's clock whatever cycles the graph passed over.
class MarkRecorder : public LoopStream {
public:
    explicit MarkRecorder(const std::string& target)
        : LoopStream("bench-recorder",
                     pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                       PW_KEY_TARGET_OBJECT, target.c_str(), PW_KEY_NODE_LATENCY,
                                       latency().c_str(), nullptr)) {
        connect(PW_DIRECTION_INPUT, 48000, PW_STREAM_FLAG_AUTOCONNECT);
    }
    ~MarkRecorder() override { close(); }
    std::atomic<Clock::rep> lastMark{0};
    std::atomic<std::uint64_t> frames{0};
    // From keep() on, the left channel of what it takes, up to the size given.
    void keep(std::size_t samples) {
        Hold hold(busy_);
        kept_.assign(samples, 0.0f);
        keptCount_.store(0);
        calls_.assign(samples / 64 + 16, {});
        callCount_ = 0;
    }
    std::vector<float> kept() {
        Hold hold(busy_);
        std::vector<float> taken(kept_.begin(), kept_.begin() + std::ptrdiff_t(keptCount_.load()));
        timeline_.assign(calls_.begin(), calls_.begin() + std::ptrdiff_t(callCount_));
        kept_.clear();
        keptCount_.store(0);
        return taken;
    }
    // After kept(): the time of the kept sample `at`, on the machine's clock.
    Clock::time_point timeOf(std::size_t at) const {
        const auto after = std::upper_bound(
            timeline_.begin(), timeline_.end(), at,
            [](std::size_t wanted, const Call& call) { return wanted < call.keptBefore; });
        if (after == timeline_.begin()) {
            return {};
        }
        const Call& call = *std::prev(after);
        return Clock::time_point(Clock::duration(call.at)) +
               std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(double(at - call.keptBefore) / 48000));
    }

private:
    struct Call {
        Clock::rep at = 0;
        std::size_t keptBefore = 0;
    };
    void process(pw_buffer& buffer) override {
        const spa_data& d = buffer.buffer->datas[0];
        if (!d.data || !d.chunk) {
            return;
        }
        const auto now = Clock::now();
        const auto* samples =
            reinterpret_cast<const float*>(static_cast<const char*>(d.data) + d.chunk->offset);
        const std::uint32_t count = d.chunk->size / 4;
        for (std::uint32_t i = 0; i + 1 < count; i += 2) {
            const bool marked = samples[i] > 0.7f;
            if (marked && !inMark_) {
                lastMark.store((now + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(double(i / 2) / 48000)))
                                   .time_since_epoch()
                                   .count());
            }
            inMark_ = marked;
        }
        // The caller holds what is kept only for a moment: this call keeps nothing then.
        if (!busy_.test_and_set(std::memory_order_acquire)) {
            std::size_t at = keptCount_.load();
            if (callCount_ < calls_.size() && at < kept_.size()) {
                calls_[callCount_++] = {now.time_since_epoch().count(), at};
            }
            for (std::uint32_t i = 0; i + 1 < count && at < kept_.size(); i += 2) {
                kept_[at++] = samples[i];
            }
            keptCount_.store(at);
            busy_.clear(std::memory_order_release);
        }
        frames.fetch_add(count / 2);
    }

    // Held by the data thread while it keeps a call, by the caller while it reads or resets.
    struct Hold {
        explicit Hold(std::atomic_flag& flag) : flag_(flag) {
            while (flag_.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Hold() { flag_.clear(std::memory_order_release); }
        std::atomic_flag& flag_;
    };
    std::atomic_flag busy_;
    std::vector<float> kept_;
    std::atomic<std::size_t> keptCount_{0};
    // Under busy_.
    std::vector<Call> calls_;
    std::size_t callCount_ = 0;
    bool inMark_ = false;         // the data thread's
    std::vector<Call> timeline_;  // the caller's, from kept()
};

// The radio session, its DAX channel 1 and the source, on the benchmark's own server.
struct DaxRig {
    // With `tapSeconds`, room to keep that long of what the source gives the server.
    explicit DaxRig(double tapSeconds = 0)
        : tap(std::make_shared<bench::SourceTap>(
              feed, std::size_t(tapSeconds * DAXAudio::kSampleRate))) {}
    test::PrivatePipeWire server{std::filesystem::path(std::getenv("HOME")) / "pipewire"};
    std::unique_ptr<test::AudioSession> session;
    std::shared_ptr<DAXAudio> stream;
    std::shared_ptr<DaxReceiveFeed> feed = std::make_shared<DaxReceiveFeed>(DAXAudio::kSampleRate);
    std::shared_ptr<bench::SourceTap> tap;
    std::shared_ptr<PipeWireServer> client;
    std::shared_ptr<SoundDevice> source;
    std::unique_ptr<MarkRecorder> recorder;
    std::string error;

    // `first`, when given, runs once the server is up, before the source is published: a node made
    // there comes before the source in the graph's order.
    bool start(const std::function<void()>& first = {}) {
        floorTheQuantum();
        if (!server.start()) {
            error = server.error();
            return false;
        }
        session = std::make_unique<test::AudioSession>(true);
        session->sim->answerDaxCommands();
        // The radio is hardware of its own, its packets paced by its own clock whatever the
        // desktop does: the simulated one shares the benchmark's cores, and at normal priority a
        // busy moment (programs starting, the session manager linking them) made its packets late
        // by more than the feed's cushion, which the recordings heard as the radio's gap.
        if (!session->sim->makeDaxRealTime(50)) {
            std::fprintf(stderr, "the simulated radio's DAX thread runs at normal priority\n");
        }
        EventSubscription created = session->radio->events().daxStreamCreated.subscribe(
            [this](const std::shared_ptr<DAXAudio>& made) { stream = made; });
        DAXAudio::create(session->radio, 1);
        const bool made = test::waitFor([&] { return stream && stream->daxChannel(); });
        created.cancel();
        if (!made) {
            error = "the DAX stream was not made";
            return false;
        }
        stream->setDelegate(std::weak_ptr<DaxAudioStreamHandler>(feed));
        if (first) {
            first();
        }
        client = PipeWireServer::start("velmoraSDR bench");
        source = client->publishSource(
            {"velmorasdr_dax_rx_1", "velmoraSDR DAX 1", DAXAudio::kSampleRate, 2, 1}, tap);
        if (!test::PrivatePipeWire::waitUntil([] {
                return test::PrivatePipeWire::run({"pw-link", "-o"})
                           .text.find("velmorasdr_dax_rx_1:capture_FL") != std::string::npos;
            })) {
            error = "the source got no ports";
            return false;
        }
        recorder = std::make_unique<MarkRecorder>("velmorasdr_dax_rx_1");
        if (!test::waitFor([&] { return recorder->frames.load() > 48000; }, 20s)) {
            error = "the recorder took nothing";
            return false;
        }
        return true;
    }
    // The transmit side, after start(): slice 0 on DAX channel 1 transmits, the radio's transmit
    // audio comes from DAX, and the sink "velmorasdr_dax_tx" hands what is played into it to
    // channel 1's stream while the radio is keyed (`transmitSettings().setTxState` of the radio).
    std::shared_ptr<DaxTransmitFeed> transmit = std::make_shared<DaxTransmitFeed>();
    std::shared_ptr<SoundDevice> sink;
    bool startTransmit() {
        auto& sim = *session->sim;
        const auto& radio = session->radio;
        if (!sim.sendStatus(sim::sliceStatus(0, "in_use=1 tx=1")) ||
            !test::waitFor([&] { return radio->sliceAt(0) != nullptr; })) {
            error = "no slice 0";
            return false;
        }
        radio->sliceAt(0)->setSliceDax(1);
        if (!test::waitFor([&] { return stream->slice() && stream->txStreamId(); })) {
            error = "the DAX stream has no slice";
            return false;
        }
        test::mainQueueBarrier();
        stream->setTransmitEnabled(true);
        transmit->setStream(stream);
        transmit->setRadio(radio);
        if (!sim.waitForCommand("dax audio set 1 tx=1") || !sim.sendStatus("transmit dax=1") ||
            !test::waitFor([&] { return radio->txDaxEnabled() == Number(1); })) {
            error = "the radio's transmit source is not DAX";
            return false;
        }
        sink = client->publishSink(
            {"velmorasdr_dax_tx", "velmoraSDR DAX TX", DAXAudio::kSampleRate, 2, 1}, transmit);
        if (!test::PrivatePipeWire::waitUntil([] {
                return test::PrivatePipeWire::run({"pw-link", "-i"})
                           .text.find("velmorasdr_dax_tx:playback_FL") != std::string::npos;
            })) {
            error = "the sink got no ports";
            return false;
        }
        return true;
    }
    // VM_DAX_BENCH_MIN_QUANTUM=<frames>: the server's graph never runs a shorter cycle, whatever a
    // client asks for, as the user's drop-in of the desktop's server sets it
    // (~/.config/pipewire/pipewire.conf.d/, "default.clock.min-quantum"); the server then starts
    // with it.
    static void floorTheQuantum() {
        const char* frames = std::getenv("VM_DAX_BENCH_MIN_QUANTUM");
        if (!frames) {
            return;
        }
        const auto folder =
            std::filesystem::path(std::getenv("HOME")) / ".config/pipewire" / "pipewire.conf.d";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "min-quantum.conf")
            << "context.properties = { default.clock.min-quantum = " << std::atoi(frames) << " }\n";
        std::fprintf(stderr, "the graph's cycle at least %d frames\n", std::atoi(frames));
    }
    // Drains the main queue (the streams' statistics land there) for `time`.
    static void pass(Clock::duration time) {
        const auto until = Clock::now() + time;
        test::waitFor([&] { return Clock::now() >= until; },
                      std::chrono::duration_cast<std::chrono::milliseconds>(time) + 1s);
    }
};

// A benchmark's counters over several runs: summed, or the furthest of them.
struct RunTotals {
    benchmark::UserCounters& counters;
    void add(const std::string& name, double value) {
        counters[name] = counters[name].value + value;
    }
    void most(const std::string& name, double value) {
        counters[name] = std::max(counters[name].value, value);
    }
};

// Where the feed's frames went, as the feed and the benchmark's capture stream count them; the
// difference of two, and the counters BM_ToneSteps and BM_Psk31Fldigi report.
struct FeedCounters {
    std::uint64_t skips = 0;
    std::uint64_t cuts = 0;
    std::uint64_t framesCut = 0;
    std::uint64_t shortPeriods = 0;
    std::uint64_t serverStalls = 0;
    std::uint64_t serverFramesMissed = 0;
    std::uint64_t periodsWithheld = 0;
    std::uint64_t captureCyclesMissed = 0;

    static FeedCounters of(const DaxRig& rig) {
        return {rig.feed->skips(),           rig.feed->cuts(),
                rig.feed->framesCut(),       rig.feed->shortPeriods(),
                rig.feed->serverStalls(),    rig.feed->serverFramesMissed(),
                rig.feed->periodsWithheld(), rig.recorder->cyclesMissed.load()};
    }
    FeedCounters since(const FeedCounters& before) const {
        return {skips - before.skips,
                cuts - before.cuts,
                framesCut - before.framesCut,
                shortPeriods - before.shortPeriods,
                serverStalls - before.serverStalls,
                serverFramesMissed - before.serverFramesMissed,
                periodsWithheld - before.periodsWithheld,
                captureCyclesMissed - before.captureCyclesMissed};
    }
    void report(benchmark::UserCounters& counters) const {
        counters["short_periods"] = double(shortPeriods);
        counters["skips"] = double(skips);
        counters["cuts"] = double(cuts);
        counters["cut_ms"] = double(framesCut) / 24.0;
        counters["server_stalls"] = double(serverStalls);
        counters["server_missed_ms"] = double(serverFramesMissed) / 24.0;
        counters["periods_withheld"] = double(periodsWithheld);
        counters["capture_cycles_missed"] = double(captureCyclesMissed);
    }
};

// What the transmit feed counted, the difference of two, and as a line and benchmark counters.
struct TransmitCounters {
    std::uint64_t read = 0;
    std::uint64_t sent = 0;
    std::uint64_t dropped = 0;
    std::uint64_t notSent = 0;
    std::uint64_t underruns = 0;
    std::uint64_t serverStalls = 0;
    std::uint64_t serverFramesMissed = 0;

    static TransmitCounters of(const DaxRig& rig) {
        const auto& feed = *rig.transmit;
        return {feed.framesRead(),        feed.framesSent(), feed.framesDropped(),
                feed.framesNotSent(),     feed.underruns(),  feed.serverStalls(),
                feed.serverFramesMissed()};
    }
    TransmitCounters since(const TransmitCounters& before) const {
        return {read - before.read,
                sent - before.sent,
                dropped - before.dropped,
                notSent - before.notSent,
                underruns - before.underruns,
                serverStalls - before.serverStalls,
                serverFramesMissed - before.serverFramesMissed};
    }
    std::string line(const DaxRig& rig) const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "read %llu, sent %llu, dropped %llu, not sent %llu, underruns %llu, the "
                      "graph passed over the sink %llu times (%.1f ms); cushion %.1f ms",
                      (unsigned long long)read, (unsigned long long)sent,
                      (unsigned long long)dropped, (unsigned long long)notSent,
                      (unsigned long long)underruns, (unsigned long long)serverStalls,
                      double(serverFramesMissed) / 24.0,
                      double(rig.transmit->cushionFrames()) / 24.0);
        return text;
    }
    void report(benchmark::UserCounters& counters) const {
        counters["tx_frames_read"] = double(read);
        counters["tx_frames_sent"] = double(sent);
        counters["tx_frames_dropped"] = double(dropped);
        counters["tx_frames_not_sent"] = double(notSent);
        counters["tx_underruns"] = double(underruns);
        counters["tx_server_stalls"] = double(serverStalls);
        counters["tx_server_missed_ms"] = double(serverFramesMissed) / 24.0;
    }
};

// Up to `samples` of a sound file's first channel.
inline std::vector<float> readSamples(const std::filesystem::path& path, std::size_t samples) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file || info.channels < 1) {
        return {};
    }
    const auto channels = std::size_t(info.channels);
    std::vector<float> frames(samples * channels);
    frames.resize(std::size_t(sf_readf_float(file, frames.data(), sf_count_t(samples))) * channels);
    sf_close(file);
    std::vector<float> first(frames.size() / channels);
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i] = frames[i * channels];
    }
    return first;
}

}  // namespace vm::bench
