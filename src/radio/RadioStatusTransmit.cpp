// "transmit" status lines (also sent misspelt "tranmsit"): power, microphone chain, speech
// processing, CW keyer, VOX, tune, monitors, transmit filter and antenna.
#include "platform/core/Scanner.h"
#include "radio/RadioSettings.h"
#include "radio/RadioState.h"
#include "radio/RadioStatus.h"
#include "radio/RadioStatusTables.h"
#include "radio/StatusValues.h"

namespace vm {

namespace {

// Power reports that arrive while tuning are not kept.
bool unlessTuning(RadioState& radio, const StatusValue& /*value*/) {
    // An unset `tuneEnabled` counts as 0, so power values are kept before any tune report arrives.
    // With `tuneEnabled` at 1 this returns false, and the row it guards drops the value.
    return radio.tuneEnabled().value_or(0) == 0;
}

}  // namespace

using R = RadioState;

// Rows built from a `radioSetting` take their key and property from that setting. The other rows
// name a key, a reader and sometimes a property; rows with no property, such as "monitor" and
// "mon_gain", read their word and keep it nowhere. Both "am_carrler_level" and the
// `amCarrierLevel` setting are listed, so either spelling of the key is read.
const StatusTable<RadioState>& transmitStatusTable() {
    using namespace status;
    // A function-local static, built once on the first call; the language makes that first build
    // safe when several threads race to it. The message's {key}, {integer} and {value} name what
    // is shown for a key the table does not have.
    static const StatusTable<RadioState> table{
        "Radio:parseTransmitToken:Unrecognized token:[{key}] intVal:[{integer}] "
        "stringVal:[{value}]",
        {
            {"freq", megahertzWord, &R::transmitFrequency},
            {radioSetting::transmitFilterLo},
            {radioSetting::transmitFilterHi},
            {radioSetting::rfPowerLevel, unlessTuning},
            {radioSetting::amCarrierLevel},
            {"am_carrler_level", wordInteger, &R::amCarrierLevel},
            {radioSetting::micLevel},
            {radioSetting::micSelection},
            {radioSetting::micBoost},
            {radioSetting::micBias},
            {radioSetting::companderEnabled},
            {radioSetting::companderLevel},
            {radioSetting::speechProcEnabled},
            {radioSetting::speechProcLevel},
            {"noise_gate_level", wordInteger, &R::noiseGateLevel},
            {radioSetting::cwPitch},
            {radioSetting::cwSpeed},
            {radioSetting::cwIambicEnabled},
            {radioSetting::cwIambicMode},
            {radioSetting::cwSwapPaddles},
            {radioSetting::cwBreakinEnabled},
            {radioSetting::cwBreakinDelay},
            {"monitor", wordInteger},
            {"mon_gain", wordInteger},
            {"met_in_rx", wordBoolean, &R::metInRxEnabled},
            {"vox", wordBoolean, &R::voxEnabled},
            {radioSetting::voxLevel},
            {radioSetting::voxDelay},
            {"vox_visible", wordBoolean, &R::voxVisible},
            {radioSetting::tuneEnabled},
            {radioSetting::voxEnabled},
            {radioSetting::micAccEnabled},
            {radioSetting::tunePowerLevel, unlessTuning},
            {radioSetting::hwAlcEnabled},
            {radioSetting::txDaxEnabled},
            {radioSetting::txInhibit},
            {radioSetting::txInWaterfall},
            {radioSetting::sidetone},
            {radioSetting::sidetoneGain},
            {radioSetting::sidetonePan},
            {radioSetting::phMonitor},
            {radioSetting::monitorPHGain},
            {radioSetting::monitorPHPan},
            {radioSetting::cwlEnabled},
            {"raw_iq_enable", wordBoolean, &R::rawIQEnabled},
            {"tx_filter_changes_allowed", wordBoolean, &R::txFilterChangesAllowed},
            {"tx_rf_power_changes_allowed", wordBoolean, &R::txRfPowerChangesAllowed},
            {"synccwx", wordBoolean, &R::syncCWX},
            {"mon_available", wordBoolean, &R::monAvailable},
            {radioSetting::maxPowerLevel},
            {"tx_slice_mode", word, &R::txSliceMode},
            {"tx_antenna", word, &R::txAntenna},
        }};
    // The reference stays valid for the rest of the program, so callers may keep it.
    return table;
}

void RadioStatus::parseTransmitToken(Scanner& scan, bool /*selfStatus*/) {
    // `selfStatus` plays no part: every transmit line goes through the same table into `state_`,
    // whichever client caused it.
    transmitStatusTable().read(state_, scan);
}

// The per-band transmit report ("transmit band <n> ...") is not kept.
void RadioStatus::parseTransmitBand(const std::string& /*line*/) {}

}  // namespace vm
