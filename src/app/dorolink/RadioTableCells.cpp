/*
 * Turns a radio record and a column identifier into the value a radio table cell shows, for either
 * table kind. Remote rows show the public address and a public TLS port; local rows show the local
 * address and port. Any column the code does not know gives an empty string.
 */
#include "app/dorolink/RadioTableCells.h"

#include <utility>

namespace vm {

namespace {}  // namespace

QVariant radioTableCell(const RadioInstance& radio, const std::string& column, RadioTableKind kind,
                        bool isOpenRadio) {
    const bool remote = kind == RadioTableKind::remote;
    if (column == "ipAddress") {
        return QString::fromStdString(textOf(remote ? radio.publicIp : radio.ipAddress));
    }
    if (column == "port") {
        if (remote) {
            // upnpSupported counts as false when unknown, so the UPnP TLS port is shown only when
            // the radio reports UPnP support.
            return QString::fromStdString(textOf(radio.upnpSupported.value_or(false)
                                                     ? radio.public_upnp_tls_port
                                                     : radio.public_tls_port));
        }
        // A local radio without a port shows an empty cell rather than 0.
        return radio.port ? QString::number(*radio.port) : QString();
    }
    if (column == "requires_additional_license") {
        // Any nonzero value shows YES; a missing value or 0 shows NO.
        return radio.requires_additional_license.value_or(0) ? QStringLiteral("YES")
                                                             : QStringLiteral("NO");
    }
    if (column == "status") {
        const QString status = QString::fromStdString(textOf(radio.status));
        // A record without a serial number shows no status, even when its status has text.
        if (status.isEmpty() || radio.serialNum.value_or("").empty()) {
            return QString();
        }
        if (isOpenRadio) {
            // The open radio's status is wrapped with the flag set, so the table draws it in bold.
            return QVariant::fromValue(AttributedText{status, true});
        }
        return status;
    }
    // The remaining plain-text columns are looked up by identifier through member pointers.
    const std::pair<const char*, const RadioInstance::Text RadioInstance::*> texts[] = {
        {"model", &RadioInstance::model},
        {"serialNum", &RadioInstance::serialNum},
        {"name", &RadioInstance::name},
        {"callsign", &RadioInstance::callsign},
        {"dpVersion", &RadioInstance::dpVersion},
        {"version", &RadioInstance::version},
        {"max_licensed_version", &RadioInstance::max_licensed_version},
        {"radio_license_id", &RadioInstance::radio_license_id}};
    for (const auto& [identifier, field] : texts) {
        if (column == identifier) {
            return QString::fromStdString(textOf(radio.*field));
        }
    }
    return QString();
}

}  // namespace vm
