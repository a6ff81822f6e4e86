/*
 * Turns a fine-tuning step in hertz into a new slice frequency. It skips a missing radio, a
 * missing slice and a locked slice, and scales the step down in CW, RTTY and DIGU. The pan that
 * held the old frequency is found before the slice is moved. If the new frequency leaves that pan,
 * the pan recentres by the overshoot and any panadapter showing it scrolls while doing so. The
 * sibling bridge, once given, hears of each step.
 */
#include "app/shell/FineTuning.h"

#include "app/control/SiblingBridge.h"
#include "app/panels/PanadapterController.h"
#include "display/Panafall.h"
#include "lookups/PanLookups.h"
#include "objects/Slice.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/Log.h"
#include "platform/ui/KeyModifiers.h"
#include "session/ClientSession.h"

#include <fmt/format.h>

#include <cstdlib>

namespace vm {

namespace {

// Data modes tune in tenths of the step.
double modeFactor(const std::string& mode) {
    // For example, a 100 Hz step in CW moves the slice 10 Hz, which is 0.00001 MHz.
    return mode == "CW" || mode == "RTTY" || mode == "DIGU" ? 0.1 : 1.0;
}

}  // namespace

FineTuning::FineTuning(std::shared_ptr<const ClientSession> session,
                       std::weak_ptr<const DebugSwitch> debug, const Panadapters& panadapters)
    : session_(std::move(session)), debug_(std::move(debug)), panadapters_(panadapters) {}

void FineTuning::tellSiblings(std::weak_ptr<SiblingBridge> siblings) {
    siblings_ = std::move(siblings);
}

void FineTuning::fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) {
    if (!session_->radio() || !slice) {
        return;
    }
    if (slice->sliceLocked().value_or(false)) {
        if (debugOn(debug_)) {
            log("fineTuneHz:VFO is frequency locked.");
        }
        return;
    }
    const Text frequency = slice->sliceFrequency();
    // A missing frequency, or one strtod cannot read, counts as 0 MHz.
    const double old = frequency ? std::strtod(frequency->c_str(), nullptr) : 0.0;
    const double step = hz * modeFactor(slice->sliceMode().value_or("")) / 1e6;
    const double mhz = old + step;
    // Looked up by the old frequency, before the slice moves, so it finds the pan that showed the
    // slice.
    const std::shared_ptr<Panafall> pan = session_->panForFrequency(old);
    // Six decimals of MHz keep the new frequency to 1 Hz.
    slice->setSliceFrequency(fmt::format("{:0.6f}", mhz), 0);
    if (const auto siblings = siblings_.lock()) {
        // The step is sent in MHz, together with whether this slice is the active one.
        siblings->fineTuned(slice->sliceActive().value_or(false), step);
    }
    if (!pan) {
        return;
    }
    const double outside = lookups::frequencyOutSidePanadapter(
        {pan->center().value_or(0), pan->bandwidth().value_or(0), pan->streamId()}, mhz);
    // Zero means the new frequency is still inside the pan, so the pan stays where it is.
    if (outside == 0.0) {
        return;
    }
    // The centre moves by exactly the overshoot, which puts the new frequency back at the pan's
    // edge.
    pan->setCenter(static_cast<float>(pan->center().value_or(0) + outside));
    if (PanadapterController* panadapter = panadapterShowing(panadapters_, pan)) {
        panadapter->scrollWhileRecentring();
    }
}

double FineTuning::getFrequencyKeyModifier() const { return vm::getFrequencyKeyModifier(); }

}  // namespace vm
