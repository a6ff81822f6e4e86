#pragma once
// The preferences' CW tab: the keyer (speed, pitch, iambic mode, paddles, CWX speed sync), break-in
// and the side tone.
#include "app/windows/PreferencesPage.h"

namespace vm {

struct RadioControls;

class CheckBox;
class PopUpButton;
class Slider;
class TextField;

class CwPrefsPage : public PreferencesPage {
public:
    explicit CwPrefsPage(QWidget* parent = nullptr);

    // What the local side tone sounds like, as the sliders show it: the pitch (Hz), the speed
    // (words per minute) and the side tone's gain (0 to 100).
    struct SideToneSettings {
        double pitch = 600;
        int wpm = 20;
        int gain = 50;
    };
    SideToneSettings sideToneSettings() const;

private:
    // The radio's own controls reach the widgets they set by these members.
    friend struct RadioControls;
    Slider* radioCwPitchSlider;
    TextField* radioCwPitchText;
    Slider* radioCwSpeedSlider;
    TextField* radioCwSpeedText;
    CheckBox* radioCwIambicEnabledCheckBox;
    PopUpButton* radioCwIambicModePopup;
    CheckBox* radioCwSwapPaddlesCheckBox;
    CheckBox* radioCwBreakInCheckBox;
    Slider* radioCwBreakInDelaySlider;
    TextField* radioCwBreakInDelayText;
    CheckBox* radioCwSideToneEnabledCheckBox;
    Slider* radioCwSideToneGainSlider;
    TextField* radioCwSideToneGainText;
    Slider* radioCwSideTonePanSlider;
    CheckBox* radioSyncCWXCheckBox;
};

}  // namespace vm
