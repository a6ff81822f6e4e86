#pragma once
// The memory window's antenna pop-ups of the slice panels A to D, which follow the panels' own.
// The memory window implements it; tests implement it in a few lines. Main thread only.
#include <string>
#include <vector>

namespace vm {

class MemoryAntennas {
public:
    virtual ~MemoryAntennas() = default;

    // Panel 0 to 3's receive and transmit antenna pop-ups offer the panel's antennas.
    virtual void loadMemoryAntennas(int panel, const std::vector<std::string>& receive,
                                    const std::vector<std::string>& transmit) = 0;
    // Panel 0 to 3's receive or transmit antenna pop-up selects the title (upper case).
    virtual void showMemoryRxAnt(int panel, const std::string& title) = 0;
    virtual void showMemoryTxAnt(int panel, const std::string& title) = 0;
};

}  // namespace vm
