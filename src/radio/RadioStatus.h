#pragma once
// The readers of the radio-wide status types, on `radioRunQueue`: "radio", "transmit",
// "interlock", "atu", "amplifier", "profile" and "wan" lines, whose keys map to the session's
// properties through the status tables of RadioStatusTables.h, and the radio's small records
// (GUI clients, transverters, notch filters, the USB cable and memories), whose keys are the rows
// of the record tables of RadioRecordTables.h. The line dispatch routes each type here.
//
// The status tables are tables of the session's state (StatusTable<RadioState>): a line's stores
// hold the state, shared with its session, until the main queue has made them. The readers
// (RadioStatus*.cpp) write the state, store from the radio through the command channel's
// storeOnMain, look a transverter up through the transverter commands, and tell the session's
// events (a transverter reported, a notch filter made, the GUI clients changed).
#include <string>

namespace vm {

class RadioCommandChannel;
struct RadioEvents;
class RadioState;
class RadioXvtrTnfCommands;
class Scanner;

class RadioStatus {
public:
    RadioStatus(RadioState& state, RadioCommandChannel& commands, RadioXvtrTnfCommands& xvtrTnf,
                RadioEvents& events)
        : state_(state), commands_(commands), xvtrTnf_(xvtrTnf), events_(events) {}

    // --- Radio-wide status (RadioStatus*.cpp).
    void parseRadioToken(Scanner& scan, bool selfStatus);
    // The rest of a "radio" line handed on by its "oscillator state" and "spot_action" rows.
    static void parseOscillatorToken(RadioState& state, Scanner& scan);
    static void parseSpotActionToken(RadioState& state, Scanner& scan);
    void parseTransmitToken(Scanner& scan, bool selfStatus);
    void parseTransmitBand(const std::string& line);
    void parseInterlockToken(Scanner& scan, bool selfStatus);
    void parseInterlockBand(const std::string& line);
    void parseAtuToken(Scanner& scan, bool selfStatus);
    void parseAmplifierStatusToken(Scanner& scan, bool selfStatus);
    void parseProfileToken(Scanner& scan, bool selfStatus);
    void parseWanToken(Scanner& scan, bool selfStatus);

    // --- The radio's small records (RadioStatusClient.cpp, RadioStatusXvtrTnf.cpp,
    // RadioStatusUsbMemory.cpp).
    void parseClientToken(Scanner& scan);
    void parseXvtrToken(Scanner& scan);
    // Lines of this client only.
    void parseTnfToken(Scanner& scan, bool selfStatus);
    void parseUsbCableStatusToken(Scanner& scan);
    void parseMemoryStatusToken(Scanner& scan);

private:
    RadioState& state_;
    RadioCommandChannel& commands_;
    RadioXvtrTnfCommands& xvtrTnf_;
    RadioEvents& events_;
};

}  // namespace vm
