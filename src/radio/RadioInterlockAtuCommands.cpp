// Interlock, mixer and ATU settings, and the direct ATU and amplifier commands.
#include "platform/core/Log.h"
#include "radio/Amplifier.h"
#include "radio/CommandValues.h"
#include "radio/Radio.h"
#include "radio/RadioSettings.h"

#include <fmt/format.h>

namespace vm {

void Radio::setTxDelay(Number v) { set(radioSetting::txDelay, v); }
void Radio::setTx1Delay(Number v) { set(radioSetting::tx1Delay, v); }
void Radio::setTx2Delay(Number v) { set(radioSetting::tx2Delay, v); }
void Radio::setTx3Delay(Number v) { set(radioSetting::tx3Delay, v); }
void Radio::setAccTxDelay(Number v) { set(radioSetting::accTxDelay, v); }
void Radio::setTx1Enabled(Number v) { set(radioSetting::tx1Enabled, v); }
void Radio::setTx2Enabled(Number v) { set(radioSetting::tx2Enabled, v); }
void Radio::setTx3Enabled(Number v) { set(radioSetting::tx3Enabled, v); }
void Radio::setAccTxEnabled(Number v) { set(radioSetting::accTxEnabled, v); }
void Radio::setRcaTxReqEnable(Number v) { set(radioSetting::rcaTxReqEnable, v); }
void Radio::setRcaTxReqPolarity(Number v) { set(radioSetting::rcaTxReqPolarity, v); }
void Radio::setAccTxReqEnable(Number v) { set(radioSetting::accTxReqEnable, v); }
void Radio::setAccTxReqPolarity(Number v) { set(radioSetting::accTxReqPolarity, v); }
void Radio::setInterlockTimeoutValue(Number v) { set(radioSetting::interlockTimeoutValue, v); }
void Radio::setMasterSpeakerAfGain(Number v) { set(radioSetting::masterSpeakerAfGain, v); }
void Radio::setMasterHeadsetAfGain(Number v) { set(radioSetting::masterHeadsetAfGain, v); }
void Radio::setMasterSpeakerMute(Number v) { set(radioSetting::masterSpeakerMute, v); }
void Radio::setMasterHeadsetMute(Number v) { set(radioSetting::masterHeadsetMute, v); }
void Radio::setAtuMemoriesEnabled(Number v) { set(radioSetting::atuMemoriesEnabled, v); }

void Radio::cmdSetAtuTune(Number start) {
    commandToRadio(fmt::format("atu start {}", commandFlag(start)));
}

void Radio::cmdSetBypass() { commandToRadio("atu bypass 1"); }

void Radio::cmdSetAmplifier(bool operate) {
    const std::shared_ptr<Amplifier> record = amplifier();
    const std::string handle = record ? record->handle() : std::string();
    if (handle.empty()) {
        log("cmdSetAmplifier:error - handle:[{}] model:[{}] serial_number:[{}] antenna:[{}] "
            "state:[{}]",
            handle, record ? record->model() : std::string(),
            record ? record->serial_number() : std::string(),
            record ? record->antenna() : std::string(), record ? record->state() : std::string());
        return;
    }
    const std::string command =
        fmt::format("amplifier set {} operate={}", commandField(handle), operate ? 1 : 0);
    log("cmdSetAmplifier:[{}]", command);
    commandToRadio(command, replyTo<&Radio::ampSetCallback>(*this));
}

}  // namespace vm
