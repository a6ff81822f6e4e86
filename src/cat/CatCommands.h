#pragma once
// Carries out the commands of one CAT client against the session (CatStation) and answers them.
//
// VFOA is this client's slice with the letter A, VFOB the one with the letter B, and the current
// VFO (every command without a VFO of its own) the active slice, or the one this program just
// named with "V" (see `chosen_`). Split on means that VFOA's or
// VFOB's slice transmits while the active slice receives; the split frequency and mode are the
// transmitting slice's, and VFOB's while split is off. "Main" and "Sub" name VFOA and VFOB, and
// the current and split VFOs are answered with the word the program named them by. Every change
// goes through the same slice
// and transmit setters as the program's own controls. A value from outside is checked first
// (CatValues.h, CatModes.h): what is refused answers the protocol's error report and sends the
// radio nothing. Without an open radio every command but "q" answers an error.
//
// Threads: one client's commands run on that client's queue, one at a time.
#include "cat/CatAnswer.h"
#include "cat/CatLineReader.h"
#include "cat/CatRequest.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

class CatStation;
class Radio;
class Slice;
class Xvtr;

namespace cat {

// The VFO words taken: "VFOA" and "Main" (slice A), "VFOB" and "Sub" (slice B), "currVFO" (the
// active slice).
bool isVfoWord(std::string_view word);

// The transverters the radio reports, copied.
std::vector<std::shared_ptr<Xvtr>> transverters(const Radio& radio);

struct CatReply {
    std::string bytes;
    // The program said the protocol's goodbye ("q", "\quit"): the connection ends once the answer
    // has gone, and leaves the radio as it is, a transmission the program keyed included.
    bool close = false;
};

class CatCommands {
public:
    explicit CatCommands(std::shared_ptr<CatStation> station);

    // The number this client keys the station's transmitter by (CatKeyer).
    unsigned holder() const { return holder_; }

    CatReply answer(const CatLine& line);

private:
    CatResult execute(const CatRequest& request);

    // Tuning (CatTuning.cpp). The queries answer under the split keys ("TX Frequency") for
    // VFOB's slice as the split VFO.
    CatResult getFreq(const Slice* slice, bool split) const;
    CatResult setFreq(Slice* slice, const std::string& hertz);
    CatResult getMode(const Slice* slice, bool split) const;
    CatResult setMode(Slice* slice, const std::string& word, const std::string& passband);
    CatResult getVfo() const;
    CatResult setVfo(const std::string& vfo);
    CatResult getSplitVfo() const;
    CatResult setSplitVfo(const std::string& split, const std::string& vfo);

    // Transmit and levels (CatTransmit.cpp).
    CatResult getPtt() const;
    CatResult setPtt(const std::string& ptt);
    CatResult getLevel(const std::string& level) const;
    CatResult setLevel(const std::string& level, const std::string& value);
    CatResult transmitMeterLevel(const std::string& name) const;
    CatResult dumpState() const;

    // What the radio is (CatInfo.cpp).
    CatResult getVfoInfo(const std::string& vfo) const;
    CatResult getRigInfo() const;
    CatResult getModes() const;

    // The slice a VFO word names; nullptr for none (or a word that names no VFO).
    std::shared_ptr<Slice> sliceOfVfo(const std::string& vfo) const;
    // The current VFO's slice: the one the program named with "V" while the radio has not
    // followed yet, else the active slice.
    std::shared_ptr<Slice> currentSlice() const;
    // The radio's active slice follows the program's "V" now, and the transmitter with it while
    // split is off, unless `carryTransmitter` is false.
    void followChoice(bool carryTransmitter);
    // The slice split transmits on: VFOA's or VFOB's while it transmits and the active slice does
    // not; nullptr while split is off.
    std::shared_ptr<Slice> splitTransmitter() const;
    // The slice of the split frequency and mode: the split's transmitter, else VFOB's.
    std::shared_ptr<Slice> splitSlice() const;
    // The protocol's word for the slice: `asked` when that is the word the program named this
    // slice by, else "VFOA", "VFOB" ("currVFO" for a slice of another letter).
    std::string wordFor(const std::shared_ptr<Slice>& slice, const std::string& asked) const;

    std::shared_ptr<CatStation> station_;
    const unsigned holder_;
    // The words the program last named the current VFO ("V") and the split's transmit VFO ("S")
    // by.
    std::string currentAsked_;
    std::string transmitAsked_;
    // The slice the program named with "V" that the radio's active slice has not followed yet, and
    // the commands since. hamlib's client reads or sets another VFO by naming it, sending one
    // command and naming the current one again, which leaves the radio as it was. The radio
    // follows at the program's second command after the "V", a split ("S") or its goodbye, unless
    // the slice named is the transmitter of the split the program asked for.
    std::shared_ptr<Slice> chosen_;
    int commandsSinceChoice_ = 0;
    // The transmitter of the program's last "S 1"; none after "S 0".
    std::weak_ptr<Slice> splitChosen_;
};

}  // namespace cat
}  // namespace vm
