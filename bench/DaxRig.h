#pragma once
// The DAX receive path on a PipeWire server of the benchmark's own, as the DAX benchmarks share it:
// the simulated radio's DAX channel 1 reaches the source "velmorasdr_dax_rx_1" through the stream
// object and its DaxReceiveFeed, and a recorder of the benchmark's own (a PipeWire capture stream
// linked to the source) takes it.
#include "audio/AudioSessionSupport.h"
#include "audio/DAXAudio.h"
#include "audio/DaxReceiveFeed.h"
#include "platform/audio/PipeWireServer.h"
#include "platform/core/NotificationCenter.h"
#include "support/pipewire/PrivatePipeWire.h"

#include "SourceTap.h"

#include <benchmark/benchmark.h>
#include <pipewire/pipewire.h>
#include <pthread.h>
#include <sched.h>
#include <sndfile.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A capture stream linked to the source: the time of each process callback that holds a mark.
class MarkRecorder {
public:
    explicit MarkRecorder(const std::string& target) {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("bench-recorder", nullptr);
        pw_thread_loop_lock(loop_);
        pw_thread_loop_start(loop_);
        stream_ = pw_stream_new_simple(
            pw_thread_loop_get_loop(loop_), "bench-recorder",
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                              PW_KEY_TARGET_OBJECT, target.c_str(), PW_KEY_NODE_LATENCY,
                              latency().c_str(), nullptr),
            &events(), this);
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = 48000;
        info.channels = 2;
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[] = {
            spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY,
                          pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                          PW_STREAM_FLAG_RT_PROCESS),
                          params, 1);
        pw_thread_loop_unlock(loop_);
    }
    ~MarkRecorder() {
        pw_thread_loop_lock(loop_);
        pw_stream_destroy(stream_);
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        pw_thread_loop_destroy(loop_);
    }
    std::atomic<Clock::rep> lastMark{0};
    std::atomic<std::uint64_t> frames{0};
    // Times the graph's position moved on by more than a cycle between two process callbacks.
    std::atomic<std::uint64_t> cyclesMissed{0};
    // The shortest cycle the graph ran, in frames (0 before the first).
    std::atomic<std::uint64_t> shortestCycle{0};
    // From keep() on, the left channel of what it takes, up to the size given.
    void keep(std::size_t samples) {
        pw_thread_loop_lock(loop_);
        kept_.assign(samples, 0.0f);
        keptCount_.store(0);
        pw_thread_loop_unlock(loop_);
    }
    std::vector<float> kept() {
        pw_thread_loop_lock(loop_);
        std::vector<float> taken(kept_.begin(), kept_.begin() + std::ptrdiff_t(keptCount_.load()));
        kept_.clear();
        keptCount_.store(0);
        pw_thread_loop_unlock(loop_);
        return taken;
    }

private:
    static const pw_stream_events& events() {
        static const pw_stream_events e = [] {
            pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.io_changed = [](void* data, std::uint32_t id, void* area, std::uint32_t) {
                if (id == SPA_IO_Position) {
                    static_cast<MarkRecorder*>(data)->position_.store(
                        static_cast<spa_io_position*>(area));
                }
            };
            events.process = [](void* data) {
                auto* self = static_cast<MarkRecorder*>(data);
                // Only the process's first server connection has its data thread made real-time:
                // this one, the program's, does not.
                if (!self->realTime_) {
                    sched_param priority{};
                    priority.sched_priority = 88;
                    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0) {
                        std::fprintf(stderr, "the capture stream runs at normal priority\n");
                    }
                    self->realTime_ = true;
                }
                if (const spa_io_position* position = self->position_.load()) {
                    const std::uint64_t at = position->clock.position;
                    if (self->lastPosition_ != 0 &&
                        at > self->lastPosition_ + self->lastDuration_) {
                        self->cyclesMissed.fetch_add(1);
                    }
                    self->lastPosition_ = at;
                    self->lastDuration_ = position->clock.duration;
                    const std::uint64_t shortest = self->shortestCycle.load();
                    if (shortest == 0 || self->lastDuration_ < shortest) {
                        self->shortestCycle.store(self->lastDuration_);
                    }
                }
                pw_buffer* b = pw_stream_dequeue_buffer(self->stream_);
                if (!b) {
                    return;
                }
                const spa_data& d = b->buffer->datas[0];
                if (d.data && d.chunk) {
                    const auto* samples = reinterpret_cast<const float*>(
                        static_cast<const char*>(d.data) + d.chunk->offset);
                    const std::uint32_t count = d.chunk->size / 4;
                    bool marked = false;
                    for (std::uint32_t i = 0; i < count && !marked; ++i) {
                        marked = samples[i] > 0.7f;
                    }
                    if (marked) {
                        self->lastMark.store(Clock::now().time_since_epoch().count());
                    }
                    std::size_t at = self->keptCount_.load();
                    for (std::uint32_t i = 0; i + 1 < count && at < self->kept_.size(); i += 2) {
                        self->kept_[at++] = samples[i];
                    }
                    self->keptCount_.store(at);
                    self->frames.fetch_add(count / 2);
                }
                pw_stream_queue_buffer(self->stream_, b);
            };
            return events;
        }();
        return e;
    }
    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
    std::atomic<spa_io_position*> position_{nullptr};
    bool realTime_ = false;           // the process callback's
    std::uint64_t lastPosition_ = 0;  // the process callback's
    std::uint64_t lastDuration_ = 0;
    std::vector<float> kept_;
    std::atomic<std::size_t> keptCount_{0};
};

// The radio session, its DAX channel 1 and the source, on the benchmark's own server.
struct DaxRig {
    // With `tapSeconds`, room to keep that long of what the source gives the server.
    explicit DaxRig(double tapSeconds = 0)
        : tap(std::make_shared<bench::SourceTap>(
              feed, std::size_t(tapSeconds * DAXAudio::kSampleRate), DaxReceiveFeed::kChannels)) {}
    test::PrivatePipeWire server{std::filesystem::path(std::getenv("HOME")) / "pipewire"};
    std::unique_ptr<test::AudioSession> session;
    std::shared_ptr<DAXAudio> stream;
    std::shared_ptr<DaxReceiveFeed> feed = std::make_shared<DaxReceiveFeed>(DAXAudio::kSampleRate);
    std::shared_ptr<bench::SourceTap> tap;
    std::shared_ptr<PipeWireServer> client;
    std::shared_ptr<SoundDevice> source;
    std::unique_ptr<MarkRecorder> recorder;
    std::string error;

    bool start() {
        floorTheQuantum();
        if (!server.start()) {
            error = server.error();
            return false;
        }
        session = std::make_unique<test::AudioSession>(true);
        session->sim->answerDaxCommands();
        const auto token = NotificationCenter::defaultCenter().addObserver(
            "AudioStreamCreated", [this](const Notification& n) {
                stream = std::static_pointer_cast<DAXAudio>(n.object);
            });
        DAXAudio::create(session->radio, 1);
        const bool made = test::waitFor([&] { return stream && stream->daxChannel(); });
        NotificationCenter::defaultCenter().removeObserver(token);
        if (!made) {
            error = "the DAX stream was not made";
            return false;
        }
        stream->setDelegate(std::weak_ptr<DaxAudioStreamHandler>(feed));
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

// Where the feed's frames went, as the feed and the benchmark's capture stream count them; the
// difference of two, and the counters BM_ToneSteps and BM_Psk31Fldigi report.
struct FeedCounters {
    std::uint64_t skips = 0;
    std::uint64_t shortPeriods = 0;
    std::uint64_t serverStalls = 0;
    std::uint64_t serverFramesMissed = 0;
    std::uint64_t periodsGivenAgain = 0;
    std::uint64_t captureCyclesMissed = 0;

    static FeedCounters of(const DaxRig& rig) {
        return {rig.feed->skips(),
                rig.feed->shortPeriods(),
                rig.feed->serverStalls(),
                rig.feed->serverFramesMissed(),
                rig.feed->periodsGivenAgain(),
                rig.recorder->cyclesMissed.load()};
    }
    FeedCounters since(const FeedCounters& before) const {
        return {skips - before.skips,
                shortPeriods - before.shortPeriods,
                serverStalls - before.serverStalls,
                serverFramesMissed - before.serverFramesMissed,
                periodsGivenAgain - before.periodsGivenAgain,
                captureCyclesMissed - before.captureCyclesMissed};
    }
    void report(benchmark::UserCounters& counters) const {
        counters["short_periods"] = double(shortPeriods);
        counters["skips"] = double(skips);
        counters["server_stalls"] = double(serverStalls);
        counters["server_missed_ms"] = double(serverFramesMissed) / 24.0;
        counters["periods_given_again"] = double(periodsGivenAgain);
        counters["capture_cycles_missed"] = double(captureCyclesMissed);
    }
};

// Up to `samples` of a sound file's first channel (the recordings here are mono).
inline std::vector<float> readSamples(const std::filesystem::path& path, std::size_t samples) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> read(samples);
    if (!file) {
        return {};
    }
    read.resize(std::size_t(sf_readf_float(file, read.data(), sf_count_t(read.size()))));
    sf_close(file);
    return read;
}

}  // namespace vm::bench
