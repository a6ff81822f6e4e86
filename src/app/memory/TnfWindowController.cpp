/*
 * Runs the TNF window's table directly on the open radio state's TNF list. Every access goes
 * through the list's with(), and sortTnfs reorders that shared list itself, so a row number always
 * means a position in the list as last sorted. Edits are written to the filter and sent with
 * saveTNF. New filters are requested with createTNF; when the session later announces one, the
 * list is sorted, the table reloaded and the filter selected. Control handlers hold the controller
 * weakly, so events after it is dropped do nothing.
 */
#include "app/memory/TnfWindowController.h"

#include "app/memory/TnfHost.h"
#include "app/windows/TnfPanel.h"
#include "display/Panafall.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/TableView.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "radio/RadioWideSettings.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/TNF.h"
#include "session/ClientSession.h"

#include <algorithm>
#include <cmath>

namespace vm {

namespace {
// Used when adding finds no panadapter to take a frequency from.
constexpr double kTnfFallbackMHz = 14.1;
}  // namespace

std::shared_ptr<TnfWindowController> TnfWindowController::create(
    TnfPanel& panel, std::shared_ptr<const ClientSession> session, std::weak_ptr<TnfHost> host) {
    std::shared_ptr<TnfWindowController> controller(
        new TnfWindowController(panel, std::move(session), std::move(host)));
    std::weak_ptr<TnfWindowController> weak = controller;
    QObject::connect(panel.radioTnfEnabledCheckBox, &CheckBox::action,
                     panel.radioTnfEnabledCheckBox, [weak, box = panel.radioTnfEnabledCheckBox] {
                         if (auto self = weak.lock()) {
                             self->radioTnfCheckBoxChanged(box->state());
                         }
                     });
    QObject::connect(panel.tnfAddButton, &ImageButton::action, panel.tnfAddButton, [weak] {
        if (auto self = weak.lock()) {
            self->tnfAddButtonPressed(AddedFrom::window);
        }
    });
    QObject::connect(panel.tnfDeleteButton, &ImageButton::action, panel.tnfDeleteButton, [weak] {
        if (auto self = weak.lock()) {
            self->deleteUserTnf();
        }
    });
    panel.tnfTable->setDataSource(controller);
    panel.tnfDeleteButton->setEnabled(false);
    // Kept in created_, a member, so it lasts as long as the controller.
    controller->created_ = controller->session_->subscribe(
        {.tnfCreated = whileAlive(controller, &TnfWindowController::tnfCreatedNotification)});
    return controller;
}

TnfWindowController::TnfWindowController(TnfPanel& panel,
                                         std::shared_ptr<const ClientSession> session,
                                         std::weak_ptr<TnfHost> host)
    : panel_(panel), session_(std::move(session)), host_(std::move(host)) {}

std::optional<double> TnfWindowController::centerOfHudPan() const {
    const auto pan = session_->panUnderHud();
    // A panadapter without a centre gives 0 MHz. Only a missing panadapter gives nothing, and only
    // that leads to the 14.1 MHz fallback.
    return pan ? std::optional<double>(pan->center().value_or(0)) : std::nullopt;
}

TnfWindowController::~TnfWindowController() = default;

bool TnfWindowController::isTnfTable(const TableView& table) const {
    return &table == panel_.tnfTable;
}

std::shared_ptr<TNF> TnfWindowController::tnfAtRow(int row) const {
    const auto radio = facetOf<RadioState>(session_->radio());
    if (!radio || row < 0) {
        return nullptr;
    }
    // A negative row, a row past the end or a missing radio gives null, so callers can pass
    // selectedRow() unchecked.
    return radio->tnfs()->with([row](const auto& list) -> std::shared_ptr<TNF> {
        return row < int(list.size()) ? list[std::size_t(row)] : nullptr;
    });
}

namespace {

// The values the table shows and sorts by. Width appears as the stored value times a million,
// rounded: 0.0001 shows as 100. setObjectValue divides by the same factor.
QVariant tnfValue(const TNF& tnf, const std::string& key) {
    if (key == "tnf_id") {
        return tnf.tnf_id;
    }
    if (key == "frequency") {
        return tnf.frequency;
    }
    if (key == "width") {
        return std::round(tnf.width * 1000000.0);
    }
    if (key == "depth") {
        return tnf.depth;
    }
    if (key == "permanent") {
        return tnf.permanent;
    }
    return QString();
}

}  // namespace

// Sorts the radio state's list in place, since row numbers index that list directly.
void TnfWindowController::sortTnfs() {
    const auto radio = facetOf<RadioState>(session_->radio());
    if (!radio) {
        return;
    }
    radio->tnfs()->with([&](auto& list) {
        sortUsingDescriptors(list, panel_.tnfTable->sortDescriptors(),
                             [](const std::shared_ptr<TNF>& tnf, const std::string& key) {
                                 return tnfValue(*tnf, key);
                             });
    });
}

void TnfWindowController::openTnfWindow() {
    // Without a radio there are no filters to show.
    if (!session_->radio()) {
        beep();
        return;
    }
    panel_.makeKeyAndOrderFront();
    sortTnfs();
    panel_.tnfTable->reloadData();
}

void TnfWindowController::radioTnfCheckBoxChanged(bool on) {
    if (const auto settings = facetOf<RadioWideSettings>(session_->radio())) {
        settings->setTnfEnabled(on ? 1 : 0);
    }
}

void TnfWindowController::tnfAddButtonPressed(AddedFrom from) {
    panel_.makeKeyAndOrderFront();
    const auto radio = facetOf<RadioState>(session_->radio());
    std::weak_ptr<TnfWindowController> weak = weak_from_this();
    // Resolves the frequency when it runs rather than at the click. A missing controller or host
    // creates nothing, even for the window's button, which does not need the host's mouse
    // position.
    auto pick = [weak, from] {
        const auto self = weak.lock();
        const auto later = self ? self->host_.lock() : nullptr;
        if (!later) {
            return;
        }
        const std::optional<double> picked =
            from == AddedFrom::menu ? later->mouseMHzOfLastPanEntered() : self->centerOfHudPan();
        self->createUserTnf(picked.value_or(kTnfFallbackMHz));
    };
    // An unknown switch state counts as off, so the switch is turned on first.
    if (radio && radio->tnfEnabled().value_or(0) == 0) {
        facetOf<RadioWideSettings>(session_->radio())->setTnfEnabled(1);
        // The switch goes out on the radio's queue: the new filter follows it, not before it.
        radio->radioRunQueue()->async(
            [pick = std::move(pick)] { DispatchQueue::main()->async(pick); });
        return;
    }
    // Otherwise the frequency is picked one turn of the main queue later.
    DispatchQueue::main()->async(std::move(pick));
}

void TnfWindowController::createUserTnf(double megahertz) {
    if (const auto notches = facetOf<RadioXvtrTnfCommands>(session_->radio())) {
        notches->createTNF(megahertz);
    }
}

void TnfWindowController::deleteUserTnf() {
    const auto host = host_.lock();
    // The question comes first. With no row selected, tnfAtRow(-1) is null and nothing is removed.
    if (!confirmDeletion("Are you sure you want to delete the selected TNF ?",
                         host ? host->windowAppearance() : std::nullopt)) {
        return;
    }
    const auto radio = facetOf<RadioState>(session_->radio());
    const auto notches = facetOf<RadioXvtrTnfCommands>(session_->radio());
    const std::shared_ptr<TNF> tnf = tnfAtRow(panel_.tnfTable->selectedRow());
    if (!radio || !notches || !tnf) {
        return;
    }
    notches->removeTNF(tnf->tnf_id);
    // Besides asking the radio, the filter is dropped from the local list (matched by pointer), so
    // its row leaves the table at once.
    radio->tnfs()->with([&](auto& list) { std::erase(list, tnf); });
    panel_.tnfTable->reloadData();
}

void TnfWindowController::tnfCreatedNotification(const std::shared_ptr<TNF>& tnf) {
    if (!tnf || !session_->radio()) {
        return;
    }
    sortTnfs();
    panel_.tnfTable->reloadData();
    // Selects the new filter without bringing the window forward.
    highlightTnf(*tnf, false);
}

void TnfWindowController::highlightTnf(const TNF& tnf, bool openPanel) {
    const auto radio = facetOf<RadioState>(session_->radio());
    if (!radio) {
        return;
    }
    // A copy taken under the list's access, so the loop and the table calls run outside it.
    const std::vector<std::shared_ptr<TNF>> list =
        radio->tnfs()->with([](const auto& l) { return l; });
    for (std::size_t row = 0; row < list.size(); ++row) {
        // Filters are matched by tnf_id, not by pointer, so an equal copy finds its row.
        if (list[row]->tnf_id == tnf.tnf_id) {
            panel_.tnfTable->selectRowIndexes({int(row)}, false);
            panel_.tnfTable->scrollRowToVisible(int(row));
            if (openPanel) {
                panel_.makeKeyAndOrderFront();
            }
        }
    }
}

int TnfWindowController::numberOfRows(TableView& table) {
    const auto radio = facetOf<RadioState>(session_->radio());
    if (!isTnfTable(table) || !radio) {
        return 0;
    }
    return radio->tnfs()->with([](const auto& list) { return int(list.size()); });
}

QVariant TnfWindowController::objectValue(TableView& table, const std::string& column, int row) {
    const std::shared_ptr<TNF> tnf = isTnfTable(table) ? tnfAtRow(row) : nullptr;
    return tnf ? tnfValue(*tnf, column) : QVariant(QString());
}

void TnfWindowController::setObjectValue(TableView& table, const QVariant& value,
                                         const std::string& column, int row) {
    const std::shared_ptr<TNF> tnf = isTnfTable(table) ? tnfAtRow(row) : nullptr;
    const auto notches = facetOf<RadioXvtrTnfCommands>(session_->radio());
    if (!tnf || !notches) {
        return;
    }
    const double number = value.toString().toDouble();
    if (column == "width") {
        tnf->width = number / 1000000.0;
    } else if (column == "frequency") {
        tnf->frequency = number;
    } else if (column == "depth") {
        // Depth is clamped to ±1e6 and truncated, so "12.7" becomes 12; infinity or NaN becomes 0.
        tnf->depth =
            std::isfinite(number) ? static_cast<std::int32_t>(std::clamp(number, -1e6, 1e6)) : 0;
    } else if (column == "permanent") {
        // Any non-zero number turns it on.
        tnf->permanent = number != 0 ? 1 : 0;
    } else {
        // Other columns, tnf_id among them, are not sent.
        return;
    }
    // A new frequency may move the filter's row, so the list is sorted again and the filter
    // selected wherever it now stands.
    notches->saveTNF(*tnf);
    sortTnfs();
    table.reloadData();
    highlightTnf(*tnf, false);
}

bool TnfWindowController::shouldEdit(TableView& table, const std::string&, int) {
    if (isTnfTable(table)) {
        // Stays set until the edit ends or the selection changes, which both reset it to -1.
        tnfRowBeingEdited = table.selectedRow();
    }
    return true;
}

void TnfWindowController::textDidEndEditing(TableView& table) {
    if (isTnfTable(table)) {
        tnfRowBeingEdited = -1;
    }
}

void TnfWindowController::selectionDidChange(TableView& table) {
    if (isTnfTable(table)) {
        tnfRowBeingEdited = -1;
        panel_.tnfDeleteButton->setEnabled(table.numberOfSelectedRows() > 0);
    }
}

void TnfWindowController::sortDescriptorsDidChange(TableView& table,
                                                   const std::vector<SortDescriptor>&) {
    if (!isTnfTable(table)) {
        return;
    }
    if (!session_->radio()) {
        return;
    }
    // Taken before the sort, so the same filter is still selected once its row has moved.
    const std::shared_ptr<TNF> selected = tnfAtRow(table.selectedRow());
    sortTnfs();
    table.reloadData();
    if (selected) {
        highlightTnf(*selected, false);
    }
}

}  // namespace vm
