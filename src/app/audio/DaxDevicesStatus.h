#pragma once
// The Audio page's status line of the DAX audio devices: which devices exist, or why there are
// none.
#include <string>

namespace vm {

class DaxDevices;

// "Off"; "Looking for the sound server"; "No devices: no PipeWire server (...)"; "No devices: no
// radio is open"; "Devices: velmoraSDR DAX 1, velmoraSDR DAX TX", with "(no slice is on a DAX
// channel)" after the sink when no source exists.
std::string daxDevicesStatusText(const DaxDevices& devices);

}  // namespace vm
