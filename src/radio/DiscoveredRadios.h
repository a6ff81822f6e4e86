#pragma once
// The records of the radios that discovery has found on the local network: read as a snapshot,
// and edited by serial number (the record replaced by an edited copy). RadioFactory keeps them;
// tests stand in for it.
#include "radio/RadioInstance.h"

#include <memory>
#include <string>
#include <vector>

namespace vm {

class DiscoveredRadios {
public:
    virtual ~DiscoveredRadios() = default;
    virtual std::vector<std::shared_ptr<RadioInstance>> availableRadioInstances() const = 0;
    // False without a record of that serial number.
    virtual bool editRecord(const std::string& serial, const RadioRecordEdit& edit) = 0;
};

}  // namespace vm
