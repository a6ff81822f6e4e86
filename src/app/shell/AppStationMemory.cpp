#include "app/shell/AppStationMemory.h"

#include "app/memory/BandStackController.h"
#include "app/shell/Rooms.h"
#include "app/shell/ShellState.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "radio/Radio.h"

namespace vm {

Text AppStationMemory::radioCallsign() const {
    return rooms_.session->radio() ? rooms_.session->radio()->radioCallsign() : std::nullopt;
}

Number AppStationMemory::rfPowerLevel() const {
    return rooms_.session->radio() ? rooms_.session->radio()->rfPowerLevel() : std::nullopt;
}

void AppStationMemory::setRfPowerLevel(Number level) {
    if (rooms_.session->radio()) {
        rooms_.session->radio()->transmitSettings().setRfPowerLevel(level);
    }
}

void AppStationMemory::showBandOfMemory(double presentMHz, double memoryMHz) {
    // The recalled slice's own pan: the radio may not yet have reported it centred on the new
    // frequency, so the pan around that frequency is only the way for a slice without one.
    std::shared_ptr<Panafall> pan;
    if (const std::shared_ptr<Slice> slice = rooms_.session->activeSlice()) {
        pan = rooms_.session->panOfSlice(*slice);
    }
    if (!pan) {
        pan = rooms_.session->panForFrequency(presentMHz);
    }
    if (pan) {
        pan->setBand(rooms_.session->bandForFrequency(memoryMHz));
    }
}

std::optional<QPalette> AppStationMemory::windowAppearance() const {
    return state_.window_appearance;
}

std::optional<double> AppStationMemory::mouseMHzOfLastPanEntered() const {
    return state_.lastPanMouseEntered ? std::optional(state_.lastPanMouseEntered->mouseMHz())
                                      : std::nullopt;
}

std::vector<StackEntry> AppStationMemory::loadStackObjectArray(const std::string& band) {
    const std::vector<StackEntry>* entries =
        rooms_.bandStackController->bandStacks.loadStackObjectArray(band);
    return entries ? *entries : std::vector<StackEntry>{};
}

void AppStationMemory::saveStackObjectArrayforBand(const std::string& band,
                                                   const std::vector<StackEntry>& entries) {
    rooms_.bandStackController->bandStacks.saveStackObjectArrayforBand(band, entries);
    rooms_.bandStackController->saveStackDictionary();
}

}  // namespace vm
