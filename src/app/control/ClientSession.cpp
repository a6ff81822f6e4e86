/*
 * Answers the session's questions by handing its slices and pans to lookup helpers. Pans are
 * reduced to spans (centre, bandwidth, stream id) in the same order, so the index a helper returns
 * picks the pan back out of pans. Band and pan names come from a band lookup with a callback that
 * asks the open radio for the transverter covering the frequency. Everything reads the public
 * fields; nothing is cached.
 */
#include "app/control/ClientSession.h"

#include "display/Panafall.h"
#include "lookups/BandNames.h"
#include "lookups/PanLookups.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"
#include "radio/RadioInstance.h"
#include "radio/Xvtr.h"

namespace vm {

namespace {

std::vector<lookups::PanSpan> spansOf(const std::vector<std::shared_ptr<Panafall>>& pans) {
    std::vector<lookups::PanSpan> spans;
    spans.reserve(pans.size());
    for (const auto& pan : pans) {
        // An unknown centre or bandwidth is passed as 0.
        spans.push_back({pan->center().value_or(0), pan->bandwidth().value_or(0), pan->streamId()});
    }
    return spans;
}

}  // namespace

bool ClientSession::sessionUp() const {
    // Both connected states count; any other state, or having no radio, does not.
    return radio && (connectionState == kStateConnected || connectionState == kStateConnectedAsGui);
}

bool ClientSession::connectedAsGui() const {
    return radio && connectionState == kStateConnectedAsGui;
}

std::shared_ptr<RadioInstance> ClientSession::record() const {
    return radio ? radio->radioInstance() : nullptr;
}

bool ClientSession::isRemote() const {
    const auto instance = record();
    // A record without the WAN flag counts as local.
    return instance && instance->wanRadio.value_or(false);
}

std::shared_ptr<Slice> ClientSession::slice(int number) const {
    return lookups::sliceWithNumber(slices, number);
}
std::shared_ptr<Slice> ClientSession::activeSlice() const { return lookups::activeVFO(slices); }
std::shared_ptr<Slice> ClientSession::alternateSlice() const {
    return lookups::alternateVFO(slices);
}
std::shared_ptr<Slice> ClientSession::transmitSlice() const { return lookups::transmitVFO(slices); }
std::shared_ptr<Slice> ClientSession::lastSlice() const { return lookups::lastSlice(slices); }
std::shared_ptr<Slice> ClientSession::closestSlice(double mhz) const {
    return lookups::closestSlice(slices, mhz);
}

std::shared_ptr<Panafall> ClientSession::panForFrequency(double mhz) const {
    const auto index = lookups::panForFrequency(spansOf(pans), mhz);
    return index ? pans[*index] : nullptr;
}

std::shared_ptr<Panafall> ClientSession::panWithStreamId(const std::string& streamId) const {
    // An empty id returns none without searching.
    const auto index =
        streamId.empty() ? std::nullopt : lookups::streamIdToPan(spansOf(pans), streamId);
    return index ? pans[*index] : nullptr;
}

std::shared_ptr<Panafall> ClientSession::panOfSlice(const Slice& slice) const {
    // A slice with no pan gives "", which matches no pan.
    return panWithStreamId(slice.panForSlice().value_or(""));
}

std::string ClientSession::bandForFrequency(double mhz) const {
    // The callback gives the key of the radio's transverter at that frequency, or none without a
    // radio or transverter.
    return lookups::bandStringFromFrequency(mhz, [this](double at) -> std::optional<std::string> {
        const auto xvtr = radio ? radio->xvtrForFrequency(at) : nullptr;
        return xvtr ? xvtr->key : std::nullopt;
    });
}

std::string ClientSession::focusedPanBand() const {
    if (!radio || !panUnderHud) {
        return "";
    }
    return bandForFrequency(panUnderHud->center().value_or(0));
}

std::string ClientSession::panNameForPan(const std::shared_ptr<Panafall>& pan) const {
    if (!pan) {
        return "";
    }
    const std::string band = bandForFrequency(pan->center().value_or(0));
    if (band.empty()) {
        return "";
    }
    // "20" becomes "20M"; a band starting with 'X' is named after its transverter instead.
    return band.front() == 'X' ? xvtrNameForXKey(band) : band + "M";
}

std::string ClientSession::panNameForFrequency(double mhz) const {
    return panNameForPan(panForFrequency(mhz));
}

std::string ClientSession::xvtrNameForXKey(const std::string& band) const {
    // "X" alone has no key after it, so it shows "?" like a missing transverter.
    if (band.size() < 2 || !radio) {
        return "?";
    }
    // substr(1) drops the 'X': "X2" looks up key "2".
    const std::shared_ptr<Xvtr> xvtr = radio->xvtrForKey(band.substr(1));
    return xvtr ? xvtrShownName(*xvtr) : "?";
}

// An unknown VOX value counts as off.
bool ClientSession::voxEnabled() const { return radio && radio->voxEnabled().value_or(0) != 0; }

std::shared_ptr<Panafall> streamIdToPan(const ClientSession& session, const std::string& streamId,
                                        bool debug) {
    if (streamId.empty()) {
        return nullptr;
    }
    auto pan = session.panWithStreamId(streamId);
    if (debug) {
        if (pan) {
            log("streamIdToPan for {} found", streamId);
        } else {
            log("streamIdToPan no Panafalls match {}", streamId);
        }
    }
    return pan;
}

std::string xvtrShownName(const Xvtr& xvtr) {
    const std::string name = xvtr.name.value_or("");
    // A transverter with key "2" and no name shows "X2"; with neither it shows "X".
    return name.empty() ? "X" + xvtr.key.value_or("") : name;
}

}  // namespace vm
