#pragma once
// What the CAT server needs of the running session, and nothing more: the open radio, this
// client's slices by letter and the active one, and the transmit setters. The session side
// implements it in one place (RadioCatStation); tests implement it over a session of their own.
//
// The station also keeps what belongs to it rather than to one connection: who holds the
// transmitter and the transmit source a PTT changed (CatKeyer), and the split (CatSplit).
//
// Threads: called on the CAT clients' queues, never on the main thread; every function may be
// called from any thread.
#include <memory>
#include <string_view>

namespace vm {

class RadioState;
class Slice;

namespace cat {
class CatKeyer;
class CatSplit;
}  // namespace cat

class CatStation {
public:
    CatStation();
    virtual ~CatStation();
    CatStation(const CatStation&) = delete;
    CatStation& operator=(const CatStation&) = delete;

    cat::CatKeyer& keyer() const { return *keyer_; }
    cat::CatSplit& split() const { return *split_; }

    // The open radio's state while it is bound as a GUI client; nullptr otherwise.
    virtual std::shared_ptr<RadioState> radio() const = 0;
    // This client's slice with that letter ("A"), and its active slice; nullptr when there is
    // none (or no radio).
    virtual std::shared_ptr<Slice> sliceWithLetter(std::string_view letter) const = 0;
    virtual std::shared_ptr<Slice> activeSlice() const = 0;
    // `slice` is still this client's slice under its letter (the radio has not removed it).
    bool lists(const std::shared_ptr<Slice>& slice) const;
    // Makes `slice` the radio's active slice and takes it as the active one at once: the next
    // command without a VFO lands on it even before the radio's status says so.
    virtual void makeActive(const std::shared_ptr<Slice>& slice) = 0;
    // The radio's transmit setters, as the program's own controls call them: "xmit <0|1>",
    // "transmit set rfpower=<0..100>" and the transmit audio source, "transmit set dax=<0|1>" (DAX
    // or the microphone). Nothing without a radio.
    virtual void setTransmit(bool on) = 0;
    virtual void setRfPower(int percent) = 0;
    virtual void setTransmitFromDax(bool dax) = 0;
    // The radio transmits DAX audio (its "dax" transmit setting); false without a radio.
    virtual bool transmitsFromDax() const = 0;

private:
    const std::shared_ptr<cat::CatKeyer> keyer_;
    const std::unique_ptr<cat::CatSplit> split_;
};

}  // namespace vm
