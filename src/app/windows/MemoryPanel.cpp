/*
 * Builds the memories window: an editable, sortable table with one column per memory field; add,
 * delete and go buttons; and a grid of receive and transmit antenna pop-ups for slices A to D. The
 * constructor only makes, names and lays out the widgets and connects no signals, so the public
 * members are where other code attaches. The three antenna methods index the same arrays the
 * constructor filled, so `panel` must lie in 0 to 3, and nothing here checks it.
 */
#include "app/windows/MemoryPanel.h"

#include "platform/ui/CloseKeys.h"

#include "radio/ClientLimits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vm {

using namespace kit;

MemoryPanel::MemoryPanel(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("memoryPanel"));
    setWindowTitle(QStringLiteral("Memories"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    memoryTable = new TableView(central);
    memoryTable->setObjectName(QStringLiteral("memoryTable"));
    std::vector<TableColumn> columns;
    for (const char* id :
         {"owner", "group", "freq", "name", "mode", "step", "offset_direction", "repeater_offset",
          "tone_mode", "tone_value", "rf_power", "rx_filter_low", "rx_filter_high", "squelch",
          "squelch_level", "rtty_mark", "rtty_shift", "digl_offset", "digu_offset"}) {
        // Titles come from the field ids: underscores become spaces and the first letter is
        // upper-cased, so "offset_direction" reads "Offset direction".
        QString title = QString::fromLatin1(id).replace('_', ' ');
        title[0] = title[0].toUpper();
        // The name column is 140 wide and every other column is 80.
        columns.emplace_back(id, title.toStdString(), std::string_view(id) == "name" ? 140 : 80);
        // Every column can be edited and sorts by its own id.
        columns.back().editable().sortedBy(id);
        // Only squelch shows as a check box; squelch_level stays a plain value.
        if (std::string_view(id) == "squelch") {
            columns.back().checkBox();
        }
    }
    memoryTable->setColumns(std::move(columns));
    layout->addWidget(memoryTable, 1);

    auto* buttons = new QHBoxLayout;
    // The antenna pop-ups of panels A and B over those of C and D: the window stays narrow enough
    // for a small screen.
    auto* antennas = new QGridLayout;
    memoryAddButton = imageButton(central, QStringLiteral("memoryAddButton"));
    memoryDeleteButton = imageButton(central, QStringLiteral("memoryDeleteButton"));
    memoryGoButton = imageButton(central, QStringLiteral("memoryGoButton"));
    memoryAddButton->setToolTip(QStringLiteral("Add a memory of the active slice"));
    memoryDeleteButton->setToolTip(QStringLiteral("Delete the selected memory"));
    memoryGoButton->setToolTip(QStringLiteral("Tune the active slice to the selected memory"));
    for (ImageButton* button : {memoryAddButton, memoryDeleteButton, memoryGoButton}) {
        button->setFixedSize(30, 30);
        buttons->addWidget(button);
    }
    buttons->addSpacing(16);
    const char letters[] = {'A', 'B', 'C', 'D'};
    for (int i = 0; i < kSlicePanels; ++i) {
        rxAntPopups[i] = popUp(central, outletName("mem_rxAnt%cpopup", letters[i]));
        txAntPopups[i] = popUp(central, outletName("mem_txAnt%cpopup", letters[i]));
        // Two panels per row, four grid columns each (RX label, RX pop-up, TX label, TX pop-up):
        // panel 2 (C) lands at row 1, column 0, and panel 1 (B) at row 0, column 4.
        const int row = i / 2;
        const int column = (i % 2) * 4;
        antennas->addWidget(new QLabel(QStringLiteral("%1 RX").arg(QChar(letters[i]))), row,
                            column);
        antennas->addWidget(rxAntPopups[i], row, column + 1);
        antennas->addWidget(new QLabel(QStringLiteral("TX")), row, column + 2);
        antennas->addWidget(txAntPopups[i], row, column + 3);
    }
    buttons->addLayout(antennas);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setCentralWidget(central);
    closeOnKeys(*this);
    resize(1000, 420);
}

void MemoryPanel::loadMemoryAntennas(int panel, const std::vector<std::string>& receive,
                                     const std::vector<std::string>& transmit) {
    // The same clear-and-fill runs twice, once for the receive pop-up with `receive` and once for
    // the transmit pop-up with `transmit`. The pairs hold pointers to the vectors, so the lists
    // are not copied.
    for (auto [popup, names] : {std::pair{rxAntPopups[std::size_t(panel)], &receive},
                                std::pair{txAntPopups[std::size_t(panel)], &transmit}}) {
        // The blocker silences the pop-up's signals while its list is rebuilt and lifts when each
        // pass of the loop ends.
        const QSignalBlocker quiet(popup);
        // Clearing drops the previous selection, so a later showMemoryRxAnt or showMemoryTxAnt
        // picks the antenna again.
        popup->clear();
        for (const std::string& name : *names) {
            popup->addItem(QString::fromStdString(name));
        }
    }
}

void MemoryPanel::showMemoryRxAnt(int panel, const std::string& title) {
    // Selects among the titles that loadMemoryAntennas last put in this panel's pop-up.
    rxAntPopups[std::size_t(panel)]->selectItemWithTitleIfPresent(title);
}

void MemoryPanel::showMemoryTxAnt(int panel, const std::string& title) {
    txAntPopups[std::size_t(panel)]->selectItemWithTitleIfPresent(title);
}

}  // namespace vm
