#pragma once
// Who hears that remote audio was switched on or off for the radio, just before the radio hears it
// the last time: the CW keyer is bound or let go, the local side tone follows, and the radio's
// audio controls are offered as remote audio allows. The application's controller passes it on;
// tests implement it in a line. Main thread only.
#include <memory>

namespace vm {

class Radio;

class RemoteAudioHost {
public:
    virtual ~RemoteAudioHost() = default;
    virtual void remoteAudioSwitched(bool on, const std::shared_ptr<Radio>& radio) = 0;
};

}  // namespace vm
