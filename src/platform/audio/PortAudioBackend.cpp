/*
 * Lists PortAudio's devices and opens streams on them. A PortAudioSession, shared with each
 * stream, loads and initializes the library, reads the device list and gives each device an id
 * that stays the same across re-reads. A re-read terminates and re-initializes PortAudio, so
 * rescan, called on the serial queue by the device monitor, does it only when no stream is open.
 * Otherwise it leaves a pending flag, and the last stream to close queues the re-read through
 * idle. shutdown stops all further re-reads and waits for one already queued.
 */
#include "platform/audio/PortAudioBackend.h"

#include "platform/audio/PortAudioModule.h"
#include "platform/audio/SoundDeviceMonitor.h"
#include "platform/core/Log.h"
#include "platform/core/Mutex.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace vm {

// PortAudio's library state, shared by the backend and its open streams, so that a stream may
// outlive the backend. All PortAudio calls other than those inside stream callbacks hold `mutex`.
// Several of them wait for the sound server (a stream's start, stop and close, the re-read), so
// the device list and the defaults, which the main thread reads, have a lock of their own,
// `listMutex`: they are written holding both locks, and read holding either.
struct PortAudioSession {
    Mutex mutex;
    Mutex listMutex;
    std::string unavailable;                                       // why PortAudio is not there
    // unavailable is declared above pa, so it exists when loadPortAudio writes into it.
    const PortAudioCalls* const pa = loadPortAudio(&unavailable);  // null when not there
    bool initialized = false;
    std::vector<AudioDeviceRecord> records;
    // Entry i of indices is PortAudio's index for entry i of records.
    std::vector<PaDeviceIndex> indices;  // parallel to records
    AudioDeviceID defaultInput = kAudioObjectUnknown;
    AudioDeviceID defaultOutput = kAudioObjectUnknown;
    // Kept across re-reads, so a device keeps its id after re-initialization even if its PortAudio
    // index moves. nextID only grows, so ids are never reused.
    std::map<std::string, AudioDeviceID> idsByUid;
    AudioDeviceID nextID = 1;
    int openStreams = 0;
    bool rescanPending = false;
    bool stopped = false;        // the backend shut down: nothing re-reads the list any more
    std::function<void()> idle;  // runs when the last stream closed with a re-read pending

    PortAudioSession() {
        std::lock_guard lock(mutex);
        start();
    }
    ~PortAudioSession() {
        if (initialized) {
            pa->terminate();
        }
    }

    // With no library, or a failed initialize, read still runs and publishes an empty list with
    // unknown defaults.
    void start() {
        if (!pa) {
            log("PortAudio initialisation failed: {}", unavailable);
            read();
            return;
        }
        const PaError error = pa->initialize();
        initialized = error == paNoError;
        if (!initialized) {
            log("PortAudio initialisation failed: {}", pa->errorText(error));
        }
        read();
    }

    void read() {
        // The list is built without listMutex, and then the new list and defaults are swapped in
        // under it. Readers of devices() and defaultDevice() therefore see the old list or the new
        // one, never half of each.
        std::vector<AudioDeviceRecord> found;
        std::vector<PaDeviceIndex> foundIndices;
        AudioDeviceID input = kAudioObjectUnknown;
        AudioDeviceID output = kAudioObjectUnknown;
        if (initialized) {
            list(&found, &foundIndices, &input, &output);
        }
        std::lock_guard lock(listMutex);
        records = std::move(found);
        indices = std::move(foundIndices);
        defaultInput = input;
        defaultOutput = output;
    }

    // PortAudio's devices, with the ids this session gives them.
    void list(std::vector<AudioDeviceRecord>* found, std::vector<PaDeviceIndex>* foundIndices,
              AudioDeviceID* input, AudioDeviceID* output) {
        std::map<std::string, int> seen;
        const PaDeviceIndex count = pa->deviceCount();
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = pa->deviceInfo(i);
            if (!info) {
                continue;
            }
            const PaHostApiInfo* api = pa->hostApiInfo(info->hostApi);
            AudioDeviceRecord record;
            record.name = info->name ? info->name : "";
            record.manufacturer = api && api->name ? api->name : "";
            record.uid = record.manufacturer + ":" + record.name;
            // Equal uids get a count suffix: the first "Api:Mic" stays as it is, the second
            // becomes "Api:Mic#2" and the third "Api:Mic#3".
            if (const int n = seen[record.uid]++; n > 0) {
                record.uid += "#" + std::to_string(n + 1);
            }
            // An existing uid keeps its id; only a new uid takes nextID.
            auto [it, added] = idsByUid.emplace(record.uid, nextID);
            if (added) {
                ++nextID;
            }
            record.deviceID = it->second;
            // PortAudio's signed channel counts are clamped at 0 before the unsigned cast.
            record.inputChannels = std::uint32_t(std::max(0, info->maxInputChannels));
            record.outputChannels = std::uint32_t(std::max(0, info->maxOutputChannels));
            record.sampleRate = info->defaultSampleRate;
            // A default whose index is not listed stays kAudioObjectUnknown.
            if (i == pa->defaultInputDevice()) {
                *input = record.deviceID;
            }
            if (i == pa->defaultOutputDevice()) {
                *output = record.deviceID;
            }
            found->push_back(std::move(record));
            foundIndices->push_back(i);
        }
    }

    // Reads records without listMutex. Callers hold mutex, and records are written only while both
    // locks are held.
    PaDeviceIndex indexOf(AudioDeviceID device) const {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].deviceID == device) {
                return indices[i];
            }
        }
        return paNoDevice;
    }

    bool parameters(const AudioStreamRequest& request, PaStreamParameters* p) const {
        const PaDeviceIndex index = indexOf(request.device);
        // Fails for an unknown device id, zero channels or a sample rate that is not positive.
        if (index == paNoDevice || request.channels == 0 || request.sampleRate <= 0) {
            return false;
        }
        const PaDeviceInfo* info = pa->deviceInfo(index);
        *p = PaStreamParameters{};
        p->device = index;
        p->channelCount = int(request.channels);
        // Non-interleaved float: run receives one buffer per channel.
        p->sampleFormat = paFloat32 | paNonInterleaved;
        p->suggestedLatency = request.direction == AudioDirection::Input
                                  ? info->defaultLowInputLatency
                                  : info->defaultLowOutputLatency;
        return true;
    }
};

namespace {

class PortAudioStream : public AudioDeviceStream {
public:
    PortAudioStream(std::shared_ptr<PortAudioSession> session, AudioDeviceCallback callback)
        : session_(std::move(session)), callback_(std::move(callback)) {}

    // The count is decremented even when open failed, which matches openStream's increment. idle
    // is copied under the lock and run after it is released, because idle queues a rescan that
    // takes the same mutex. After shutdown, idle is empty and nothing runs.
    ~PortAudioStream() override {
        std::function<void()> idle;
        {
            std::lock_guard lock(session_->mutex);
            if (stream_) {
                session_->pa->closeStream(stream_);
            }
            if (--session_->openStreams == 0 && session_->rescanPending) {
                idle = session_->idle;
            }
        }
        if (idle) {
            idle();
        }
    }

    // Called by openStream with mutex held. slice_ is sized before the stream exists, so the
    // callback never resizes it.
    OSStatus open(const AudioStreamRequest& request) {
        PaStreamParameters parameters;
        if (!session_->parameters(request, &parameters)) {
            return kAudioBadDeviceError;
        }
        const bool input = request.direction == AudioDirection::Input;
        // 0 frames per buffer is PortAudio's own "unspecified": the host's period.
        static_assert(paFramesPerBufferUnspecified == 0);
        slice_.resize(request.channels);
        const PaError error = session_->pa->openStream(
            &stream_, input ? &parameters : nullptr, input ? nullptr : &parameters,
            request.sampleRate, request.framesPerBuffer, paNoFlag, &PortAudioStream::run, this);
        if (error != paNoError) {
            log("PortAudio could not open a stream: {}", session_->pa->errorText(error));
            // With stream_ null, the destructor skips closeStream.
            stream_ = nullptr;
            return kAudioDeviceUnavailableError;
        }
        return 0;
    }

    OSStatus start() override {
        std::lock_guard lock(session_->mutex);
        return session_->pa->startStream(stream_) == paNoError ? 0 : kAudioDeviceUnavailableError;
    }
    OSStatus stop() override {
        std::lock_guard lock(session_->mutex);
        // An already stopped stream returns success without a second stopStream.
        if (session_->pa->isStreamStopped(stream_) == 1) {
            return 0;
        }
        return session_->pa->stopStream(stream_) == paNoError ? 0 : kAudioDeviceUnavailableError;
    }
    bool isRunning() const override {
        std::lock_guard lock(session_->mutex);
        return session_->pa->isStreamActive(stream_) == 1;
    }

private:
    static int run(const void* input, void* output, unsigned long frames,
                   const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
        // A stream has one direction only, so whichever pointer is non-null holds the channel
        // buffers.
        auto* self = static_cast<PortAudioStream*>(user);
        // Non-interleaved streams hand over an array of per-channel buffers.
        auto* channels = output ? static_cast<float* const*>(output)
                                : static_cast<float* const*>(const_cast<void*>(input));
        // A host period longer than a callback may be reaches the callback in slices.
        for (unsigned long done = 0; done < frames;) {
            // Slices are cut at the limit. If the limit were 1024, a 2500-frame period would go as
            // 1024, 1024 and 452 frames, and sampleTime_ would advance by each slice so the
            // timestamps run on without gaps.
            const auto n = std::uint32_t(
                std::min<unsigned long>(frames - done, AudioBackend::kMaxFramesPerCallback));
            for (std::size_t c = 0; c < self->slice_.size(); ++c) {
                self->slice_[c] = channels[c] + done;
            }
            AudioTimeStamp time{};
            time.mSampleTime = self->sampleTime_;
            time.mHostTime = audioHostTime();
            time.mRateScalar = 1;
            time.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;
            self->callback_(self->slice_.data(), n, time);
            self->sampleTime_ += double(n);
            done += n;
        }
        return paContinue;
    }

    std::shared_ptr<PortAudioSession> session_;
    AudioDeviceCallback callback_;
    PaStream* stream_ = nullptr;
    double sampleTime_ = 0;      // touched by the callback thread only
    std::vector<float*> slice_;  // the channels at the slice's start; callback thread only
};

}  // namespace

PortAudioBackend::PortAudioBackend()
    : session_(std::make_shared<PortAudioSession>()),
      queue_(DispatchQueue::serial("com.velmorasoftware.vmsdr.audio_devices")) {
    {
        std::lock_guard lock(session_->mutex);
        // Both the idle hook and the monitor run rescan on the same serial queue, so two re-reads
        // never overlap.
        session_->idle = [this] { queue_->async([this] { rescan(); }); };
    }
    monitor_ = std::make_unique<SoundDeviceMonitor>(queue_, [this] { rescan(); });
}

PortAudioBackend::~PortAudioBackend() { shutdown(); }

void PortAudioBackend::shutdown() {
    {
        std::lock_guard lock(session_->mutex);
        // stopped makes shutdown idempotent, and clearing idle under the lock stops a closing
        // stream from queueing a rescan.
        if (session_->stopped) {
            return;
        }
        session_->stopped = true;
        session_->idle = nullptr;
    }
    // The monitor waits for its queue: that is only safe while the dispatch threads run, which
    // is why the program shuts the backend down before exit.
    monitor_.reset();
    // Waiting on the queue from the queue itself would never return, so the sync is skipped there.
    if (!queue_->isCurrent()) {
        queue_->sync([] {});  // a re-read already queued has run (and found the backend stopped)
    }
}

void PortAudioBackend::rescan() {
    bool changed = false;
    {
        std::lock_guard lock(session_->mutex);
        if (session_->stopped) {
            return;
        }
        if (session_->openStreams > 0) {
            session_->rescanPending = true;
            return;
        }
        session_->rescanPending = false;
        // The old list and defaults are kept to decide afterwards whether listeners must hear of a
        // change.
        const auto before = session_->records;
        const auto input = session_->defaultInput;
        const auto output = session_->defaultOutput;
        if (session_->initialized) {
            // terminate comes first because start initializes PortAudio again.
            session_->pa->terminate();
        }
        session_->start();
        changed = before != session_->records || input != session_->defaultInput ||
                  output != session_->defaultOutput;
    }
    if (changed) {
        // Listeners are notified outside the mutex and only when the list or a default changed.
        notifyDevicesChanged();
    }
}

std::vector<AudioDeviceRecord> PortAudioBackend::devices() {
    // Only listMutex is taken, so a main-thread read never waits behind PortAudio calls made under
    // mutex.
    std::lock_guard lock(session_->listMutex);
    return session_->records;
}

AudioDeviceID PortAudioBackend::defaultDevice(AudioDirection direction) {
    std::lock_guard lock(session_->listMutex);
    return direction == AudioDirection::Input ? session_->defaultInput : session_->defaultOutput;
}

bool PortAudioBackend::supportsFormat(AudioDeviceID device, AudioDirection direction,
                                      double sampleRate, std::uint32_t channels) {
    std::lock_guard lock(session_->mutex);
    PaStreamParameters parameters;
    // Checked with a framesPerBuffer of 0, which the format test does not use.
    if (!session_->parameters({device, direction, sampleRate, channels, 0}, &parameters)) {
        return false;
    }
    const bool input = direction == AudioDirection::Input;
    return session_->pa->isFormatSupported(input ? &parameters : nullptr,
                                           input ? nullptr : &parameters,
                                           sampleRate) == paFormatIsSupported;
}

std::unique_ptr<AudioDeviceStream> PortAudioBackend::openStream(const AudioStreamRequest& request,
                                                                AudioDeviceCallback callback,
                                                                OSStatus* status) {
    OSStatus result = kAudioParamError;
    std::unique_ptr<PortAudioStream> stream;
    // A null callback, or a period larger than one callback may take, fails with kAudioParamError
    // and opens nothing. A period of 0 passes and means the host's own period.
    if (callback && request.framesPerBuffer <= kMaxFramesPerCallback) {
        std::lock_guard lock(session_->mutex);
        // The count is raised before open, so even a failed open is balanced when the stream is
        // destroyed just below.
        ++session_->openStreams;  // the stream's destructor gives it back
        stream = std::make_unique<PortAudioStream>(session_, std::move(callback));
        result = stream->open(request);
    }
    if (result != 0) {
        stream.reset();
    }
    if (status) {
        *status = result;
    }
    return stream;
}

}  // namespace vm
