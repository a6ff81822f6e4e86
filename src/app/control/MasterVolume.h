#pragma once
// The master volume, as the volume stepper and the tuning knob see it (whether the session has a
// radio open, and MasterVolumeHost): the level it stands for, and a step of it. Main thread only.
#include <optional>

namespace vm {

class ClientSession;
class MasterVolumeHost;

// The level, 0 to 100, that the master volume stands for: remote audio's volume while remote
// audio is on, else the radio's speaker level while its box is on, else its headphone level while
// that box is on; none otherwise (also without a radio, or with remote audio on but no engine).
std::optional<double> masterVolumeLevel(const ClientSession& session, const MasterVolumeHost& host);

// Moves the master volume by `step`: remote audio's volume while it is on; otherwise, with a radio
// open, the speaker and the headphone levels whose boxes are on, each by whole steps. Every level
// stays within 0 to 100. Answers the level the master volume then stands for (as
// masterVolumeLevel would once the controls show it), none when nothing was changed.
std::optional<double> stepMasterVolume(const ClientSession& session, MasterVolumeHost& host,
                                       double step);

}  // namespace vm
