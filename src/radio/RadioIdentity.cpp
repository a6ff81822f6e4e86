// A radio's identity against the discovery records of its serial number.
#include "radio/RadioIdentity.h"

namespace vm {

// The name is stored too, though announcedBy ignores it.
RadioIdentity RadioIdentity::of(const RadioInstance& record) {
    return {textOf(record.serialNum), textOf(record.ipAddress), textOf(record.model),
            textOf(record.name)};
}

// The name is left out, so a renamed radio still matches.
bool RadioIdentity::announcedBy(const RadioIdentity& announced) const {
    return announced.serial == serial && announced.address == address && announced.model == model;
}

bool RadioIdentity::sameAs(const RadioInstance& record) const {
    return announcedBy(record) && textOf(record.name) == name;
}

std::string RadioIdentity::changeTo(const RadioInstance& record) const {
    std::string change;
    if (textOf(record.ipAddress) != address) {
        change += " from " + textOf(record.ipAddress);
    }
    if (textOf(record.name) != name) {
        change += " as " + textOf(record.name);
    }
    if (textOf(record.model) != model) {
        // The separator depends on whether an address or name change came before.
        change += (change.empty() ? " as model " : ", model ") + textOf(record.model);
    }
    // For example, a radio named A whose record differs only in model M2 gives "A now announces as
    // model M2". If the name B also differs, it gives "A now announces as B, model M2".
    return change.empty() ? change : name + " now announces" + change;
}

}  // namespace vm
