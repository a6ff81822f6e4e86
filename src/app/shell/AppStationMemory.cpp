/*
 * Answers the station memory's rooms from three sources: facets of the session's open radio, the
 * shell state it is handed, and the band stacks, which it holds weakly. A read of the radio gives
 * none when the radio lacks that facet, and a write is dropped. The band-stack calls read an empty
 * list and write nowhere until useBandStacks has been called, and again once the controller is
 * gone.
 */
#include "app/shell/AppStationMemory.h"

#include "app/memory/BandStackController.h"
#include "app/shell/ShellState.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "radio/RadioTransmitSettings.h"

namespace vm {

Text AppStationMemory::radioCallsign() const {
    const auto radio = facetOf<RadioState>(session_->radio());
    return radio ? radio->radioCallsign() : std::nullopt;
}

Number AppStationMemory::rfPowerLevel() const {
    const auto radio = facetOf<RadioState>(session_->radio());
    return radio ? radio->rfPowerLevel() : std::nullopt;
}

void AppStationMemory::setRfPowerLevel(Number level) {
    // Without a transmit-settings facet the level is dropped, with no error for the caller.
    if (const auto transmit = facetOf<RadioTransmitSettings>(session_->radio())) {
        transmit->setRfPowerLevel(level);
    }
}

void AppStationMemory::showBandOfMemory(double presentMHz, double memoryMHz) {
    // The recalled slice's own pan: the radio may not yet have reported it centred on the new
    // frequency, so the pan around that frequency is only the way for a slice without one.
    std::shared_ptr<Panafall> pan;
    if (const std::shared_ptr<Slice> slice = session_->activeSlice()) {
        pan = session_->panOfSlice(*slice);
    }
    // With no active slice, or none with a pan yet, the pan that holds the present frequency is
    // used instead.
    if (!pan) {
        pan = session_->panForFrequency(presentMHz);
    }
    if (pan) {
        // The band comes from the memory's frequency, not the present one, so the pan jumps to the
        // recalled band.
        pan->setBand(session_->bandForFrequency(memoryMHz));
    }
}

std::optional<QPalette> AppStationMemory::windowAppearance() const {
    return state_.window_appearance;
}

std::optional<double> AppStationMemory::mouseMHzOfLastPanEntered() const {
    // The mouse frequency is read only when a pan has been entered; before that the TNF window
    // gets none.
    return state_.lastPanMouseEntered ? std::optional(state_.lastPanMouseEntered->mouseMHz())
                                      : std::nullopt;
}

std::vector<StackEntry> AppStationMemory::loadStackObjectArray(const std::string& band) {
    // Locked for each call, so a controller destroyed after useBandStacks reads as no band stacks.
    const auto stacks = bandStacks_.lock();
    const std::vector<StackEntry>* entries =
        stacks ? stacks->bandStacks.loadStackObjectArray(band) : nullptr;
    // A band with no stored list gives an empty list, the same as having no band stacks.
    return entries ? *entries : std::vector<StackEntry>{};
}

void AppStationMemory::saveStackObjectArrayforBand(const std::string& band,
                                                   const std::vector<StackEntry>& entries) {
    if (const auto stacks = bandStacks_.lock()) {
        // The edited list goes into memory first and the whole dictionary is saved after it, so
        // the file holds this edit.
        stacks->bandStacks.saveStackObjectArrayforBand(band, entries);
        stacks->saveStackDictionary();
    }
}

}  // namespace vm
