// Transmit, the levels, and the description of the radio the client library opens.
#include "cat/CatCommands.h"

#include "cat/CatDumpState.h"
#include "cat/CatKeyer.h"
#include "cat/CatSplit.h"
#include "cat/CatStation.h"
#include "cat/CatValues.h"
#include "objects/Meter.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "radio/RadioState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vm::cat {

namespace {

// The S-meter's S9, dBm.
constexpr double kS9Dbm = -73.0;

// The meter of that name in a slice's or the radio's meters; nullptr for none.
std::shared_ptr<Meter> meterNamed(ObjectsById<Meter>& meters, const std::string& name) {
    return meters.with([&](const auto& byName) -> std::shared_ptr<Meter> {
        const auto found = byName.find(name);
        return found == byName.end() ? nullptr : found->second;
    });
}

// A level of 0 to 100 as the protocol's 0 to 1.
std::string fraction(std::int64_t percent) {
    return fmt::format("{:.6f}", double(percent) / 100.0);
}

}  // namespace

CatResult CatCommands::getPtt() const {
    const auto radio = station_->radio();
    const bool transmitting = radio && radio->txState().value_or(0) != 0;
    return {kOk, {{"PTT", transmitting ? "1" : "0"}}};
}

CatResult CatCommands::setPtt(const std::string& ptt) {
    // 1 keys the radio with the source it has; 2 (with the microphone) and 3 (with data) key it
    // with the microphone or DAX, and the source it had comes back once the transmission ends.
    // The transmission is this client's until it ends (CatKeyer).
    if (ptt != "0" && ptt != "1" && ptt != "2" && ptt != "3") {
        return {kInvalidParameter};
    }
    if (ptt == "0") {
        station_->keyer().unkey();
        return {};
    }
    // Without split the radio transmits on the current VFO, from the first packet: its slice is
    // made the transmitter (its command on the wire) before the key. A transmission already on the
    // air stays where it is.
    const auto radio = station_->radio();
    const auto current = currentSlice();
    if (radio && radio->txState().value_or(0) == 0 && current && !station_->split().read().on) {
        if (!current->sliceTxEnabled().value_or(false)) {
            current->setSliceTxEnabled(true);
        }
        station_->split().made(false, current);
        follow(current);
        current->sliceRunQueue()->sync([] {});
    }
    station_->keyer().key(holder_, ptt == "1" ? std::nullopt : std::optional<bool>(ptt == "3"));
    return {};
}

CatResult CatCommands::getLevel(const std::string& level) const {
    if (level == "SWR" || level == "ALC") {
        return transmitMeterLevel(level);
    }
    if (level == "RFPOWER") {
        const auto radio = station_->radio();
        return {kOk, {{"", fraction(radio ? radio->rfPowerLevel().value_or(0) : 0)}}};
    }
    if (level != "STRENGTH" && level != "AF") {
        return {kInvalidParameter};
    }
    const auto active = currentSlice();
    if (!active) {
        return {kNotAvailable};
    }
    if (level == "AF") {
        return {kOk, {{"", fraction(active->sliceAudioLevel().value_or(0))}}};
    }
    const auto meter = meterNamed(*active->meters(), "LEVEL");
    if (!meter) {
        return {kNotAvailable};
    }
    // dB over S9.
    return {kOk, {{"", std::to_string(std::lround(double(meter->value()) - kS9Dbm))}}};
}

// The radio's transmit meter of that name: SWR as the ratio, ALC as the fraction of its range.
CatResult CatCommands::transmitMeterLevel(const std::string& name) const {
    const auto radio = station_->radio();
    const auto meter = radio ? meterNamed(*radio->metersByShortName(), name) : nullptr;
    if (!meter) {
        return {kNotAvailable};
    }
    double value = meter->value();
    if (name == "ALC") {
        const double range = double(meter->high()) - double(meter->low());
        value = range > 0 ? std::clamp((value - double(meter->low())) / range, 0.0, 1.0) : 0.0;
    }
    return {kOk, {{"", fmt::format("{:.6f}", value)}}};
}

CatResult CatCommands::setLevel(const std::string& level, const std::string& value) {
    // A level that cannot be set is not available (as rigctld answers for one its rig lacks);
    // a value that is not a plain fraction is invalid.
    if (level != "RFPOWER" && level != "AF") {
        return {kNotAvailable};
    }
    const std::optional<double> fractionSet = plainLevel(value);
    if (!fractionSet) {
        return {kInvalidParameter};
    }
    const auto percent = static_cast<int>(std::lround(*fractionSet * 100.0));
    if (level == "RFPOWER") {
        station_->setRfPower(percent);
        return {};
    }
    const auto active = currentSlice();
    if (!active) {
        return {kNotAvailable};
    }
    active->setSliceAudioLevel(percent);
    return {};
}

CatResult CatCommands::dumpState() const {
    const auto radio = station_->radio();
    std::string text = cat::dumpState(
        radio ? transverters(*radio) : std::vector<std::shared_ptr<Xvtr>>{}, offeredModes());
    text.pop_back();  // the answer ends the last line itself, with a line feed in every form
    return {kOk, {{"", std::move(text), true}}};
}

}  // namespace vm::cat
