#pragma once
// The main controls bar's controls as a test reaches them: found by their outlet names, as the
// bar keeps its members to the rooms that take them.
#include "app/windows/MainControlsBar.h"
#include "support/ControlByName.h"

#include <array>

namespace vm::test {

struct MainControlsBarControls {
    explicit MainControlsBarControls(const MainControlsBar& bar) : bar_(&bar) {
        for (std::size_t i = 0; i < MainControlsBar::kBands.size(); ++i) {
            bandButtons[i] = controlNamed<QPushButton>(
                *bar_,
                QStringLiteral("band%1Button").arg(QLatin1String(MainControlsBar::kBands[i])));
        }
    }

    template <class Control>
    Control* find(const char* name) const {
        return controlNamed<Control>(*bar_, QString::fromLatin1(name));
    }

    const MainControlsBar* bar_;
    PopUpButton* radioPortNamePopUp = find<PopUpButton>("radioPortNamePopUp");
    ImageButton* pollButton = find<ImageButton>("pollButton");
    ImageButton* transmitButton = find<ImageButton>("transmitButton");
    ImageButton* tuneButton = find<ImageButton>("tuneButton");
    PopUpButton* tuneModePopup = find<PopUpButton>("tuneModePopup");
    PopUpButton* vfo_number = find<PopUpButton>("vfo_number");
    TextField* vfo_mhz = find<TextField>("vfo_mhz");
    Stepper* vfoSteppir = find<Stepper>("vfoSteppir");
    PopUpButton* vfo_mode = find<PopUpButton>("vfo_mode");
    QLabel* vfoAltText = find<QLabel>("vfoAltText");
    TextField* vfo_alt_mhz = find<TextField>("vfo_alt_mhz");
    Stepper* vfoAltSteppir = find<Stepper>("vfoAltSteppir");
    PopUpButton* split_popup = find<PopUpButton>("split_popup");
    Stepper* volumeStepper = find<Stepper>("volumeStepper");
    Stepper* panBandwidthStepper = find<Stepper>("panBandwidthStepper");
    std::array<QPushButton*, MainControlsBar::kBands.size()> bandButtons{};
};

}  // namespace vm::test
