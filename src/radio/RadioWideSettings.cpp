// Radio-wide settings: receive options, remote power-on, names and call signs, network parameters
// and the other settings of the whole radio. Only the first four commands carry "radio set"; the
// others are sent exactly as the radio expects them, some bare.
#include "radio/CommandValues.h"
#include "radio/Radio.h"
#include "radio/RadioSettings.h"

#include <fmt/format.h>

namespace vm {

void Radio::setRemoteOnEnabled(Number v) { set(radioSetting::remoteOnEnabled, v); }
void Radio::setTnfEnabled(Number v) { set(radioSetting::tnfEnabled, v); }
void Radio::setBinauralRx(Number v) { set(radioSetting::binauralRx, v); }
void Radio::setFullDuplexEnabled(Number v) { set(radioSetting::fullDuplexEnabled, v); }
void Radio::setRadioScreenSaver(Text v) { set(radioSetting::radioScreenSaver, v); }
void Radio::setRadioCallsign(Text v) { set(radioSetting::radioCallsign, v); }
void Radio::setRadioName(Text v) { set(radioSetting::radioName, v); }
void Radio::setCallSign6300(Text v) { set(radioSetting::callSign6300, v); }
void Radio::setCallSign6400(Text v) { set(radioSetting::callSign6400, v); }
void Radio::setCallSign6500(Text v) { set(radioSetting::callSign6500, v); }
void Radio::setCallSign6600(Text v) { set(radioSetting::callSign6600, v); }
void Radio::setCallSign6700(Text v) { set(radioSetting::callSign6700, v); }
void Radio::setBandPersistenceEnabled(Number v) { set(radioSetting::bandPersistenceEnabled, v); }
void Radio::setRttyMarkDefault(Number v) { set(radioSetting::rttyMarkDefault, v); }
void Radio::setEnforcePrivateIpConnections(Number v) {
    set(radioSetting::enforcePrivateIpConnections, v);
}
void Radio::setFilterSharpnessVOICELevel(Number v) {
    set(radioSetting::filterSharpnessVOICELevel, v);
}
void Radio::setFilterSharpnessCWLevel(Number v) { set(radioSetting::filterSharpnessCWLevel, v); }
void Radio::setFilterSharpnessDIGITALLevel(Number v) {
    set(radioSetting::filterSharpnessDIGITALLevel, v);
}
void Radio::setStaticNetParams(Text v) { set(radioSetting::staticNetParams, v); }
void Radio::setGateway(Text v) { set(radioSetting::gateway, v); }
void Radio::setNetMask(Text v) { set(radioSetting::netMask, v); }
void Radio::setAutoLevel(Number v) { set(radioSetting::autoLevel, v); }
void Radio::setBacklight(Number v) { set(radioSetting::backlight, v); }
void Radio::setRemoteAudio(Number v) { set(radioSetting::remoteAudio, v); }

void Radio::setSyncActiveSlice(Number v) { storeOnMain(syncActiveSlice, v); }

}  // namespace vm
