#include "app/shell/AppStationMemory.h"

#include "app/memory/BandStackController.h"
#include "app/shell/AppDelegate.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "radio/Radio.h"

namespace vm {

Text AppStationMemory::radioCallsign() const {
    return app_.session->radio() ? app_.session->radio()->radioCallsign() : std::nullopt;
}

Number AppStationMemory::rfPowerLevel() const {
    return app_.session->radio() ? app_.session->radio()->rfPowerLevel() : std::nullopt;
}

void AppStationMemory::setRfPowerLevel(Number level) {
    if (app_.session->radio()) {
        app_.session->radio()->setRfPowerLevel(level);
    }
}

void AppStationMemory::showBandOfMemory(double presentMHz, double memoryMHz) {
    if (const std::shared_ptr<Panafall> pan = app_.session->panForFrequency(presentMHz)) {
        pan->setBand(app_.session->bandForFrequency(memoryMHz));
    }
}

std::optional<QPalette> AppStationMemory::windowAppearance() const {
    return app_.window_appearance;
}

std::optional<double> AppStationMemory::mouseMHzOfLastPanEntered() const {
    return app_.lastPanMouseEntered ? std::optional(app_.lastPanMouseEntered->mouseMHz())
                                    : std::nullopt;
}

std::vector<StackEntry> AppStationMemory::loadStackObjectArray(const std::string& band) {
    const std::vector<StackEntry>* entries =
        app_.bandStackController->bandStacks.loadStackObjectArray(band);
    return entries ? *entries : std::vector<StackEntry>{};
}

void AppStationMemory::saveStackObjectArrayforBand(const std::string& band,
                                                   const std::vector<StackEntry>& entries) {
    app_.bandStackController->bandStacks.saveStackObjectArrayforBand(band, entries);
    app_.bandStackController->saveStackDictionary();
}

}  // namespace vm
