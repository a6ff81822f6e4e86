/*
 * Reads and moves the master volume through MasterVolumeHost, with remote audio taking precedence
 * over the radio's speaker and headphone levels. Without remote audio the session must have a
 * radio open. Reading prefers the speaker level to the headphone level, while stepping moves every
 * level that is present.
 */
#include "app/control/MasterVolume.h"

#include "app/control/MasterVolumeHost.h"
#include "session/ClientSession.h"

#include <algorithm>
#include <cmath>

namespace vm {

namespace {

// Every level written here is kept within 0 to 100.
double limited(double level) { return std::clamp(level, 0.0, 100.0); }

}  // namespace

std::optional<double> masterVolumeLevel(const ClientSession& session,
                                        const MasterVolumeHost& host) {
    if (host.remoteAudioOn()) {
        return host.remoteAudioVolume();
    }
    if (!session.isOpen()) {
        return std::nullopt;
    }
    if (const auto speaker = host.radioSpeakerVolume()) {
        return speaker;
    }
    return host.radioHeadsetVolume();
}

std::optional<double> stepMasterVolume(const ClientSession& session, MasterVolumeHost& host,
                                       double step) {
    if (host.remoteAudioOn()) {
        const auto volume = host.remoteAudioVolume();
        if (!volume) {
            return std::nullopt;
        }
        // Remote audio is not truncated: 42.7 + 3 gives 45.7.
        const double level = limited(*volume + step);
        host.setRemoteAudioVolume(level);
        return level;
    }
    if (!session.isOpen()) {
        return std::nullopt;
    }
    std::optional<double> shown;
    const auto speaker = host.radioSpeakerVolume();
    const auto headset = host.radioHeadsetVolume();
    if (speaker) {
        // The radio's levels are truncated before the step. For example, 42.7 + 3 gives 45, and
        // 42.7 - 50 is clamped to 0.
        const int level = int(limited(std::trunc(*speaker) + step));
        host.setRadioSpeakerVolume(level);
        shown = level;
    }
    if (headset) {
        const int level = int(limited(std::trunc(*headset) + step));
        host.setRadioHeadsetVolume(level);
        // If the speaker's level is present it stays the one answered; otherwise the headphone's
        // level is.
        shown = shown.value_or(level);  // the speaker's level is the one shown while it is on
    }
    return shown;
}

}  // namespace vm
