/*
 * Each row ties a RadioState property to four things: the key its status line reports, the reader
 * that parses that key, the command prefix the value is appended to, and a CommandForm. Many
 * numeric rows also give a {minimum, maximum} range for controls. A RadioSetter built on a row
 * sends through RadioCommandChannel::set, so one edit here changes both what is parsed and what is
 * sent. Status keys and command words often differ from each other, so each text has to be kept
 * exactly as the radio uses it. One row, cwIambicMode, builds its command with a lambda instead of
 * a prefix.
 */
#pragma once
// The radio's settings, one row each (Setting.h): the status key and reader, the property, the
// command and the range a control offers. The status tables, the named setters (RadioSetter
// members of the settings facets, each declared with its row) and the radio's controls take them
// from here. A setting with no status key is one the radio does not report back.
#include "radio/RadioState.h"
#include "radio/Setting.h"
#include "radio/StatusValues.h"

#include <fmt/format.h>

#include <string_view>

namespace vm::radioSetting {

// Transmit, microphone and CW.
inline constexpr Setting<RadioState, Text> transmitFilterLo{"lo",
                                                            status::word,
                                                            &RadioState::transmitFilterLo,
                                                            "transmit set filter_low=",
                                                            CommandForm::integer,
                                                            {0, 10000}};
// Like transmitFilterLo, this is a Text property sent in integer form, with 0 to 10000 offered to
// a control; its status key is the bare "hi".
inline constexpr Setting<RadioState, Text> transmitFilterHi{"hi",
                                                            status::word,
                                                            &RadioState::transmitFilterHi,
                                                            "transmit set filter_high=",
                                                            CommandForm::integer,
                                                            {0, 10000}};
// The status key and the command word are both "rfpower"; a control offers 0 to 100, the same
// range as maxPowerLevel and tunePowerLevel.
inline constexpr Setting<RadioState, Number> rfPowerLevel{"rfpower",
                                                          status::wordInteger,
                                                          &RadioState::rfPowerLevel,
                                                          "transmit set rfpower=",
                                                          CommandForm::integer,
                                                          {0, 100}};
// The key and the command word match as "max_power_level", with the 0 to 100 range of the other
// power rows.
inline constexpr Setting<RadioState, Number> maxPowerLevel{
    "max_power_level",          status::wordInteger,
    &RadioState::maxPowerLevel, "transmit set max_power_level=",
    CommandForm::integer,       {0, 100}};
inline constexpr Setting<RadioState, Number> tunePowerLevel{"tunepower",
                                                            status::wordInteger,
                                                            &RadioState::tunePowerLevel,
                                                            "transmit set tunepower=",
                                                            CommandForm::integer,
                                                            {0, 100}};
// The status key "am_carrier_level" differs from the command word "am_carrier", so both texts must
// be kept as they are when editing.
inline constexpr Setting<RadioState, Number> amCarrierLevel{
    "am_carrier_level",         status::wordInteger,  &RadioState::amCarrierLevel,
    "transmit set am_carrier=", CommandForm::integer, {0, 100}};
// Read with the boolean reader but given the integer command form rather than flag, and it has no
// range.
inline constexpr Setting<RadioState, Number> txDaxEnabled{
    "dax", status::wordBoolean, &RadioState::txDaxEnabled,
    "transmit set dax=", CommandForm::integer};
// Reported as "mic_level" but commanded as "miclevel", without the underscore.
inline constexpr Setting<RadioState, Number> micLevel{
    "mic_level",           status::wordInteger,
    &RadioState::micLevel, "transmit set miclevel=",
    CommandForm::integer,  {0, 100}};
inline constexpr Setting<RadioState, Number> companderEnabled{
    "compander", status::wordBoolean, &RadioState::companderEnabled,
    "transmit set compander=", CommandForm::flag};
// Reported and set under the same key, "compander_level", with 0 to 100 offered.
inline constexpr Setting<RadioState, Number> companderLevel{
    "compander_level",           status::wordInteger,
    &RadioState::companderLevel, "transmit set compander_level=",
    CommandForm::integer,        {0, 100}};
inline constexpr Setting<RadioState, Number> speechProcEnabled{
    "speech_processor_enable", status::wordBoolean, &RadioState::speechProcEnabled,
    "transmit set speech_processor_enable=", CommandForm::flag};
// No range is written here, unlike the compander and vox levels.
inline constexpr Setting<RadioState, Number> speechProcLevel{
    "speech_processor_level", status::wordInteger, &RadioState::speechProcLevel,
    "transmit set speech_processor_level=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> voxEnabled{
    "vox_enable", status::wordBoolean, &RadioState::voxEnabled,
    "transmit set vox_enable=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> voxLevel{
    "vox_level",           status::wordInteger,
    &RadioState::voxLevel, "transmit set vox_level=",
    CommandForm::integer,  {0, 100}};
// Shares the 0 to 100 range of vox_level.
inline constexpr Setting<RadioState, Number> voxDelay{
    "vox_delay",           status::wordInteger,
    &RadioState::voxDelay, "transmit set vox_delay=",
    CommandForm::integer,  {0, 100}};
// The key and the command word are both "mon_gain_cw"; its pan counterpart sidetonePan has the
// same 0 to 100.
inline constexpr Setting<RadioState, Number> sidetoneGain{"mon_gain_cw",
                                                          status::wordInteger,
                                                          &RadioState::sidetoneGain,
                                                          "transmit set mon_gain_cw=",
                                                          CommandForm::integer,
                                                          {0, 100}};
inline constexpr Setting<RadioState, Number> sidetonePan{"mon_pan_cw",
                                                         status::wordInteger,
                                                         &RadioState::sidetonePan,
                                                         "transmit set mon_pan_cw=",
                                                         CommandForm::integer,
                                                         {0, 100}};
// Reported as "sb_monitor" but commanded as "mon="; both texts differ from the "mon_gain_sb" and
// "mon_pan_sb" of the gain and pan rows.
inline constexpr Setting<RadioState, Number> phMonitor{"sb_monitor", status::wordBoolean,
                                                       &RadioState::phMonitor,
                                                       "transmit set mon=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> monitorPHGain{"mon_gain_sb",
                                                           status::wordInteger,
                                                           &RadioState::monitorPHGain,
                                                           "transmit set mon_gain_sb=",
                                                           CommandForm::integer,
                                                           {0, 100}};
// Unlike sidetonePan, this pan row has no range written.
inline constexpr Setting<RadioState, Number> monitorPHPan{
    "mon_pan_sb", status::wordInteger, &RadioState::monitorPHPan,
    "transmit set mon_pan_sb=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> txInWaterfall{
    "show_tx_in_waterfall", status::wordBoolean, &RadioState::txInWaterfall,
    "transmit set show_tx_in_waterfall=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> txInhibit{"inhibit", status::wordBoolean,
                                                       &RadioState::txInhibit,
                                                       "transmit set inhibit=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> hwAlcEnabled{
    "hwalc_enabled", status::wordBoolean, &RadioState::hwAlcEnabled,
    "transmit set hwalc_enabled=", CommandForm::flag};
// The value follows a space ("transmit tune "), not "=", unlike the "transmit set" rows.
inline constexpr Setting<RadioState, Number> tuneEnabled{
    "tune", status::wordBoolean, &RadioState::tuneEnabled, "transmit tune ", CommandForm::flag};
// Its prefix "xmit " is a separate word from "transmit", and nothing in this row lets status text
// update it.
inline constexpr Setting<RadioState, Number> txState{"", nullptr, &RadioState::txState, "xmit ",
                                                     CommandForm::flag};
// A Text row sent in text form: the input's name goes after "mic input ".
inline constexpr Setting<RadioState, Text> micSelection{
    "mic_selection", status::word, &RadioState::micSelection, "mic input ", CommandForm::text};
inline constexpr Setting<RadioState, Number> micBias{
    "mic_bias", status::wordBoolean, &RadioState::micBias, "mic bias ", CommandForm::flag};
inline constexpr Setting<RadioState, Number> micBoost{
    "mic_boost", status::wordBoolean, &RadioState::micBoost, "mic boost ", CommandForm::flag};
inline constexpr Setting<RadioState, Number> micAccEnabled{
    "mic_acc", status::wordBoolean, &RadioState::micAccEnabled, "mic acc ", CommandForm::flag};
// Offers 100 to 6000, the widest range after the filter edges.
inline constexpr Setting<RadioState, Number> cwPitch{
    "pitch",     status::wordInteger,  &RadioState::cwPitch,
    "cw pitch ", CommandForm::integer, {100, 6000}};
inline constexpr Setting<RadioState, Number> cwSwapPaddles{
    "swap_paddles", status::wordBoolean, &RadioState::cwSwapPaddles, "cw swap ", CommandForm::flag};
// Read with the integer reader yet sent in flag form; the mode itself is the separate cwIambicMode
// row.
inline constexpr Setting<RadioState, Number> cwIambicEnabled{
    "iambic", status::wordInteger, &RadioState::cwIambicEnabled, "cw iambic ", CommandForm::flag};
inline constexpr Setting<RadioState, Number> cwBreakinEnabled{"break_in", status::wordBoolean,
                                                              &RadioState::cwBreakinEnabled,
                                                              "cw break_in ", CommandForm::flag};
// The keyer's slowest speed is its minimum: the setter sends no less.
inline constexpr Setting<RadioState, Number> cwSpeed{
    "speed",   status::wordInteger,  &RadioState::cwSpeed,
    "cw wpm ", CommandForm::integer, {.minimum = 5, .maximum = 100, .raisesToMinimum = true}};
// The iambic mode is kept by its name, "A" or "B"; the radio reports it and is told it as 0 or 1
// (1 exactly for "B").
inline constexpr Setting<RadioState, Text> cwIambicMode{
    "iambic_mode", status::iambicMode, &RadioState::cwIambicMode, CommandForm::text,
    [](const RadioState& /*radio*/, std::string_view mode) {
        // The lambda builds the whole command instead of a prefix. "B" gives "cw mode 1" and "A"
        // gives "cw mode 0"; any other text, lowercase "b" included, also gives 0, since the
        // comparison is exact.
        return fmt::format("cw mode {}", mode == "B" ? 1 : 0);
    }};
// Offers 0 to 2000, far above the 0 to 100 of most rows.
inline constexpr Setting<RadioState, Number> cwBreakinDelay{
    "break_in_delay",     status::wordInteger,  &RadioState::cwBreakinDelay,
    "cw break_in_delay ", CommandForm::integer, {0, 2000}};
// The key and the command word are both "sidetone", under "cw ".
inline constexpr Setting<RadioState, Number> sidetone{
    "sidetone", status::wordBoolean, &RadioState::sidetone, "cw sidetone ", CommandForm::flag};
inline constexpr Setting<RadioState, Number> cwlEnabled{"cwl_enabled", status::wordBoolean,
                                                        &RadioState::cwlEnabled, "cw cwl_enabled ",
                                                        CommandForm::flag};

// The whole radio: receive options, names and call signs, network parameters.
inline constexpr Setting<RadioState, Number> remoteOnEnabled{
    "remote_on_enabled", status::wordBoolean, &RadioState::remoteOnEnabled,
    "radio set remote_on_enabled=", CommandForm::flag};
// The radio-wide flags send "radio set <key>=", with the key and the command word the same.
inline constexpr Setting<RadioState, Number> tnfEnabled{
    "tnf_enabled", status::wordBoolean, &RadioState::tnfEnabled,
    "radio set tnf_enabled=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> binauralRx{
    "binaural_rx", status::wordBoolean, &RadioState::binauralRx,
    "radio set binaural_rx=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> fullDuplexEnabled{
    "full_duplex_enabled", status::wordBoolean, &RadioState::fullDuplexEnabled,
    "radio set full_duplex_enabled=", CommandForm::flag};
// Status lines never fill it, but the start-up info reply's "screensaver" value is stored into
// this property.
inline constexpr Setting<RadioState, Text> radioScreenSaver{
    "", nullptr, &RadioState::radioScreenSaver, "radio screensaver ", CommandForm::text};
// Also filled at start-up from the info reply's "callsign" value.
inline constexpr Setting<RadioState, Text> radioCallsign{
    "callsign", status::word, &RadioState::radioCallsign, "radio callsign ", CommandForm::text};
// Reported under "nickname" but sent as "radio name "; the info reply's "name" key fills the same
// property.
inline constexpr Setting<RadioState, Text> radioName{
    "nickname", status::word, &RadioState::radioName, "radio name ", CommandForm::text};
// The status key is two words, identical to the command prefix without its trailing space; the
// next four rows follow the same pattern.
inline constexpr Setting<RadioState, Text> callSign6300{
    "6300 callsign", status::word, &RadioState::callSign6300, "6300 callsign ", CommandForm::text};
inline constexpr Setting<RadioState, Text> callSign6400{
    "6400 callsign", status::word, &RadioState::callSign6400, "6400 callsign ", CommandForm::text};
inline constexpr Setting<RadioState, Text> callSign6500{
    "6500 callsign", status::word, &RadioState::callSign6500, "6500 callsign ", CommandForm::text};
inline constexpr Setting<RadioState, Text> callSign6600{
    "6600 callsign", status::word, &RadioState::callSign6600, "6600 callsign ", CommandForm::text};
inline constexpr Setting<RadioState, Text> callSign6700{
    "6700 callsign", status::word, &RadioState::callSign6700, "6700 callsign ", CommandForm::text};
// From here to backlight, commands start straight with their key, without the "radio set" used by
// the rows above. Some join the value with "=", the network rows with a space.
inline constexpr Setting<RadioState, Number> bandPersistenceEnabled{
    "band_persistence_enabled", status::wordBoolean, &RadioState::bandPersistenceEnabled,
    "band_persistence_enabled=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> rttyMarkDefault{
    "rtty_mark_default", status::wordInteger, &RadioState::rttyMarkDefault,
    "rtty_mark_default=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> enforcePrivateIpConnections{
    "enforce_private_ip_connections", status::wordBoolean, &RadioState::enforcePrivateIpConnections,
    "enforce_private_ip_connections=", CommandForm::flag};
// Both the key and the command contain spaces, with the mode word between "filter_sharpness" and
// "level"; the next two rows change only that word.
inline constexpr Setting<RadioState, Number> filterSharpnessVOICELevel{
    "filter_sharpness VOICE level", status::wordInteger, &RadioState::filterSharpnessVOICELevel,
    "filter_sharpness VOICE level=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> filterSharpnessCWLevel{
    "filter_sharpness CW level", status::wordInteger, &RadioState::filterSharpnessCWLevel,
    "filter_sharpness CW level=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> filterSharpnessDIGITALLevel{
    "filter_sharpness DIGITAL level", status::wordInteger, &RadioState::filterSharpnessDIGITALLevel,
    "filter_sharpness DIGITAL level=", CommandForm::integer};
// The status key is "static_net_params ip", but the command prefix is just "static_net_params ".
inline constexpr Setting<RadioState, Text> staticNetParams{"static_net_params ip", status::word,
                                                           &RadioState::staticNetParams,
                                                           "static_net_params ", CommandForm::text};
inline constexpr Setting<RadioState, Text> gateway{"gateway", status::word, &RadioState::gateway,
                                                   "gateway ", CommandForm::text};
inline constexpr Setting<RadioState, Text> netMask{"netmask", status::word, &RadioState::netMask,
                                                   "netmask ", CommandForm::text};
inline constexpr Setting<RadioState, Number> autoLevel{
    "auto_level", status::wordBoolean, &RadioState::autoLevel, "auto_level=", CommandForm::flag};
// No range is written, unlike the 0 to 100 mixer gains below.
inline constexpr Setting<RadioState, Number> backlight{
    "backlight", status::wordInteger, &RadioState::backlight, "backlight=", CommandForm::integer};
// Status lines do not update it; the flag goes after "remote_audio rx_on ".
inline constexpr Setting<RadioState, Number> remoteAudio{"", nullptr, &RadioState::remoteAudio,
                                                         "remote_audio rx_on ", CommandForm::flag};

// The interlock, the radio's speaker and headphones, the ATU.
inline constexpr Setting<RadioState, Number> txDelay{"tx_delay", status::wordInteger,
                                                     &RadioState::txDelay,
                                                     "interlock tx_delay=", CommandForm::integer};
// The interlock rows send "interlock <key>=", with the status key as the word; the delays carry no
// range.
inline constexpr Setting<RadioState, Number> tx1Delay{"tx1_delay", status::wordInteger,
                                                      &RadioState::tx1Delay,
                                                      "interlock tx1_delay=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> tx2Delay{"tx2_delay", status::wordInteger,
                                                      &RadioState::tx2Delay,
                                                      "interlock tx2_delay=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> tx3Delay{"tx3_delay", status::wordInteger,
                                                      &RadioState::tx3Delay,
                                                      "interlock tx3_delay=", CommandForm::integer};
inline constexpr Setting<RadioState, Number> accTxDelay{
    "acc_tx_delay", status::wordInteger, &RadioState::accTxDelay,
    "interlock acc_tx_delay=", CommandForm::integer};
// The interlock enable rows are read with the boolean reader and sent in flag form.
inline constexpr Setting<RadioState, Number> tx1Enabled{
    "tx1_enabled", status::wordBoolean, &RadioState::tx1Enabled,
    "interlock tx1_enabled=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> tx2Enabled{
    "tx2_enabled", status::wordBoolean, &RadioState::tx2Enabled,
    "interlock tx2_enabled=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> tx3Enabled{
    "tx3_enabled", status::wordBoolean, &RadioState::tx3Enabled,
    "interlock tx3_enabled=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> accTxEnabled{
    "acc_tx_enabled", status::wordBoolean, &RadioState::accTxEnabled,
    "interlock acc_tx_enabled=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> rcaTxReqEnable{
    "rca_txreq_enable", status::wordBoolean, &RadioState::rcaTxReqEnable,
    "interlock rca_txreq_enable=", CommandForm::flag};
// Read with the integer reader but sent in flag form, as accTxReqPolarity is too.
inline constexpr Setting<RadioState, Number> rcaTxReqPolarity{
    "rca_txreq_polarity", status::wordInteger, &RadioState::rcaTxReqPolarity,
    "interlock rca_txreq_polarity=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> accTxReqEnable{
    "acc_txreq_enable", status::wordBoolean, &RadioState::accTxReqEnable,
    "interlock acc_txreq_enable=", CommandForm::flag};
inline constexpr Setting<RadioState, Number> accTxReqPolarity{
    "acc_txreq_polarity", status::wordInteger, &RadioState::accTxReqPolarity,
    "interlock acc_txreq_polarity=", CommandForm::flag};
// The status key is the bare "timeout".
inline constexpr Setting<RadioState, Number> interlockTimeoutValue{
    "timeout", status::wordInteger, &RadioState::interlockTimeoutValue,
    "interlock timeout=", CommandForm::integer};
// Reported as "lineout_gain" but sent as "mixer lineout gain ", with a space before the value; a
// control offers 0 to 100.
inline constexpr Setting<RadioState, Number> masterSpeakerAfGain{
    "lineout_gain",        status::wordInteger,  &RadioState::masterSpeakerAfGain,
    "mixer lineout gain ", CommandForm::integer, {0, 100}};
inline constexpr Setting<RadioState, Number> masterHeadsetAfGain{
    "headphone_gain",        status::wordInteger,  &RadioState::masterHeadsetAfGain,
    "mixer headphone gain ", CommandForm::integer, {0, 100}};
// The mutes use the same two-word command layout as the gains, with "mute" as the last word.
inline constexpr Setting<RadioState, Number> masterSpeakerMute{
    "lineout_mute", status::wordBoolean, &RadioState::masterSpeakerMute, "mixer lineout mute ",
    CommandForm::flag};
inline constexpr Setting<RadioState, Number> masterHeadsetMute{
    "headphone_mute", status::wordBoolean, &RadioState::masterHeadsetMute, "mixer headphone mute ",
    CommandForm::flag};
// The key and the command word are both "memories_enabled", under "atu set".
inline constexpr Setting<RadioState, Number> atuMemoriesEnabled{
    "memories_enabled", status::wordBoolean, &RadioState::atuMemoriesEnabled,
    "atu set memories_enabled=", CommandForm::flag};

}  // namespace vm::radioSetting
