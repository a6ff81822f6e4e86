// Which of the slice panel's controls are offered for its slice and mode, and its antennas.
#include "app/panels/SlicePanelController.h"

#include "app/windows/MemoryAntennas.h"
#include "app/windows/SlicePanel.h"
#include "objects/Slice.h"

#include <QStringList>

namespace vm {

namespace {

// The antenna names of a list; the radio reports "no antennas" as one empty name.
TextList names(const List& list) {
    TextList kept;
    // A missing list is read as empty, and every empty name is dropped. A list holding only ""
    // therefore gives no names, and callers can tell "no antennas" apart by emptiness.
    for (const auto& name : list.value_or(TextList{})) {
        if (!name.empty()) {
            kept.push_back(name);
        }
    }
    return kept;
}

// Converts each name to a QString in the same order, ready for a pop-up's addItems.
QStringList titles(const TextList& names) {
    QStringList list;
    for (const auto& name : names) {
        list << QString::fromStdString(name);
    }
    return list;
}

}  // namespace

// Every control in the list is enabled when the panel has a slice and disabled when it has none.
// adjustModeControls must run after the loop: the loop also enables the squelch, FM tone and peak
// filter controls, and only the later call disables them again for a mode such as USB.
void SlicePanelController::adjustSliceControls() {
    const bool exists = panelSlice() != nullptr;
    SlicePanel& p = *panel_;
    for (QWidget* control : std::initializer_list<QWidget*>{p.volumeSlider,
                                                            p.muteCheckBox,
                                                            p.nrSlider,
                                                            p.nrCheckBox,
                                                            p.nbSlider,
                                                            p.nbCheckBox,
                                                            p.squelchSlider,
                                                            p.squelchCheckBox,
                                                            p.anfSlider,
                                                            p.anfCheckBox,
                                                            p.apfSlider,
                                                            p.apfCheckBox,
                                                            p.agcModePopup,
                                                            p.wideCheckBox,
                                                            p.filterLoStepper,
                                                            p.filterHiStepper,
                                                            p.rxAntPopup,
                                                            p.txAntPopup,
                                                            p.agctSlider,
                                                            p.panSlider,
                                                            p.filterPresetPopup,
                                                            p.qrLengthText,
                                                            p.qrTransmitButton,
                                                            p.ritButton,
                                                            p.ritStepper,
                                                            p.xitButton,
                                                            p.xitStepper,
                                                            p.lockedCheckBox,
                                                            p.daxPopup,
                                                            p.fmToneModePopup,
                                                            p.fmToneFreqPopup,
                                                            p.fmRepeaterOffsetText,
                                                            p.repeaterOffsetDirPopup,
                                                            p.fmToneBurstCheckBox,
                                                            p.recordButton,
                                                            p.playbackButton}) {
        control->setEnabled(exists);
    }
    // The FM and peak filter controls stay as the mode allows.
    adjustModeControls();
}

void SlicePanelController::adjustModeControls() {
    const auto slice = panelSlice();
    // Without a slice, or without a reported mode, the mode is "". Both searches below then find
    // nothing.
    const std::string mode = slice ? slice->sliceMode().value_or("") : "";
    // "FM", "NFM" and "DFM" are FM; "CW" and "CWL" are CW.
    const bool fm = slice && mode.find("FM") != std::string::npos;
    // This is a substring test. For "USB", fm and cw are both false, so squelch, the FM tone and
    // offset controls and the peak filter all end up disabled.
    const bool cw = slice && mode.find("CW") != std::string::npos;
    SlicePanel& p = *panel_;
    for (QWidget* control : std::initializer_list<QWidget*>{
             p.squelchCheckBox, p.squelchSlider, p.fmToneModePopup, p.fmToneFreqPopup,
             p.fmRepeaterOffsetText, p.repeaterOffsetDirPopup, p.fmToneBurstCheckBox}) {
        control->setEnabled(fm);
    }
    p.apfSlider->setEnabled(cw);
    p.apfCheckBox->setEnabled(cw);
}

void SlicePanelController::loadAntennas(const std::shared_ptr<Slice>& slice) {
    // A null slice leaves both antenna pop-ups and the memory window as they are.
    if (!slice) {
        return;
    }
    const TextList receive = names(slice->antList());
    const TextList listed = names(slice->txAntList());
    // With no transmit antennas reported, the transmit pop-up offers the receive list. For
    // example, antList {"ANT1","ANT2"} with txAntList {""} fills both pop-ups with ANT1 and ANT2.
    // The reference is bound to one of two locals that outlive its use.
    const TextList& transmit = listed.empty() ? receive : listed;
    for (auto [popup, names] :
         {std::pair{panel_->rxAntPopup, &receive}, std::pair{panel_->txAntPopup, &transmit}}) {
        // Blocks the pop-up's signals while it is cleared and refilled, so the refill is not taken
        // as the operator choosing an antenna. The blocker is released at the end of each pass.
        const QSignalBlocker quiet(popup);
        popup->clear();
        popup->addItems(titles(*names));
    }
    // The memory window offers the same antennas as the panel.
    if (around_.memory) {
        around_.memory->loadMemoryAntennas(index_, receive, transmit);
    }
}

}  // namespace vm
