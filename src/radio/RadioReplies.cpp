// The replies to the start-up's questions (identity, versions, lists) and to a DoroLink radio's
// handle validation and port forwarding. Each gets the whole reply line "R<seq>|<code>|<data>".
#include "platform/core/Log.h"
#include "platform/core/TextValues.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioStartup.h"
#include "radio/ReplyLine.h"
#include "util/TextUnits.h"

#include <algorithm>

namespace vm {

namespace {

// Drops every '"' anywhere in the value, not only at the ends: `name="Shack 2"` stores Shack 2.
std::string withoutQuotes(std::string value) {
    std::erase(value, '"');
    return value;
}

// "R<seq>|0|a,b,c": exactly three bar-separated parts, the middle reading 0.
std::optional<TextList> listFromReply(const std::string& line) {
    // The whole line is split, so a list item holding '|' yields more than three parts and the
    // reply is dropped, leaving the stored list as it was.
    const auto parts = strings::units::split(line, '|');
    if (parts.size() != 3 || !replySucceeded(Reply{parts[1], parts[2]})) {
        return std::nullopt;
    }
    return strings::units::split(parts[2], ',');
}

}  // namespace

// The data is comma-separated key=value pairs, and a failed reply stores nothing. Unknown keys are
// ignored, and each known value reaches its property through storeOnMain.
void RadioStartup::infoResponseCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (!replySucceeded(reply)) {
        return;
    }
    for (const std::string& element : strings::units::split(reply.data, ',')) {
        // Only the text between the first and second '=' is kept, so `name=a=b` stores a. An
        // element with no '=' is skipped.
        const auto parts = strings::units::split(element, '=');
        if (parts.size() < 2) {
            continue;
        }
        const std::string& key = parts[0];
        const std::string value = withoutQuotes(parts[1]);
        if (key == "screensaver") {
            commands_.storeOnMain(state_.radioScreenSaver, Text(value));
        } else if (key == "callsign") {
            commands_.storeOnMain(state_.radioCallsign, Text(value));
        } else if (key == "name") {
            commands_.storeOnMain(state_.radioName, Text(value));
        } else if (key == "model") {
            commands_.storeOnMain(own_.radioModel, Text(value));
        } else if (key == "atu_present") {
            // Stored as 1 or 0, by textBoolValue's reading of the value.
            commands_.storeOnMain(own_.atuPresent, Number(textBoolValue(value) ? 1 : 0));
        }
    }
}

// The data is key=value tokens separated by '#' or newlines. For example, in `FPGA-MB=1.2#Foo=3`
// the first token stores 1.2 into fpgaMbVersion and the second is logged as unrecognized.
void RadioStartup::versionResponseCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (!replySucceeded(reply)) {
        return;
    }
    static const CharacterSet separators = CharacterSet::fromString("#\n");
    Scanner scan(reply.data);
    scan.setCaseSensitive(true);
    while (!scan.isAtEnd()) {
        const std::size_t before = scan.location();
        std::string key;
        scan.scanUpToString("=", &key);
        scan.scanString("=");
        Observed<Text>* property = key == "DoroSDR-MB"     ? &own_.doroSdrVersion
                                   : key == "PSoC-MBTRX"   ? &own_.psocMbtrxVersion
                                   : key == "PSoC-MBPA100" ? &own_.psocMbPa100Version
                                   : key == "FPGA-MB"      ? &own_.fpgaMbVersion
                                                           : nullptr;
        std::string value;
        if (property) {
            // A known key's value runs to the next '#' only, so a newline before that stays in the
            // stored text.
            scan.scanUpToString("#", &value);
            commands_.storeOnMain(*property, Text(value));
        } else {
            scan.scanUpToCharactersFromSet(separators, &value);
            log("Radio:versionResponseCallback:Unrecognized token:[{}] value:[{}]", key, value);
        }
        // Skips the whole run of separators before the next key.
        scan.scanCharactersFromSet(separators);
        // A pass that consumed nothing would repeat forever, so the loop stops there.
        if (scan.location() == before) {
            break;
        }
    }
}

// A successful list replaces the whole stored list; a malformed or failed reply leaves the old one
// in place.
void RadioStartup::antListResponseCallback(const std::string& response) {
    if (auto list = listFromReply(response)) {
        commands_.storeOnMain(own_.antList, std::move(*list));
    }
}

void RadioStartup::micListResponseCallback(const std::string& response) {
    if (auto list = listFromReply(response)) {
        commands_.storeOnMain(own_.micList, std::move(*list));
    }
}

// These two replies are only logged; neither changes any state.
void RadioStartup::wanSetPortsResponseCallback(const std::string& response) {
    log("wanSetPortsResponseCallback:cmdResponse:[{}]", response);
}

void RadioStartup::wanValidateCallback(const std::string& response) {
    log("Radio:wanValidateCallback:cmdResponse:[{}]", response);
}

}  // namespace vm
