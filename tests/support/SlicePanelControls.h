/*
 * Looks up each control of one slice panel once, when the struct is built, by its outlet name: a
 * pattern with %c, filled in with the panel's letter, is handed to controlNamed. The default
 * member initializers run in declaration order, and each of them calls find, so every lookup reads
 * panel_. A test then reads the controls through the fields. Later calls to find read panel_ too,
 * so the panel must still exist when they are made.
 */
#pragma once
// A slice panel's controls as a test reaches them: found by their outlet names with the panel's
// letter (volumeBSlider...), as the panel keeps its members to its controller.
#include "app/windows/SlicePanel.h"
#include "support/ControlByName.h"

namespace vm::test {

struct SlicePanelControls {
    explicit SlicePanelControls(const SlicePanel& panel) : panel_(&panel) {}

    // The Control type decides what controlNamed looks for. The pattern and the panel's letter
    // pass through kit::outletName: for panel B, "volume%cSlider" stands for volumeBSlider, the
    // file's own example.
    template <class Control>
    Control* find(const char* pattern) const {
        return controlNamed<Control>(*panel_, kit::outletName(pattern, panel_->letter()));
    }

    // This must stay the first field. The control fields below call find in their initializers,
    // and members are built in declaration order, so any field declared above panel_ would read it
    // before it is set.
    const SlicePanel* panel_;
    // Each pointer is set once, at construction. A control the panel makes or replaces later is
    // not seen unless a new SlicePanelControls is built.
    TextField* freqText = find<TextField>("slice%cFreqText");
    QLabel* detachedText = find<QLabel>("slice%cDetachedText");
    CheckBox* lockedCheckBox = find<CheckBox>("sliceLocked%cCheckBox");
    Slider* volumeSlider = find<Slider>("volume%cSlider");
    TextField* volumeText = find<TextField>("volume%cText");
    CheckBox* muteCheckBox = find<CheckBox>("slice%cMuteCheckBox");
    Slider* panSlider = find<Slider>("pan%cSlider");
    Slider* nrSlider = find<Slider>("nr%cSlider");
    TextField* nrText = find<TextField>("nr%cText");
    CheckBox* nrCheckBox = find<CheckBox>("nr%cCheckBox");
    Slider* nbSlider = find<Slider>("nb%cSlider");
    TextField* nbText = find<TextField>("nb%cText");
    CheckBox* nbCheckBox = find<CheckBox>("nb%cCheckBox");
    Slider* anfSlider = find<Slider>("anf%cSlider");
    TextField* anfText = find<TextField>("anf%cText");
    CheckBox* anfCheckBox = find<CheckBox>("anf%cCheckBox");
    Slider* apfSlider = find<Slider>("apf%cSlider");
    TextField* apfText = find<TextField>("apf%cText");
    CheckBox* apfCheckBox = find<CheckBox>("apf%cCheckBox");
    Slider* squelchSlider = find<Slider>("squelch%cSlider");
    TextField* squelchText = find<TextField>("squelch%cText");
    CheckBox* squelchCheckBox = find<CheckBox>("squelch%cCheckBox");
    CheckBox* wideCheckBox = find<CheckBox>("wide%cCheckBox");
    // The patterns must match the outlet names exactly. The letter's place varies, as in
    // filterLoText%c, and so does the case, as in popup.
    PopUpButton* agcModePopup = find<PopUpButton>("agcMode%cpopup");
    Slider* agctSlider = find<Slider>("agct%cSlider");
    TextField* agctText = find<TextField>("agct%cText");
    PopUpButton* filterPresetPopup = find<PopUpButton>("filterPreset%cpopup");
    Stepper* filterLoStepper = find<Stepper>("sliceFilterLo%cStepper");
    TextField* filterLoText = find<TextField>("filterLoText%c");
    Stepper* filterHiStepper = find<Stepper>("sliceFilterHi%cStepper");
    TextField* filterHiText = find<TextField>("filterHiText%c");
    TextField* filterText = find<TextField>("filterText%c");
    PopUpButton* rxAntPopup = find<PopUpButton>("rxAnt%cpopup");
    PopUpButton* txAntPopup = find<PopUpButton>("txAnt%cpopup");
    PopUpButton* daxPopup = find<PopUpButton>("dax%cpopup");
    TextField* daxClientsText = find<TextField>("daxClients%cText");
    ImageButton* ritButton = find<ImageButton>("sliceRIT%cButton");
    Stepper* ritStepper = find<Stepper>("sliceRIT%cStepper");
    TextField* ritText = find<TextField>("sliceRIT%cText");
    ImageButton* xitButton = find<ImageButton>("sliceXIT%cButton");
    Stepper* xitStepper = find<Stepper>("sliceXIT%cStepper");
    TextField* xitText = find<TextField>("sliceXIT%cText");
    PopUpButton* fmToneModePopup = find<PopUpButton>("fmToneMode%cpopup");
    PopUpButton* fmToneFreqPopup = find<PopUpButton>("fmToneFreq%cpopup");
    CheckBox* fmToneBurstCheckBox = find<CheckBox>("fmToneBurstEnabled%cCheckBox");
    PopUpButton* repeaterOffsetDirPopup = find<PopUpButton>("repeaterOffsetDir%cpopup");
    TextField* fmRepeaterOffsetText = find<TextField>("fmRepeaterOffset%cText");
    TextField* txOffsetText = find<TextField>("txOffset%cText");
    ImageButton* recordButton = find<ImageButton>("recordEnabled%cButton");
    ImageButton* playbackButton = find<ImageButton>("playbackEnabled%cButton");
    TextField* qrLengthText = find<TextField>("qrLengthText%c");
    // The class to look for comes from the template argument, not from the outlet name, so
    // qrTransmit%cButton is looked up as a CheckBox.
    CheckBox* qrTransmitButton = find<CheckBox>("qrTransmit%cButton");
};

}  // namespace vm::test
