/*
 * Records the application's JACK output ports into per-channel buffers allocated up front, so the
 * process callback only copies, stamps each recorded cycle with its monotonic start time and first
 * frame, optionally writes a sine tone to the application's inputs, and posts a semaphore every
 * cycle. `start` opens and wires the client. `record(true)` then clears the counters before the
 * callback may fill them again. `frameTimeMs` and `xrunFrames` read what the callback and the xrun
 * callback left behind.
 */
#include "JackListener.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace vm::test {

namespace {

std::int64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

// Capacity assumes 48000 frames a second whatever the server's rate; the cycle table assumes
// cycles of at least 16 frames, e.g. 12 s gives 576000 frames and 36001 cycle slots.
JackListener::JackListener(double seconds) {
    const auto frames = std::size_t(seconds * 48000);
    samples_[0].resize(frames);
    samples_[1].resize(frames);
    cycleStartNs_.resize(frames / 16 + 1);
    cycleFirstFrame_.resize(frames / 16 + 1);
    ::sem_init(&cycle_, 0, 0);
}

JackListener::~JackListener() {
    stop();
    ::sem_destroy(&cycle_);
}

bool JackListener::start(double toneHz, float toneAmplitude) {
    toneHz_ = toneHz;
    toneAmplitude_ = toneAmplitude;
    jack_status_t status{};
    // JackNoStartServer makes the open fail rather than spawn a server of its own.
    client_ = jack_client_open("velmora-listener", JackNoStartServer, &status);
    if (!client_) {
        error = "the listening client could not open the JACK server";
        return false;
    }
    rate_ = jack_get_sample_rate(client_);
    in_[0] = jack_port_register(client_, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    in_[1] = jack_port_register(client_, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (toneHz > 0) {
        out_ = jack_port_register(client_, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    jack_set_process_callback(client_, &JackListener::process, this);
    // Counts every xrun, but notes the frame position only while recording; it runs on a JACK
    // thread, hence the mutex around the list.
    jack_set_xrun_callback(
        client_,
        [](void* arg) {
            auto* self = static_cast<JackListener*>(arg);
            self->xruns_.fetch_add(1);
            if (self->recording_.load()) {
                std::lock_guard lock(self->xrunMutex_);
                self->xrunFrames_.push_back(self->frames_.load());
            }
            return 0;
        },
        this);
    if (jack_activate(client_) != 0) {
        error = "the listening client could not be activated";
        return false;
    }
    // Ports named with this client's prefix or "system:" are skipped, so only the application's
    // ports remain.
    const std::string own = std::string(jack_get_client_name(client_)) + ":";
    const auto others = [&](unsigned long flags) {
        std::vector<std::string> names;
        const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
        for (std::size_t i = 0; ports && ports[i]; ++i) {
            const std::string name = ports[i];
            if (!name.starts_with("system:") && !name.starts_with(own)) {
                names.push_back(name);
            }
        }
        jack_free(ports);
        return names;
    };
    const auto outputs = others(JackPortIsOutput);
    // The first two output ports, in the server's listing order, are taken as left and right.
    if (outputs.size() < 2) {
        error = "the application has no stereo output on the JACK server";
        return false;
    }
    for (int c = 0; c < 2; ++c) {
        jack_connect(client_, outputs[std::size_t(c)].c_str(), jack_port_name(in_[c]));
    }
    if (out_) {
        const auto inputs = others(JackPortIsInput);
        if (inputs.empty()) {
            error = "the application has no input on the JACK server";
            return false;
        }
        // The tone feeds every input port the application has.
        for (const auto& input : inputs) {
            jack_connect(client_, jack_port_name(out_), input.c_str());
        }
    }
    return true;
}

void JackListener::stop() {
    if (client_) {
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }
}

void JackListener::record(bool on) {
    if (on) {
        // Recording is switched off first so the callback writes nothing while the frame and cycle
        // counts are reset.
        recording_.store(false);
        frames_.store(0);
        cycles_.store(0);
        std::lock_guard lock(xrunMutex_);
        xrunFrames_.clear();
    }
    recording_.store(on);
}

int JackListener::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackListener*>(arg);
    // The time is taken on entry, before the tone is generated, so it marks the cycle's start.
    const std::int64_t now = monotonicNs();
    if (self->out_) {
        auto* tone = static_cast<float*>(jack_port_get_buffer(self->out_, frames));
        for (jack_nframes_t f = 0; f < frames; ++f) {
            // `tonePhase_` keeps counting across cycles, so the sine stays continuous: at 1000 Hz
            // and 48000 Hz it repeats every 48 frames.
            tone[f] =
                self->toneAmplitude_ * float(std::sin(2 * M_PI * self->toneHz_ *
                                                      double(self->tonePhase_++) / self->rate_));
        }
    }
    if (self->recording_.load()) {
        const std::size_t at = self->frames_.load();
        const std::size_t cycle = self->cycles_.load();
        // Clamped to the space left: with 576000 frames of room, at 575900 and a 256-frame cycle,
        // n is 100, and after that it is 0, so recording stops.
        const std::size_t n = std::min<std::size_t>(frames, self->samples_[0].size() - at);
        if (n > 0 && cycle < self->cycleStartNs_.size()) {
            for (int c = 0; c < 2; ++c) {
                const auto* in =
                    static_cast<const float*>(jack_port_get_buffer(self->in_[c], frames));
                std::memcpy(self->samples_[c].data() + at, in, n * sizeof(float));
            }
            self->cycleStartNs_[cycle] = now;
            self->cycleFirstFrame_[cycle] = std::uint32_t(at);
            // The cycle's table entry is written before the count that publishes it.
            self->cycles_.store(cycle + 1);
            self->frames_.store(at + n);
        }
    }
    ::sem_post(&self->cycle_);
    return 0;
}

std::vector<float> JackListener::channel(int c) const {
    return {samples_[c].begin(), samples_[c].begin() + std::ptrdiff_t(frames_.load())};
}

std::vector<std::size_t> JackListener::xrunFrames() const {
    std::lock_guard lock(xrunMutex_);
    return xrunFrames_;
}

double JackListener::frameTimeMs(std::size_t frame) const {
    const std::size_t cycles = cycles_.load();
    const auto first = cycleFirstFrame_.begin();
    // `upper_bound` finds the first cycle starting after the frame, and the one before it holds
    // the frame: with cycles starting at 0, 256 and 512, frame 300 falls in cycle 1, 44 frames in.
    const auto it = std::upper_bound(first, first + std::ptrdiff_t(cycles), std::uint32_t(frame));
    const std::size_t cycle = it == first ? 0 : std::size_t(it - first) - 1;
    return double(cycleStartNs_[cycle]) / 1e6 +
           double(frame - cycleFirstFrame_[cycle]) * 1000.0 / rate_;
}

bool JackListener::waitCycle(std::chrono::milliseconds limit) {
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    // `sem_timedwait` takes an absolute CLOCK_REALTIME deadline. Overflowing nanoseconds carry
    // into seconds: 900 ms plus a 200 ms limit gives one more second and 100 ms.
    const auto ns = deadline.tv_nsec + std::int64_t(limit.count()) * 1000000;
    deadline.tv_sec += ns / 1000000000;
    deadline.tv_nsec = ns % 1000000000;
    return ::sem_timedwait(&cycle_, &deadline) == 0;
}

}  // namespace vm::test
