#include "platform/audio/PipeWireStream.h"

#include "platform/core/Log.h"

#include <pipewire/pipewire.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>
#include <spa/param/props.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace vm {

namespace {

// The longest period a source's copy holds: far beyond the largest quantum a server runs.
constexpr double kLongestPeriodSeconds = 0.5;

}  // namespace

PipeWireStream::PipeWireStream(SoundDeviceSpec spec, std::shared_ptr<SoundSourceFeed> sourceFeed,
                               std::shared_ptr<SoundSinkFeed> sinkFeed)
    : spec_(std::move(spec)), sourceFeed_(std::move(sourceFeed)), sinkFeed_(std::move(sinkFeed)) {}

PipeWireStream::~PipeWireStream() { destroy(); }

void PipeWireStream::make(pw_core* core) {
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
    if (spec_.channels == 2) {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    }
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    appliedRate_ = 1.0f;
    positioned_ = false;
    lastFrames_ = 0;
    if (source) {
        lastPeriod_.assign(std::size_t(spec_.sampleRate * kLongestPeriodSeconds) * spec_.channels,
                           0.0f);
    }
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_MAP_BUFFERS |
                                       (source ? PW_STREAM_FLAG_RT_PROCESS : PW_STREAM_FLAG_NONE));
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
    spa_hook_remove(&listener_);
    pw_stream_destroy(stream_);
    stream_ = nullptr;
    position_.store(nullptr);
}

void PipeWireStream::stateChanged(int state, const char* error) {
    if (state == PW_STREAM_STATE_ERROR) {
        log("PipeWireStream:error:[{} {}]", spec_.name, error ? error : "");
    } else if (state == PW_STREAM_STATE_STREAMING && sourceFeed_) {
        // The graph's position moved on while the source was paused: no stall.
        resumed_.store(true);
        sourceFeed_->restarted();
    }
}

void PipeWireStream::processSource() {
    bool again = false;
    if (resumed_.exchange(false)) {
        positioned_ = false;
    }
    if (const spa_io_position* position = position_.load()) {
        const spa_io_clock& clock = position->clock;
        again = positioned_ && clock.position == lastPosition_;
        if (positioned_ && clock.position > lastPosition_ + lastDuration_ && clock.rate.denom > 0) {
            sourceFeed_->cyclesMissed(double(clock.position - lastPosition_ - lastDuration_) *
                                      clock.rate.num / clock.rate.denom);
        }
        positioned_ = true;
        lastPosition_ = clock.position;
        lastDuration_ = clock.duration;
    }
    // What the last call gave; nothing once a call gave nothing (no buffer to fill).
    const std::uint32_t given = std::exchange(lastFrames_, 0);
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    if (!buffer) {
        return;
    }
    spa_data& data = buffer->buffer->datas[0];
    const std::uint32_t stride = 4 * spec_.channels;
    if (data.data && stride > 0) {
        std::uint32_t frames = data.maxsize / stride;
        if (buffer->requested > 0) {
            frames = std::min<std::uint32_t>(frames, std::uint32_t(buffer->requested));
        }
        const std::size_t samples = std::size_t(frames) * spec_.channels;
        double rate = appliedRate_;
        if (again && frames == given) {
            std::memcpy(data.data, lastPeriod_.data(), samples * sizeof(float));
            lastFrames_ = given;
            sourceFeed_->periodGivenAgain();
        } else {
            rate = sourceFeed_->render(static_cast<float*>(data.data), frames);
            const bool kept = samples <= lastPeriod_.size();
            if (kept) {
                std::memcpy(lastPeriod_.data(), data.data, samples * sizeof(float));
            }
            lastFrames_ = kept ? frames : 0;
        }
        data.chunk->offset = 0;
        data.chunk->stride = std::int32_t(stride);
        data.chunk->size = frames * stride;
        if (float wanted = float(rate); wanted != appliedRate_) {
            pw_stream_set_control(stream_, SPA_PROP_rate, 1, &wanted, 0);
            appliedRate_ = wanted;
        }
    }
    pw_stream_queue_buffer(stream_, buffer);
}

void PipeWireStream::processSink() {
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    if (!buffer) {
        return;
    }
    const spa_data& data = buffer->buffer->datas[0];
    const std::uint32_t stride = 4 * spec_.channels;
    if (data.data && data.chunk && stride > 0) {
        const std::uint32_t offset = std::min(data.chunk->offset, data.maxsize);
        const std::uint32_t size = std::min(data.chunk->size, data.maxsize - offset);
        if (size >= stride) {
            sinkFeed_->capture(
                reinterpret_cast<const float*>(static_cast<const char*>(data.data) + offset),
                size / stride);
        }
    }
    pw_stream_queue_buffer(stream_, buffer);
}

}  // namespace vm
