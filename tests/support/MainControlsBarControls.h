/*
 * Looks up each of the bar's controls by name once, while the struct is being built. A missing or
 * renamed control throws std::runtime_error from the constructor, so the test fails before any of
 * its checks runs.
 */
#pragma once
// The main controls bar's controls as a test reaches them: found by their outlet names, as the
// bar keeps its members to the rooms that take them.
#include "app/windows/MainControlsBar.h"
#include "support/ControlByName.h"

#include <array>

namespace vm::test {

struct MainControlsBarControls {
    // The body runs after every field initializer, so the band buttons are filled last, in kBands
    // order, each named band%1Button with that band's entry in place of %1.
    explicit MainControlsBarControls(const MainControlsBar& bar) : bar_(&bar) {
        for (std::size_t i = 0; i < MainControlsBar::kBands.size(); ++i) {
            bandButtons[i] = controlNamed<QPushButton>(
                *bar_,
                QStringLiteral("band%1Button").arg(QLatin1String(MainControlsBar::kBands[i])));
        }
    }

    // bar_ must stay declared above the control fields, because their initializers pass it to
    // controlNamed; declared below them, it would still be unset when they read it.
    const MainControlsBar* bar_;
    PopUpButton* radioPortNamePopUp = controlNamed<PopUpButton>(*bar_, "radioPortNamePopUp");
    ImageButton* pollButton = controlNamed<ImageButton>(*bar_, "pollButton");
    ImageButton* transmitButton = controlNamed<ImageButton>(*bar_, "transmitButton");
    ImageButton* tuneButton = controlNamed<ImageButton>(*bar_, "tuneButton");
    PopUpButton* tuneModePopup = controlNamed<PopUpButton>(*bar_, "tuneModePopup");
    PopUpButton* vfo_number = controlNamed<PopUpButton>(*bar_, "vfo_number");
    TextField* vfo_mhz = controlNamed<TextField>(*bar_, "vfo_mhz");
    Stepper* vfoSteppir = controlNamed<Stepper>(*bar_, "vfoSteppir");
    PopUpButton* vfo_mode = controlNamed<PopUpButton>(*bar_, "vfo_mode");
    QLabel* vfoAltText = controlNamed<QLabel>(*bar_, "vfoAltText");
    TextField* vfo_alt_mhz = controlNamed<TextField>(*bar_, "vfo_alt_mhz");
    Stepper* vfoAltSteppir = controlNamed<Stepper>(*bar_, "vfoAltSteppir");
    PopUpButton* split_popup = controlNamed<PopUpButton>(*bar_, "split_popup");
    Stepper* volumeStepper = controlNamed<Stepper>(*bar_, "volumeStepper");
    Stepper* panBandwidthStepper = controlNamed<Stepper>(*bar_, "panBandwidthStepper");
    // Holds one button per kBands entry, at the same index.
    std::array<QPushButton*, MainControlsBar::kBands.size()> bandButtons{};
};

}  // namespace vm::test
