#pragma once
// A PipeWire stream of the benchmark's own, on a server connection and thread loop of its own, as
// another program's would be: 32-bit float stereo, real-time processing. Its data thread is made
// real-time at its first call (a process's first connection alone gets that from the server), and
// each call reads the graph's clock before it hands the buffer on: the cycles the graph passed over
// are counted, and for an output stream the calls where the program's source would give nothing (a
// later call of a burst of catching up, or one at a position already served; GraphCycles.h), so
// that a source of the benchmark's shows where in the graph's order it was called.
#include "platform/audio/GraphCycles.h"

#include <pipewire/pipewire.h>
#include <pthread.h>
#include <sched.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace vm::bench {

class LoopStream {
public:
    LoopStream(const LoopStream&) = delete;
    LoopStream& operator=(const LoopStream&) = delete;
    virtual ~LoopStream() = default;

    // An output stream's calls where the program's source would withhold its period.
    std::atomic<std::uint64_t> callsAgain{0};
    std::atomic<std::uint64_t> cyclesMissed{0};
    // The shortest cycle the graph ran, in its frames (0 before the first).
    std::atomic<std::uint64_t> shortestCycle{0};

protected:
    // A stream named `name` with `properties` (taken), not yet connected.
    LoopStream(const char* name, pw_properties* properties) {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new(name, nullptr);
        pw_thread_loop_lock(loop_);
        pw_thread_loop_start(loop_);
        stream_ =
            pw_stream_new_simple(pw_thread_loop_get_loop(loop_), name, properties, &events(), this);
        pw_thread_loop_unlock(loop_);
    }
    // Connects it in `direction` at `rate`: the derived class's constructor calls it last, so that
    // no call reaches what it has not made yet.
    void connect(pw_direction direction, std::uint32_t rate, pw_stream_flags flags) {
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = rate;
        info.channels = 2;
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[] = {
            spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        output_ = direction == PW_DIRECTION_OUTPUT;
        pw_thread_loop_lock(loop_);
        pw_stream_connect(
            stream_, direction, PW_ID_ANY,
            pw_stream_flags(flags | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS), params,
            1);
        pw_thread_loop_unlock(loop_);
    }
    // Ends the stream and its loop: the derived class's destructor calls it first, so that no
    // call reaches what it is destroying.
    void close() {
        if (!loop_) {
            return;
        }
        pw_thread_loop_lock(loop_);
        pw_stream_destroy(stream_);
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        pw_thread_loop_destroy(loop_);
        loop_ = nullptr;
    }
    // On the data thread: the buffer to fill (a source) or read (a recorder).
    virtual void process(pw_buffer& buffer) = 0;
    pw_thread_loop* loop() const { return loop_; }

private:
    static const pw_stream_events& events() {
        static const pw_stream_events e = [] {
            pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.io_changed = [](void* data, std::uint32_t id, void* area, std::uint32_t) {
                if (id == SPA_IO_Position) {
                    static_cast<LoopStream*>(data)->position_.store(
                        static_cast<spa_io_position*>(area));
                }
            };
            events.process = [](void* data) { static_cast<LoopStream*>(data)->onProcess(); };
            return events;
        }();
        return e;
    }
    void onProcess() {
        if (!realTime_) {
            sched_param priority{};
            priority.sched_priority = 88;
            if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0) {
                std::fprintf(stderr, "a stream of the benchmark runs at normal priority\n");
            }
            realTime_ = true;
        }
        if (const spa_io_position* position = position_.load()) {
            const spa_io_clock& clock = position->clock;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const GraphCycles::Call call = cycles_.call(
                {clock.position, clock.duration, clock.rate.num, clock.rate.denom},
                std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec), output_);
            if (!call.served) {
                callsAgain.fetch_add(1);
            } else if (call.missedSeconds > 0) {
                cyclesMissed.fetch_add(1);
            }
            if (const std::uint64_t shortest = shortestCycle.load();
                shortest == 0 || clock.duration < shortest) {
                shortestCycle.store(clock.duration);
            }
        }
        if (pw_buffer* buffer = pw_stream_dequeue_buffer(stream_)) {
            process(*buffer);
            pw_stream_queue_buffer(stream_, buffer);
        }
    }

    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
    std::atomic<spa_io_position*> position_{nullptr};
    // The data thread's:
    bool realTime_ = false;
    bool output_ = false;
    GraphCycles cycles_;
};

}  // namespace vm::bench
