#pragma once
// The dispatch of every line the radio sends, on `radioRunQueue`: by its first character to the
// reply, status, handle, version and message handlers, and a status line by its type word to the
// parser routed for that type. The session routes the radio-wide types itself; the objects' attach
// steps route theirs before the first line is read (the table is only read afterwards).
#include "radio/RadioState.h"
#include "radio/StatusTokens.h"

#include <array>
#include <memory>
#include <string>

namespace vm {

class Radio;
class RadioCommandChannel;
class RadioStatus;
class RadioStreams;
class Scanner;

class RadioLines {
public:
    // A status parser takes the scanner just after the type word and its blank.
    using StatusParser = void (*)(Radio& radio, Scanner& scan, bool selfStatus);

    // `session`, the Radio weakly, set once it exists: the objects' status parsers are handed it
    // while it lives, and the announcements of the handle hold it. Routes the radio-wide status
    // types to `status`.
    // `own`: the part of the state it alone writes (the version and handle lines').
    RadioLines(const RadioState& state, RadioLinesState& own, RadioCommandChannel& commands,
               RadioStatus& status, RadioStreams& streams, const std::weak_ptr<Radio>& session);

    // Status lines of `type` go to `parser` (one parser per type; a later one replaces it).
    void routeStatus(StatusType type, StatusParser parser);

    void parseRadioStream(const std::string& line);
    void parseResponseType(const std::string& line);
    void parseStatusType(const std::string& line);
    void parseHandleType(const std::string& line);
    void parseVersionType(const std::string& line);
    void parseMessageType(const std::string& line);
    // Hands a status text to the status dispatch as if the radio had sent it.
    void testStatusMessage(const std::string& text);

private:
    // How a status type is handled: its parser, and for the types whose band lines go elsewhere,
    // the text that marks such a line and the parser that takes the whole line. A type without a
    // parser is logged and dropped like an unknown type.
    using BandParser = void (*)(RadioStatus& status, const std::string& line);
    // A radio-wide type's reader.
    using RadioWideParser = void (*)(RadioStatus& status, Scanner& scan, bool selfStatus);
    struct StatusRoute {
        StatusParser parser = nullptr;
        RadioWideParser radioWide = nullptr;
        const char* bandMarker = nullptr;
        BandParser bandParser = nullptr;
    };
    // The session's own routes: the radio-wide status types.
    void routeRadioWideStatus();
    void logUnrecognizedStatus(const std::string& type, const std::string& line) const;

    void routeRadioWide(StatusType type, RadioWideParser parser);

    const RadioState& state_;
    RadioLinesState& own_;
    RadioCommandChannel& commands_;
    RadioStatus& status_;
    RadioStreams& streams_;
    const std::weak_ptr<Radio>& session_;
    // Set before the first line is read (the constructor and the attach step), then only read.
    std::array<StatusRoute, kStatusTypeCount + 1> statusRoutes_{};
};

}  // namespace vm
