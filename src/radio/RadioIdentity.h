#pragma once
// Who a radio is: its serial number and what it said of itself when the operator chose it, the
// address and model it announced and its name. Any host of the network can announce any serial
// number (discovery is plain UDP), so a record of the same serial number from another address or
// with another model is another host (an impostor, or the radio moved by a DHCP server); one with
// another name is the radio renamed, or a host that says so.
#include "radio/RadioInstance.h"

#include <string>

namespace vm {

struct RadioIdentity {
    std::string serial;
    std::string address;
    std::string model;
    std::string name;

    static RadioIdentity of(const RadioInstance& record);
    // Nothing is known of the radio.
    bool empty() const { return serial.empty() && name.empty(); }
    // The record (or what an announcement says) is of this radio's serial number, from its
    // address with its model, whatever its name.
    bool announcedBy(const RadioIdentity& announced) const;
    bool announcedBy(const RadioInstance& record) const { return announcedBy(of(record)); }
    // The record is this radio as it was chosen: announced by it, under its name.
    bool sameAs(const RadioInstance& record) const;
    // What the record says otherwise, for the operator: "SimRadio now announces from 10.0.0.7",
    // " as EvilRadio", ", model DORO-9999" joined as they differ; "" when it says the same.
    std::string changeTo(const RadioInstance& record) const;

    friend bool operator==(const RadioIdentity&, const RadioIdentity&) = default;
};

// What one announcement says: the radio it announces and the command port it names.
struct AnnouncedRadio {
    RadioIdentity radio;
    int port = 0;
};

}  // namespace vm
