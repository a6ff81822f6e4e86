/*
 * Edits one band's stack of frequency-and-mode entries in a table window. startEditing fills
 * sourceDataArray from the host, and the table reads and edits that array through the data source
 * methods. endEditing hands the array back to the host for saving and hides the window. Add
 * appends a copy of the first entry, Delete removes the selected rows after a confirmation, and a
 * drag within the table reorders rows. The host is held weakly: once it is gone, loading gives an
 * empty stack and saving is skipped.
 */
#include "app/memory/StackSortController.h"

#include "app/memory/BandStacks.h"
#include "app/memory/StackSortHost.h"
#include "app/memory/StoredMegahertz.h"
#include "app/windows/StackSortWindow.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/TableView.h"
#include "util/StringAdditions.h"

#include <QPushButton>

#include <algorithm>

namespace vm {

namespace {
// The range of frequencies an entry may hold (the radio's own receiver).
constexpr double kLowestMHz = 0.03;
// Inclusive bounds in MHz: setObjectValue refuses a typed frequency outside them with a beep and
// keeps the old one.
constexpr double kHighestMHz = 54.0;
}  // namespace

std::shared_ptr<StackSortController> StackSortController::create(
    StackSortWindow& window, std::weak_ptr<StackSortHost> host) {
    std::shared_ptr<StackSortController> controller(
        new StackSortController(window, std::move(host)));
    std::weak_ptr<StackSortController> weak = controller;
    // Each button's handler holds only a weak pointer, so a click after the controller is gone
    // does nothing. The button is the connection's context, so the connection ends with the
    // button.
    const auto connect = [&](QPushButton* button, void (StackSortController::*action)()) {
        QObject::connect(button, &QPushButton::clicked, button, [weak, action] {
            if (auto self = weak.lock()) {
                ((*self).*action)();
            }
        });
    };
    connect(window.addButton, &StackSortController::addButtonPressed);
    connect(window.deleteButton, &StackSortController::deleteButtonPressed);
    connect(window.okButton, &StackSortController::okButtonPressed);
    connect(window.cancelButton, &StackSortController::cancelButtonPressed);
    // From here on the table asks this controller for its rows and values.
    window.sourceTableView->setDataSource(controller);
    // Disabled until selectionDidChange sees a selected row.
    window.deleteButton->setEnabled(false);
    return controller;
}

StackSortController::StackSortController(StackSortWindow& window, std::weak_ptr<StackSortHost> host)
    : window_(window), host_(std::move(host)) {}

// Every data source method serves only the window's source table: any other table gets zero rows,
// empty values and no edits.
bool StackSortController::isSourceTable(const TableView& table) const {
    return &table == window_.sourceTableView;
}

void StackSortController::reloadAndDeselect() {
    window_.sourceTableView->reloadData();
    // Each change of the array may move rows, so the selection is cleared rather than left on
    // other entries.
    window_.sourceTableView->deselectAll();
}

void StackSortController::startEditing(const std::string& band) {
    const auto host = host_.lock();
    if (host) {
        if (const std::optional<QPalette> palette = host->windowAppearance()) {
            window_.setPalette(*palette);
        }
    }
    window_.makeKeyAndOrderFront();
    // Without a host the stack opens empty, and Add then starts it at 14.24 MHz.
    sourceDataArray = host ? host->loadStackObjectArray(band) : std::vector<StackEntry>{};
    currentBand = band;
    reloadAndDeselect();
}

void StackSortController::endEditing(const std::string& band) {
    // An empty band name saves nothing, but the window still hides.
    if (!band.empty()) {
        if (const auto host = host_.lock()) {
            host->saveStackObjectArrayforBand(band, sourceDataArray);
        }
    }
    window_.hide();
}

void StackSortController::addButtonPressed() {
    StackEntry entry;
    // The first entry of an empty stack is 14.24 MHz USB, stored as "14.240000".
    if (sourceDataArray.empty()) {
        entry =
            std::make_shared<FrequencyAndMode>(FrequencyAndMode{storedMegahertz(14.24), "USB", {}});
    } else {
        // At the limit the oldest entry, the first one, goes before the copy is made. The count
        // stays at the limit, and the new entry copies what was the second entry.
        if (sourceDataArray.size() >= kBandStackLimit) {
            sourceDataArray.erase(sourceDataArray.begin());
        }
        // A new object with the first entry's fields, so later edits to one row leave the other
        // alone.
        entry = std::make_shared<FrequencyAndMode>(*sourceDataArray.front());
    }
    entry->timeStamp = archiveDateNow();
    sourceDataArray.push_back(entry);
    reloadAndDeselect();
}

void StackSortController::deleteButtonPressed() {
    const std::vector<int> rows = window_.sourceTableView->selectedRowIndexes();
    if (rows.empty()) {
        beep();
        return;
    }
    const auto host = host_.lock();
    // The wording follows the count of selected rows.
    if (!confirmDeletion(rows.size() == 1
                             ? "Are you sure you want to delete this band stack entry ?"
                             : "Are you sure you want to delete these band stack entries ?",
                         host ? host->windowAppearance() : std::nullopt)) {
        return;
    }
    std::vector<StackEntry> kept;
    // Keeps the unselected entries in their order: deleting rows {0, 2} of five leaves the old
    // rows 1, 3 and 4.
    for (std::size_t i = 0; i < sourceDataArray.size(); ++i) {
        if (std::find(rows.begin(), rows.end(), int(i)) == rows.end()) {
            kept.push_back(sourceDataArray[i]);
        }
    }
    sourceDataArray = std::move(kept);
    reloadAndDeselect();
}

int StackSortController::numberOfRows(TableView& table) {
    return isSourceTable(table) ? int(sourceDataArray.size()) : 0;
}

QVariant StackSortController::objectValue(TableView& table, const std::string& column, int row) {
    // A row outside the array shows as empty text.
    if (!isSourceTable(table) || row < 0 || row >= int(sourceDataArray.size())) {
        return QString();
    }
    const FrequencyAndMode& entry = *sourceDataArray[std::size_t(row)];
    if (column == "megahertz") {
        return QString::fromStdString(entry.megahertz);
    }
    if (column == "mode") {
        return QString::fromStdString(entry.mode);
    }
    return QString();
}

void StackSortController::setObjectValue(TableView& table, const QVariant& value,
                                         const std::string& column, int row) {
    if (!isSourceTable(table) || row < 0 || row >= int(sourceDataArray.size())) {
        return;
    }
    FrequencyAndMode& entry = *sourceDataArray[std::size_t(row)];
    const std::string text = value.toString().toStdString();
    if (column == "megahertz") {
        const double megahertz = strings::doubleValue(text);
        // Empty text and values outside 0.03 to 54 MHz leave the entry unchanged. "7.1" is stored
        // as "7.100000".
        if (text.empty() || megahertz < kLowestMHz || megahertz > kHighestMHz) {
            beep();
            return;
        }
        // In the form the stacks keep, so that the column reads alike.
        entry.megahertz = storedMegahertz(megahertz);
    } else if (column == "mode") {
        // An empty mode is refused; any other text is taken as typed.
        if (text.empty()) {
            beep();
            return;
        }
        entry.mode = text;
    }
}

void StackSortController::selectionDidChange(TableView& table) {
    if (isSourceTable(table)) {
        window_.deleteButton->setEnabled(table.numberOfSelectedRows() > 0);
    }
}

// Rows may be dragged only from the source table.
bool StackSortController::writeRows(TableView& table, const std::vector<int>&) {
    return isSourceTable(table);
}

bool StackSortController::acceptDrop(TableView& table, const std::vector<int>& rows, int row) {
    // A drop on another table is accepted without any change to the array.
    if (!isSourceTable(table)) {
        return true;
    }
    std::vector<StackEntry> dragged;
    std::vector<StackEntry> rest;
    int above = 0;  // dragged rows above the drop row: taking them out moves the drop row up
    for (std::size_t i = 0; i < sourceDataArray.size(); ++i) {
        if (std::find(rows.begin(), rows.end(), int(i)) != rows.end()) {
            dragged.push_back(sourceDataArray[i]);
            above += int(i) < row ? 1 : 0;
        } else {
            rest.push_back(sourceDataArray[i]);
        }
    }
    // Example: dragging rows {0, 1} of [A, B, C, D, E] to drop row 3, which is before D, gives
    // above = 2 and rest [C, D, E]. at = 1 then gives [C, A, B, D, E]. The clamp keeps the index
    // within rest.
    const int at = std::clamp(row - above, 0, int(rest.size()));
    rest.insert(rest.begin() + at, dragged.begin(), dragged.end());
    sourceDataArray = std::move(rest);
    reloadAndDeselect();
    return true;
}

}  // namespace vm
