// Dispatch of the radio's lines by their first character, and the status dispatch by object type.
#include "radio/RadioLines.h"

#include "platform/core/Log.h"
#include "platform/core/Scanner.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioDelegate.h"
#include "radio/RadioStatus.h"
#include "radio/RadioStreams.h"

#include <charconv>

namespace vm {

RadioLines::RadioLines(const RadioState& state, RadioLinesState& own, RadioCommandChannel& commands,
                       RadioStatus& status, RadioStreams& streams,
                       const std::weak_ptr<Radio>& session)
    : state_(state),
      own_(own),
      commands_(commands),
      status_(status),
      streams_(streams),
      session_(session) {
    // Runs in the constructor, so the radio-wide routes are in the table before any attach step
    // adds the objects' routes.
    routeRadioWideStatus();
}

// A type has one reader: an object's parser replaces the session's own.
void RadioLines::routeStatus(StatusType type, StatusParser parser) {
    // The type's number indexes the table directly; the array has `kStatusTypeCount + 1` slots, so
    // numbers up to that count fit.
    StatusRoute& route = statusRoutes_[static_cast<std::size_t>(type)];
    route.parser = parser;
    // `parseStatusType` tries the radio-wide reader first, so it must be cleared or it would still
    // win over this parser.
    route.radioWide = nullptr;
}

void RadioLines::routeRadioWide(StatusType type, RadioWideParser parser) {
    StatusRoute& route = statusRoutes_[static_cast<std::size_t>(type)];
    route.radioWide = parser;
    // Only one of the two readers is set for a type at a time; the band fields are left untouched.
    route.parser = nullptr;
}

void RadioLines::parseRadioStream(const std::string& line) {
    // An empty line maps to '\0', so `front()` is never called on it and it falls to the
    // unrecognized log.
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
    routeRadioWide(kStatusInterlock, [](RadioStatus& status, Scanner& scan, bool self) {
        status.parseInterlockToken(scan, self);
    });
    routeRadioWide(kStatusRadio, [](RadioStatus& status, Scanner& scan, bool self) {
        status.parseRadioToken(scan, self);
    });
    routeRadioWide(kStatusAtu, [](RadioStatus& status, Scanner& scan, bool self) {
        status.parseAtuToken(scan, self);
    });
    // Both spellings of the transmit type share one reader, so a line under either word reaches
    // `parseTransmitToken`.
    for (const StatusType type : {kStatusTransmit, kStatusTransmitMisspelt}) {
        routeRadioWide(type, [](RadioStatus& status, Scanner& scan, bool self) {
            status.parseTransmitToken(scan, self);
        });
    }
    routeRadioWide(kStatusProfile, [](RadioStatus& status, Scanner& scan, bool self) {
        status.parseProfileToken(scan, self);
    });
    routeRadioWide(kStatusWan, [](RadioStatus& status, Scanner& scan, bool self) {
        status.parseWanToken(scan, self);
    });
    routeRadioWide(kStatusAmplifier, [](RadioStatus& status, Scanner& scan, bool self) {
        status.parseAmplifierStatusToken(scan, self);
    });
    // The client, XVTR, USB cable and memory readers ignore the self flag.
    routeRadioWide(kStatusClient,
                   [](RadioStatus& status, Scanner& scan, bool) { status.parseClientToken(scan); });
    routeRadioWide(kStatusXvtr,
                   [](RadioStatus& status, Scanner& scan, bool) { status.parseXvtrToken(scan); });
    routeRadioWide(kStatusTnf, [](RadioStatus& status, Scanner& scan, bool self) {
        status.parseTnfToken(scan, self);
    });
    routeRadioWide(kStatusUsbCable, [](RadioStatus& status, Scanner& scan, bool) {
        status.parseUsbCableStatusToken(scan);
    });
    routeRadioWide(kStatusMemory, [](RadioStatus& status, Scanner& scan, bool) {
        status.parseMemoryStatusToken(scan);
    });
    // "mixer", "gps" and "waveform" lines are accepted and ignored.
    for (const StatusType ignored : {kStatusMixer, kStatusGps, kStatusWaveform}) {
        // An empty reader still counts as a route, so these lines are neither parsed nor logged as
        // unrecognized.
        routeRadioWide(ignored, [](RadioStatus&, Scanner&, bool) {});
    }
    // The band routes are set after the readers because `routeRadioWide` leaves the band fields
    // alone. A transmit line containing "transmit band" goes whole to `parseTransmitBand` instead
    // of the token reader.
    for (const StatusType type : {kStatusTransmit, kStatusTransmitMisspelt}) {
        statusRoutes_[type].bandMarker = "transmit band";
        statusRoutes_[type].bandParser = [](RadioStatus& status, const std::string& line) {
            status.parseTransmitBand(line);
        };
    }
    statusRoutes_[kStatusInterlock].bandMarker = "interlock band";
    statusRoutes_[kStatusInterlock].bandParser = [](RadioStatus& status, const std::string& line) {
        status.parseInterlockBand(line);
    };
}

void RadioLines::logUnrecognizedStatus(const std::string& type, const std::string& line) const {
    log("Radio:parseStatusType:Unrecognized token:[{}] payload:[{}]", type, line);
}

// "R<seq>|<code>|<data>": the receiver registered under <seq> gets the whole line once; a reply
// nobody waits for is dropped without a log.
void RadioLines::parseResponseType(const std::string& line) {
    // Drops the leading 'R'. For a line without '|', the whole rest becomes the key.
    const std::string_view rest = std::string_view(line).substr(1);
    const std::string key(rest.substr(0, rest.find('|')));
    std::optional<std::weak_ptr<RadioDelegate>> receiver;
    // The entry is erased as it is taken, so a second reply with the same key finds nothing; the
    // receiver is called only after `with` returns.
    state_.notifyList()->with([&](auto& table) {
        if (const auto found = table.find(key); found != table.end()) {
            receiver = std::move(found->second);
            table.erase(found);
        }
    });
    if (!receiver) {
        return;
    }
    std::uint32_t seq = 0;
    // The key is read as decimal, so "R12|0|" gives 12.
    std::from_chars(key.data(), key.data() + key.size(), seq);
    // A receiver that no longer exists loses its reply without a log.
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
    const Text ownHandle = state_.apiHandle();
    // A line counts as this client's own only once the 'H' line has stored a handle and it matches
    // exactly; before that, every status counts as another client's.
    const bool selfStatus = ownHandle && handle == *ownHandle;
    std::string type;
    scan.scanUpToString(" ", &type);
    scan.scanString(" ");

    // A number of 0 or below selects the empty `unknown` route, which ends in the unrecognized
    // log.
    const int number = state_.statusTokens()->lookup(type);
    static const StatusRoute unknown{};
    const StatusRoute& route =
        number > 0 ? statusRoutes_[static_cast<std::size_t>(number)] : unknown;
    // The marker is searched in the whole line before any reader is tried.
    if (route.bandMarker && line.find(route.bandMarker) != std::string::npos) {
        // A marker without its parser is treated as an unknown type rather than falling through to
        // the token reader.
        if (!route.bandParser) {
            logUnrecognizedStatus(type, line);
            return;
        }
        route.bandParser(status_, line);
        return;
    }
    // Radio-wide readers work on `status_` and run even when the session has gone.
    if (route.radioWide) {
        route.radioWide(status_, scan, selfStatus);
        return;
    }
    if (!route.parser) {
        logUnrecognizedStatus(type, line);
        return;
    }
    // The objects' parsers need the Radio itself, so once the session has gone the line is dropped
    // without a log.
    if (const std::shared_ptr<Radio> radio = session_.lock()) {
        route.parser(*radio, scan, selfStatus);
    }
}

// The first character is skipped as the 'S', so the text must be written like a radio status line.
void RadioLines::testStatusMessage(const std::string& text) { parseStatusType(text); }

// "H<handle>": this client's handle. Both values are in place before the next line is parsed;
// observers hear of them on the main queue.
void RadioLines::parseHandleType(const std::string& line) {
    // For example, "H1A2B" stores "1A2B" as the API handle and "0x1A2B" as the client handle.
    const std::string handle = line.substr(1);
    const std::string withPrefix = "0x" + handle;
    if (state_.debugLogLevel() >= 2) {
        log("Radio:parseHandleType:apiHandle:[{}]", handle);
        log("Radio:parseHandleType:clientHandle:[{}]", withPrefix);
    }
    own_.apiHandle.store(handle);
    own_.clientHandle_.store(withPrefix);
    // The block holds the session strongly while it waits on the main queue.
    DispatchQueue::main()->async([self = session_.lock(), &own = own_] {
        own.apiHandle.announce();
        own.clientHandle_.announce();
    });
    // A DoroLink radio learns where to send its streams from the UDP registration.
    if (const auto instance = state_.radioInstance();
        instance && instance->wanRadio.value_or(false)) {
        // The prefixed form is what the UDP registration gets; an empty `wanRadio` counts as a
        // local radio and registers nothing.
        streams_.registerRemoteUdp(withPrefix);
    }
}

void RadioLines::parseVersionType(const std::string& line) {
    log("Radio:parseVersionType:[{}]", line);
    // The whole line, leading 'V' included, becomes the version text.
    commands_.storeOnMain(own_.apiVersion, Text(line));
}

// "M<code>|<text>": the code is hexadecimal; its bits 24 and 25 are the severity.
void RadioLines::parseMessageType(const std::string& line) {
    Scanner scan(line.substr(1));
    std::string code;
    scan.scanUpToString("|", &code);
    scan.scanString("|");
    // The text is everything after the first '|', including any further bars.
    const std::string text(scan.remainder());
    Scanner codeScan(code);
    unsigned value = 0;
    codeScan.scanHexInt(&value);
    // For example, code "02000005" gives (0x02000005 >> 24) & 3 = 2, and "10000001" gives 0x10 & 3
    // = 0. Only the severity and the text are logged.
    log("Radio:parseMessageType:severity:[{}] [{}]", (value >> 24) & 3, text);
}

}  // namespace vm
