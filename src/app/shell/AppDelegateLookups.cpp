// Which panadapter is meant, beyond the session's own lookups: by stream id with its debug lines,
// the one on screen, its band name (with the transverters' names).
#include "app/shell/AppDelegate.h"

#include "app/panels/PanadapterController.h"
#include "display/Panafall.h"

namespace vm {

std::shared_ptr<Panafall> AppDelegate::panForThisSlice(const std::shared_ptr<Slice>& slice) const {
    return slice ? session->panOfSlice(*slice) : nullptr;
}

std::shared_ptr<Panafall> AppDelegate::streamIdToPan(const std::string& streamId) const {
    return vm::streamIdToPan(*session, streamId, debugEnabled());
}

PanadapterController* AppDelegate::panViewFromPanafall(const std::shared_ptr<Panafall>& pan) const {
    return panadapterShowing(panadapters, pan);
}

std::string AppDelegate::panNameForStreamID(const std::string& streamId) const {
    return session->panNameForPan(streamIdToPan(streamId));
}

}  // namespace vm
