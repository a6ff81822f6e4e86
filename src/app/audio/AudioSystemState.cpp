/*
 * Turns a snapshot from the sound backend into a plain value and answers questions about it. read
 * takes the device list and both default devices in one pass, and the query methods only scan the
 * stored records, building an AudioDevice through deviceFrom for each record they return.
 */
#include "app/audio/AudioSystemState.h"

namespace vm {

namespace {

AudioDevice deviceFrom(const AudioDeviceRecord& record) {
    AudioDevice device;
    device.setDeviceID(record.deviceID);
    device.setName(record.name);
    device.setManufacturer(record.manufacturer);
    device.setUid(record.uid);
    device.setInputChannelCount(record.inputChannels);
    device.setOutputChannelCount(record.outputChannels);
    return device;
}

}  // namespace

AudioSystemState AudioSystemState::read(AudioBackend& backend) {
    AudioSystemState state{backend.devices(), backend.defaultDevice(AudioDirection::Input),
                           backend.defaultDevice(AudioDirection::Output)};
    // The || short-circuits, so the backend is asked whether a server runs only when the list is
    // empty; any listed device counts as proof that one runs.
    state.soundServerRuns = !state.devices.empty() || backend.soundServerRuns();
    return state;
}

std::vector<AudioDevice> AudioSystemState::devicesFor(AudioDirection direction) const {
    std::vector<AudioDevice> found;
    for (const auto& record : devices) {
        const auto channels =
            direction == AudioDirection::Input ? record.inputChannels : record.outputChannels;
        // A device with both input and output channels appears in both lists, and one with zero
        // channels on a side is left out of that side.
        if (channels > 0) {
            found.push_back(deviceFrom(record));
        }
    }
    return found;
}

std::optional<AudioDevice> AudioSystemState::deviceWithUid(const std::string& uid) const {
    for (const auto& record : devices) {
        // The first record in the system's order wins if two records share a UID.
        if (record.uid == uid) {
            return deviceFrom(record);
        }
    }
    return std::nullopt;
}

std::vector<std::string> AudioSystemState::uids() const {
    std::vector<std::string> all;
    for (const auto& record : devices) {
        all.push_back(record.uid);
    }
    return all;
}

}  // namespace vm
