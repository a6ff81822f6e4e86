// Creation of an equalizer, its band keys and labels.
#include "objects/Equalizer.h"

#include <fmt/format.h>

namespace vm {

// The queue label carries the type, so the "rx" and "tx" equalizers get separate serial queues.
// The session arrives as a shared pointer but is kept only weakly.
Equalizer::Equalizer(Private, const std::string& type, const std::shared_ptr<RadioLink>& radio)
    : eqType(this, "eqType", type),
      eqRunQueue(this, "eqRunQueue",
                 DispatchQueue::serial(fmt::format("com.velmorasoftware.vmsdr.eqQueue-{}", type))),
      radio_(radio) {}

std::shared_ptr<Equalizer> Equalizer::create(const std::string& type,
                                             const std::shared_ptr<RadioLink>& radio) {
    return std::make_shared<Equalizer>(Private{}, type, radio);
}

const std::array<const char*, Equalizer::kBandCount>& Equalizer::bandCmdName() {
    // Same order as eqBandNames and as eqBand0Value to eqBand7Value: index i of each refers to the
    // same band.
    static const std::array<const char*, kBandCount> names{"63Hz",   "125Hz",  "250Hz",  "500Hz",
                                                           "1000Hz", "2000Hz", "4000Hz", "8000Hz"};
    return names;
}

const std::array<const char*, Equalizer::kBandCount>& Equalizer::eqBandNames() {
    static const std::array<const char*, kBandCount> names{"63 Hz", "125 Hz", "250 Hz", "500 Hz",
                                                           "1 kHz", "2 kHz",  "4 kHz",  "8 kHz"};
    return names;
}

Observed<Integer>& Equalizer::band(std::size_t index) {
    // The index must be below kBandCount; std::array's operator[] does no bounds check.
    std::array<Observed<Integer>*, kBandCount> bands{&eqBand0Value, &eqBand1Value, &eqBand2Value,
                                                     &eqBand3Value, &eqBand4Value, &eqBand5Value,
                                                     &eqBand6Value, &eqBand7Value};
    return *bands[index];
}

std::array<Integer, Equalizer::kBandCount> Equalizer::eqBandValues() const {
    // Each band's current value is read once, in band order: position 0 is 63 Hz and position 7 is
    // 8000 Hz.
    return {eqBand0Value(), eqBand1Value(), eqBand2Value(), eqBand3Value(),
            eqBand4Value(), eqBand5Value(), eqBand6Value(), eqBand7Value()};
}

}  // namespace vm
