#pragma once
// Interlock, mixer and ATU settings, stored and announced on the calling thread with their
// commands queued on `radioRunQueue` (Radio::set), and the direct ATU and amplifier commands.
#include "radio/RadioState.h"

#include <string>

namespace vm {

class RadioCommandChannel;

class RadioInterlockAtuCommands {
public:
    RadioInterlockAtuCommands(RadioState& state, RadioCommandChannel& commands)
        : state_(state), commands_(commands) {}

    void setTxDelay(Number value);
    void setTx1Delay(Number value);
    void setTx2Delay(Number value);
    void setTx3Delay(Number value);
    void setAccTxDelay(Number value);
    void setTx1Enabled(Number value);
    void setTx2Enabled(Number value);
    void setTx3Enabled(Number value);
    void setAccTxEnabled(Number value);
    void setRcaTxReqEnable(Number value);
    void setRcaTxReqPolarity(Number value);
    void setAccTxReqEnable(Number value);
    void setAccTxReqPolarity(Number value);
    void setInterlockTimeoutValue(Number value);
    void setMasterSpeakerAfGain(Number value);
    void setMasterHeadsetAfGain(Number value);
    void setMasterSpeakerMute(Number value);
    void setMasterHeadsetMute(Number value);
    void setAtuMemoriesEnabled(Number value);
    // Sent at once on the calling thread; nothing is stored.
    void cmdSetAtuTune(Number start);
    void cmdSetBypass();
    // Needs the handle of an amplifier the radio has reported; without one it logs and sends
    // nothing.
    void cmdSetAmplifier(bool operate);
    void ampSetCallback(const std::string& response);

private:
    RadioState& state_;
    RadioCommandChannel& commands_;
};

}  // namespace vm
