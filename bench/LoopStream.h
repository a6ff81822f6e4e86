#pragma once
// A PipeWire stream of the benchmark's own, on a server connection and thread loop of its own, as
// another program's would be: 32-bit float stereo, real-time processing. Its data thread is made
// real-time at its first call (a process's first connection alone gets that from the server), and
// each call reads the graph's position before it hands the buffer on: the calls at a position
// already served and the cycles the graph passed over are counted.
#include <pipewire/pipewire.h>
#include <pthread.h>
#include <sched.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace vm::bench {

class LoopStream {
public:
    LoopStream(const LoopStream&) = delete;
    LoopStream& operator=(const LoopStream&) = delete;
    virtual ~LoopStream() = default;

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
            const std::uint64_t at = position->clock.position;
            if (served_ && at == lastPosition_) {
                callsAgain.fetch_add(1);
            } else if (served_ && at > lastPosition_ + lastDuration_) {
                cyclesMissed.fetch_add(1);
            }
            served_ = true;
            lastPosition_ = at;
            lastDuration_ = position->clock.duration;
            if (const std::uint64_t shortest = shortestCycle.load();
                shortest == 0 || lastDuration_ < shortest) {
                shortestCycle.store(lastDuration_);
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
    bool served_ = false;
    std::uint64_t lastPosition_ = 0;
    std::uint64_t lastDuration_ = 0;
};

}  // namespace vm::bench
