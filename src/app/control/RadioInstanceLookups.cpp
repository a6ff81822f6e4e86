/*
 * Reads two things from a radio's discovery record: whether its status marks it as held by another
 * client, and its firmware's major and minor numbers as one double.
 */
#include "app/control/RadioInstanceLookups.h"

#include "platform/core/Log.h"
#include "radio/RadioInstance.h"
#include "util/StringAdditions.h"
#include "util/TextUnits.h"

namespace vm::lookups {

bool busyRadio(const RadioInstance& radio, const std::string& myIp) {
    const std::string status = radio.status.value_or("");
    if (status != "In_Use") {
        return false;
    }
    log("busyRadio:status    : {}", status);
    log("busyRadio:inUseIp   : {}", radio.inUseIp.value_or(""));
    log("busyRadio:inUseHost : {}", radio.inUseHost.value_or(""));
    log("busyRadio:_my_ip    : {}", myIp);
    return true;
}

double radioFirmwareVersion(const RadioInstance* radio, bool radioOpen) {
    const std::string version = radio && radioOpen ? radio->version.value_or("") : "";
    if (version.empty()) {
        return 0.0;
    }
    const auto parts = strings::units::split(version, '.');
    if (parts.size() != 4) {
        return 0.0;
    }
    return strings::doubleValue(parts[0]) + strings::doubleValue(parts[1]) / 10.0;
}

}  // namespace vm::lookups
