// The slice observers of one panel: the panel follows every change of its slice, and what other
// windows show of it follows too, through the owners the panel was handed (the VFO fields and mode
// menus, the heads-up RIT and XIT switches, the slice menus, the memory window's antenna pop-ups).
// Each handler reads the value from the slice (never from the change record), runs on the main
// thread, and logs "<handler>:Error" and changes nothing when the value is missing. Two go beyond
// the screen: the repeater handlers send the slice's transmit offset, and the playback handler
// keys the transmitter for a quick-record transmit. (The muting of the other slices when one
// becomes active is the app controller's, which hears it from the session.)
#include "app/panels/SlicePanelController.h"

#include "app/panels/SliceMenus.h"
#include "app/panels/VfoDisplay.h"
#include "app/windows/MemoryAntennas.h"
#include "app/windows/SlicePanel.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "radio/RadioFacets.h"
#include "radio/RadioTransmitSettings.h"
#include "session/ClientSession.h"
#include "session/PanNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <type_traits>

namespace vm {

namespace {

// A pointer to one of Slice's observed optional members. The helpers below take one of these so
// that a single function can read any slice property: applying it to a slice and calling the
// result yields the std::optional<T>.
template <class T>
using SliceValue = Observed<std::optional<T>> Slice::*;

// The slice's value, or none after the handler's error line when the slice or the value is
// missing.
template <class T>
std::optional<T> valueOf(const std::shared_ptr<Slice>& slice, SliceValue<T> property,
                         const char* handler) {
    // A null slice leaves value empty and takes the same error path as an unset property. Every
    // caller may therefore dereference slice after a value comes back, and the handlers below rely
    // on this.
    std::optional<T> value;
    if (slice) {
        value = ((*slice).*property)();
    }
    // This tests whether the optional holds a value, not what it holds. A present false or 0 is
    // returned without an error line, so a switch turning off still reaches its check box.
    if (!value) {
        log("{}:Error", handler);
    }
    return value;
}

std::string upper(std::string text) {
    // The lambda takes unsigned char because std::toupper is undefined for negative char values;
    // each byte is upper-cased in place, so "off" becomes "OFF" and any byte above 127 passes
    // through unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// std::strtod reads the leading number and ignores any text after it. "14.074000" gives 14.074,
// and text that does not start with a number gives 0.0, which the frequency field then shows.
double megahertz(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The slider takes the level as a double and the text field as an int. The int64 level is
// narrowed, so it only shows correctly while it fits an int.
void showLevel(Slider* slider, TextField* text, std::int64_t level) {
    slider->setDoubleValue(static_cast<double>(level));
    text->setIntValue(static_cast<int>(level));
}

// The comparison is exact and case-sensitive, so "cw" does not match. updateModeMenus uses this to
// give the RIT and XIT steppers a step of 1 in these modes and 10 in all others.
bool fineStepMode(const std::string& mode) {
    return mode == "CW" || mode == "RTTY" || mode == "DIGU";
}

// A level shown by a slider and its text field.
void showPanelLevel(SlicePanel& panel, const std::shared_ptr<Slice>& slice,
                    SliceValue<std::int64_t> property, const char* handler,
                    Slider* SlicePanel::*slider, TextField* SlicePanel::*text) {
    // The member pointers pick which slider and text field of the panel show the level. When
    // valueOf reports a missing value, both controls keep what they showed.
    if (const auto level = valueOf(slice, property, handler)) {
        showLevel(panel.*slider, panel.*text, *level);
    }
}

// A switch shown by a check box; the radio writes some as flags and some as numbers.
template <class T>
void showPanelSwitch(SlicePanel& panel, const std::shared_ptr<Slice>& slice, SliceValue<T> property,
                     const char* handler, CheckBox* SlicePanel::*box) {
    // Comparing with 0 serves both kinds of property: a bool true and any non-zero number, such as
    // 2, tick the box, and only false or 0 clear it.
    if (const auto on = valueOf(slice, property, handler)) {
        (panel.*box)->setState(*on != 0);
    }
}

// A word shown by a pop-up, in upper case.
void showPanelWord(SlicePanel& panel, const std::shared_ptr<Slice>& slice,
                   SliceValue<std::string> property, const char* handler,
                   PopUpButton* SlicePanel::*popup) {
    // The word is upper-cased before the pop-up looks for an item with that title, so the pop-up's
    // titles are matched in upper case: "off" selects "OFF".
    if (const auto word = valueOf(slice, property, handler)) {
        (panel.*popup)->selectItemWithTitleIfPresent(upper(*word));
    }
}

// A value only written to the debug log.
template <class T>
void logOnly(bool debug, const std::shared_ptr<Slice>& slice, SliceValue<T> property,
             const char* handler, const char* key) {
    // valueOf runs whether or not debug logging is on, so a missing value still writes the
    // handler's error line even when the debug line itself is skipped.
    const auto value = valueOf(slice, property, handler);
    if (value && debug) {
        // A TextList is written as its items joined by commas, so {"A", "B"} logs as [A,B]. Every
        // other type is formatted directly.
        if constexpr (std::is_same_v<T, TextList>) {
            log("{}:[{}] {}:[{}]", handler, slice->thisSliceNumber(), key, fmt::join(*value, ","));
        } else {
            log("{}:[{}] {}:[{}]", handler, slice->thisSliceNumber(), key, *value);
        }
    }
}

}  // namespace

// Pairs each observed Slice property with the member handler named for it. A new handler is only
// reached through this table if it has an entry here.
const KeyTable<SlicePanelController, Slice>& SlicePanelController::sliceKeyTable() {
    using C = SlicePanelController;
    // As a function-local static, the table is built once on the first call and shared by all
    // panels; C++11 makes that first initialisation thread-safe.
    static const KeyTable<C, Slice> kTable = {
        {&Slice::sliceFrequency, &C::sliceFrequencyChanged},
        {&Slice::sliceMode, &C::sliceModeChanged},
        {&Slice::sliceActive, &C::sliceActiveChanged},
        {&Slice::sliceLocked, &C::sliceLockedChanged},
        {&Slice::panForSlice, &C::slicePanForSliceChanged},
        {&Slice::sliceAudioLevel, &C::sliceAudioLevelChanged},
        {&Slice::sliceMuteEnabled, &C::sliceMuteEnabledChanged},
        {&Slice::sliceNrLevel, &C::sliceNrLevelChanged},
        {&Slice::sliceNrEnabled, &C::sliceNrEnabledChanged},
        {&Slice::sliceNr2Enabled, &C::sliceNr2EnabledChanged},
        {&Slice::sliceNbLevel, &C::sliceNbLevelChanged},
        {&Slice::sliceNbEnabled, &C::sliceNbEnabledChanged},
        {&Slice::sliceAnfLevel, &C::sliceAnfLevelChanged},
        {&Slice::sliceAnfEnabled, &C::sliceAnfEnabledChanged},
        {&Slice::sliceApfLevel, &C::sliceApfLevelChanged},
        {&Slice::sliceApfEnabled, &C::sliceApfEnabledChanged},
        {&Slice::sliceWide, &C::sliceWideChanged},
        {&Slice::sliceAgcMode, &C::sliceAgcModeChanged},
        {&Slice::sliceFilterLo, &C::sliceFilterLoChanged},
        {&Slice::sliceFilterHi, &C::sliceFilterHiChanged},
        {&Slice::sliceRxAnt, &C::sliceRxAntChanged},
        {&Slice::sliceTxAnt, &C::sliceTxAntChanged},
        {&Slice::sliceAgcThreshold, &C::sliceAgcThresholdChanged},
        {&Slice::sliceAgcOffLevel, &C::sliceAgcOffLevelChanged},
        {&Slice::slicePanControl, &C::slicePanControlChanged},
        {&Slice::slicePlaybackEnabled, &C::slicePlaybackEnabledChanged},
        {&Slice::sliceRecordEnabled, &C::sliceRecordEnabledChanged},
        {&Slice::sliceQRlength, &C::sliceQRlengthChanged},
        {&Slice::sliceWnbEnabled, &C::sliceWnbEnabledChanged},
        {&Slice::sliceWnbLevel, &C::sliceWnbLevelChanged},
        {&Slice::stepList, &C::sliceStepListChanged},
        {&Slice::sliceRitEnabled, &C::sliceRitEnabledChanged},
        {&Slice::sliceRitOffset, &C::sliceRitOffsetChanged},
        {&Slice::sliceXitEnabled, &C::sliceXitEnabledChanged},
        {&Slice::sliceXitOffset, &C::sliceXitOffsetChanged},
        {&Slice::sliceTxEnabled, &C::sliceTxEnabledChanged},
        {&Slice::rfGain, &C::sliceRfGainChanged},
        {&Slice::squelchEnabled, &C::sliceSquelchEnabledChanged},
        {&Slice::squelchLevel, &C::sliceSquelchLevelChanged},
        {&Slice::fmToneMode, &C::sliceFmToneModeChanged},
        {&Slice::fmToneFreq, &C::sliceFmToneFreqChanged},
        {&Slice::fmRepeaterOffset, &C::sliceFmRepeaterOffsetChanged},
        {&Slice::txOffsetFreq, &C::sliceTxOffsetFreqChanged},
        {&Slice::repeaterOffsetDir, &C::sliceRepeaterOffsetDirChanged},
        {&Slice::fmToneBurstEnabled, &C::sliceFmToneBurstEnabledChanged},
        {&Slice::detached, &C::sliceDetachedChanged},
        {&Slice::sliceDax, &C::sliceDaxChanged},
        {&Slice::sliceDaxClients, &C::sliceDaxClientsChanged},
        {&Slice::txAntList, &C::txAntListChanged},
        {&Slice::sliceDaxTxEnabled, &C::sliceDaxTxEnabledChanged},
    };
    // This returns a reference to the static table, which lives until the program ends.
    return kTable;
}

// --- Levels, switches and words of the panel

void SlicePanelController::sliceAudioLevelChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    // The volume slider and its text both show the slice's audio level.
    showPanelLevel(*panel_, slice, &Slice::sliceAudioLevel, "sliceAudioLevelChanged",
                   &SlicePanel::volumeSlider, &SlicePanel::volumeText);
}
void SlicePanelController::sliceSquelchLevelChanged(const std::shared_ptr<Slice>& slice,
                                                    const Change*) {
    showPanelLevel(*panel_, slice, &Slice::squelchLevel, "sliceSquelchLevelChanged",
                   &SlicePanel::squelchSlider, &SlicePanel::squelchText);
}
void SlicePanelController::sliceNrLevelChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    showPanelLevel(*panel_, slice, &Slice::sliceNrLevel, "sliceNrLevelChanged",
                   &SlicePanel::nrSlider, &SlicePanel::nrText);
}
void SlicePanelController::sliceNbLevelChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    showPanelLevel(*panel_, slice, &Slice::sliceNbLevel, "sliceNbLevelChanged",
                   &SlicePanel::nbSlider, &SlicePanel::nbText);
}
void SlicePanelController::sliceAnfLevelChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    showPanelLevel(*panel_, slice, &Slice::sliceAnfLevel, "sliceAnfLevelChanged",
                   &SlicePanel::anfSlider, &SlicePanel::anfText);
}
void SlicePanelController::sliceApfLevelChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    showPanelLevel(*panel_, slice, &Slice::sliceApfLevel, "sliceApfLevelChanged",
                   &SlicePanel::apfSlider, &SlicePanel::apfText);
}

// The squelch level has its own handler above; this one only ticks or clears the squelch box.
void SlicePanelController::sliceSquelchEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                      const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::squelchEnabled, "sliceSquelchEnabledChanged",
                    &SlicePanel::squelchCheckBox);
}
void SlicePanelController::sliceFmToneBurstEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                          const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::fmToneBurstEnabled, "sliceFmToneBurstEnabledChanged",
                    &SlicePanel::fmToneBurstCheckBox);
}
void SlicePanelController::sliceNrEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                 const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::sliceNrEnabled, "sliceNrEnabledChanged",
                    &SlicePanel::nrCheckBox);
}
void SlicePanelController::sliceNbEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                 const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::sliceNbEnabled, "sliceNbEnabledChanged",
                    &SlicePanel::nbCheckBox);
}
void SlicePanelController::sliceAnfEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::sliceAnfEnabled, "sliceAnfEnabledChanged",
                    &SlicePanel::anfCheckBox);
}
void SlicePanelController::sliceApfEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::sliceApfEnabled, "sliceApfEnabledChanged",
                    &SlicePanel::apfCheckBox);
}
void SlicePanelController::sliceWideChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::sliceWide, "sliceWideChanged",
                    &SlicePanel::wideCheckBox);
}
void SlicePanelController::sliceLockedChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    showPanelSwitch(*panel_, slice, &Slice::sliceLocked, "sliceLockedChanged",
                    &SlicePanel::lockedCheckBox);
    // The menus are held weakly. If they are already gone, lock() yields null and only the check
    // box changes.
    if (const auto menus = around_.menus.lock()) {
        menus->adjustVFOMenu();
    }
}

// The mute box is ticked while the slice's audio is on, as its action reads it: a muted slice
// shows it clear.
void SlicePanelController::sliceMuteEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                   const Change*) {
    if (const auto muted = valueOf(slice, &Slice::sliceMuteEnabled, "sliceMuteEnabledChanged")) {
        panel_->muteCheckBox->setState(!*muted);
    }
}

void SlicePanelController::sliceFmToneModeChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    showPanelWord(*panel_, slice, &Slice::fmToneMode, "sliceFmToneModeChanged",
                  &SlicePanel::fmToneModePopup);
}
void SlicePanelController::sliceAgcModeChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    showPanelWord(*panel_, slice, &Slice::sliceAgcMode, "sliceAgcModeChanged",
                  &SlicePanel::agcModePopup);
}

// The memory window's antenna pop-ups follow the panel's.
void SlicePanelController::sliceRxAntChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    // The antenna is upper-cased once for the panel's pop-up and again for the memory window.
    if (const auto antenna = valueOf(slice, &Slice::sliceRxAnt, "sliceRxAntChanged")) {
        panel_->rxAntPopup->selectItemWithTitleIfPresent(upper(*antenna));
        // The memory window is held as a plain pointer, not a weak one, and is told which slice
        // changed by the panel's slice number index_.
        if (around_.memory) {
            around_.memory->showMemoryRxAnt(index_, upper(*antenna));
        }
    }
}
void SlicePanelController::sliceTxAntChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    if (const auto antenna = valueOf(slice, &Slice::sliceTxAnt, "sliceTxAntChanged")) {
        panel_->txAntPopup->selectItemWithTitleIfPresent(upper(*antenna));
        if (around_.memory) {
            around_.memory->showMemoryTxAnt(index_, upper(*antenna));
        }
    }
}

void SlicePanelController::sliceFmToneFreqChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    if (const auto tone = valueOf(slice, &Slice::fmToneFreq, "sliceFmToneFreqChanged")) {
        // The tone is written with one decimal so it matches the pop-up's titles: 100 becomes
        // "100.0" and 88.5 stays "88.5".
        panel_->fmToneFreqPopup->selectItemWithTitleIfPresent(fmt::format("{:0.1f}", *tone));
    }
}

void SlicePanelController::sliceTxOffsetFreqChanged(const std::shared_ptr<Slice>& slice,
                                                    const Change*) {
    if (const auto offset = valueOf(slice, &Slice::txOffsetFreq, "sliceTxOffsetFreqChanged")) {
        // {:g} drops trailing zeros, so 0.6 shows as "0.6 MHz" and -5 as "-5 MHz".
        panel_->txOffsetText->setStringValue(fmt::format("{:g} MHz", *offset));
    }
}

void SlicePanelController::slicePanControlChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    if (const auto pan = valueOf(slice, &Slice::slicePanControl, "slicePanControlChanged")) {
        // The pan value is narrowed to int for the slider.
        panel_->panSlider->setIntValue(static_cast<int>(*pan));
    }
}

void SlicePanelController::sliceRitOffsetChanged(const std::shared_ptr<Slice>& slice,
                                                 const Change*) {
    const auto offset = valueOf(slice, &Slice::sliceRitOffset, "sliceRitOffsetChanged");
    if (!offset) {
        return;
    }
    // slice cannot be null here, because valueOf returned a value; the slice number in the log
    // line is read safely.
    if (debugEnabled()) {
        log("sliceRitOffsetChanged:[{}] sliceRitOffset:[{}]", slice->thisSliceNumber(), *offset);
    }
    // The stepper and the text are both written from the same offset so they agree. The stepper's
    // increment is set elsewhere, by updateModeMenus.
    panel_->ritStepper->setDoubleValue(static_cast<double>(*offset));
    panel_->ritText->setStringValue(std::to_string(*offset));
}
void SlicePanelController::sliceXitOffsetChanged(const std::shared_ptr<Slice>& slice,
                                                 const Change*) {
    const auto offset = valueOf(slice, &Slice::sliceXitOffset, "sliceXitOffsetChanged");
    if (!offset) {
        return;
    }
    // As with RIT, a returned value guarantees a non-null slice for the log line.
    if (debugEnabled()) {
        log("sliceXitOffsetChanged:[{}] sliceXitOffset:[{}]", slice->thisSliceNumber(), *offset);
    }
    panel_->xitStepper->setDoubleValue(static_cast<double>(*offset));
    panel_->xitText->setStringValue(std::to_string(*offset));
}

void SlicePanelController::sliceDaxChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    if (const auto channel = valueOf(slice, &Slice::sliceDax, "sliceDaxChanged")) {
        // Channel 0 selects the item titled "None"; any other channel selects its number as text,
        // so 2 selects "2".
        panel_->daxPopup->selectItemWithTitleIfPresent(*channel == 0 ? "None"
                                                                     : std::to_string(*channel));
    }
}
void SlicePanelController::sliceDaxClientsChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    if (const auto clients = valueOf(slice, &Slice::sliceDaxClients, "sliceDaxClientsChanged")) {
        // Only the count of clients is shown, as plain text.
        panel_->daxClientsText->setStringValue(std::to_string(*clients));
    }
}

// --- Values the panel does not show

void SlicePanelController::sliceNr2EnabledChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    // debugEnabled() is read before the call, but logOnly still reads the value, so the error line
    // for a missing value is written in either case.
    logOnly(debugEnabled(), slice, &Slice::sliceNr2Enabled, "sliceNr2EnabledChanged",
            "sliceNr2Enabled");
}
void SlicePanelController::sliceWnbEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    logOnly(debugEnabled(), slice, &Slice::sliceWnbEnabled, "sliceWnbEnabledChanged",
            "sliceWnbEnabled");
}
void SlicePanelController::sliceWnbLevelChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    logOnly(debugEnabled(), slice, &Slice::sliceWnbLevel, "sliceWnbLevelChanged", "sliceWnbLevel");
}
void SlicePanelController::sliceStepListChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    logOnly(debugEnabled(), slice, &Slice::stepList, "sliceStepListChanged", "stepList");
}
void SlicePanelController::txAntListChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    logOnly(debugEnabled(), slice, &Slice::txAntList, "txAntListChanged", "txAntList");
}
void SlicePanelController::sliceRfGainChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    logOnly(debugEnabled(), slice, &Slice::rfGain, "sliceRfGainChanged", "rfGain");
}
void SlicePanelController::sliceDaxTxEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                    const Change*) {
    logOnly(debugEnabled(), slice, &Slice::sliceDaxTxEnabled, "sliceDaxTxEnabledChanged",
            "sliceDaxTxEnabled");
}
void SlicePanelController::sliceDetachedChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    // This handler bypasses valueOf. A missing title, frequency or flag falls back to "", "" or 0,
    // and no error line is written. The Ø mark on the panel comes from slicePanOwnerText, not from
    // here.
    if (slice && debugEnabled()) {
        log("Slice {} {} MHz detached changed: {}", slice->sliceTitle().value_or(""),
            slice->sliceFrequency().value_or(""), slice->detached().value_or(0));
    }
}

// --- Frequency, mode and the active slice

void SlicePanelController::sliceFrequencyChanged(const std::shared_ptr<Slice>& slice,
                                                 const Change*) {
    const auto frequency = valueOf(slice, &Slice::sliceFrequency, "sliceFrequencyChanged");
    if (!frequency) {
        return;
    }
    // The VFO display is locked once. It is told of the new tuning even when the frequency field
    // is not updated.
    const auto vfo = around_.vfo.lock();
    // Comparing shared_ptrs compares identity, so only the slice the session currently lists under
    // the panel's number writes the frequency field. A slice object that has left the session does
    // not.
    if (session_->slice(index_) == slice) {
        panel_->freqText->setDoubleValue(megahertz(*frequency));
    }
    if (vfo) {
        vfo->sliceTuned(slice);
    }
    // The panadapter name depends on the frequency, so the owner text is recomputed on every tune.
    slicePanOwnerText(slice);
}

void SlicePanelController::sliceModeChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    // The mode is only checked for presence here; updateModeMenus reads it again from the slice.
    if (!valueOf(slice, &Slice::sliceMode, "sliceModeChanged")) {
        return;
    }
    updateModeMenus(slice);
    // This must run after updateModeMenus, which loads the preset filters for the new mode before
    // the preset pop-up is matched to the slice's filter.
    setPresetPopupBasedOnFilter(slice);
    if (const auto vfo = around_.vfo.lock()) {
        vfo->showActiveMode();
    }
    adjustModeControls();
}

void SlicePanelController::updateModeMenus(const std::shared_ptr<Slice>& slice) {
    // This is also called from the session's sliceAdded path, so it guards against a null slice
    // itself.
    if (!slice) {
        return;
    }
    // A missing mode becomes "". That loads presets for an empty mode and falls through to the
    // 10-step case below.
    const std::string mode = slice->sliceMode().value_or("");
    loadPresetFiltersForVFO(mode);
    if (const auto menus = around_.menus.lock()) {
        menus->showModeMenus(index_, mode);
    }
    // The VFO mode pop-up shows the mode of the active slice.
    if (const auto vfo = around_.vfo.lock(); vfo && slice->sliceActive().value_or(false)) {
        vfo->showActiveMode();
    }
    // For example, "CW" gives 1 and "" gives 10. Both steppers change together so RIT and XIT
    // always step alike.
    const double step = fineStepMode(mode) ? 1 : 10;
    panel_->ritStepper->setIncrement(step);
    panel_->xitStepper->setIncrement(step);
}

void SlicePanelController::sliceActiveChanged(const std::shared_ptr<Slice>& slice, const Change*) {
    // Any present value, true or false, is passed on. The VFO display receives the slice itself
    // and reads its state from there.
    if (!valueOf(slice, &Slice::sliceActive, "sliceActiveChanged")) {
        return;
    }
    if (const auto vfo = around_.vfo.lock()) {
        vfo->activeSliceChanged(slice);
    }
}

// --- The panadapter the slice sits in

void SlicePanelController::slicePanOwnerText(const std::shared_ptr<Slice>& slice) {
    if (!slice) {
        return;
    }
    // The pan names are held weakly. Once they are gone the name is empty, and a detached slice
    // then shows just " Ø" with its leading space.
    const auto names = around_.names.lock();
    std::string text = names ? names->panNameForFrequency(lookups::sliceMegahertz(*slice)) : "";
    // A missing detached value counts as attached (0), so no mark is added.
    if (slice->detached().value_or(0) != 0) {
        text += " \u00D8";
    }
    panel_->detachedText->setText(QString::fromStdString(text));
}

void SlicePanelController::slicePanForSliceChanged(const std::shared_ptr<Slice>& slice,
                                                   const Change*) {
    // The new pan value itself is not used. The text is derived from the slice's frequency, so
    // only presence triggers the refresh.
    if (valueOf(slice, &Slice::panForSlice, "slicePanForSliceChanged")) {
        slicePanOwnerText(slice);
    }
}

// --- Repeater offsets: the slice's transmit offset follows its direction and offset

void SlicePanelController::writeTransmitOffset(Slice& slice) {
    // The offset computed by lookups::transmitOffset is narrowed to float before it is written
    // back to the slice. Both repeater handlers below call this after updating their control, so
    // each recomputes the offset from the slice's current direction and offset.
    slice.setTxOffsetFreq(static_cast<float>(lookups::transmitOffset(slice)));
}

void SlicePanelController::sliceRepeaterOffsetDirChanged(const std::shared_ptr<Slice>& slice,
                                                         const Change*) {
    if (const auto direction =
            valueOf(slice, &Slice::repeaterOffsetDir, "sliceRepeaterOffsetDirChanged")) {
        // A present direction implies a non-null slice, so *slice below is safe.
        panel_->repeaterOffsetDirPopup->selectItemWithTitleIfPresent(upper(*direction));
        writeTransmitOffset(*slice);
    }
}

void SlicePanelController::sliceFmRepeaterOffsetChanged(const std::shared_ptr<Slice>& slice,
                                                        const Change*) {
    if (const auto offset =
            valueOf(slice, &Slice::fmRepeaterOffset, "sliceFmRepeaterOffsetChanged")) {
        // Three decimals are shown, so 0.6 appears as "0.600".
        panel_->fmRepeaterOffsetText->setStringValue(fmt::format("{:0.3f}", *offset));
        writeTransmitOffset(*slice);
    }
}

// --- AGC threshold and AGC-off level share the panel's AGC-T slider

void SlicePanelController::sliceAgcThresholdChanged(const std::shared_ptr<Slice>& slice,
                                                    const Change*) {
    const auto level = valueOf(slice, &Slice::sliceAgcThreshold, "sliceAgcThresholdChanged");
    // The AGC-T slider shows the threshold only while AGC is not off, and the off-level only while
    // it is. Each handler therefore writes the shared slider only in its own state, and the
    // other's value cannot overwrite it. slice is non-null once level is present.
    if (level && !slice->sliceAgcOff()) {
        showLevel(panel_->agctSlider, panel_->agctText, *level);
    }
}
void SlicePanelController::sliceAgcOffLevelChanged(const std::shared_ptr<Slice>& slice,
                                                   const Change*) {
    const auto level = valueOf(slice, &Slice::sliceAgcOffLevel, "sliceAgcOffLevelChanged");
    if (level && slice->sliceAgcOff()) {
        showLevel(panel_->agctSlider, panel_->agctText, *level);
    }
}

// --- The quick recorder

void SlicePanelController::sliceRecordEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                     const Change*) {
    const auto recording = valueOf(slice, &Slice::sliceRecordEnabled, "sliceRecordEnabledChanged");
    if (!recording) {
        return;
    }
    if (debugEnabled()) {
        log("sliceRecordEnabledChanged:slice:[{}] state:[{}]", slice->thisSliceNumber(),
            int(*recording));
    }
    // A red bulb shows while recording and a grey one otherwise. The log line above prints the
    // flag as 0 or 1.
    panel_->recordButton->setImage(*recording ? redBulb_ : greyBulb_);
}

void SlicePanelController::slicePlaybackEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                       const Change*) {
    const auto playing =
        valueOf(slice, &Slice::slicePlaybackEnabled, "slicePlaybackEnabledChanged");
    if (!playing) {
        return;
    }
    if (debugEnabled()) {
        log("slicePlaybackEnabledChanged:slice:[{}] state:[{}]", slice->thisSliceNumber(),
            int(*playing));
    }
    // A quick recording played on the air keys the transmitter for as long as it plays.
    if (panel_->qrTransmitButton->state() && !slice->sliceRecordEnabled().value_or(false)) {
        if (const auto transmit = facetOf<RadioTransmitSettings>(session_->radio())) {
            transmit->setTxState(*playing ? 1 : 0);
        }
    }
    // The quick-record display reads this flag once a second and again in its delayed black half
    // of the flash. Setting it false stops the flashing.
    flashPlayBack_ = *playing;
    // A non-zero recorded length means a recording is kept. For example, playback stopping with
    // length 12 leaves the button green; only a stopped slice with length 0 shows black.
    const bool recordingKept = slice->sliceQRlength().value_or(0) != 0;
    panel_->playbackButton->setImage(*playing || recordingKept ? play_button_green_
                                                               : play_button_black_);
}

void SlicePanelController::sliceQRlengthChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    const auto length = valueOf(slice, &Slice::sliceQRlength, "sliceQRlengthChanged");
    if (!length) {
        return;
    }
    panel_->qrLengthText->setIntValue(static_cast<int>(*length));
    // Length 0 leaves the image as it is, and the playback handler decides between green and
    // black. Any non-zero length turns it green at once.
    if (*length != 0) {
        panel_->playbackButton->setImage(play_button_green_);
    }
}

// --- RIT, XIT and the transmit slice

void SlicePanelController::sliceRitEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    const auto on = valueOf(slice, &Slice::sliceRitEnabled, "sliceRitEnabledChanged");
    if (!on) {
        return;
    }
    if (debugEnabled()) {
        log("sliceRitEnabledChanged:[{}] sliceRitEnabled:[{}]", slice->thisSliceNumber(), int(*on));
    }
    // The panel's lamp lights as the heads-up display's does.
    panel_->ritButton->setState(*on);
    // The RIT lamp is blue and the XIT lamp orange; both turn grey when off.
    panel_->ritButton->setImage(*on ? blueBulb_ : greyBulb_);
    // The heads-up switch is only updated when this slice is active, so an inactive slice's RIT
    // never changes it. A missing active flag counts as inactive.
    if (const auto vfo = around_.vfo.lock(); vfo && slice->sliceActive().value_or(false)) {
        vfo->showHudRit(*on);
    }
}

void SlicePanelController::sliceXitEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                  const Change*) {
    const auto on = valueOf(slice, &Slice::sliceXitEnabled, "sliceXitEnabledChanged");
    if (!on) {
        return;
    }
    if (debugEnabled()) {
        log("sliceXitEnabledChanged:[{}] sliceXitEnabled:[{}]", slice->thisSliceNumber(), int(*on));
    }
    panel_->xitButton->setState(*on);
    panel_->xitButton->setImage(*on ? orangeBulb_ : greyBulb_);
    if (const auto vfo = around_.vfo.lock(); vfo && slice->sliceActive().value_or(false)) {
        vfo->showHudXit(*on);
    }
}

void SlicePanelController::sliceTxEnabledChanged(const std::shared_ptr<Slice>& slice,
                                                 const Change*) {
    // Without valueOf, a null slice or missing flag writes no error line. The split controls and
    // VFO menu are still adjusted, since they read their state from elsewhere.
    if (slice && debugEnabled()) {
        log("sliceTxEnabledChanged:[{}] sliceTxEnabled:[{}]", slice->thisSliceNumber(),
            int(slice->sliceTxEnabled().value_or(false)));
    }
    if (const auto vfo = around_.vfo.lock()) {
        vfo->adjustSplitControls();
    }
    if (const auto menus = around_.menus.lock()) {
        menus->adjustVFOMenu();
    }
}

// --- Filter edges

void SlicePanelController::sliceFilterLoChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    if (const auto edge = valueOf(slice, &Slice::sliceFilterLo, "sliceFilterLoChanged")) {
        // The stepper and the text show the same edge. The width and preset steps then follow,
        // because both depend on the new edge.
        panel_->filterLoStepper->setDoubleValue(static_cast<double>(*edge));
        panel_->filterLoText->setDoubleValue(static_cast<double>(*edge));
        showFilterWidth();
        setPresetPopupBasedOnFilter(slice);
    }
}

void SlicePanelController::sliceFilterHiChanged(const std::shared_ptr<Slice>& slice,
                                                const Change*) {
    if (const auto edge = valueOf(slice, &Slice::sliceFilterHi, "sliceFilterHiChanged")) {
        panel_->filterHiStepper->setDoubleValue(static_cast<double>(*edge));
        panel_->filterHiText->setDoubleValue(static_cast<double>(*edge));
        showFilterWidth();
        setPresetPopupBasedOnFilter(slice);
    }
}

// The width text of the panel's own slice, when it has one.
void SlicePanelController::showFilterWidth() {
    // The width comes from the panel's own slice, not the slice passed to the caller. An empty
    // width, such as when there is no slice, leaves the previous text in place.
    const auto slice = panelSlice();
    const std::string width = slice ? slice->formatSliceFilterBandwidth() : "";
    if (!width.empty()) {
        panel_->filterText->setStringValue(width);
    }
}

}  // namespace vm
