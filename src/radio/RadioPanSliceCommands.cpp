// Asking the radio for a new panadapter or slice, or to remove one. The reply to a panadapter
// request names the new panadapter and waterfall; a new or removed slice shows up only in the
// radio's slice status lines; a deleted slice leaves its slot.
#include "radio/RadioPanSliceCommands.h"
#include "platform/core/Log.h"
#include "radio/CommandText.h"
#include "radio/CommandValues.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioStreams.h"
#include "radio/ReplyLine.h"
#include "util/TextUnits.h"

#include <fmt/format.h>

namespace vm {

namespace {

bool hasFreeSlice(const Number& availableSlices) { return availableSlices.value_or(0) != 0; }

}  // namespace

bool RadioPanSliceCommands::cmdNewPanafall(double width, double height) {
    if (const Number available = state_.availablePanadapters(); available && *available == 0) {
        log("cmdNewPanafall:availablePanadapters:[{}]", *available);
        return false;
    }
    if (!displaySubscribed_.exchange(true)) {
        commands_.commandToRadio("sub pan all");
    }
    commands_.commandToRadio(fmt::format("display panafall create x={} y={}", commandPixels(width),
                                         commandPixels(height)),
                             replyTo<&RadioPanSliceCommands::panafallCreateCallback>(*this));
    return true;
}

void RadioPanSliceCommands::cmdRemovePanafall(const std::string& panafallStreamId) {
    commands_.commandToRadio(fmt::format("display pan remove {}", panafallStreamId));
}

void RadioPanSliceCommands::panafallCreateCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (!replySucceeded(reply)) {
        log("panafallCreateCallback:errorNumAsString:[{}]", reply.code);
        return;
    }
    const auto ids = strings::units::split(reply.data, ',');
    const std::optional<std::string> pan =
        ids.size() == 2 ? RadioStreams::wholeStreamId(ids[0]) : std::nullopt;
    const std::optional<std::string> waterfall =
        ids.size() == 2 ? RadioStreams::wholeStreamId(ids[1]) : std::nullopt;
    if (!pan || !waterfall) {
        log("panafallCreateCallback:no stream ids:[{}]", reply.data);
        return;
    }
    const std::shared_ptr<Radio> radio = session_.lock();
    if (panafallPairMaker_ && radio) {
        panafallPairMaker_(*radio, *pan, *waterfall);
    }
}

void RadioPanSliceCommands::cmdNewSlice() {
    if (hasFreeSlice(state_.availableSlices())) {
        commands_.commandToRadio("slice create");
    }
}

void RadioPanSliceCommands::cmdNewSlice(const std::string& frequency, const std::string& antenna,
                                        const std::string& mode) {
    if (hasFreeSlice(state_.availableSlices())) {
        commands_.commandToRadio(fmt::format("slice create freq={} ant={} mode={}",
                                             commandField(frequency), commandField(antenna),
                                             commandField(mode)));
    }
}

void RadioPanSliceCommands::cmdNewSlice(const std::string& frequency, const std::string& antenna,
                                        const std::string& mode, const std::string& panafall) {
    if (hasFreeSlice(state_.availableSlices())) {
        commands_.commandToRadio(fmt::format("slice create pan=0x{} freq={} ant={} mode={}",
                                             commandField(panafall), commandField(frequency),
                                             commandField(antenna), commandField(mode)));
    }
}

void RadioPanSliceCommands::cmdRemoveSlice(int sliceNumber) {
    commands_.commandToRadio(fmt::format("slice remove {}", sliceNumber));
}

// The slot is found by the slice itself, so a slice deleted late can never empty the slot of a
// newer slice with the same number.
void RadioPanSliceCommands::sliceDeleteNotification(const std::shared_ptr<Slice>& slice) {
    if (!slice) {
        return;
    }
    state_.slices()->with([&](auto& slots) {
        for (auto& slot : slots) {
            if (slot == slice) {
                slot = nullptr;
            }
        }
    });
}

}  // namespace vm
