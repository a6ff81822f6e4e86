// What the transverter editor's controls do: a field's entry or a check box sent to the radio as
// its "xvtr set" command, creating and deleting a transverter, and moving the active slice onto
// a transverter.
#include "app/memory/TransverterEditor.h"
#include "app/windows/TransverterPrefsPage.h"
#include "display/Panafall.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowAppearance.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/Xvtr.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace vm {

namespace {

// A transverter's RF frequency as the text a slice is tuned to.
std::string frequencyText(const Xvtr& xvtr) { return fmt::format("{}", xvtr.rf_freq.value_or(0)); }

}  // namespace

// Does nothing without an open radio.
void TransverterEditor::xvtrAdd() {
    if (const std::shared_ptr<RadioXvtrTnfCommands> open = commands()) {
        // Records the current tab keys. `newTab` then spots the first key not among them and shows
        // that tab.
        std::vector<std::string> keys;
        for (int index = 0; page_ && index < page_->transverterTabCount(); ++index) {
            keys.push_back(page_->transverterTabIdentifier(index));
        }
        keysBeforeAdd_ = std::move(keys);
        // The keys are stored before the command is sent, so the radio's report of the new
        // transverter finds them.
        open->cmdCreateXvtr();
    }
}

void TransverterEditor::xvtrDelete() {
    const std::shared_ptr<Xvtr> xvtr = selectedTransverter();
    if (!xvtr) {
        return;
    }
    // Without a live appearance the alert takes the default look.
    const auto appearance = appearance_.lock();
    if (!confirmDeletion(fmt::format("Are you sure you want to delete the {} Transverter ?",
                                     xvtr->name.value_or("")),
                         appearance ? appearance->windowAppearance() : std::nullopt)) {
        return;
    }
    // The radio may have closed while the alert was open.
    if (const std::shared_ptr<RadioXvtrTnfCommands> open = commands()) {
        open->cmdRemoveXvtr(xvtr->key.value_or(""));
    }
}

// The record is changed at once; the radio's status line confirms or corrects it.
void TransverterEditor::xvtrValueChanged(int tag, const std::string& text) {
    // The index is read before any change, so `reloadAt` returns to the same tab after the
    // rebuild.
    const int index = page_ ? page_->selectedTransverterTab() : -1;
    const std::shared_ptr<Xvtr> xvtr = selectedTransverter();
    const std::shared_ptr<RadioXvtrTnfCommands> open = commands();
    if (!xvtr || !open) {
        return;
    }
    const std::string key = xvtr->key.value_or("");
    // A copy is changed and then swapped into the list. The record other holders may keep is never
    // edited.
    auto changed = std::make_shared<Xvtr>(*xvtr);
    // A frequency below zero is sent as 0; the other numbers go as typed.
    auto frequency = [&](const char* param, std::optional<double>& field) {
        // Text that reads as negative is replaced by "0" in both the command and the stored copy.
        // For example "-3" sends "0".
        const std::string value = strings::doubleValue(text) < 0 ? "0" : text;
        open->cmdSetXvtr(key, param, value);
        // The copy takes the value as sent.
        field = strings::doubleValue(value);
    };
    switch (tag) {
        case kXvtrNameTag: {
            // Blanks become underscores before the name is sent, stored and shown. For example "2m
            // Box" becomes "2m_Box".
            std::string name = text;
            std::replace_if(
                name.begin(), name.end(), [](unsigned char c) { return std::isblank(c); }, '_');
            open->cmdSetXvtr(key, "name", name);
            changed->name = name;
            // The tab's label changes at once, before the rebuild.
            page_->setTransverterTabLabel(index, name);
            break;
        }
        case kXvtrRfFreqTag: frequency("rf_freq", changed->rf_freq); break;
        case kXvtrIfFreqTag: frequency("if_freq", changed->if_freq); break;
        case kXvtrLoErrorTag: {
            // The field shows hertz; the radio reports and takes megahertz.
            const double hz = strings::doubleValue(text);
            // Converts the field's hertz to megahertz with six decimals. For example 1500 sends
            // "0.001500".
            open->cmdSetXvtr(key, "lo_error", fmt::format("{:.6f}", hz / 1e6));
            changed->lo_error = hz;
            break;
        }
        case kXvtrMaxPowerTag:
            open->cmdSetXvtr(key, "max_power", text);
            changed->max_power = strings::doubleValue(text);
            break;
        case kXvtrRxGainTag:
            open->cmdSetXvtr(key, "rx_gain", text);
            changed->rx_gain = strings::doubleValue(text);
            break;
        default: break;
    }
    // An unknown tag sends nothing, but the unchanged copy is still stored and the editor rebuilt.
    storeLocally(xvtr, changed);
    reloadAt(index);
}

void TransverterEditor::xvtrButtonChanged(int tag, bool on) {
    const int index = page_ ? page_->selectedTransverterTab() : -1;
    const std::shared_ptr<Xvtr> xvtr = selectedTransverter();
    const std::shared_ptr<RadioXvtrTnfCommands> open = commands();
    if (!xvtr || !open) {
        return;
    }
    auto changed = std::make_shared<Xvtr>(*xvtr);
    // Stays null for an unknown tag, so nothing is sent or stored; the tab is still rebuilt.
    const char* param = nullptr;
    switch (tag) {
        case kXvtrRxOnlyTag:
            param = "rx_only";
            changed->rx_only = int(on);
            break;
        case kXvtrPreferredTag:
            param = "preferred";
            changed->preferred = int(on);
            break;
        case kXvtrTwoMeterIntTag:
            param = "two_meter_int";
            changed->two_meter_int = int(on);
            break;
        default: break;
    }
    if (param) {
        // A check box is sent as "1" or "0".
        open->cmdSetXvtr(xvtr->key.value_or(""), param, on ? "1" : "0");
        storeLocally(xvtr, changed);
    }
    reloadAt(index);
}

void TransverterEditor::xvtrSelectButtonPressed() {
    const std::shared_ptr<Xvtr> xvtr = selectedTransverter();
    if (!xvtr) {
        return;
    }
    log("xvtrSelectButtonPressed:key:{} name:{}", xvtr->key.value_or(""), xvtr->name.value_or(""));
    // The slice is tuned to the transverter's RF frequency and its mode is kept (an empty mode is
    // not sent).
    activateXvtr(xvtr, frequencyText(*xvtr), "");
    lastTransverter = xvtr;
}

void TransverterEditor::xvtrMenuChanged(const MenuItem& item) {
    // A menu item holding anything other than a non-null transverter pointer does nothing.
    const auto* held = std::any_cast<std::shared_ptr<Xvtr>>(&item.representedObject());
    if (!held || !*held) {
        return;
    }
    const std::shared_ptr<Xvtr> xvtr = *held;
    log("xvtrMenuChanged:key:{} name:{}", xvtr->key.value_or(""), xvtr->name.value_or(""));
    activateXvtr(xvtr, frequencyText(*xvtr), "");
    lastTransverter = xvtr;
}

void TransverterEditor::activateXvtr(const std::shared_ptr<Xvtr>& xvtr,
                                     const std::string& frequency, const std::string& mode) {
    if (!xvtr) {
        return;
    }
    const std::shared_ptr<Slice> active = session_->activeSlice();
    if (!active) {
        return;
    }
    // The panadapter is found from the active slice's current frequency and moved to band "X" plus
    // the key. For example key "0" gives "X0".
    if (const auto pan = session_->panForFrequency(lookups::sliceMegahertz(*active))) {
        pan->setBand("X" + xvtr->key.value_or(""));
    }
    // Read now, so the delayed step needs no reference to the record.
    const bool rxOnly = xvtr->rx_only.value_or(0) != 0;
    std::weak_ptr<Slice> weak = active;
    // The slice is held weakly: if it closes within the 100 ms, nothing more is sent.
    DispatchQueue::main()->after(std::chrono::milliseconds(100), [weak, frequency, mode, rxOnly] {
        const std::shared_ptr<Slice> slice = weak.lock();
        if (!slice) {
            return;
        }
        slice->setSliceFrequency(frequency);
        if (!mode.empty()) {
            slice->setSliceMode(mode);
        }
        // Receive always moves to the transverter. Transmit moves only for a transverter that is
        // not receive-only.
        slice->setSliceRxAnt("xvtr");
        if (!rxOnly) {
            slice->setSliceTxAnt("xvtr");
        }
    });
}

}  // namespace vm
