// The master volume as the remote-audio room answers it, and the output device it offers to what
// else plays on the computer.
#include "app/audio/RemoteAudioController.h"
#include "audio/VMRemoteAudioHandler.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioInterlockAtuCommands.h"
#include "session/ClientSession.h"

namespace vm {

// Reports the handler's output volume, a fraction scaled by 100, as a percentage (0.5 gives 50);
// none while there is no audio handler.
std::optional<double> RemoteAudioController::remoteAudioVolume() const {
    if (!audioHandler) {
        return std::nullopt;
    }
    return double(audioHandler->outputVolume()) * 100.0;
}

// Scales the percentage to the handler's fraction (75 becomes 0.75). The page and the preference
// are updated even when there is no handler, and on the main queue. The weak pointer lets a
// controller that is gone before the block runs skip the update. The preference keeps the whole
// part only (37.9 is stored as 37).
void RemoteAudioController::setRemoteAudioVolume(double volume) {
    if (audioHandler) {
        audioHandler->setOutputVolume(float(volume / 100.0));
    }
    std::weak_ptr<RemoteAudioController> weak = weak_from_this();
    DispatchQueue::main()->async([weak, volume] {
        const auto self = weak.lock();
        if (self && self->page_) {
            self->page_->showRadioSpeakerVolume(volume);
            prefs::store(prefs::remoteAudioVolume, int(volume));
        }
    });
}

// None when there is no page or its speaker is off, so callers can tell "off" from a volume of
// zero.
std::optional<double> RemoteAudioController::radioSpeakerVolume() const {
    return page_ && page_->radioSpeakerOn() ? std::optional(page_->radioSpeakerVolume())
                                            : std::nullopt;
}

// Only a radio that offers this facet is set, and the preference is stored only when the radio
// took the value.
void RemoteAudioController::setRadioSpeakerVolume(int volume) {
    if (const auto mixer = facetOf<RadioInterlockAtuCommands>(session_->radio())) {
        mixer->setMasterSpeakerAfGain(volume);
        prefs::store(prefs::localAudioVolume, volume);
    }
}

std::optional<double> RemoteAudioController::radioHeadsetVolume() const {
    return page_ && page_->radioHeadsetOn() ? std::optional(page_->radioHeadsetVolume())
                                            : std::nullopt;
}

// Unlike the speaker, the headset gain is not stored as a preference.
void RemoteAudioController::setRadioHeadsetVolume(int volume) {
    if (const auto mixer = facetOf<RadioInterlockAtuCommands>(session_->radio())) {
        mixer->setMasterHeadsetAfGain(volume);
    }
}

// None when no choice is made or the choice names no device.
std::optional<AudioOutputChoice::Choice> RemoteAudioController::chosenOutput() const {
    const auto choice = outputDeviceChoice();
    if (!choice || !choice->device) {
        return std::nullopt;
    }
    return Choice{choice->device->deviceID(), choice->title};
}

}  // namespace vm
