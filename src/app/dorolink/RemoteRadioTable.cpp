/*
 * Feeds the DoroLink radio table from the server's remote radio list and turns edits and double
 * clicks into requests on the server and the open session. The list is fetched from the server
 * again for every row count and cell. radioAt maps a row to a record and returns null outside the
 * list. A stale or missing row therefore gives an empty cell, an ignored edit or a beep. The open
 * radio is recognised by comparing its serial number with the session's record.
 */
#include "app/dorolink/RemoteRadioTable.h"

#include "app/dorolink/RadioTableCells.h"
#include "app/windows/DoroLinkControls.h"
#include "dorolink/WanServer.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/Beep.h"
#include "platform/ui/UserNotice.h"
#include "radio/Radio.h"
#include "radio/RadioClientCommands.h"
#include "session/ClientSession.h"

namespace vm {

RemoteRadioTable::RemoteRadioTable(DoroLinkControls& controls,
                                   std::shared_ptr<const ClientSession> session, UserNotice& notice,
                                   std::shared_ptr<WanServer> server)
    : controls_(controls),
      session_(std::move(session)),
      notice_(notice),
      server_(std::move(server)) {}

std::shared_ptr<RadioInstance> RemoteRadioTable::radioAt(int row) const {
    const auto radios = server_->remoteRadios();
    // Both bounds are checked, so -1 (no selection) and a row past a list that has since shrunk
    // both give null.
    if (row < 0 || static_cast<std::size_t>(row) >= radios.size()) {
        return nullptr;
    }
    return radios[static_cast<std::size_t>(row)];
}

bool RemoteRadioTable::isOpen(const RadioInstance& radio) const {
    const auto open = session_->record();
    // With no open record, no row counts as open.
    return open && open->serialNum.value_or("") == radio.serialNum.value_or("");
}

int RemoteRadioTable::numberOfRows(TableView&) {
    return static_cast<int>(server_->remoteRadios().size());
}

QVariant RemoteRadioTable::objectValue(TableView&, const std::string& column, int row) {
    const auto radio = radioAt(row);
    if (!radio) {
        return QString();
    }
    return radioTableCell(*radio, column, RadioTableKind::remote, isOpen(*radio));
}

bool RemoteRadioTable::shouldEdit(TableView&, const std::string&, int) {
    // Any cell may start editing while a radio is open. setObjectValue then drops every edit that
    // is not to the open radio's name or call sign.
    return session_->record() != nullptr;
}

void RemoteRadioTable::setObjectValue(TableView&, const QVariant& value, const std::string& column,
                                      int row) {
    const auto radio = radioAt(row);
    if (!radio || (column != "name" && column != "callsign") || !isOpen(*radio)) {
        return;
    }
    const std::string typed = value.toString().toStdString();
    const bool name = column == "name";
    // The session may be reading the record on its own queue: the list and the session each
    // take an edited copy.
    const RadioRecordEdit edit = nameOrCallsignEdit(name, typed);
    // The same edit goes to the server's list by serial number, to the session's record, and then
    // to the radio as a command.
    server_->editRemoteRadio(radio->serialNum.value_or(""), edit);
    session_->radio()->editRecord(edit);
    if (name) {
        session_->radio()->clients().cmdSetRadioName(typed);
    } else {
        session_->radio()->clients().cmdSetRadioCallSign(typed);
    }
}

void RemoteRadioTable::remoteRadioTableDoubleClick(int row) {
    const auto radio = radioAt(row);
    if (!radio) {
        beep();
        return;
    }
    controls_.setDoroLinkBusy(true);
    // The open radio closes first.
    const std::shared_ptr<Radio> open = session_->radio();
    if (open) {
        log("remoteRadioTableDoubleClick:closing:[{}]", open->radioName().value_or(""));
        open->close();
    }
    // After closing a radio, the connect waits kConnectAfterClose (5 s, converted to 5000 ms);
    // otherwise it waits kConnectDelay (100 ms).
    const bool closed = open != nullptr;
    // The delayed step holds only a weak reference, so a table destroyed before the delay ends
    // sends nothing.
    std::weak_ptr<RemoteRadioTable> weak = weak_from_this();
    const auto delay =
        closed ? std::chrono::duration_cast<std::chrono::milliseconds>(kConnectAfterClose)
               : kConnectDelay;
    // The chosen record is held: a new list in the meantime still connects this radio.
    DispatchQueue::main()->after(delay, [weak, radio] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->notice_.show("Connecting", "Connecting to " + radio->name.value_or(""));
        self->server_->sendConnectMessageToRadio(radio->serialNum.value_or(""));
    });
}

}  // namespace vm
