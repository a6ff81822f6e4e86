// Dispatch of the radio's lines by their first character, and the status dispatch by object type.
#include "radio/RadioLines.h"

#include "platform/core/Log.h"
#include "platform/core/Scanner.h"
#include "radio/Radio.h"
#include "util/Utf16.h"

#include <charconv>

namespace vm {

RadioLines::RadioLines(Radio& radio) : RadioFacet(radio) { routeRadioWideStatus(); }

void RadioLines::routeStatus(StatusType type, StatusParser parser) {
    statusRoutes_[static_cast<std::size_t>(type)].parser = parser;
}

std::string RadioLines::lineFromData(std::string_view data) {
    if (!utf16::isValidUtf8(data)) {
        return {};
    }
    const std::size_t start = data.find_first_not_of('\0');
    if (start == std::string_view::npos) {
        return {};
    }
    data.remove_prefix(start);
    return std::string(data.substr(0, data.find('\n')));
}

void RadioLines::parseRadioStream(const std::string& line) {
    switch (line.empty() ? '\0' : line.front()) {
        case 'M': parseMessageType(line); break;
        case 'R': parseResponseType(line); break;
        case 'S': parseStatusType(line); break;
        case 'V': parseVersionType(line); break;
        case 'H': parseHandleType(line); break;
        default: log("Radio:parseRadioStream:Unrecognized message type from radio - {}", line);
    }
}

// The radio-wide types; the objects' types are routed by their attach step.
void RadioLines::routeRadioWideStatus() {
    routeStatus(kStatusInterlock,
                [](Radio& r, Scanner& s, bool self) { r.status().parseInterlockToken(s, self); });
    routeStatus(kStatusRadio,
                [](Radio& r, Scanner& s, bool self) { r.status().parseRadioToken(s, self); });
    routeStatus(kStatusAtu,
                [](Radio& r, Scanner& s, bool self) { r.status().parseAtuToken(s, self); });
    routeStatus(kStatusTransmit,
                [](Radio& r, Scanner& s, bool self) { r.status().parseTransmitToken(s, self); });
    routeStatus(kStatusTransmitMisspelt,
                [](Radio& r, Scanner& s, bool self) { r.status().parseTransmitToken(s, self); });
    routeStatus(kStatusProfile,
                [](Radio& r, Scanner& s, bool self) { r.status().parseProfileToken(s, self); });
    routeStatus(kStatusWan,
                [](Radio& r, Scanner& s, bool self) { r.status().parseWanToken(s, self); });
    routeStatus(kStatusAmplifier, [](Radio& r, Scanner& s, bool self) {
        r.status().parseAmplifierStatusToken(s, self);
    });
    routeStatus(kStatusClient, [](Radio& r, Scanner& s, bool) { r.status().parseClientToken(s); });
    routeStatus(kStatusXvtr, [](Radio& r, Scanner& s, bool) { r.status().parseXvtrToken(s); });
    routeStatus(kStatusTnf,
                [](Radio& r, Scanner& s, bool self) { r.status().parseTnfToken(s, self); });
    routeStatus(kStatusUsbCable,
                [](Radio& r, Scanner& s, bool) { r.status().parseUsbCableStatusToken(s); });
    routeStatus(kStatusMemory,
                [](Radio& r, Scanner& s, bool) { r.status().parseMemoryStatusToken(s); });
    // "mixer", "gps" and "waveform" lines are accepted and ignored.
    for (const StatusType ignored : {kStatusMixer, kStatusGps, kStatusWaveform}) {
        routeStatus(ignored, [](Radio&, Scanner&, bool) {});
    }
    for (const StatusType type : {kStatusTransmit, kStatusTransmitMisspelt}) {
        statusRoutes_[type].bandMarker = "transmit band";
        statusRoutes_[type].bandParser = [](Radio& r, const std::string& line) {
            r.status().parseTransmitBand(line);
        };
    }
    statusRoutes_[kStatusInterlock].bandMarker = "interlock band";
    statusRoutes_[kStatusInterlock].bandParser = [](Radio& r, const std::string& line) {
        r.status().parseInterlockBand(line);
    };
}

void RadioLines::logUnrecognizedStatus(const std::string& type, const std::string& line) const {
    log("Radio:parseStatusType:Unrecognized token:[{}] payload:[{}]", type, line);
}

// "R<seq>|<code>|<data>": the receiver registered under <seq> gets the whole line once; a reply
// nobody waits for is dropped without a log.
void RadioLines::parseResponseType(const std::string& line) {
    const std::string_view rest = std::string_view(line).substr(1);
    const std::string key(rest.substr(0, rest.find('|')));
    std::optional<std::weak_ptr<RadioDelegate>> receiver;
    radio_.notifyList()->with([&](auto& table) {
        if (const auto found = table.find(key); found != table.end()) {
            receiver = std::move(found->second);
            table.erase(found);
        }
    });
    if (!receiver) {
        return;
    }
    std::uint32_t seq = 0;
    std::from_chars(key.data(), key.data() + key.size(), seq);
    if (const auto target = receiver->lock()) {
        target->radioCommandResponse(seq, line);
    }
}

// "S<handle>|<type> <text>": the parser named by the type reads the text from the scanner, which
// stands just after the blank that follows the type word.
void RadioLines::parseStatusType(const std::string& line) {
    Scanner scan(line.substr(1));
    scan.setCaseSensitive(true);
    std::string handle;
    scan.scanUpToString("|", &handle);
    scan.scanString("|");
    const Text ownHandle = radio_.apiHandle();
    const bool selfStatus = ownHandle && handle == *ownHandle;
    std::string type;
    scan.scanUpToString(" ", &type);
    scan.scanString(" ");

    const int number = radio_.statusTokens()->lookup(type);
    static const StatusRoute unknown{};
    const StatusRoute& route =
        number > 0 ? statusRoutes_[static_cast<std::size_t>(number)] : unknown;
    if (route.bandMarker && line.find(route.bandMarker) != std::string::npos) {
        if (!route.bandParser) {
            logUnrecognizedStatus(type, line);
            return;
        }
        route.bandParser(radio_, line);
        return;
    }
    if (!route.parser) {
        logUnrecognizedStatus(type, line);
        return;
    }
    route.parser(radio_, scan, selfStatus);
}

void RadioLines::testStatusMessage(const std::string& text) { parseStatusType(text); }

// "H<handle>": this client's handle. Both values are in place before the next line is parsed;
// observers hear of them on the main queue.
void RadioLines::parseHandleType(const std::string& line) {
    const std::string handle = line.substr(1);
    const std::string withPrefix = "0x" + handle;
    if (radio_.debugLogLevel() >= 2) {
        log("Radio:parseHandleType:apiHandle:[{}]", handle);
        log("Radio:parseHandleType:clientHandle:[{}]", withPrefix);
    }
    radio_.apiHandle.store(handle);
    radio_.clientHandle_.store(withPrefix);
    DispatchQueue::main()->async([self = radio_.shared_from_this()] {
        self->apiHandle.announce();
        self->clientHandle_.announce();
    });
    // A DoroLink radio learns where to send its streams from the UDP registration.
    if (const auto instance = radio_.radioInstance();
        instance && instance->wanRadio.value_or(false)) {
        radio_.streams().registerRemoteUdp(withPrefix);
    }
}

void RadioLines::parseVersionType(const std::string& line) {
    log("Radio:parseVersionType:[{}]", line);
    radio_.storeOnMain(radio_.apiVersion, Text(line));
}

// "M<code>|<text>": the code is hexadecimal; its bits 24 and 25 are the severity.
void RadioLines::parseMessageType(const std::string& line) {
    Scanner scan(line.substr(1));
    std::string code;
    scan.scanUpToString("|", &code);
    scan.scanString("|");
    const std::string text(scan.remainder());
    Scanner codeScan(code);
    unsigned value = 0;
    codeScan.scanHexInt(&value);
    log("Radio:parseMessageType:severity:[{}] [{}]", (value >> 24) & 3, text);
}

}  // namespace vm
