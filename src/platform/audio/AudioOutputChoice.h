#pragma once
// The output device the operator chose for the computer's audio, for what plays on it beside the
// remote-audio engine (the local side tone): the device and the title it is shown with; none for
// the system's current output. Main thread only.
#include "platform/audio/AudioTypes.h"

#include <optional>
#include <string>

namespace vm {

class AudioOutputChoice {
public:
    struct Choice {
        AudioDeviceID device = kAudioObjectUnknown;
        std::string title;
    };
    virtual ~AudioOutputChoice() = default;
    virtual std::optional<Choice> chosenOutput() const = 0;
};

}  // namespace vm
