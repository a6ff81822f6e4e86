#pragma once
// Transmit, microphone and CW settings: one named setter each, declared with its row of
// RadioSettings.h (RadioSetter). A setter stores and announces its value on the calling thread and
// queues its command on `radioRunQueue`. Numbers go out as integers or as flags (1 for a true
// value, 0 for false or none); a missing value sends 0. The CW speed is never sent below 5 wpm
// (the limited value is stored too); the iambic mode is sent as 1 for exactly "B", else 0.
#include "radio/RadioSetter.h"
#include "radio/RadioSettings.h"

namespace vm {

class RadioTransmitSettings {
public:
    explicit RadioTransmitSettings(RadioCommandChannel& commands) : commands_(commands) {}

private:
    RadioCommandChannel& commands_;  // before the setters, which are made with it

public:
    RadioSetter<radioSetting::transmitFilterLo> setTransmitFilterLo{commands_};
    RadioSetter<radioSetting::transmitFilterHi> setTransmitFilterHi{commands_};
    RadioSetter<radioSetting::rfPowerLevel> setRfPowerLevel{commands_};
    RadioSetter<radioSetting::maxPowerLevel> setMaxPowerLevel{commands_};
    RadioSetter<radioSetting::tunePowerLevel> setTunePowerLevel{commands_};
    RadioSetter<radioSetting::amCarrierLevel> setAmCarrierLevel{commands_};
    RadioSetter<radioSetting::txDaxEnabled> setTxDaxEnabled{commands_};
    RadioSetter<radioSetting::micLevel> setMicLevel{commands_};
    RadioSetter<radioSetting::companderEnabled> setCompanderEnabled{commands_};
    RadioSetter<radioSetting::companderLevel> setCompanderLevel{commands_};
    RadioSetter<radioSetting::speechProcEnabled> setSpeechProcEnabled{commands_};
    RadioSetter<radioSetting::speechProcLevel> setSpeechProcLevel{commands_};
    RadioSetter<radioSetting::voxEnabled> setVoxEnabled{commands_};
    RadioSetter<radioSetting::voxLevel> setVoxLevel{commands_};
    RadioSetter<radioSetting::voxDelay> setVoxDelay{commands_};
    RadioSetter<radioSetting::sidetoneGain> setSidetoneGain{commands_};
    RadioSetter<radioSetting::sidetonePan> setSidetonePan{commands_};
    RadioSetter<radioSetting::phMonitor> setPhMonitor{commands_};
    RadioSetter<radioSetting::monitorPHGain> setMonitorPHGain{commands_};
    RadioSetter<radioSetting::monitorPHPan> setMonitorPHPan{commands_};
    RadioSetter<radioSetting::txInWaterfall> setTxInWaterfall{commands_};
    RadioSetter<radioSetting::txInhibit> setTxInhibit{commands_};
    RadioSetter<radioSetting::hwAlcEnabled> setHwAlcEnabled{commands_};
    RadioSetter<radioSetting::tuneEnabled> setTuneEnabled{commands_};
    RadioSetter<radioSetting::txState> setTxState{commands_};
    RadioSetter<radioSetting::micSelection> setMicSelection{commands_};
    RadioSetter<radioSetting::micBias> setMicBias{commands_};
    RadioSetter<radioSetting::micBoost> setMicBoost{commands_};
    RadioSetter<radioSetting::micAccEnabled> setMicAccEnabled{commands_};
    RadioSetter<radioSetting::cwPitch> setCwPitch{commands_};
    RadioSetter<radioSetting::cwSpeed> setCwSpeed{commands_};
    RadioSetter<radioSetting::cwSwapPaddles> setCwSwapPaddles{commands_};
    RadioSetter<radioSetting::cwIambicEnabled> setCwIambicEnabled{commands_};
    RadioSetter<radioSetting::cwIambicMode> setCwIambicMode{commands_};
    RadioSetter<radioSetting::cwBreakinEnabled> setCwBreakinEnabled{commands_};
    RadioSetter<radioSetting::cwBreakinDelay> setCwBreakinDelay{commands_};
    RadioSetter<radioSetting::sidetone> setSidetone{commands_};
    RadioSetter<radioSetting::cwlEnabled> setCwlEnabled{commands_};
};

}  // namespace vm
