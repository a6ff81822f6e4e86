/*
 * Creates, connects and runs the PipeWire stream node behind one published device. make builds the
 * node from the spec and chooses the source or sink event table by whether a source feed is set,
 * then offers a single 32-bit float format at the spec's rate and channel count. Each real-time
 * process callback starts with nextCall, which combines the graph clock that io_changed stored
 * with the monotonic time and lets GraphCycles decide whether to serve and how much time was
 * missed. stateChanged flags a return to streaming so the next callback restarts that tracking.
 * destroy detaches everything, and make on a live stream does nothing, so the server may call both
 * repeatedly.
 */
#include "platform/audio/PipeWireStream.h"

#include "platform/core/Log.h"

#include <pipewire/pipewire.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>
#include <spa/param/props.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <utility>

namespace vm {

PipeWireStream::PipeWireStream(SoundDeviceSpec spec, std::shared_ptr<SoundSourceFeed> sourceFeed,
                               std::shared_ptr<SoundSinkFeed> sinkFeed)
    : spec_(std::move(spec)), sourceFeed_(std::move(sourceFeed)), sinkFeed_(std::move(sinkFeed)) {}

PipeWireStream::~PipeWireStream() { destroy(); }

void PipeWireStream::make(pw_core* core) {
    // If pw_stream_new fails, stream_ stays null, so a later make tries again.
    if (stream_) {
        return;
    }
    const bool source = sourceFeed_ != nullptr;
    const std::string priority = std::to_string(spec_.priority);
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS, source ? "Audio/Source" : "Audio/Sink",
        PW_KEY_NODE_NAME, spec_.name.c_str(), PW_KEY_NODE_DESCRIPTION, spec_.description.c_str(),
        PW_KEY_PRIORITY_SESSION, priority.c_str(), nullptr);
    stream_ = pw_stream_new(core, spec_.name.c_str(), props);
    if (!stream_) {
        log("PipeWireStream:make:cannot make the stream:[{}]", spec_.name);
        return;
    }
    // The sink table copies the source table and changes only process; both are built once and
    // shared by every stream.
    static const pw_stream_events sourceEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = [](void* data, pw_stream_state, pw_stream_state state,
                                  const char* error) {
            static_cast<PipeWireStream*>(data)->stateChanged(state, error);
        };
        events.process = [](void* data) { static_cast<PipeWireStream*>(data)->processSource(); };
        events.io_changed = [](void* data, std::uint32_t id, void* area, std::uint32_t) {
            if (id == SPA_IO_Position) {
                static_cast<PipeWireStream*>(data)->position_.store(
                    static_cast<spa_io_position*>(area));
            }
        };
        return events;
    }();
    static const pw_stream_events sinkEvents = [] {
        pw_stream_events events = sourceEvents;
        events.process = [](void* data) { static_cast<PipeWireStream*>(data)->processSink(); };
        return events;
    }();
    pw_stream_add_listener(stream_, &listener_, source ? &sourceEvents : &sinkEvents, this);

    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = spec_.sampleRate;
    info.channels = spec_.channels;
    // Only stereo gets FL/FR positions; other counts leave the positions zeroed from info{}.
    if (spec_.channels == 2) {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    }
    // The format pod is built in this stack buffer and is used only by pw_stream_connect below.
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    // A new stream starts at rate 1.0 with fresh cycle tracking, so the feed's first rate that
    // differs from 1.0 is sent.
    appliedRate_ = 1.0f;
    cycles_ = {};
    // MAP_BUFFERS makes data.data usable in the callbacks; RT_PROCESS runs process on the
    // real-time data thread.
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    const int result = pw_stream_connect(stream_, source ? PW_DIRECTION_OUTPUT : PW_DIRECTION_INPUT,
                                         PW_ID_ANY, flags, params, 1);
    if (result < 0) {
        log("PipeWireStream:make:cannot connect the stream:[{} {}]", spec_.name, result);
    }
}

void PipeWireStream::destroy() {
    if (!stream_) {
        return;
    }
    // The listener is removed before destruction so no event reaches this object afterwards.
    // Clearing position_ stops nextCall from reading the old stream's area until io_changed gives
    // a new one.
    spa_hook_remove(&listener_);
    pw_stream_destroy(stream_);
    stream_ = nullptr;
    position_.store(nullptr);
}

void PipeWireStream::stateChanged(int state, const char* error) {
    if (state == PW_STREAM_STATE_ERROR) {
        log("PipeWireStream:error:[{} {}]", spec_.name, error ? error : "");
    } else if (state == PW_STREAM_STATE_STREAMING) {
        // The graph's position moved on while the stream was paused: no stall.
        resumed_.store(true);
        if (sourceFeed_) {
            sourceFeed_->restarted();
        }
    }
}

GraphCycles::Call PipeWireStream::nextCall() {
    // exchange clears the flag, so only the first callback after streaming resumes restarts the
    // tracking.
    if (resumed_.exchange(false)) {
        cycles_.restart();
    }
    const spa_io_position* position = position_.load();
    if (!position) {
        // With no position from io_changed yet, a default-constructed Call goes back.
        return {};
    }
    const spa_io_clock& clock = position->clock;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The monotonic time goes as nanoseconds; for example, 2 s and 5 ns gives 2000000005.
    return cycles_.call({clock.position, clock.duration, clock.rate.num, clock.rate.denom},
                        std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec),
                        sourceFeed_ != nullptr);
}

void PipeWireStream::processSource() {
    const GraphCycles::Call call = nextCall();
    // When not served, no buffer is dequeued at all.
    if (!call.served) {
        // Nothing queued: the graph keeps the period it has.
        sourceFeed_->periodWithheld();
        return;
    }
    if (call.missedSeconds > 0) {
        sourceFeed_->cyclesMissed(call.missedSeconds);
    }
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    if (!buffer) {
        return;
    }
    spa_data& data = buffer->buffer->datas[0];
    const std::uint32_t stride = 4 * spec_.channels;
    if (data.data && stride > 0) {
        // Frames are what fits the buffer, capped by the request. Example: stereo stride 8 and
        // maxsize 8192 give 1024 frames; a request of 256 gives 256 frames, a chunk of 2048 bytes.
        std::uint32_t frames = data.maxsize / stride;
        if (buffer->requested > 0) {
            frames = std::min<std::uint32_t>(frames, std::uint32_t(buffer->requested));
        }
        const double rate = sourceFeed_->render(static_cast<float*>(data.data), frames);
        data.chunk->offset = 0;
        data.chunk->stride = std::int32_t(stride);
        data.chunk->size = frames * stride;
        // The rate is compared as a float, so a change too small to alter the float sends no
        // control.
        if (float wanted = float(rate); wanted != appliedRate_) {
            pw_stream_set_control(stream_, SPA_PROP_rate, 1, &wanted, 0);
            appliedRate_ = wanted;
        }
    }
    // The buffer is queued back even when it had no data mapped.
    pw_stream_queue_buffer(stream_, buffer);
}

void PipeWireStream::processSink() {
    const GraphCycles::Call call = nextCall();
    if (call.missedSeconds > 0) {
        sinkFeed_->cyclesMissed(call.missedSeconds);
    }
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    if (!buffer) {
        return;
    }
    const spa_data& data = buffer->buffer->datas[0];
    const std::uint32_t stride = 4 * spec_.channels;
    if (data.data && data.chunk && stride > 0) {
        // Offset and size are clamped to the buffer. Example: maxsize 4096, offset 4000 and size
        // 512 give a size of 96, which is 12 stereo frames.
        const std::uint32_t offset = std::min(data.chunk->offset, data.maxsize);
        const std::uint32_t size = std::min(data.chunk->size, data.maxsize - offset);
        if (size >= stride) {
            // The third argument is the cycle length in frames; 0.01 s at 48000 Hz rounds to 480.
            sinkFeed_->capture(
                reinterpret_cast<const float*>(static_cast<const char*>(data.data) + offset),
                size / stride, std::uint32_t(std::lround(call.cycleSeconds * spec_.sampleRate)));
        }
    }
    pw_stream_queue_buffer(stream_, buffer);
}

}  // namespace vm
