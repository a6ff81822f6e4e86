#pragma once
// The split the CAT programs share, as a rig has one split whichever cable asks for it: on or
// off, and the slice that transmits. A program's "S" makes it (CatCommands), and so does a
// program keying on its own VFO while split is off (the transmitter moves there, split stays
// off); nothing else a program does changes it, so that one program's reading or naming of VFOs
// never ends or swaps another's split. When the transmitter moves without either (the operator,
// or another client of the radio, made another slice transmit), the split is what the radio then
// shows: on while the slice that transmits, VFOA's or VFOB's, is not the active one.
//
// Threads: any. Reads the station under its own lock; calls no setter.
#include "platform/core/Mutex.h"

#include <memory>

namespace vm {

class CatStation;
class Slice;

namespace cat {

class CatSplit {
public:
    // The station owns its split and outlives it.
    explicit CatSplit(CatStation& station) : station_(station) {}

    struct State {
        bool on = false;
        // The slice the radio transmits on: the one made so while it still transmits (or the radio
        // has not yet shown it), else the one of VFOA and VFOB that does; none when neither does.
        std::shared_ptr<Slice> transmitter;
    };
    State read() const;
    // A program made it so: the split on or off, `transmitter` the slice it transmits on. Called
    // after the slice's setter, so that it already reads as transmitting.
    void made(bool on, const std::shared_ptr<Slice>& transmitter);

private:
    CatStation& station_;
    mutable Mutex mutex_;
    mutable bool known_ = false;
    // The radio has shown the transmitter as made.
    mutable bool confirmed_ = false;
    mutable bool on_ = false;
    mutable std::weak_ptr<Slice> transmitter_;
};

}  // namespace cat
}  // namespace vm
