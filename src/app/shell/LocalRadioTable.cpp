/*
 * Supplies the Radio preferences page's local table from the discovery's list of radios, which is
 * fetched anew on every call, so the rows follow whatever the discovery holds at that moment. A
 * row number is an index into that list. An edited name or call sign goes to the discovery's
 * record, to the open radio's record, and as a command to the radio. A double click hands the
 * row's radio to the host's chooser. The page is held through a QPointer and the host and
 * discovery through weak pointers, so any of them may be destroyed before the table.
 */
#include "app/shell/LocalRadioTable.h"

#include "app/dorolink/RadioTableCells.h"
#include "app/shell/LocalRadioTableHost.h"
#include "app/windows/RadioPrefsPage.h"
#include "platform/ui/Beep.h"
#include "radio/DiscoveredRadios.h"
#include "radio/Radio.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioInstance.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

namespace vm {

// The constructor is private so that every table is owned by a shared_ptr. connectPage needs
// weak_from_this, which is empty until that shared_ptr exists, so the wiring happens here after
// construction.
std::shared_ptr<LocalRadioTable> LocalRadioTable::create(
    RadioPrefsPage& page, std::shared_ptr<const ClientSession> session,
    std::weak_ptr<LocalRadioTableHost> host) {
    std::shared_ptr<LocalRadioTable> table(
        new LocalRadioTable(page, std::move(session), std::move(host)));
    table->connectPage();
    return table;
}

LocalRadioTable::LocalRadioTable(RadioPrefsPage& page, std::shared_ptr<const ClientSession> session,
                                 std::weak_ptr<LocalRadioTableHost> host)
    : page_(&page), session_(std::move(session)), host_(std::move(host)) {}

void LocalRadioTable::connectPage() {
    // The page is handed a weak pointer, not ownership of the table.
    page_->setLocalRadioSource(weak_from_this());
    std::weak_ptr<LocalRadioTable> weak = weak_from_this();
    // The page is the connection's context, so Qt drops the connection when the page is destroyed.
    // The captured weak pointer makes a double click after the table's destruction do nothing.
    QObject::connect(page_, &RadioPrefsPage::radioTableDoubleClick, page_, [weak](int row) {
        if (const auto self = weak.lock()) {
            self->radioTableDoubleClick(row);
        }
    });
}

// Without a discovery there are no rows.
std::vector<std::shared_ptr<RadioInstance>> LocalRadioTable::localRadios() const {
    const auto discovered = discovered_.lock();
    return discovered ? discovered->availableRadioInstances()
                      : std::vector<std::shared_ptr<RadioInstance>>{};
}

// -1 once the page is gone, the same as no selection.
int LocalRadioTable::selectedLocalRow() const { return page_ ? page_->selectedLocalRow() : -1; }

// A negative row, or a row past the current list (row 4 when only 3 radios remain), gives null.
// Callers treat null as an empty row.
std::shared_ptr<RadioInstance> LocalRadioTable::radioAt(int row) const {
    if (row < 0) {
        return nullptr;
    }
    const auto radios = localRadios();
    return static_cast<std::size_t>(row) < radios.size() ? radios[static_cast<std::size_t>(row)]
                                                         : nullptr;
}

// A radio counts as open when its serial number equals that of the session's record. With no
// record, no row is open.
bool LocalRadioTable::isOpen(const RadioInstance& radio) const {
    const auto open = session_->record();
    return open && open->serialNum.value_or("") == radio.serialNum.value_or("");
}

int LocalRadioTable::numberOfRows(TableView&) { return static_cast<int>(localRadios().size()); }

QVariant LocalRadioTable::objectValue(TableView&, const std::string& column, int row) {
    const auto radio = radioAt(row);
    if (!radio) {
        return QString();
    }
    // The open flag lets the cell builder mark the open radio's row.
    return radioTableCell(*radio, column, RadioTableKind::local, isOpen(*radio));
}

// Any cell may start an edit while a radio is open. setObjectValue then keeps only the name and
// call sign of the open radio's row.
bool LocalRadioTable::shouldEdit(TableView&, const std::string&, int) {
    return session_->record() != nullptr;
}

void LocalRadioTable::setObjectValue(TableView&, const QVariant& value, const std::string& column,
                                     int row) {
    const auto radio = radioAt(row);
    // Other columns, and edits of rows that are not open, are dropped without a sound.
    if (!radio || (column != "name" && column != "callsign") || !isOpen(*radio)) {
        return;
    }
    const std::string typed = value.toString().toStdString();
    // The radio gets the text without stray blanks and punctuation at either end.
    const std::string sent = strings::sanitize(typed);
    const bool name = column == "name";
    // Each keeper of the record takes an edited copy: the discovery's list and the open radio.
    const RadioRecordEdit edit = nameOrCallsignEdit(name, typed);
    const std::string serial = radio->serialNum.value_or("");
    if (const auto discovered = discovered_.lock()) {
        discovered->editRecord(serial, edit);
    }
    const std::shared_ptr<Radio> open = session_->radio();
    if (!serial.empty()) {
        open->editRecord(edit);
    }
    // The name column sends the name command; the only other column that gets here is the call
    // sign.
    if (name) {
        open->clients().cmdSetRadioName(sent);
    } else {
        open->clients().cmdSetRadioCallSign(sent);
    }
}

void LocalRadioTable::radioTableDoubleClick(int row) {
    const auto host = host_.lock();
    const auto radio = radioAt(row);
    // A beep answers a missing host, an empty row (such as -1 with nothing selected) or a radio
    // without a name.
    if (!host || !radio || radio->name.value_or("").empty()) {
        beep();
        return;
    }
    // The chooser opens the radio; without an entry for it, its present choice (possibly
    // "Disconnect") would be acted on instead. This row's radio is opened even when another
    // radio shares its name.
    if (!host->chooseRadio(radio)) {
        beep();
    }
}

}  // namespace vm
