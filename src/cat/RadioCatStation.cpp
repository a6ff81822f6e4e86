#include "cat/RadioCatStation.h"

#include "lookups/SliceLookups.h"
#include "objects/ObjectRoutes.h"
#include "objects/Slice.h"
#include "radio/Radio.h"

#include <vector>

namespace vm {

void RadioCatStation::setRadio(std::shared_ptr<Radio> radio) {
    std::lock_guard lock(mutex_);
    radio_ = std::move(radio);
}

std::shared_ptr<Radio> RadioCatStation::radio() const {
    std::shared_ptr<Radio> radio;
    {
        std::lock_guard lock(mutex_);
        radio = radio_;
    }
    if (!radio || radio->radioConnectionState() != kStateConnectedAsGui) {
        return nullptr;
    }
    return radio;
}

std::shared_ptr<Slice> RadioCatStation::sliceWithLetter(std::string_view letter) const {
    const auto radio = this->radio();
    if (!radio) {
        return nullptr;
    }
    for (const auto& slice : ourSlices(*radio)) {
        const Text title = slice->sliceTitle();
        if (title && *title == letter) {
            return slice;
        }
    }
    return nullptr;
}

std::shared_ptr<Slice> RadioCatStation::activeSlice() const {
    const auto radio = this->radio();
    return radio ? lookups::activeVFO(ourSlices(*radio)) : nullptr;
}

void RadioCatStation::setTransmit(bool on) {
    if (const auto radio = this->radio()) {
        radio->setTxState(on ? 1 : 0);
    }
}

void RadioCatStation::setRfPower(int percent) {
    if (const auto radio = this->radio()) {
        radio->setRfPowerLevel(percent);
    }
}

void RadioCatStation::setTransmitFromDax(bool dax) {
    if (const auto radio = this->radio()) {
        radio->setTxDaxEnabled(dax ? 1 : 0);
    }
}

bool RadioCatStation::transmitsFromDax() const {
    const auto radio = this->radio();
    return radio && radio->txDaxEnabled().value_or(0) != 0;
}

}  // namespace vm
