/*
 * Builds the record of one radio from the legacy discovery values, compares two records on the
 * fields that mark a change, and makes changed records only as fresh copies. An edit is a function
 * run on a copy from `editedCopy`, so a shared record is never written.
 */
#include "radio/RadioInstance.h"

#include <utility>

namespace vm {

namespace {

template <class T>
void storeIfGiven(std::optional<T>& field, std::optional<T> value) {
    // An empty value leaves the field as it stands instead of clearing it.
    if (value) {
        field = std::move(value);
    }
}

}  // namespace

RadioInstance::RadioInstance(Text ip, std::optional<int> portNumber, Text modelName, Text serial,
                             Text radioName, Text radioCallsign, Text dp, Text firmware,
                             Text statusText, Text maxLicensed, Text licenseId,
                             std::optional<int> additionalLicense)
    : ipAddress(std::move(ip)),
      port(portNumber),
      model(std::move(modelName)),
      serialNum(std::move(serial)),
      name(std::move(radioName)),
      lastSeen(DispatchClock::now()) {
    storeIfGiven(callsign, std::move(radioCallsign));
    storeIfGiven(dpVersion, std::move(dp));
    storeIfGiven(version, std::move(firmware));
    storeIfGiven(status, std::move(statusText));
    storeIfGiven(max_licensed_version, std::move(maxLicensed));
    storeIfGiven(radio_license_id, std::move(licenseId));
    storeIfGiven(requires_additional_license, additionalLicense);
}

// Two absent values are equal: a radio whose announcements never carry a status (the legacy
// form) is the same radio at every announcement, not a changed one.
bool RadioInstance::isEqual(const RadioInstance& other) const {
    // Only these seven fields take part, so records that differ in firmware, licence, client lists
    // or `lastSeen` still compare equal.
    return ipAddress == other.ipAddress && port == other.port && model == other.model &&
           serialNum == other.serialNum && status == other.status && name == other.name &&
           callsign == other.callsign;
}

std::shared_ptr<RadioInstance> editedCopy(const RadioInstance& record,
                                          const RadioRecordEdit& edit) {
    // The copy is made before the edit runs, so the caller's record and anyone sharing it keep the
    // old values.
    auto copy = std::make_shared<RadioInstance>(record);
    edit(*copy);
    return copy;
}

RadioRecordEdit nameOrCallsignEdit(bool name, std::string text) {
    // The text is moved into the closure once and copied on each use, so one edit can be applied
    // to many records.
    return [name, text = std::move(text)](RadioInstance& record) {
        (name ? record.name : record.callsign) = text;
    };
}

}  // namespace vm
