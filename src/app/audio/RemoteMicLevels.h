#pragma once
// The computer's microphone as the Audio tab's meters show it while remote audio is on: whether
// remote audio is on, and the remote-audio engine's level and peak (dBfs). The remote-audio room
// answers; tests answer in a line. Main thread only.
#include <optional>

namespace vm {

class RemoteMicLevels {
public:
    virtual ~RemoteMicLevels() = default;

    virtual bool remoteAudioOn() const = 0;
    struct MicLevels {
        double level = 0.0;
        double peak = 0.0;
    };
    // None while the engine is not running.
    virtual std::optional<MicLevels> remoteMicLevels() const = 0;
};

}  // namespace vm
