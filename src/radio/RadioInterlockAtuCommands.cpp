// Interlock, mixer and ATU settings, and the direct ATU and amplifier commands.
#include "radio/RadioInterlockAtuCommands.h"
#include "platform/core/Log.h"
#include "radio/Amplifier.h"
#include "radio/CommandValues.h"
#include "radio/Radio.h"
#include "radio/RadioSettings.h"

#include <fmt/format.h>

namespace vm {

void RadioInterlockAtuCommands::setTxDelay(Number v) { radio_.set(radioSetting::txDelay, v); }
void RadioInterlockAtuCommands::setTx1Delay(Number v) { radio_.set(radioSetting::tx1Delay, v); }
void RadioInterlockAtuCommands::setTx2Delay(Number v) { radio_.set(radioSetting::tx2Delay, v); }
void RadioInterlockAtuCommands::setTx3Delay(Number v) { radio_.set(radioSetting::tx3Delay, v); }
void RadioInterlockAtuCommands::setAccTxDelay(Number v) { radio_.set(radioSetting::accTxDelay, v); }
void RadioInterlockAtuCommands::setTx1Enabled(Number v) { radio_.set(radioSetting::tx1Enabled, v); }
void RadioInterlockAtuCommands::setTx2Enabled(Number v) { radio_.set(radioSetting::tx2Enabled, v); }
void RadioInterlockAtuCommands::setTx3Enabled(Number v) { radio_.set(radioSetting::tx3Enabled, v); }
void RadioInterlockAtuCommands::setAccTxEnabled(Number v) {
    radio_.set(radioSetting::accTxEnabled, v);
}
void RadioInterlockAtuCommands::setRcaTxReqEnable(Number v) {
    radio_.set(radioSetting::rcaTxReqEnable, v);
}
void RadioInterlockAtuCommands::setRcaTxReqPolarity(Number v) {
    radio_.set(radioSetting::rcaTxReqPolarity, v);
}
void RadioInterlockAtuCommands::setAccTxReqEnable(Number v) {
    radio_.set(radioSetting::accTxReqEnable, v);
}
void RadioInterlockAtuCommands::setAccTxReqPolarity(Number v) {
    radio_.set(radioSetting::accTxReqPolarity, v);
}
void RadioInterlockAtuCommands::setInterlockTimeoutValue(Number v) {
    radio_.set(radioSetting::interlockTimeoutValue, v);
}
void RadioInterlockAtuCommands::setMasterSpeakerAfGain(Number v) {
    radio_.set(radioSetting::masterSpeakerAfGain, v);
}
void RadioInterlockAtuCommands::setMasterHeadsetAfGain(Number v) {
    radio_.set(radioSetting::masterHeadsetAfGain, v);
}
void RadioInterlockAtuCommands::setMasterSpeakerMute(Number v) {
    radio_.set(radioSetting::masterSpeakerMute, v);
}
void RadioInterlockAtuCommands::setMasterHeadsetMute(Number v) {
    radio_.set(radioSetting::masterHeadsetMute, v);
}
void RadioInterlockAtuCommands::setAtuMemoriesEnabled(Number v) {
    radio_.set(radioSetting::atuMemoriesEnabled, v);
}

void RadioInterlockAtuCommands::cmdSetAtuTune(Number start) {
    radio_.commandToRadio(fmt::format("atu start {}", commandFlag(start)));
}

void RadioInterlockAtuCommands::cmdSetBypass() { radio_.commandToRadio("atu bypass 1"); }

void RadioInterlockAtuCommands::cmdSetAmplifier(bool operate) {
    const std::shared_ptr<Amplifier> record = radio_.amplifier();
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
    radio_.commandToRadio(command, replyTo<&RadioInterlockAtuCommands::ampSetCallback>(*this));
}

void RadioInterlockAtuCommands::ampSetCallback(const std::string& response) {
    log("ampSetCallback:[{}]", response);
}

}  // namespace vm
