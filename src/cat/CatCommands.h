#pragma once
// Carries out the commands of one CAT client against the session (CatStation) and answers them.
//
// VFOA is this client's slice with the letter A, VFOB the one with the letter B ("Main" and "Sub"
// name them too). The current VFO (every command without a VFO of its own) is this connection's:
// the slice it last named with "V" (or the receiver its "S 1" made), else the radio's active
// slice, which a connection that names the active slice follows again. Naming a VFO moves nothing
// at the radio: what a program reads, and the VFOs it names to read them, leave the radio and the
// other programs as they were.
//
// The split and the slice that transmits are the station's, one for every program (CatSplit):
// only an "S" changes the split, and the transmitter moves only with it, or to the keying
// program's current VFO when it keys an idle radio with split off, as a rig without split
// transmits on its current VFO. The split frequency and mode are the transmitting slice's while
// split is on, VFOB's while it is off. The radio's active slice (what the operator's panel
// follows) follows a program that tunes or keys on its current VFO, except during a transmission
// and never to the split's transmitter: the active slice is the split's receiver.
//
// Every change goes through the same slice and transmit setters as the program's own controls. A
// value from outside is checked first (CatValues.h, CatModes.h): what is refused answers the
// protocol's error report and sends the radio nothing. Without an open radio every command but
// "q" answers an error. The current and split VFOs are answered with the word the program named
// them by.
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
class RadioState;
class Slice;
class Xvtr;

namespace cat {

// The VFO words taken: "VFOA" and "Main" (slice A), "VFOB" and "Sub" (slice B), "currVFO" (the
// active slice).
bool isVfoWord(std::string_view word);

// The transverters the radio reports, copied.
std::vector<std::shared_ptr<Xvtr>> transverters(const RadioState& radio);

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
    // The mode words offered: those every slice of this client can set (CatModes.h).
    std::vector<std::string_view> offeredModes() const;

    // The slice a VFO word names; nullptr for none (or a word that names no VFO).
    std::shared_ptr<Slice> sliceOfVfo(const std::string& vfo) const;
    // The current VFO's slice: the one this connection chose, while the radio still lists it,
    // else the active slice.
    std::shared_ptr<Slice> currentSlice() const;
    // The radio's active slice follows this program to `slice`, which it tuned or keyed on,
    // unless the radio transmits or `slice` is the split's transmitter.
    void follow(const std::shared_ptr<Slice>& slice);
    // The slice of the split frequency and mode: the transmitting one while split is on, else
    // VFOB's.
    std::shared_ptr<Slice> splitSlice() const;
    // The protocol's word for the slice: `asked` when that is the word the program named this
    // slice by, else "VFOA", "VFOB" ("currVFO" for a slice of another letter).
    std::string wordFor(const std::shared_ptr<Slice>& slice, const std::string& asked) const;

    std::shared_ptr<CatStation> station_;
    const unsigned holder_;
    // The slice this connection chose with "V" (or its split's receiver); none: the active one,
    // which the connection follows.
    std::weak_ptr<Slice> chosen_;
    // The words the program last named the current VFO ("V") and the split's transmit VFO ("S")
    // by.
    std::string currentAsked_;
    std::string transmitAsked_;
};

}  // namespace cat
}  // namespace vm
