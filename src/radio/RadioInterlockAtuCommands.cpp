// The direct ATU and amplifier commands.
#include "radio/RadioInterlockAtuCommands.h"
#include "platform/core/Log.h"
#include "radio/Amplifier.h"
#include "radio/CommandValues.h"
#include "radio/RadioCommandChannel.h"

#include <fmt/format.h>

namespace vm {

void RadioInterlockAtuCommands::cmdSetAtuTune(Number start) {
    // The start value goes through `commandFlag`, and the command is sent with no reply receiver.
    commands_.commandToRadio(fmt::format("atu start {}", commandFlag(start)));
}

void RadioInterlockAtuCommands::cmdSetBypass() { commands_.commandToRadio("atu bypass 1"); }

void RadioInterlockAtuCommands::cmdSetAmplifier(bool operate) {
    const std::shared_ptr<Amplifier> record = state_.amplifier();
    // No amplifier record also gives an empty handle, so both a missing amplifier and one without
    // a handle end in the log branch.
    const std::string handle = record ? record->handle() : std::string();
    if (handle.empty()) {
        // Each field is logged as empty text when there is no record, so the line keeps one shape
        // in every case.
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
    // The reply reaches `ampSetCallback`, which only logs it.
    commands_.commandToRadio(command, replyTo<&RadioInterlockAtuCommands::ampSetCallback>(*this));
}

void RadioInterlockAtuCommands::ampSetCallback(const std::string& response) {
    log("ampSetCallback:[{}]", response);
}

}  // namespace vm
