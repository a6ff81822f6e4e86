// "radio" status lines: the radio-wide settings, and the oscillator report that such a line may
// carry.
#include "platform/core/Scanner.h"
#include "radio/RadioSettings.h"
#include "radio/RadioState.h"
#include "radio/RadioStatus.h"
#include "radio/RadioStatusTables.h"
#include "radio/StatusValues.h"

namespace vm {

using R = RadioState;

const StatusTable<RadioState>& radioStatusTable() {
    using namespace status;
    static const StatusTable<RadioState> table{
        "Radio:parseRadioToken:Unrecognized token:[{key}] scan:[{line}]",
        {
            {"slices", wordInteger, &R::availableSlices},
            {"panadapters", wordInteger, &R::availablePanadapters},
            {radioSetting::masterSpeakerAfGain},
            {radioSetting::masterSpeakerMute},
            {radioSetting::masterHeadsetAfGain},
            {radioSetting::masterHeadsetMute},
            {radioSetting::remoteOnEnabled},
            {"pll_done", wordInteger},
            {"freq_error_ppb", wordInteger},
            {"cal_freq", wordInteger},
            {radioSetting::tnfEnabled},
            {"snap_tune_enabled", wordInteger},
            {radioSetting::radioName},
            {radioSetting::radioCallsign},
            {radioSetting::binauralRx},
            {radioSetting::fullDuplexEnabled},
            {radioSetting::callSign6300},
            {radioSetting::callSign6400},
            {radioSetting::callSign6500},
            {radioSetting::callSign6600},
            {radioSetting::callSign6700},
            {radioSetting::bandPersistenceEnabled},
            {radioSetting::rttyMarkDefault},
            {radioSetting::enforcePrivateIpConnections},
            {radioSetting::filterSharpnessVOICELevel},
            {radioSetting::filterSharpnessCWLevel},
            {radioSetting::filterSharpnessDIGITALLevel},
            {radioSetting::staticNetParams},
            {radioSetting::gateway},
            {radioSetting::netMask},
            {radioSetting::autoLevel},
            {radioSetting::backlight},
            {"oscillator state", &RadioStatus::parseOscillatorToken},
            {"spot_action", &RadioStatus::parseSpotActionToken},
            {"mute_local_audio_when_remote", wordBoolean, &R::muteLocalAudioWhenRemote},
            {"daxiq_capacity", wordInteger, &R::daxiqCapacity},
            {"daxiq_available", wordInteger, &R::daxiqAvailable},
            {"front_speaker_mute", wordInteger, &R::frontSpeakerMute},
        }};
    return table;
}

const StatusTable<RadioState>& oscillatorStatusTable() {
    using namespace status;
    static const StatusTable<RadioState> table{
        "Radio:parseOscillatorToken:Unrecognized token:[{key}]",
        {
            {"state", word},
            {"setting", word},
            {"locked", wordInteger},
            {"ext_present", wordInteger},
            {"gpsdo_present", wordInteger},
            {"tcxo_present", wordInteger},
        }};
    return table;
}

void RadioStatus::parseRadioToken(Scanner& scan, bool /*selfStatus*/) {
    radioStatusTable().read(state_, scan);
}

// Called with the scanner just after "oscillator state="; the report is read again from its
// "state" key to the end of the line. The key is found backwards from the scanner, so a "state"
// earlier in the line (in another key or value) cannot send the scanner back there.
void RadioStatus::parseOscillatorToken(RadioState& state, Scanner& scan) {
    const std::size_t before = scan.location() > 0 ? scan.location() - 1 : 0;  // before the "="
    const std::size_t at = scan.string().rfind("state", before);
    if (at != std::string::npos) {
        scan.setLocation(at);
    }
    oscillatorStatusTable().read(state, scan);
}

// The spot actions are read through and kept nowhere: they end the line.
void RadioStatus::parseSpotActionToken(RadioState& /*state*/, Scanner& scan) {
    scan.setLocation(scan.string().size());
}

}  // namespace vm
