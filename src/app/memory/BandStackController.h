#pragma once
// The band stacks of the station: loaded at launch, grown from the active slice, written a short
// while after every change (kSaveDelay after the last of a burst, so a press after press on a
// band button writes once), and edited in the band-stack editor. The file lies in the data folder
// it is given, the user is told through a UserNotice; the active slice is the client session's.
// Main thread only.
#include "app/memory/BandStackAccess.h"
#include "app/memory/BandStacks.h"
#include "platform/core/SaveSoon.h"

#include <chrono>
#include <memory>
#include <string>

namespace vm {

class ClientSession;
class DebugSwitch;
class StackSortController;
class UserNotice;

class BandStackController : public BandStackAccess {
public:
    static constexpr std::chrono::seconds kSaveDelay{2};

    // The room that edits with `stackSortController`, which it keeps, and keeps its file in
    // `dataFilesFolder`.
    BandStackController(std::shared_ptr<StackSortController> stackSortController,
                        std::shared_ptr<const ClientSession> session, std::string dataFilesFolder,
                        std::weak_ptr<const DebugSwitch> debug, std::weak_ptr<UserNotice> notice);

    // At launch: the file read (an undecodable one set aside, and the user told), the missing
    // default stacks added, and the file written.
    void loadBandStacks();
    // Writes the band stacks now (a save still waiting is then not needed); a failed write keeps
    // the old file and tells the user.
    void saveStackDictionary();
    // A change of the stacks waits to be written.
    bool savePending() const { return save_.pending(); }
    // Adds an entry to the band's stack (which has the file written when it changed); a frequency
    // outside the band beeps.
    void saveStackFrequency(const std::string& megahertz, const std::string& mode,
                            const std::string& band);
    // The active slice's frequency and mode into the stack of its band, if it is in one.
    void saveActiveInBandStack() override;
    // The band-stack editor on a band's stack.
    void editBandStack(const std::string& band) override;
    BandStacks& bandStackStore() override { return bandStacks; }

    BandStacks bandStacks;
    std::shared_ptr<StackSortController> stackSortController;

private:
    const std::shared_ptr<const ClientSession> session_;
    const std::string dataFilesFolder_;
    std::weak_ptr<const DebugSwitch> debug_;
    std::weak_ptr<UserNotice> notice_;
    // A change of the stacks: the file is written kSaveDelay after the last one.
    SaveSoon save_{kSaveDelay, [this] { saveStackDictionary(); }};
};

}  // namespace vm
