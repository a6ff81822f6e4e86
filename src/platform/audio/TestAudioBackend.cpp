/*
 * Each Stream keeps its request and callback, and sits in the backend's streams_ list, guarded by
 * the backend mutex. render() and capture() find the running stream for a device and direction.
 * They take that stream's run lock, release the backend lock and call run(). run() slices the
 * buffers into blocks and calls the callback with a sample time that keeps rising. Destroying a
 * stream unregisters it, then waits on its run lock, so a callback under way completes before the
 * stream is freed.
 */
#include "platform/audio/TestAudioBackend.h"

#include "platform/core/Mutex.h"

#include <algorithm>

namespace vm {

class TestAudioBackend::Stream : public AudioDeviceStream {
public:
    // A request of 0 frames per buffer takes the backend's period as it stands when the stream
    // opens. openStream builds the stream while holding mutex_, so period_ is read under the lock.
    Stream(TestAudioBackend& backend, AudioStreamRequest request, AudioDeviceCallback callback)
        : backend_(backend),
          request_(request),
          block_(request.framesPerBuffer ? request.framesPerBuffer : backend.period_),
          callback_(std::move(callback)) {}
    // Unregisters first, so findRunning can no longer hand this stream out, then waits for a
    // callback under way. Taking the run lock before unregistering would let a new render or
    // capture start on the stream after the wait.
    ~Stream() override {
        {
            std::lock_guard lock(backend_.mutex_);
            auto& streams = backend_.streams_;
            streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
        }
        // A callback under way finishes first, as a device's would.
        std::lock_guard wait(runMutex_);
    }
    // start and stop only flip running_. Nothing is called back until the test drives the stream
    // through render or capture.
    OSStatus start() override {
        std::lock_guard lock(backend_.mutex_);
        running_ = true;
        return 0;
    }
    OSStatus stop() override {
        std::lock_guard lock(backend_.mutex_);
        running_ = false;
        return 0;
    }
    bool isRunning() const override {
        std::lock_guard lock(backend_.mutex_);
        return running_;
    }

    // Runs the callback over `frames` frames of `channels`, in blocks of the buffer size.
    void run(std::vector<float*> channels, std::uint32_t frames) {
        // at holds each channel's pointer advanced past the frames already run.
        std::vector<float*> at(channels.size());
        for (std::uint32_t done = 0; done < frames;) {
            // With block_ 512 and 1200 frames, the callback gets 512, 512, then 176 frames.
            const std::uint32_t n = std::min(block_, frames - done);
            for (std::size_t c = 0; c < channels.size(); ++c) {
                at[c] = channels[c] + done;
            }
            AudioTimeStamp time{};
            // Counts every frame this stream has run, across all render and capture calls, so time
            // continues from one call to the next.
            time.mSampleTime = sampleTime_;
            time.mHostTime = audioHostTime();
            time.mRateScalar = 1;
            time.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;
            callback_(at.data(), n, time);
            sampleTime_ += n;
            done += n;
        }
    }

    TestAudioBackend& backend_;
    Mutex runMutex_;  // held while the callback runs
    const AudioStreamRequest request_;
    const std::uint32_t block_;  // frames per callback
    const AudioDeviceCallback callback_;
    // Guarded by the backend's mutex_, not by runMutex_.
    bool running_ = false;
    double sampleTime_ = 0;
};

// Listeners are told after the lock is released, so they can query the backend again from the
// notification.
void TestAudioBackend::setDevices(std::vector<AudioDeviceRecord> devices,
                                  AudioDeviceID defaultInput, AudioDeviceID defaultOutput) {
    {
        std::lock_guard lock(mutex_);
        devices_ = std::move(devices);
        defaultInput_ = defaultInput;
        defaultOutput_ = defaultOutput;
    }
    notifyDevicesChanged();
}

std::vector<AudioDeviceRecord> TestAudioBackend::devices() {
    std::lock_guard lock(mutex_);
    return devices_;
}

AudioDeviceID TestAudioBackend::defaultDevice(AudioDirection direction) {
    std::lock_guard lock(mutex_);
    return direction == AudioDirection::Input ? defaultInput_ : defaultOutput_;
}

void TestAudioBackend::setSupportedRates(std::vector<double> rates) {
    std::lock_guard lock(mutex_);
    rates_ = std::move(rates);
}

void TestAudioBackend::setPeriod(std::uint32_t frames) {
    std::lock_guard lock(mutex_);
    // Clamped to 1 through kMaxFramesPerCallback; 0 becomes 1. Together with openStream's limit,
    // block_ is never 0, so run() always advances.
    period_ = std::clamp<std::uint32_t>(frames, 1, kMaxFramesPerCallback);
}

bool TestAudioBackend::supportsFormat(AudioDeviceID device, AudioDirection direction,
                                      double sampleRate, std::uint32_t channels) {
    std::lock_guard lock(mutex_);
    return supports(device, direction, sampleRate, channels);
}

// Caller holds mutex_. Unknown IDs, non-positive rates and zero channels are refused. Rates must
// match a listed value exactly as doubles, e.g. 44100.0 passes only if listed. An empty list
// accepts any positive rate.
bool TestAudioBackend::supports(AudioDeviceID device, AudioDirection direction, double sampleRate,
                                std::uint32_t channels) const {
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const AudioDeviceRecord& r) { return r.deviceID == device; });
    if (it == devices_.end() || sampleRate <= 0 || channels == 0) {
        return false;
    }
    const auto have = direction == AudioDirection::Input ? it->inputChannels : it->outputChannels;
    const bool rateOk =
        rates_.empty() || std::find(rates_.begin(), rates_.end(), sampleRate) != rates_.end();
    return channels <= have && rateOk;
}

std::unique_ptr<AudioDeviceStream> TestAudioBackend::openStream(const AudioStreamRequest& request,
                                                                AudioDeviceCallback callback,
                                                                OSStatus* status) {
    std::lock_guard lock(mutex_);
    // A framesPerBuffer of 0 passes this check and takes the period instead. Every refusal reports
    // the same status.
    if (!callback || request.framesPerBuffer > kMaxFramesPerCallback ||
        !supports(request.device, request.direction, request.sampleRate, request.channels)) {
        if (status) {
            *status = kAudioDeviceUnavailableError;
        }
        return nullptr;
    }
    auto stream = std::make_unique<Stream>(*this, request, std::move(callback));
    // Registered as a raw pointer; the caller owns the stream, and its destructor removes this
    // entry.
    streams_.push_back(stream.get());
    if (status) {
        *status = 0;
    }
    return stream;
}

TestAudioBackend::Stream* TestAudioBackend::findRunning(AudioDeviceID device,
                                                        AudioDirection direction) {
    // Returns the first running match in opening order. If two running streams share a device and
    // direction, the one opened earlier wins.
    for (auto* stream : streams_) {
        if (stream->running_ && stream->request_.device == device &&
            stream->request_.direction == direction) {
            return stream;
        }
    }
    return nullptr;
}

bool TestAudioBackend::render(AudioDeviceID device, std::uint32_t frames,
                              std::vector<std::vector<float>>* out) {
    // A unique_lock, so it can be released before the callback runs.
    std::unique_lock lock(mutex_);
    auto* stream = findRunning(device, AudioDirection::Output);
    if (!stream) {
        return false;
    }
    // The stream cannot go away while its run lock is held; other streams run meanwhile.
    std::lock_guard run(stream->runMutex_);
    // Released after the run lock is taken, so the callback runs without the backend mutex, and
    // other streams and backend calls are not blocked meanwhile.
    lock.unlock();
    // Output starts zeroed, one vector of `frames` per requested channel, so samples the callback
    // leaves unwritten read as silence.
    out->assign(stream->request_.channels, std::vector<float>(frames, 0.0f));
    std::vector<float*> channels;
    for (auto& channel : *out) {
        channels.push_back(channel.data());
    }
    stream->run(std::move(channels), frames);
    return true;
}

bool TestAudioBackend::capture(AudioDeviceID device,
                               const std::vector<std::vector<float>>& channels) {
    std::unique_lock lock(mutex_);
    auto* stream = findRunning(device, AudioDirection::Input);
    // The channel count must equal the stream's request. An empty list is refused too.
    if (!stream || channels.size() != stream->request_.channels || channels.empty()) {
        return false;
    }
    for (const auto& channel : channels) {
        // Unequal lengths are refused. Channels that are all empty pass, and run zero frames
        // without calling the callback.
        if (channel.size() != channels[0].size()) {
            return false;
        }
    }
    std::lock_guard run(stream->runMutex_);
    lock.unlock();
    // The callback gets a copy, as a device hands over its own buffers.
    auto copy = channels;
    std::vector<float*> pointers;
    for (auto& channel : copy) {
        pointers.push_back(channel.data());
    }
    // The frame count comes from the first channel, which the loop above has shown to equal every
    // other channel.
    stream->run(std::move(pointers), std::uint32_t(copy[0].size()));
    return true;
}

std::optional<AudioStreamRequest> TestAudioBackend::runningStream(AudioDeviceID device,
                                                                  AudioDirection direction) {
    std::lock_guard lock(mutex_);
    if (auto* stream = findRunning(device, direction)) {
        // Returns a copy of the request, so it stays valid after the stream is destroyed.
        return stream->request_;
    }
    return std::nullopt;
}

std::size_t TestAudioBackend::openStreamCount() {
    std::lock_guard lock(mutex_);
    return streams_.size();
}

}  // namespace vm
