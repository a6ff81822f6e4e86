// Satellite tuning for the tracker: slice B receives the downlink, slice A transmits on the
// uplink, with the CTCSS tone of an FM uplink.
#include "app/control/SiblingBridge.h"

#include "app/control/SiblingValues.h"
#include "app/control/SliceRequest.h"
#include "app/windows/SiblingChoices.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "session/ClientSession.h"

namespace vm {

namespace {

// The tone as the tracker sent it, for the log: a text, a number, or nothing.
std::string toneText(const PlistDict& payload, const std::string& key) {
    // A number is tried first, so an integer 88 or the text "88.5" logs through "{:g}" as "88" or
    // "88.5". Any other text is logged as sent, and an absent key or a value of another kind logs
    // as empty.
    if (const auto number = sibling::payloadNumber(payload, key)) {
        return fmt::format("{:g}", *number);
    }
    return sibling::payloadText(payload, key);
}

}  // namespace

// Every payload value is read, checked and derived here on the main thread. The queued block
// captures only those results by value, so it touches no payload, choice or debug state.
void SiblingBridge::satellite(const PlistDict& payload) {
    if (!session_->isOpen()) {
        log("satellite:no open radio");
        return;
    }
    const auto down = sibling::payloadNumber(payload, "down");
    const auto up = sibling::payloadNumber(payload, "up");
    std::string downlinkMode = sibling::payloadText(payload, "downlinkMode");
    std::string uplinkMode = sibling::payloadText(payload, "uplinkMode");
    const std::string uplinkModeReceived = uplinkMode;
    const std::string name = sibling::payloadText(payload, "name");
    const auto tone = sibling::payloadNumber(payload, "tone");
    // A sender that leaves out "changed" gets a full retune. Only an explicit false (or 0) skips
    // the slice requests, modes, transmit flags and tone, moves just the two frequencies, and
    // turns autopan off.
    const bool changed = sibling::payloadFlag(payload, "changed").value_or(true);
    if (debugEnabled()) {
        log("satellite:down:{:g} downlinkMode:{} up:{:g} uplinkMode:{} name:{} tone:{} ctone:{} "
            "changed:{}",
            down.value_or(0), downlinkMode, up.value_or(0), uplinkMode, name,
            toneText(payload, "tone"), toneText(payload, "ctone"), changed ? "YES" : "NO");
    }
    // Only plain frequencies above zero reach the slices.
    if (!down || *down <= 0 || !up || *up <= 0) {
        log("satellite:frequencies not accepted:down:[{}] up:[{}]", toneText(payload, "down"),
            toneText(payload, "up"));
        return;
    }

    // Index 1 is the downlink slice B and index 0 the uplink slice A; either may be absent.
    auto sliceB = session_->slice(1);
    auto sliceA = session_->slice(0);
    // A missing slice is asked for only on a full change. The request does not fill `sliceA` or
    // `sliceB` here, so this notification tunes only the slices that already exist.
    if (const auto slices = around_.slices.lock(); changed && slices) {
        if (!sliceB) {
            slices->needDoroVFO(1);
        }
        if (!sliceA) {
            slices->needDoroVFO(0);
        }
    }
    // One existing slice is enough: with only slice B open, the downlink is tuned and the uplink
    // is dropped.
    if (!sliceA && !sliceB) {
        log("satellite:no open available slices");
        return;  // a slice asked for now serves the next notification
    }
    // The narrow-FM choice rewrites both modes only on a full change. `uplinkModeReceived` still
    // holds "FM", so the tone below is still set.
    if (changed && around_.choices && around_.choices->narrowFmForSatellite()) {
        for (std::string* mode : {&downlinkMode, &uplinkMode}) {
            if (*mode == "FM") {
                *mode = "NFM";
            }
        }
    }
    // A mode must be one the slice offers, so that no other text reaches its command.
    if (changed) {
        // Each existing slice must offer its mode. One refusal returns before anything is queued,
        // so the other slice's frequency is not set either. For example, with narrow FM chosen and
        // a slice that lists no "NFM", nothing is tuned.
        for (const auto& [slice, mode] : {std::pair{sliceB, downlinkMode}, {sliceA, uplinkMode}}) {
            if (slice && !sibling::offeredMode(mode, slice->modeList())) {
                log("satellite:mode not offered by slice {}:[{}]", slice->thisSliceNumber(), mode);
                return;
            }
        }
    }

    const std::string downText = sibling::megahertzText(*down);
    const std::string upText = sibling::megahertzText(*up);
    const int autopan = changed ? 1 : 0;
    const bool fmUplink = uplinkModeReceived == "FM";
    const double toneHz = tone.value_or(0);
    kbrx_zenithor_queue_->async([=] {
        if (sliceB) {
            sliceB->setSliceFrequency(downText, autopan);
            if (changed) {
                // Slice B loses transmit before slice A gains it, and each flag is written only
                // when it differs from what the slice reports.
                if (sliceB->sliceTxEnabled().value_or(false)) {
                    sliceB->setSliceTxEnabled(false);
                }
                sliceB->setSliceMode(downlinkMode);
            }
        }
        if (sliceA) {
            sliceA->setSliceFrequency(upText, autopan);
            if (changed) {
                if (!sliceA->sliceTxEnabled().value_or(false)) {
                    sliceA->setSliceTxEnabled(true);
                }
                sliceA->setSliceMode(uplinkMode);
                if (fmUplink) {
                    // A tone above zero is sent as a CTCSS transmit tone. An absent or zero tone
                    // turns the tone mode off and sets the tone frequency to 67.0.
                    if (toneHz > 0) {
                        sliceA->setFmToneFreq(static_cast<float>(toneHz));
                        sliceA->setFmToneMode("ctcss_tx");
                    } else {
                        sliceA->setFmToneFreq(67.0F);
                        sliceA->setFmToneMode("off");
                    }
                }
            }
        }
    });
}

}  // namespace vm
