#pragma once
// Asking the radio for a new panadapter or slice, or to remove one. The reply to a panadapter
// request names the new panadapter and waterfall, which the display models' attach step makes; a
// new or removed slice shows up only in the radio's slice status lines; a deleted slice leaves its
// slot.
#include "radio/RadioState.h"

#include <atomic>
#include <memory>
#include <string>

namespace vm {

class Radio;
class RadioCommandChannel;

class RadioPanSliceCommands {
public:
    // What makes the panadapter and waterfall that a "display panafall create" reply names (ids
    // in their "0x%08X" form); the display models' attach step sets it. Without it such a reply
    // creates nothing.
    using PanafallPairMaker = void (*)(Radio& radio, const std::string& panafallId,
                                       const std::string& waterfallId);

    // `session`: the Radio, weakly, set once it exists; the pair maker is handed it while it
    // lives.
    RadioPanSliceCommands(RadioState& state, RadioCommandChannel& commands,
                          const std::weak_ptr<Radio>& session)
        : state_(state), commands_(commands), session_(session) {}

    void makePanafallPairsWith(PanafallPairMaker maker) { panafallPairMaker_ = maker; }

    // --- Slice commands. Nothing is sent while the radio has no free slice (or has not said how
    // many).
    void cmdNewSlice();
    void cmdNewSlice(const std::string& frequency, const std::string& antenna,
                     const std::string& mode);
    // `panafall`: the stream id's bare hexadecimal digits.
    void cmdNewSlice(const std::string& frequency, const std::string& antenna,
                     const std::string& mode, const std::string& panafall);
    void cmdRemoveSlice(int sliceNumber);
    // Takes a slice that is gone out of its slot, when the slot still holds that very slice; a
    // newer slice in the slot stays.
    void sliceDeleteNotification(const std::shared_ptr<Slice>& slice);

    // --- Panadapter commands. Asks the radio for a panadapter (with its waterfall) of `width` x
    // `height` pixels, truncated to integers; the first request of the session subscribes to
    // panadapters first. False, sending nothing, when the radio has said it has no panadapter
    // left. The reply reaches panafallCreateCallback.
    bool cmdNewPanafall(double width, double height);
    // "display pan remove <id>" with the panadapter's stream id ("0x%08X").
    void cmdRemovePanafall(const std::string& panafallStreamId);
    // Code 0: the reply data is "<pan id>,<waterfall id>", handed to the pair maker in their
    // "0x%08X" form. Any other code is logged and creates nothing.
    void panafallCreateCallback(const std::string& response);

private:
    RadioState& state_;
    RadioCommandChannel& commands_;
    const std::weak_ptr<Radio>& session_;
    PanafallPairMaker panafallPairMaker_ = nullptr;
    // Set by the session's first panadapter request, which subscribes to panadapters.
    std::atomic<bool> displaySubscribed_{false};
};

}  // namespace vm
