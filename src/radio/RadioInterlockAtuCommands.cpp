// Interlock, mixer and ATU settings, and the direct ATU and amplifier commands.
#include "radio/RadioInterlockAtuCommands.h"
#include "platform/core/Log.h"
#include "radio/Amplifier.h"
#include "radio/CommandValues.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioSettings.h"

#include <fmt/format.h>

namespace vm {

void RadioInterlockAtuCommands::setTxDelay(Number v) { commands_.set(radioSetting::txDelay, v); }
void RadioInterlockAtuCommands::setTx1Delay(Number v) { commands_.set(radioSetting::tx1Delay, v); }
void RadioInterlockAtuCommands::setTx2Delay(Number v) { commands_.set(radioSetting::tx2Delay, v); }
void RadioInterlockAtuCommands::setTx3Delay(Number v) { commands_.set(radioSetting::tx3Delay, v); }
void RadioInterlockAtuCommands::setAccTxDelay(Number v) {
    commands_.set(radioSetting::accTxDelay, v);
}
void RadioInterlockAtuCommands::setTx1Enabled(Number v) {
    commands_.set(radioSetting::tx1Enabled, v);
}
void RadioInterlockAtuCommands::setTx2Enabled(Number v) {
    commands_.set(radioSetting::tx2Enabled, v);
}
void RadioInterlockAtuCommands::setTx3Enabled(Number v) {
    commands_.set(radioSetting::tx3Enabled, v);
}
void RadioInterlockAtuCommands::setAccTxEnabled(Number v) {
    commands_.set(radioSetting::accTxEnabled, v);
}
void RadioInterlockAtuCommands::setRcaTxReqEnable(Number v) {
    commands_.set(radioSetting::rcaTxReqEnable, v);
}
void RadioInterlockAtuCommands::setRcaTxReqPolarity(Number v) {
    commands_.set(radioSetting::rcaTxReqPolarity, v);
}
void RadioInterlockAtuCommands::setAccTxReqEnable(Number v) {
    commands_.set(radioSetting::accTxReqEnable, v);
}
void RadioInterlockAtuCommands::setAccTxReqPolarity(Number v) {
    commands_.set(radioSetting::accTxReqPolarity, v);
}
void RadioInterlockAtuCommands::setInterlockTimeoutValue(Number v) {
    commands_.set(radioSetting::interlockTimeoutValue, v);
}
void RadioInterlockAtuCommands::setMasterSpeakerAfGain(Number v) {
    commands_.set(radioSetting::masterSpeakerAfGain, v);
}
void RadioInterlockAtuCommands::setMasterHeadsetAfGain(Number v) {
    commands_.set(radioSetting::masterHeadsetAfGain, v);
}
void RadioInterlockAtuCommands::setMasterSpeakerMute(Number v) {
    commands_.set(radioSetting::masterSpeakerMute, v);
}
void RadioInterlockAtuCommands::setMasterHeadsetMute(Number v) {
    commands_.set(radioSetting::masterHeadsetMute, v);
}
void RadioInterlockAtuCommands::setAtuMemoriesEnabled(Number v) {
    commands_.set(radioSetting::atuMemoriesEnabled, v);
}

void RadioInterlockAtuCommands::cmdSetAtuTune(Number start) {
    commands_.commandToRadio(fmt::format("atu start {}", commandFlag(start)));
}

void RadioInterlockAtuCommands::cmdSetBypass() { commands_.commandToRadio("atu bypass 1"); }

void RadioInterlockAtuCommands::cmdSetAmplifier(bool operate) {
    const std::shared_ptr<Amplifier> record = state_.amplifier();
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
    commands_.commandToRadio(command, replyTo<&RadioInterlockAtuCommands::ampSetCallback>(*this));
}

void RadioInterlockAtuCommands::ampSetCallback(const std::string& response) {
    log("ampSetCallback:[{}]", response);
}

}  // namespace vm
