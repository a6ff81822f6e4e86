#pragma once
// The CAT server's view of the session: the radio the program opened, once it is bound as a GUI
// client, and this client's slices, read from the session's snapshot (ClientSession::snapshot),
// so that the server's threads never read the lists the main thread changes.
#include "cat/CatStation.h"

#include <memory>

namespace vm {

class ClientSession;

class RadioCatStation : public CatStation {
public:
    explicit RadioCatStation(std::shared_ptr<const ClientSession> session);

    std::shared_ptr<Radio> radio() const override;
    std::shared_ptr<Slice> sliceWithLetter(std::string_view letter) const override;
    std::shared_ptr<Slice> activeSlice() const override;
    void setTransmit(bool on) override;
    void setRfPower(int percent) override;
    void setTransmitFromDax(bool dax) override;
    bool transmitsFromDax() const override;

private:
    std::shared_ptr<const ClientSession> session_;
};

}  // namespace vm
