/*
 * Keeps the three profile names last used with a radio in the user defaults, under its serial
 * number, as one dictionary of texts. Reading falls back to the default profile name: for all
 * three if there is no serial, no dictionary or no global name, and for transmit or mic alone when
 * only that entry is missing.
 */
#include "app/memory/ProfileNames.h"

#include "platform/core/Defaults.h"

#include <optional>

namespace vm {

namespace {

constexpr const char* kGlobalKey = "saved_profile_name";
constexpr const char* kTransmitKey = "saved_tx_profile_name";
constexpr const char* kMicKey = "saved_mic_profile_name";

// A present value that is not a string counts as missing.
std::optional<std::string> text(const PlistDict& dict, const char* key) {
    const auto found = dict.find(key);
    if (found == dict.end()) {
        return std::nullopt;
    }
    const auto* value = found->second.get<std::string>();
    return value ? std::optional(*value) : std::nullopt;
}

}  // namespace

ProfileNames savedProfileNames(const std::string& serialNumber) {
    ProfileNames names{kDefaultProfileName, kDefaultProfileName, kDefaultProfileName};
    if (serialNumber.empty()) {
        return names;
    }
    const std::optional<PlistDict> saved = Defaults::standard().dictionaryForKey(serialNumber);
    if (!saved) {
        return names;
    }
    const std::optional<std::string> global = text(*saved, kGlobalKey);
    // Without a stored global name, stored transmit or mic names are ignored too.
    if (!global) {
        return names;
    }
    names.global = *global;
    names.transmit = text(*saved, kTransmitKey).value_or(kDefaultProfileName);
    names.mic = text(*saved, kMicKey).value_or(kDefaultProfileName);
    return names;
}

bool storeProfileNames(const std::string& serialNumber, const ProfileNames& names) {
    if (serialNumber.empty()) {
        return false;
    }
    // The three names are written together, replacing the whole dictionary for the serial number.
    return Defaults::standard().set(serialNumber, PlistDict{{kGlobalKey, names.global},
                                                            {kTransmitKey, names.transmit},
                                                            {kMicKey, names.mic}});
}

std::vector<std::string> deletableProfiles(const std::vector<std::string>& titles,
                                           const std::string& selected) {
    std::vector<std::string> deletable;
    for (const std::string& title : titles) {
        // For titles {"Default","A","B"} with "A" selected, only {"B"} can be deleted.
        if (title != selected && title != kDefaultProfileName) {
            deletable.push_back(title);
        }
    }
    return deletable;
}

}  // namespace vm
