/*
 * Builds the DAX status line by checking, in order: disabled, no server status yet, server not
 * connected (with its reason), no radio open, nothing published yet. Otherwise it lists each
 * published device's description.
 */
#include "app/audio/DaxDevicesStatus.h"

#include "app/audio/DaxDevices.h"

#include <fmt/format.h>

namespace vm {

std::string daxDevicesStatusText(const DaxDevices& devices) {
    if (!devices.enabled()) {
        return "Off";
    }
    const auto status = devices.serverStatus();
    if (!status) {
        return "Looking for the sound server";
    }
    if (!status->connected) {
        return "No devices: " + status->reason;
    }
    if (!devices.hasRadio()) {
        return "No devices: no radio is open";
    }
    const auto published = devices.devices();
    if (published.empty()) {
        return "No devices yet";
    }
    std::vector<std::string> names;
    for (const auto& spec : published) {
        names.push_back(spec.description);
    }
    // Sources exist when more than one device is published or the single one is not the sink. For
    // example, only the sink published gives "Devices: <sink>" plus the note.
    const bool sources =
        published.size() > 1 || published.front().name != DaxDevices::sinkSpec().name;
    return fmt::format("Devices: {}{}", fmt::join(names, ", "),
                       sources ? "" : " (no slice is on a DAX channel)");
}

}  // namespace vm
