// Transmit, microphone and CW settings: each setter stores and announces its value on the calling
// thread and queues its command on the session's queue.
#include "radio/CommandValues.h"
#include "radio/Radio.h"
#include "radio/RadioSettings.h"

#include <fmt/format.h>

#include <algorithm>

namespace vm {

void Radio::setTransmitFilterLo(Text v) { set(radioSetting::transmitFilterLo, v); }
void Radio::setTransmitFilterHi(Text v) { set(radioSetting::transmitFilterHi, v); }
void Radio::setRfPowerLevel(Number v) { set(radioSetting::rfPowerLevel, v); }
void Radio::setMaxPowerLevel(Number v) { set(radioSetting::maxPowerLevel, v); }
void Radio::setTunePowerLevel(Number v) { set(radioSetting::tunePowerLevel, v); }
void Radio::setAmCarrierLevel(Number v) { set(radioSetting::amCarrierLevel, v); }
void Radio::setTxDaxEnabled(Number v) { set(radioSetting::txDaxEnabled, v); }
void Radio::setMicLevel(Number v) { set(radioSetting::micLevel, v); }
void Radio::setCompanderEnabled(Number v) { set(radioSetting::companderEnabled, v); }
void Radio::setCompanderLevel(Number v) { set(radioSetting::companderLevel, v); }
void Radio::setSpeechProcEnabled(Number v) { set(radioSetting::speechProcEnabled, v); }
void Radio::setSpeechProcLevel(Number v) { set(radioSetting::speechProcLevel, v); }
void Radio::setVoxEnabled(Number v) { set(radioSetting::voxEnabled, v); }
void Radio::setVoxLevel(Number v) { set(radioSetting::voxLevel, v); }
void Radio::setVoxDelay(Number v) { set(radioSetting::voxDelay, v); }
void Radio::setSidetoneGain(Number v) { set(radioSetting::sidetoneGain, v); }
void Radio::setSidetonePan(Number v) { set(radioSetting::sidetonePan, v); }
void Radio::setPhMonitor(Number v) { set(radioSetting::phMonitor, v); }
void Radio::setMonitorPHGain(Number v) { set(radioSetting::monitorPHGain, v); }
void Radio::setMonitorPHPan(Number v) { set(radioSetting::monitorPHPan, v); }
void Radio::setTxInWaterfall(Number v) { set(radioSetting::txInWaterfall, v); }
void Radio::setTxInhibit(Number v) { set(radioSetting::txInhibit, v); }
void Radio::setHwAlcEnabled(Number v) { set(radioSetting::hwAlcEnabled, v); }
void Radio::setTuneEnabled(Number v) { set(radioSetting::tuneEnabled, v); }
void Radio::setTxState(Number v) { set(radioSetting::txState, v); }

void Radio::setMicSelection(Text v) { set(radioSetting::micSelection, v); }
void Radio::setMicBias(Number v) { set(radioSetting::micBias, v); }
void Radio::setMicBoost(Number v) { set(radioSetting::micBoost, v); }
void Radio::setMicAccEnabled(Number v) { set(radioSetting::micAccEnabled, v); }

void Radio::setCwPitch(Number v) { set(radioSetting::cwPitch, v); }
void Radio::setCwSwapPaddles(Number v) { set(radioSetting::cwSwapPaddles, v); }
void Radio::setCwIambicEnabled(Number v) { set(radioSetting::cwIambicEnabled, v); }
void Radio::setCwIambicMode(Text v) {
    setAndSend(cwIambicMode, v, fmt::format("cw mode {}", v == "B" ? 1 : 0));
}
void Radio::setCwBreakinEnabled(Number v) { set(radioSetting::cwBreakinEnabled, v); }
void Radio::setCwBreakinDelay(Number v) { set(radioSetting::cwBreakinDelay, v); }
void Radio::setSidetone(Number v) { set(radioSetting::sidetone, v); }
void Radio::setCwlEnabled(Number v) { set(radioSetting::cwlEnabled, v); }

// The keyer's slowest speed is 5 wpm: a lower (or missing) value stores and sends 5.
void Radio::setCwSpeed(Number v) {
    set(radioSetting::cwSpeed,
        Number(std::max(commandInteger(v), radioSetting::cwSpeed.limits.minimum)));
}

}  // namespace vm
