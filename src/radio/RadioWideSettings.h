#pragma once
// Radio-wide settings: receive options, remote power-on, names and call signs, network parameters
// and the other settings of the whole radio, one named setter each declared with its row of
// RadioSettings.h (RadioSetter: stored and announced on the calling thread, the command queued on
// `radioRunQueue`). Only the first four commands carry "radio set"; the others are sent exactly as
// the radio expects them, some bare.
#include "radio/RadioSetter.h"
#include "radio/RadioSettings.h"
#include "radio/RadioState.h"

namespace vm {

class RadioWideSettings {
public:
    RadioWideSettings(RadioState& state, RadioCommandChannel& commands)
        : state_(state), commands_(commands) {}

private:
    RadioState& state_;
    RadioCommandChannel& commands_;  // before the setters, which are made with it

public:
    RadioSetter<radioSetting::remoteOnEnabled> setRemoteOnEnabled{commands_};
    RadioSetter<radioSetting::tnfEnabled> setTnfEnabled{commands_};
    RadioSetter<radioSetting::binauralRx> setBinauralRx{commands_};
    RadioSetter<radioSetting::fullDuplexEnabled> setFullDuplexEnabled{commands_};
    RadioSetter<radioSetting::radioScreenSaver> setRadioScreenSaver{commands_};
    RadioSetter<radioSetting::radioCallsign> setRadioCallsign{commands_};
    RadioSetter<radioSetting::radioName> setRadioName{commands_};
    RadioSetter<radioSetting::callSign6300> setCallSign6300{commands_};
    RadioSetter<radioSetting::callSign6400> setCallSign6400{commands_};
    RadioSetter<radioSetting::callSign6500> setCallSign6500{commands_};
    RadioSetter<radioSetting::callSign6600> setCallSign6600{commands_};
    RadioSetter<radioSetting::callSign6700> setCallSign6700{commands_};
    RadioSetter<radioSetting::bandPersistenceEnabled> setBandPersistenceEnabled{commands_};
    RadioSetter<radioSetting::rttyMarkDefault> setRttyMarkDefault{commands_};
    RadioSetter<radioSetting::enforcePrivateIpConnections> setEnforcePrivateIpConnections{
        commands_};
    RadioSetter<radioSetting::filterSharpnessVOICELevel> setFilterSharpnessVOICELevel{commands_};
    RadioSetter<radioSetting::filterSharpnessCWLevel> setFilterSharpnessCWLevel{commands_};
    RadioSetter<radioSetting::filterSharpnessDIGITALLevel> setFilterSharpnessDIGITALLevel{
        commands_};
    RadioSetter<radioSetting::staticNetParams> setStaticNetParams{commands_};
    RadioSetter<radioSetting::gateway> setGateway{commands_};
    RadioSetter<radioSetting::netMask> setNetMask{commands_};
    RadioSetter<radioSetting::autoLevel> setAutoLevel{commands_};
    RadioSetter<radioSetting::backlight> setBacklight{commands_};
    RadioSetter<radioSetting::remoteAudio> setRemoteAudio{commands_};
    // Local only: stored and announced later on the main queue, never sent.
    void setSyncActiveSlice(Number value) { commands_.storeOnMain(state_.syncActiveSlice, value); }
};

}  // namespace vm
