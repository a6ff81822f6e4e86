#pragma once
// Radio-wide settings: receive options, remote power-on, names and call signs, network parameters
// and the other settings of the whole radio, stored and announced on the calling thread with
// their commands queued on `radioRunQueue` (Radio::set).
#include "radio/RadioState.h"

namespace vm {

class RadioCommandChannel;

class RadioWideSettings {
public:
    RadioWideSettings(RadioState& state, RadioCommandChannel& commands)
        : state_(state), commands_(commands) {}

    void setRemoteOnEnabled(Number value);
    void setTnfEnabled(Number value);
    void setBinauralRx(Number value);
    void setFullDuplexEnabled(Number value);
    void setRadioScreenSaver(Text value);
    void setRadioCallsign(Text value);
    void setRadioName(Text value);
    void setCallSign6300(Text value);
    void setCallSign6400(Text value);
    void setCallSign6500(Text value);
    void setCallSign6600(Text value);
    void setCallSign6700(Text value);
    void setBandPersistenceEnabled(Number value);
    void setRttyMarkDefault(Number value);
    void setEnforcePrivateIpConnections(Number value);
    void setFilterSharpnessVOICELevel(Number value);
    void setFilterSharpnessCWLevel(Number value);
    void setFilterSharpnessDIGITALLevel(Number value);
    void setStaticNetParams(Text value);
    void setGateway(Text value);
    void setNetMask(Text value);
    void setAutoLevel(Number value);
    void setBacklight(Number value);
    void setRemoteAudio(Number value);
    // Local only: stored and announced later on the main queue, never sent.
    void setSyncActiveSlice(Number value);

private:
    RadioState& state_;
    RadioCommandChannel& commands_;
};

}  // namespace vm
