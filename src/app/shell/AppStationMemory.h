#pragma once
// The program as the station memory's rooms see it (the user memories, the TNF window and the
// band-stack editor): the open radio's call sign and power, the band of a recalled memory, the pan
// the mouse last entered, the band stacks and the alerts' appearance, read from the rooms and the
// controller's state it is given. The controller owns it and hands it to its rooms, which hold it
// weakly. Main thread only.
#include "app/memory/StackSortHost.h"
#include "app/memory/TnfHost.h"
#include "app/memory/UserMemoryHost.h"

namespace vm {

struct Rooms;
struct ShellState;

class AppStationMemory : public UserMemoryHost, public TnfHost, public StackSortHost {
public:
    AppStationMemory(const Rooms& rooms, const ShellState& state) : rooms_(rooms), state_(state) {}

    // --- The user memories.
    Text radioCallsign() const override;
    Number rfPowerLevel() const override;
    void setRfPowerLevel(Number level) override;
    void showBandOfMemory(double presentMHz, double memoryMHz) override;
    std::optional<QPalette> windowAppearance() const override;

    // --- The TNF window.
    std::optional<double> mouseMHzOfLastPanEntered() const override;

    // --- The band-stack editor. An edited list is written to the file at once.
    std::vector<StackEntry> loadStackObjectArray(const std::string& band) override;
    void saveStackObjectArrayforBand(const std::string& band,
                                     const std::vector<StackEntry>& entries) override;

private:
    const Rooms& rooms_;
    const ShellState& state_;
};

}  // namespace vm
