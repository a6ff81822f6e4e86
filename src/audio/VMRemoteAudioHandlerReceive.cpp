// The receive path: the output and its playback, the frames of the receive stream, the volume and
// the output device.
#include "audio/VMRemoteAudioHandler.h"

#include "localaudio/AudioUtilities.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace vm {

void VMRemoteAudioHandler::setupOutput(bool compressed) {
    const auto app = app_.lock();
    const auto choice = app ? app->outputDeviceChoice() : std::nullopt;
    if (!choice) {
        log("There is no remote audio output device selected");
        return;
    }
    AudioDevice device;
    if (choice->device) {
        device = *choice->device;
        log("setupOutput:[{}]", choice->title);
    } else {
        device = AudioDevice::currentOutputDevice();
        if (device.deviceID() == kAudioObjectUnknown) {
            log("setupOutput:No Output Devices");
            std::shared_ptr<AudioOutput> old;
            {
                std::lock_guard lock(mutex_);
                old = std::move(output_);
            }
            if (old) {
                old->stopPlayback();
            }
            return;
        }
        log("setupOutput:[{}]", device.name());
    }
    const auto playback = RemoteAudioPlayback::create(compressed);
    if (!playback) {
        return;
    }
    // The old output stops before anything it renders from is replaced: once stopPlayback has
    // returned its render thread no longer reads the old ring.
    if (const auto old = output()) {
        old->stopPlayback();
    }
    const AudioStreamBasicDescription format = RemoteAudioPlayback::format(compressed);
    auto out = AudioOutput::outputWithDataSource(playback, format);
    out->setDelegate(std::weak_ptr<AudioOutputDelegate>(shared_from_this()));
    out->setDevice(device);
    // The mixer runs at the device's rate, so the stream's audio is resampled once, by the
    // output's converter, and the device takes it as it is (the output's own default, 44100 Hz,
    // would mean a second conversion at the device on any other rate).
    AudioStreamBasicDescription deviceSide;
    if (out->outputAudioUnit()->getStreamFormat(AudioUnitScope::Output,
                                                HALOutputUnit::kOutputElement, &deviceSide) == 0 &&
        deviceSide.mSampleRate > 0) {
        out->setClientFormat(
            AudioUtilities::stereoFloatNonInterleavedFormatWithSampleRate(deviceSide.mSampleRate));
    }
    out->setInputFormat(format);
    AudioUtilities::printASBD(format);
    std::lock_guard lock(mutex_);
    out->setVolume(volume_);
    output_ = std::move(out);
    playback_ = playback;
}

void VMRemoteAudioHandler::streamReceive(const StreamFrame& frame) {
    const auto app = app_.lock();
    if (!app || !app->radioStartupComplete()) {
        return;
    }
    if (frame.numSamples <= 0 || !frame.samples) {
        log("streamReceive:numSamples:[{}]", frame.numSamples);
        return;
    }
    const auto current = playback();
    if (!current) {
        return;
    }
    Bytes data(frame.samples, static_cast<std::size_t>(frame.numSamples));
    if (current->compressed()) {
        current->decodeAndWrite(data);
        return;
    }
    // The engine's queue keeps one writer at a time; when it is free this thread writes at once.
    uncompressedAudioQueue_->asyncOrRunIdle([current, data = std::move(data)] {
        current->write(data.data(), static_cast<std::uint32_t>(data.size()));
    });
}

// The volume is the engine's, not only its output's: the controls set it when remote audio comes
// on, usually before the radio has made the receive stream and so before there is an output, and
// every output made later plays at it.
void VMRemoteAudioHandler::setOutputVolume(float volume) {
    std::shared_ptr<AudioOutput> out;
    float level = 0;
    {
        std::lock_guard lock(mutex_);
        volume_ = level = std::clamp(volume, 0.0f, 1.0f);
        out = output_;
    }
    if (out) {
        out->setVolume(level);
    }
}

float VMRemoteAudioHandler::outputVolume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void VMRemoteAudioHandler::outputChangedDevice(AudioOutput& /*output*/, const AudioDevice& device) {
    log("output:changedDevice:Change output device to: {}", device.name());
    DispatchQueue::main()->async([app = app_, name = device.name()] {
        if (const auto shown = app.lock()) {
            shown->showOutputDevice(name);
        }
    });
}

}  // namespace vm
