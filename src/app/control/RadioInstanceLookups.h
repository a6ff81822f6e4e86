#pragma once
// What a radio's discovery record tells at a glance: whether another client holds it, and the
// major and minor number of its firmware.
#include <string>

namespace vm {

struct RadioInstance;

namespace lookups {

// True for a radio whose status is "In_Use"; it logs the status, the address and host of the
// client that holds it and `myIp`, this computer's address. False, silently, otherwise.
bool busyRadio(const RadioInstance& radio, const std::string& myIp);

// The firmware's major number plus its minor number divided by 10 ("3.4.12.345" gives 3.4): 0
// without an open radio, and for a version that is empty or not of exactly four parts separated
// by ".".
double radioFirmwareVersion(const RadioInstance* radio, bool radioOpen);

}  // namespace lookups
}  // namespace vm
