// Transmit, microphone and CW settings: each setter stores and announces its value on the calling
// thread and queues its command on the session's queue.
#include "radio/RadioTransmitSettings.h"
#include "radio/CommandValues.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioSettings.h"

#include <fmt/format.h>

#include <algorithm>

namespace vm {

// The filter edges are Text, so each value reaches commands_.set as text rather than as an
// integer. Only the setting's row and the value are passed, so the command that goes out is formed
// from that row.
void RadioTransmitSettings::setTransmitFilterLo(Text v) {
    commands_.set(radioSetting::transmitFilterLo, v);
}
void RadioTransmitSettings::setTransmitFilterHi(Text v) {
    commands_.set(radioSetting::transmitFilterHi, v);
}
// The power levels are plain Numbers. An empty value is still passed on to commands_.set rather
// than dropped here.
void RadioTransmitSettings::setRfPowerLevel(Number v) {
    commands_.set(radioSetting::rfPowerLevel, v);
}
void RadioTransmitSettings::setMaxPowerLevel(Number v) {
    commands_.set(radioSetting::maxPowerLevel, v);
}
void RadioTransmitSettings::setTunePowerLevel(Number v) {
    commands_.set(radioSetting::tunePowerLevel, v);
}
void RadioTransmitSettings::setAmCarrierLevel(Number v) {
    commands_.set(radioSetting::amCarrierLevel, v);
}
void RadioTransmitSettings::setTxDaxEnabled(Number v) {
    commands_.set(radioSetting::txDaxEnabled, v);
}
void RadioTransmitSettings::setMicLevel(Number v) { commands_.set(radioSetting::micLevel, v); }
void RadioTransmitSettings::setCompanderEnabled(Number v) {
    commands_.set(radioSetting::companderEnabled, v);
}
void RadioTransmitSettings::setCompanderLevel(Number v) {
    commands_.set(radioSetting::companderLevel, v);
}
void RadioTransmitSettings::setSpeechProcEnabled(Number v) {
    commands_.set(radioSetting::speechProcEnabled, v);
}
void RadioTransmitSettings::setSpeechProcLevel(Number v) {
    commands_.set(radioSetting::speechProcLevel, v);
}
void RadioTransmitSettings::setVoxEnabled(Number v) { commands_.set(radioSetting::voxEnabled, v); }
void RadioTransmitSettings::setVoxLevel(Number v) { commands_.set(radioSetting::voxLevel, v); }
void RadioTransmitSettings::setVoxDelay(Number v) { commands_.set(radioSetting::voxDelay, v); }
void RadioTransmitSettings::setSidetoneGain(Number v) {
    commands_.set(radioSetting::sidetoneGain, v);
}
void RadioTransmitSettings::setSidetonePan(Number v) {
    commands_.set(radioSetting::sidetonePan, v);
}
void RadioTransmitSettings::setPhMonitor(Number v) { commands_.set(radioSetting::phMonitor, v); }
void RadioTransmitSettings::setMonitorPHGain(Number v) {
    commands_.set(radioSetting::monitorPHGain, v);
}
void RadioTransmitSettings::setMonitorPHPan(Number v) {
    commands_.set(radioSetting::monitorPHPan, v);
}
void RadioTransmitSettings::setTxInWaterfall(Number v) {
    commands_.set(radioSetting::txInWaterfall, v);
}
void RadioTransmitSettings::setTxInhibit(Number v) { commands_.set(radioSetting::txInhibit, v); }
void RadioTransmitSettings::setHwAlcEnabled(Number v) {
    commands_.set(radioSetting::hwAlcEnabled, v);
}
void RadioTransmitSettings::setTuneEnabled(Number v) {
    commands_.set(radioSetting::tuneEnabled, v);
}
// setTxState, like the other flags here, forwards its Number unchanged; no conversion to 0 or 1
// happens in this body.
void RadioTransmitSettings::setTxState(Number v) { commands_.set(radioSetting::txState, v); }

// Microphone selection is the one Text setting of the microphone group; the remaining microphone
// settings take Numbers.
void RadioTransmitSettings::setMicSelection(Text v) {
    commands_.set(radioSetting::micSelection, v);
}
void RadioTransmitSettings::setMicBias(Number v) { commands_.set(radioSetting::micBias, v); }
void RadioTransmitSettings::setMicBoost(Number v) { commands_.set(radioSetting::micBoost, v); }
void RadioTransmitSettings::setMicAccEnabled(Number v) {
    commands_.set(radioSetting::micAccEnabled, v);
}

// CW settings: every one except the iambic mode and the speed forwards its value unchanged to
// commands_.set.
void RadioTransmitSettings::setCwPitch(Number v) { commands_.set(radioSetting::cwPitch, v); }
void RadioTransmitSettings::setCwSwapPaddles(Number v) {
    commands_.set(radioSetting::cwSwapPaddles, v);
}
void RadioTransmitSettings::setCwIambicEnabled(Number v) {
    commands_.set(radioSetting::cwIambicEnabled, v);
}
void RadioTransmitSettings::setCwIambicMode(Text v) {
    // The iambic mode does not use the row's command form: its command text is built here and goes
    // with the value to setAndSend. Only exactly "B" gives "cw mode 1"; "A", "b" or an empty value
    // all give "cw mode 0". The value v itself, not the 1 or 0, is what setAndSend receives for
    // state_.cwIambicMode.
    commands_.setAndSend(state_.cwIambicMode, v, fmt::format("cw mode {}", v == "B" ? 1 : 0));
}
void RadioTransmitSettings::setCwBreakinEnabled(Number v) {
    commands_.set(radioSetting::cwBreakinEnabled, v);
}
void RadioTransmitSettings::setCwBreakinDelay(Number v) {
    commands_.set(radioSetting::cwBreakinDelay, v);
}
void RadioTransmitSettings::setSidetone(Number v) { commands_.set(radioSetting::sidetone, v); }
void RadioTransmitSettings::setCwlEnabled(Number v) { commands_.set(radioSetting::cwlEnabled, v); }

// The keyer's slowest speed is 5 wpm: a lower (or missing) value stores and sends 5.
void RadioTransmitSettings::setCwSpeed(Number v) {
    // The floor comes from the row's limits.minimum, so changing that row moves it. Traced: v = 3
    // gives max(3, 5) = 5, so 5 is both stored and sent; v = 20 passes through as 20. The result
    // is wrapped back into a Number before it reaches set.
    commands_.set(radioSetting::cwSpeed,
                  Number(std::max(commandInteger(v), radioSetting::cwSpeed.limits.minimum)));
}

}  // namespace vm
