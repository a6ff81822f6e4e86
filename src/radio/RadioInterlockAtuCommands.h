#pragma once
// Interlock, mixer and ATU settings, one named setter each declared with its row of
// RadioSettings.h (RadioSetter: stored and announced on the calling thread, the command queued on
// `radioRunQueue`), and the direct ATU and amplifier commands.
#include "radio/RadioSetter.h"
#include "radio/RadioSettings.h"
#include "radio/RadioState.h"

#include <string>

namespace vm {

class RadioInterlockAtuCommands {
public:
    RadioInterlockAtuCommands(RadioState& state, RadioCommandChannel& commands)
        : state_(state), commands_(commands) {}

private:
    RadioState& state_;
    RadioCommandChannel& commands_;  // before the setters, which are made with it

public:
    RadioSetter<radioSetting::txDelay> setTxDelay{commands_};
    RadioSetter<radioSetting::tx1Delay> setTx1Delay{commands_};
    RadioSetter<radioSetting::tx2Delay> setTx2Delay{commands_};
    RadioSetter<radioSetting::tx3Delay> setTx3Delay{commands_};
    RadioSetter<radioSetting::accTxDelay> setAccTxDelay{commands_};
    RadioSetter<radioSetting::tx1Enabled> setTx1Enabled{commands_};
    RadioSetter<radioSetting::tx2Enabled> setTx2Enabled{commands_};
    RadioSetter<radioSetting::tx3Enabled> setTx3Enabled{commands_};
    RadioSetter<radioSetting::accTxEnabled> setAccTxEnabled{commands_};
    RadioSetter<radioSetting::rcaTxReqEnable> setRcaTxReqEnable{commands_};
    RadioSetter<radioSetting::rcaTxReqPolarity> setRcaTxReqPolarity{commands_};
    RadioSetter<radioSetting::accTxReqEnable> setAccTxReqEnable{commands_};
    RadioSetter<radioSetting::accTxReqPolarity> setAccTxReqPolarity{commands_};
    RadioSetter<radioSetting::interlockTimeoutValue> setInterlockTimeoutValue{commands_};
    RadioSetter<radioSetting::masterSpeakerAfGain> setMasterSpeakerAfGain{commands_};
    RadioSetter<radioSetting::masterHeadsetAfGain> setMasterHeadsetAfGain{commands_};
    RadioSetter<radioSetting::masterSpeakerMute> setMasterSpeakerMute{commands_};
    RadioSetter<radioSetting::masterHeadsetMute> setMasterHeadsetMute{commands_};
    RadioSetter<radioSetting::atuMemoriesEnabled> setAtuMemoriesEnabled{commands_};
    // Sent at once on the calling thread; nothing is stored.
    void cmdSetAtuTune(Number start);
    void cmdSetBypass();
    // Needs the handle of an amplifier the radio has reported; without one it logs and sends
    // nothing.
    void cmdSetAmplifier(bool operate);
    void ampSetCallback(const std::string& response);
};

}  // namespace vm
