/*
 * Keeps the list of user memories in `userMemories` and serves it to the panel's memory table. The
 * panel's buttons and the table's double-click add, delete and recall a memory. Each receive and
 * transmit antenna pop-up sets the antenna of its own slice. The list is read from the memories
 * file under the data files folder and written back after each add, delete and cell edit. A recall
 * sends mode and frequency to the active slice at once, and the rest of the memory half a second
 * later. `memoryRowBeingEdited` ties the table's editing callbacks to its text colour.
 */
#include "app/memory/UserMemoryController.h"

#include "app/memory/UserMemoryHost.h"
#include "app/memory/UserMemorySlice.h"
#include "app/windows/MemoryPanel.h"
#include "objects/Slice.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertsInTurn.h"
#include "platform/ui/Beep.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UserNotice.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace vm {

namespace {
// The wait between sending a memory's mode and frequency and sending the rest of its settings and
// the RF power.
constexpr auto kRecallRestDelay = std::chrono::milliseconds(500);

// The memory's RF power as the radio's level, held within 0 to 100.
int rfPowerOf(const MemorySlot& memory) {
    // Clamping before the cast keeps the conversion within int. For example "150" gives 100 and
    // "-5" gives 0. A value that is not finite gives 0.
    const double power = strings::doubleValue(memory.rf_power.value_or(""));
    return std::isfinite(power) ? static_cast<int>(std::clamp(power, 0.0, 100.0)) : 0;
}
}  // namespace

std::shared_ptr<UserMemoryController> UserMemoryController::create(
    MemoryPanel& panel, std::filesystem::path dataFilesPath,
    std::shared_ptr<const ClientSession> session, std::weak_ptr<UserNotice> notice,
    std::weak_ptr<UserMemoryHost> host) {
    // Built with `new` because the constructor is private. The signal hookups need a weak
    // reference to an owned object, so they are made only after the shared pointer exists.
    std::shared_ptr<UserMemoryController> controller(new UserMemoryController(
        panel, std::move(dataFilesPath), std::move(session), std::move(notice), std::move(host)));
    std::weak_ptr<UserMemoryController> weak = controller;
    // Wraps an action so that a signal arriving after the controller is gone does nothing. Each
    // connection uses its own widget as the context, so Qt drops the connection when that widget
    // is destroyed.
    const auto run = [weak](void (UserMemoryController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) {
                ((*self).*action)();
            }
        };
    };
    QObject::connect(panel.memoryAddButton, &ImageButton::action, panel.memoryAddButton,
                     run(&UserMemoryController::addUserMemory));
    QObject::connect(panel.memoryDeleteButton, &ImageButton::action, panel.memoryDeleteButton,
                     run(&UserMemoryController::deleteUserMemory));
    QObject::connect(panel.memoryGoButton, &ImageButton::action, panel.memoryGoButton,
                     run(&UserMemoryController::setUserMemory));
    // A double-click recalls the selected row, the same as Go. The clicked row number passed by
    // the signal is ignored.
    QObject::connect(panel.memoryTable, &TableView::doubleAction, panel.memoryTable,
                     [go = run(&UserMemoryController::setUserMemory)](int) { go(); });
    // Pop-up `i` of each kind is tied to slice `i`. The loop's count comes from the receive
    // pop-ups and indexes the transmit pop-ups with it.
    for (int i = 0; i < int(panel.rxAntPopups.size()); ++i) {
        PopUpButton* rx = panel.rxAntPopups[std::size_t(i)];
        PopUpButton* tx = panel.txAntPopups[std::size_t(i)];
        QObject::connect(rx, &PopUpButton::action, rx, [weak, i] {
            if (auto self = weak.lock()) {
                self->memRxAntPopupChanged(i);
            }
        });
        QObject::connect(tx, &PopUpButton::action, tx, [weak, i] {
            if (auto self = weak.lock()) {
                self->memTxAntPopupChanged(i);
            }
        });
    }
    panel.memoryTable->setDataSource(controller);
    // Go and Delete start disabled. `selectionDidChange` enables them once a row is selected.
    panel.memoryGoButton->setEnabled(false);
    panel.memoryDeleteButton->setEnabled(false);
    return controller;
}

UserMemoryController::UserMemoryController(MemoryPanel& panel, std::filesystem::path dataFilesPath,
                                           std::shared_ptr<const ClientSession> session,
                                           std::weak_ptr<UserNotice> notice,
                                           std::weak_ptr<UserMemoryHost> host)
    : panel_(panel),
      dataFilesPath_(std::move(dataFilesPath)),
      session_(std::move(session)),
      notice_(std::move(notice)),
      host_(std::move(host)) {}

std::filesystem::path UserMemoryController::memoriesPath() const {
    return dataFilesPath_ / kUserMemoriesFileName;
}

bool UserMemoryController::isMemoryTable(const TableView& table) const {
    // Compares by address, so only the panel's own table gets rows from this data source.
    return &table == panel_.memoryTable;
}

void UserMemoryController::sortMemories() {
    // Rows are sorted by the text of the field named by each sort key. A missing field or an empty
    // value sorts as an empty string.
    sortUsingDescriptors(userMemories, panel_.memoryTable->sortDescriptors(),
                         [](const std::shared_ptr<MemorySlot>& memory, const std::string& key) {
                             const MemorySlot::Text* field = memoryField(*memory, key);
                             return field && *field ? QVariant(QString::fromStdString(**field))
                                                    : QVariant(QString());
                         });
}

void UserMemoryController::loadUserMemories() {
    // An invalid header raises an alert and leaves the list as it was. A successful read replaces
    // the list. A refused file is moved aside. Any other outcome leaves the list unchanged. Every
    // path then re-sorts and redraws the table.
    const UserMemoriesRead read = readUserMemories(memoriesPath());
    using Outcome = UserMemoriesRead::Outcome;
    if (read.outcome == Outcome::kInvalidHeader) {
        // Shown in its turn: at a start, before the alerts that say less.
        auto alert = std::make_shared<Alert>();
        if (auto host = host_.lock()) {
            alert->setAppearance(host->windowAppearance());
        }
        alert->setMessageText("Invalid Doro Memory File");
        alert->setInformativeText("Header line is missing in " + memoriesPath().string());
        alert->setAlertStyle(Alert::Style::warning);
        alert->addButtonWithTitle("OK");
        showInTurn(AlertTurn::lost, std::move(alert));
    } else if (read.outcome == Outcome::kRead) {
        userMemories = read.memories;
    } else if (read.outcome == Outcome::kRefused) {
        keepRefusedFileAside(read.reason);
    }
    sortMemories();
    panel_.memoryTable->reloadData();
}

// A file that is not read is moved aside, so that the next save does not replace what a person may
// still want, and the user is told where it went.
void UserMemoryController::keepRefusedFileAside(const std::string& reason) {
    // If the rename fails, the log says "(not renamed)" and the notice gives only the reason.
    const std::optional<std::filesystem::path> aside = renameAside(memoriesPath(), "unreadable");
    log("loadUserMemories:not read: {}; kept as:[{}]", reason,
        aside ? aside->string() : std::string("(not renamed)"));
    if (const auto notice = notice_.lock()) {
        notice->show(
            "Memories not read",
            reason + (aside ? "; it was kept as " + aside->filename().string() : std::string()));
    }
}

bool UserMemoryController::saveUserMemories() {
    Error error;
    // On failure the change stays in `userMemories` and the user is told. Callers in this file go
    // on either way.
    if (writeUserMemories(memoriesPath(), userMemories, &error)) {
        return true;
    }
    log("saveUserMemories:{} not written: {}", memoriesPath().string(), error.description);
    if (const auto notice = notice_.lock()) {
        notice->show("Memories not saved",
                     "The memories file could not be written: " + error.description);
    }
    return false;
}

void UserMemoryController::addUserMemory() {
    auto host = host_.lock();
    // A memory needs both the host, which supplies the callsign and RF power level, and an active
    // slice.
    const std::shared_ptr<Slice> slice = host ? session_->activeSlice() : nullptr;
    if (!slice) {
        log("addUserMemory:No Active Slice");
        return;
    }
    // The new memory is appended at the end, unsorted. It takes its sorted place at the next sort
    // change or load.
    userMemories.push_back(newUserMemory(*slice, host->radioCallsign(), host->rfPowerLevel()));
    panel_.memoryTable->reloadData();
    saveUserMemories();
}

void UserMemoryController::deleteUserMemory() {
    const auto host = host_.lock();
    // The question is asked before the selected row is read, so the row removed is the one
    // selected when the user answers.
    if (!confirmDeletion("Are you sure you want to delete the selected memory ?",
                         host ? host->windowAppearance() : std::nullopt)) {
        return;
    }
    const int row = panel_.memoryTable->selectedRow();
    if (row < 0 || row >= int(userMemories.size())) {
        return;
    }
    // Table rows are `userMemories` in order, as `objectValue` shows, so the selected row indexes
    // the list directly.
    userMemories.erase(userMemories.begin() + row);
    panel_.memoryTable->reloadData();
    saveUserMemories();
}

void UserMemoryController::setUserMemory() {
    const int row = panel_.memoryTable->selectedRow();
    if (row < 0) {
        log("setUserMemory:Nothing Selected");
        return;
    }
    // A row beyond the list or an empty slot is logged and recalls nothing.
    if (row >= int(userMemories.size()) || !userMemories[std::size_t(row)]) {
        log("setUserMemory:No Memory Slot");
        return;
    }
    const std::shared_ptr<MemorySlot> memory = userMemories[std::size_t(row)];
    log("setUserMemory:{:g} MHz, Mode:{}", memoryMegahertz(*memory), memory->mode.value_or(""));
    const std::shared_ptr<Slice> slice = session_->activeSlice();
    if (!slice) {
        log("setUserMemory:No Active Slice");
        return;
    }
    // The result says whether a frequency was sent. It decides below whether a band is shown.
    const bool tuned = applyMemoryModeAndFrequency(*memory, *slice);
    std::weak_ptr<UserMemoryController> weak = weak_from_this();
    // The delayed part holds the memory but only weak references to the controller. It finds the
    // slice that is active when it runs, which may differ from the one just tuned.
    DispatchQueue::main()->after(kRecallRestDelay, [weak, memory, tuned] {
        const auto self = weak.lock();
        const auto later = self ? self->host_.lock() : nullptr;
        const std::shared_ptr<Slice> active = later ? self->session_->activeSlice() : nullptr;
        if (!active) {
            return;
        }
        if (tuned) {  // a frequency that was not sent has no band to show
            later->showBandOfMemory(strings::doubleValue(active->sliceFrequency().value_or("")),
                                    memoryMegahertz(*memory));
        }
        // Applies the memory's other settings, then the RF power from `rfPowerOf`.
        applyMemoryRest(*memory, *active);
        later->setRfPowerLevel(rfPowerOf(*memory));
    });
}

void UserMemoryController::openMemoryWindow() {
    // Without an open radio the window is not shown; the user hears a beep.
    if (!session_->isOpen()) {
        beep();
        return;
    }
    panel_.makeKeyAndOrderFront();
}

namespace {

std::string lowerCase(std::string text) {
    // Each byte is taken as unsigned char because `std::tolower` needs a value an unsigned char
    // can hold. For example "ANT1" becomes "ant1".
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void UserMemoryController::memRxAntPopupChanged(int panel) {
    const auto slice = session_->slice(panel);
    const std::string title = panel_.rxAntPopups.at(std::size_t(panel))->title();
    // An empty title sends nothing. The lower-cased title is sent as the antenna name of the slice
    // with the pop-up's index.
    if (slice && !title.empty()) {
        slice->setSliceRxAnt(lowerCase(title));
    }
}

void UserMemoryController::memTxAntPopupChanged(int panel) {
    const auto slice = session_->slice(panel);
    const std::string title = panel_.txAntPopups.at(std::size_t(panel))->title();
    if (slice && !title.empty()) {
        slice->setSliceTxAnt(lowerCase(title));
    }
}

int UserMemoryController::numberOfRows(TableView& table) {
    // Any other table gets no rows.
    return isMemoryTable(table) ? int(userMemories.size()) : 0;
}

QVariant UserMemoryController::objectValue(TableView& table, const std::string& column, int row) {
    // A row out of range, another table, a missing field or an empty value all show as an empty
    // string.
    if (!isMemoryTable(table) || row < 0 || row >= int(userMemories.size())) {
        return QString();
    }
    const MemorySlot::Text* field = memoryField(*userMemories[std::size_t(row)], column);
    return field && *field ? QString::fromStdString(**field) : QString();
}

void UserMemoryController::setObjectValue(TableView& table, const QVariant& value,
                                          const std::string& column, int row) {
    if (!isMemoryTable(table) || row < 0 || row >= int(userMemories.size())) {
        return;
    }
    MemorySlot& memory = *userMemories[std::size_t(row)];
    MemorySlot::Text* field = memoryField(memory, column);
    if (!field) {
        return;
    }
    // Squelch is a check box: any non-zero state stores "1", zero stores "0". An unknown column
    // changes nothing and saves nothing.
    if (column == "squelch") {
        // The check box's new state.
        *field = value.toInt() != 0 ? "1" : "0";
    } else {
        *field = value.toString().toStdString();
        // A number shows in the form it reads back as.
        storeNumbersInTheirForm(memory);
    }
    saveUserMemories();
    panel_.memoryTable->reloadData();
}

bool UserMemoryController::shouldEdit(TableView& table, const std::string&, int) {
    if (isMemoryTable(table)) {
        // Records the table's selected row, not the row passed in. Editing is always allowed.
        memoryRowBeingEdited = table.selectedRow();
    }
    return true;
}

void UserMemoryController::textDidEndEditing(TableView& table) {
    if (isMemoryTable(table)) {
        memoryRowBeingEdited = -1;
    }
}

void UserMemoryController::selectionDidChange(TableView& table) {
    if (!isMemoryTable(table)) {
        return;
    }
    // A selection change ends any edit, so the special text colour stops applying.
    memoryRowBeingEdited = -1;
    const bool selected = table.numberOfSelectedRows() > 0;
    panel_.memoryGoButton->setEnabled(selected);
    panel_.memoryDeleteButton->setEnabled(selected);
}

void UserMemoryController::sortDescriptorsDidChange(TableView& table,
                                                    const std::vector<SortDescriptor>&) {
    if (isMemoryTable(table)) {
        sortMemories();
        table.reloadData();
    }
}

std::optional<QColor> UserMemoryController::textColor(TableView& table, const std::string& column,
                                                      int row) {
    // While a row is being edited, its text cells take the application palette's Text colour;
    // squelch keeps its usual look. Every other cell returns no colour and keeps the table's
    // default.
    if (isMemoryTable(table) && row == memoryRowBeingEdited && column != "squelch") {
        return QApplication::palette().color(QPalette::Text);
    }
    return std::nullopt;
}

}  // namespace vm
