/*
 * Lists the serial ports a user can pick, either into a pop-up or, when no pop-up is given, into
 * the log. It adds three kinds of entry in order: the devices the system reports, then symbolic
 * links in a temporary folder that resolve to a /dev/cu or /dev/tty device, then the paths in the
 * virtualSerialPorts preference. Entries of the last two kinds get a small, italic, condensed
 * font. Links also get their target as a tooltip. The folder is /tmp for a process with admin
 * privileges, otherwise ~/tmp.
 */
#include "app/windows/SerialPortChoice.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SerialPortList.h"
#include "platform/ui/PopUpButton.h"
#include "prefs/PreferenceValues.h"
#include "util/SharedFunctions.h"
#include "util/StringAdditions.h"

#include <QAbstractItemView>
#include <QFont>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vm {

namespace fs = std::filesystem;

namespace {

// The link's target when it is a symbolic link to a serial device.
std::optional<std::string> validSerialSymlink(const fs::path& link) {
    // symlink_status looks at the entry itself and does not follow it. An error, such as an entry
    // removed while the folder is scanned, is logged and yields no port.
    std::error_code ec;
    const auto status = fs::symlink_status(link, ec);
    if (ec) {
        log("validSerialSymlink:attributesOfItemAtPath: error: {}", ec.message());
        return std::nullopt;
    }
    if (!fs::is_symlink(status)) {
        return std::nullopt;
    }
    // weakly_canonical follows the chain of links. A missing tail of the path is kept as written,
    // so the prefix test below sees the final path even if that device is absent.
    const fs::path target = fs::weakly_canonical(link, ec);
    if (ec) {
        return std::nullopt;
    }
    const std::string resolved = target.string();
    // Only the prefix is tested: a link to /dev/cu.usbserial passes, but one to /dev/null or a
    // regular file does not.
    if (resolved.starts_with("/dev/cu") || resolved.starts_with("/dev/tty")) {
        return resolved;
    }
    return std::nullopt;
}

// A port named by the user (a link, a pseudo-terminal): a small italic entry, shortened at the
// front so that a long path keeps its name.
void addNamedPort(PopUpButton* popup, const std::string& path, const std::string& target) {
    popup->addItem(QString::fromStdString(path));
    QFont font = popup->font();
    font.setPointSizeF(11);
    font.setItalic(true);
    font.setStretch(QFont::Condensed);
    // The new item was appended last, so its index is count() - 1.
    const int index = popup->count() - 1;
    popup->setItemData(index, font, Qt::FontRole);
    if (!target.empty()) {
        popup->setItemData(index, QString::fromStdString(target), Qt::ToolTipRole);
    }
    // The elide mode belongs to the whole list view, so once a named port is added every entry of
    // the list is shortened at the left.
    popup->view()->setTextElideMode(Qt::ElideLeft);
}

}  // namespace

// A null popup switches every branch below from adding entries to logging them.
void findPorts(PopUpButton* popup) {
    for (const auto& device : listSerialPorts()) {
        if (popup) {
            popup->addItem(QString::fromStdString(device));
        } else {
            log("findPorts: {}: {}", fs::path(device).filename().string(), device);
        }
    }
    const fs::path folder =
        hasAdminPrivileges() ? fs::path("/tmp") : fs::path(paths::expandTilde("~/tmp"));
    std::vector<fs::path> links;
    std::error_code ec;
    // The error_code constructor yields an empty range when the folder is missing or unreadable,
    // so no links are added instead of an exception being thrown.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // Hidden entries, those whose names start with a dot, are skipped.
        if (!entry.path().filename().string().starts_with(".")) {
            links.push_back(entry.path());
        }
    }
    // Sorting by full path keeps the links in a fixed order, whatever order the directory returns
    // them in.
    std::sort(links.begin(), links.end());
    for (const auto& link : links) {
        const auto target = validSerialSymlink(link);
        if (!target) {
            continue;
        }
        if (popup) {
            addNamedPort(popup, link.string(), *target);
        } else {
            log("findPorts: {}: {} symlink:{}", link.filename().string(), link.string(), *target);
        }
    }
    for (const auto& path : virtualSerialPorts()) {
        if (popup) {
            // An empty target means no tooltip is set for the entry.
            addNamedPort(popup, path, {});
        } else {
            log("findPorts: {}: {}", prefs::virtualSerialPorts.name, path);
        }
    }
}

// Splits the preference at commas, strips blanks from each piece and drops empty pieces: "
// /dev/ttyA, ,/dev/ttyB" gives /dev/ttyA and /dev/ttyB, and an empty preference gives no paths.
std::vector<std::string> virtualSerialPorts() {
    std::vector<std::string> paths;
    const std::string listed = prefs::read(prefs::virtualSerialPorts);
    for (const auto& part : strings::tokensSeparatedByCharactersFromSet(
             listed, strings::chars::anyOf(std::string_view(",")))) {
        std::string path = strings::stripLeadingAndTrailingBlanks(part);
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

}  // namespace vm
