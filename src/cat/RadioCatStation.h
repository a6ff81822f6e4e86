#pragma once
// The CAT server's view of the session: the radio the program opened, once it is bound as a GUI
// client, and this client's slices, read from the session's snapshot (ClientSession::snapshot),
// so that the server's threads never read the lists the main thread changes. When the program
// leaves the radio (the session ends, or a quit removes its slices and pans), a transmission the
// CAT programs keyed is ended and the transmit source a PTT changed is given back first, both
// sent before anything is removed (CatKeyer::sessionEnding); a source the lost connection could
// not carry is given back when the radio binds this client again (CatKeyer::sessionStarted).
//
// The active slice is the one the radio reports active, or the one a CAT program just made active
// (makeActive) while the radio has not yet reported the change: each slice stores the setting it
// sends at once, but the slice that was active reads active until the radio's status comes.
//
// Made on the main thread (it hears the session's end there).
#include "cat/CatStation.h"
#include "session/SessionEvents.h"

#include <memory>
#include <mutex>

namespace vm {

class ClientSession;

class RadioCatStation : public CatStation {
public:
    explicit RadioCatStation(std::shared_ptr<const ClientSession> session);
    ~RadioCatStation() override;

    std::shared_ptr<RadioState> radio() const override;
    std::shared_ptr<Slice> sliceWithLetter(std::string_view letter) const override;
    std::shared_ptr<Slice> activeSlice() const override;
    void makeActive(const std::shared_ptr<Slice>& slice) override;
    void setTransmit(bool on) override;
    void setRfPower(int percent) override;
    void setTransmitFromDax(bool dax) override;
    bool transmitsFromDax() const override;

private:
    std::shared_ptr<const ClientSession> session_;
    // Let go on the main thread, whichever thread lets the station go.
    std::shared_ptr<SessionSubscription> sessionEvents_;
    // The slice a CAT program made active, until the radio reports it the only active one (or
    // it reads inactive: the radio or the operator chose another).
    mutable std::mutex madeActiveLock_;
    mutable std::weak_ptr<Slice> madeActive_;
};

}  // namespace vm
