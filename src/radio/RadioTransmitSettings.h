#pragma once
// Transmit, microphone and CW settings: each setter stores and announces its value on the calling
// thread and queues its command on `radioRunQueue` (Radio::set). Numbers go out as integers or as
// flags (1 for a true value, 0 for false or none); a missing value sends 0.
#include "radio/RadioState.h"

namespace vm {

class RadioCommandChannel;

class RadioTransmitSettings {
public:
    RadioTransmitSettings(RadioState& state, RadioCommandChannel& commands)
        : state_(state), commands_(commands) {}

    void setTransmitFilterLo(Text value);
    void setTransmitFilterHi(Text value);
    void setRfPowerLevel(Number value);
    void setMaxPowerLevel(Number value);
    void setTunePowerLevel(Number value);
    void setAmCarrierLevel(Number value);
    void setTxDaxEnabled(Number value);
    void setMicLevel(Number value);
    void setCompanderEnabled(Number value);
    void setCompanderLevel(Number value);
    void setSpeechProcEnabled(Number value);
    void setSpeechProcLevel(Number value);
    void setVoxEnabled(Number value);
    void setVoxLevel(Number value);
    void setVoxDelay(Number value);
    void setSidetoneGain(Number value);
    void setSidetonePan(Number value);
    void setPhMonitor(Number value);
    void setMonitorPHGain(Number value);
    void setMonitorPHPan(Number value);
    void setTxInWaterfall(Number value);
    void setTxInhibit(Number value);
    void setHwAlcEnabled(Number value);
    void setTuneEnabled(Number value);
    void setTxState(Number value);
    void setMicSelection(Text value);
    void setMicBias(Number value);
    void setMicBoost(Number value);
    void setMicAccEnabled(Number value);
    void setCwPitch(Number value);
    void setCwSpeed(Number value);  // at least 5 wpm: stores and sends the limited value
    void setCwSwapPaddles(Number value);
    void setCwIambicEnabled(Number value);
    void setCwIambicMode(Text value);  // sends 1 for exactly "B", else 0
    void setCwBreakinEnabled(Number value);
    void setCwBreakinDelay(Number value);
    void setSidetone(Number value);
    void setCwlEnabled(Number value);

private:
    RadioState& state_;
    RadioCommandChannel& commands_;
};

}  // namespace vm
