// Radio-wide settings: receive options, remote power-on, names and call signs, network parameters
// and the other settings of the whole radio. Only the first four commands carry "radio set"; the
// others are sent exactly as the radio expects them, some bare.
#include "radio/RadioWideSettings.h"
#include "radio/CommandValues.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioSettings.h"

#include <fmt/format.h>

namespace vm {

// Each setter here hands only its RadioSettings.h row and the value to commands_.set. Whether a
// command carries "radio set" or goes bare is therefore decided by that row, not by these bodies.
void RadioWideSettings::setRemoteOnEnabled(Number v) {
    commands_.set(radioSetting::remoteOnEnabled, v);
}
void RadioWideSettings::setTnfEnabled(Number v) { commands_.set(radioSetting::tnfEnabled, v); }
void RadioWideSettings::setBinauralRx(Number v) { commands_.set(radioSetting::binauralRx, v); }
void RadioWideSettings::setFullDuplexEnabled(Number v) {
    commands_.set(radioSetting::fullDuplexEnabled, v);
}
// Text settings such as the screen saver, the names and the call signs are forwarded as given;
// none is trimmed or checked here.
void RadioWideSettings::setRadioScreenSaver(Text v) {
    commands_.set(radioSetting::radioScreenSaver, v);
}
void RadioWideSettings::setRadioCallsign(Text v) { commands_.set(radioSetting::radioCallsign, v); }
void RadioWideSettings::setRadioName(Text v) { commands_.set(radioSetting::radioName, v); }
void RadioWideSettings::setCallSign6300(Text v) { commands_.set(radioSetting::callSign6300, v); }
void RadioWideSettings::setCallSign6400(Text v) { commands_.set(radioSetting::callSign6400, v); }
void RadioWideSettings::setCallSign6500(Text v) { commands_.set(radioSetting::callSign6500, v); }
void RadioWideSettings::setCallSign6600(Text v) { commands_.set(radioSetting::callSign6600, v); }
void RadioWideSettings::setCallSign6700(Text v) { commands_.set(radioSetting::callSign6700, v); }
// The band persistence, the filter sharpness levels (one per mode group) and the other numeric
// options pass their Number as given.
void RadioWideSettings::setBandPersistenceEnabled(Number v) {
    commands_.set(radioSetting::bandPersistenceEnabled, v);
}
void RadioWideSettings::setRttyMarkDefault(Number v) {
    commands_.set(radioSetting::rttyMarkDefault, v);
}
void RadioWideSettings::setEnforcePrivateIpConnections(Number v) {
    commands_.set(radioSetting::enforcePrivateIpConnections, v);
}
void RadioWideSettings::setFilterSharpnessVOICELevel(Number v) {
    commands_.set(radioSetting::filterSharpnessVOICELevel, v);
}
void RadioWideSettings::setFilterSharpnessCWLevel(Number v) {
    commands_.set(radioSetting::filterSharpnessCWLevel, v);
}
void RadioWideSettings::setFilterSharpnessDIGITALLevel(Number v) {
    commands_.set(radioSetting::filterSharpnessDIGITALLevel, v);
}
// The network parameters are Text as well; the gateway and the net mask each go through their own
// row and their own command.
void RadioWideSettings::setStaticNetParams(Text v) {
    commands_.set(radioSetting::staticNetParams, v);
}
void RadioWideSettings::setGateway(Text v) { commands_.set(radioSetting::gateway, v); }
void RadioWideSettings::setNetMask(Text v) { commands_.set(radioSetting::netMask, v); }
// The last numeric settings forward v unchanged, including an empty value.
void RadioWideSettings::setAutoLevel(Number v) { commands_.set(radioSetting::autoLevel, v); }
void RadioWideSettings::setBacklight(Number v) { commands_.set(radioSetting::backlight, v); }
void RadioWideSettings::setRemoteAudio(Number v) { commands_.set(radioSetting::remoteAudio, v); }

// This is the one setting not sent to the radio. storeOnMain gets the state field itself,
// state_.syncActiveSlice, and the value, with no row, so there is no command to form.
void RadioWideSettings::setSyncActiveSlice(Number v) {
    commands_.storeOnMain(state_.syncActiveSlice, v);
}

}  // namespace vm
