#pragma once
// The CAT server's view of the session: the radio the program opened, once it is bound as a GUI
// client. The program hands it the session's radio when it opens one and takes it back when the
// session ends; the slices are read from the radio's own slice slots (this client's only), so
// nothing here depends on the windows' lists.
#include "cat/CatStation.h"

#include <memory>
#include <mutex>

namespace vm {

class RadioCatStation : public CatStation {
public:
    // The session's radio, or nullptr when it ends. Any thread.
    void setRadio(std::shared_ptr<Radio> radio);

    std::shared_ptr<Radio> radio() const override;
    std::shared_ptr<Slice> sliceWithLetter(std::string_view letter) const override;
    std::shared_ptr<Slice> activeSlice() const override;
    void setTransmit(bool on) override;
    void setRfPower(int percent) override;
    void setTransmitFromDax(bool dax) override;
    bool transmitsFromDax() const override;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Radio> radio_;
};

}  // namespace vm
