#pragma once
// The program as the station memory's rooms see it (the user memories, the TNF window and the
// band-stack editor): the open radio's call sign and power, the band of a recalled memory, the pan
// the mouse last entered, the band stacks and the alerts' appearance, read from the session and the
// controller's state it is given and from the band stacks, handed over once they exist. The
// composition root owns it and hands it to the rooms, which hold it weakly. Main thread only.
#include "app/memory/StackSortHost.h"
#include "app/memory/TnfHost.h"
#include "app/memory/UserMemoryHost.h"
#include "session/ClientSession.h"

#include <memory>

namespace vm {

class BandStackController;
struct ShellState;

class AppStationMemory : public UserMemoryHost, public TnfHost, public StackSortHost {
public:
    AppStationMemory(std::shared_ptr<const ClientSession> session, const ShellState& state)
        : session_(std::move(session)), state_(state) {}
    AppStationMemory(const AppStationMemory&) = delete;
    AppStationMemory& operator=(const AppStationMemory&) = delete;

    // The band stacks, made after this (their editor reads it); until then the editor reads none
    // and writes nowhere.
    void useBandStacks(std::weak_ptr<BandStackController> bandStacks) {
        bandStacks_ = std::move(bandStacks);
    }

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
    const std::shared_ptr<const ClientSession> session_;
    const ShellState& state_;
    std::weak_ptr<BandStackController> bandStacks_;
};

}  // namespace vm
