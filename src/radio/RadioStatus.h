#pragma once
// The readers of the radio-wide status types, on `radioRunQueue`: "radio", "transmit",
// "interlock", "atu", "amplifier", "profile" and "wan" lines, whose keys map to the session's
// properties through the status tables of RadioStatusTables.h, and the radio's small records
// (GUI clients, transverters, notch filters, the USB cable and memories), whose keys are the rows
// of the record tables of RadioRecordTables.h. The line dispatch routes each type here.
//
// The status tables are tables of the whole Radio (StatusTable<Radio>): a line's stores hold the
// Radio until the main queue has made them. So the readers (RadioStatus*.cpp) read the Radio.
#include <string>

namespace vm {

class Radio;
class Scanner;

class RadioStatus {
public:
    explicit RadioStatus(Radio& radio) : radio_(radio) {}

    // --- Radio-wide status (RadioStatus*.cpp).
    void parseRadioToken(Scanner& scan, bool selfStatus);
    void parseOscillatorToken(Scanner& scan);
    void parseSpotActionToken(Scanner& scan);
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
    Radio& radio_;
};

}  // namespace vm
