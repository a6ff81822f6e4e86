#pragma once
// The user memories window: the table of memories, add, delete and go, and the antenna pop-ups of
// slices A to D that a memory recall uses.
#include "app/windows/MemoryAntennas.h"
#include "app/windows/WidgetKit.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "radio/ClientLimits.h"

#include <array>

namespace vm {

class MemoryPanel : public Window, public MemoryAntennas {
public:
    explicit MemoryPanel(QWidget* parent = nullptr);

    void loadMemoryAntennas(int panel, const std::vector<std::string>& receive,
                            const std::vector<std::string>& transmit) override;
    void showMemoryRxAnt(int panel, const std::string& title) override;
    void showMemoryTxAnt(int panel, const std::string& title) override;

    TableView* memoryTable;
    ImageButton* memoryAddButton;
    ImageButton* memoryDeleteButton;
    ImageButton* memoryGoButton;
    std::array<PopUpButton*, kSlicePanels> rxAntPopups{};  // mem_rxAntApopup ... mem_rxAntDpopup
    std::array<PopUpButton*, kSlicePanels> txAntPopups{};  // mem_txAntApopup ... mem_txAntDpopup
};

}  // namespace vm
