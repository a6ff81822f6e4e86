// The band-stack room: the file read at launch and written a short while after each change, the
// active slice's frequency kept in its band's stack, and the editor opened on a band.
#include "app/memory/BandStackController.h"

#include "app/memory/StackSortController.h"
#include "objects/Slice.h"
#include "platform/core/DebugSwitch.h"
#include "platform/ui/Beep.h"
#include "platform/ui/UserNotice.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <filesystem>

namespace vm {

namespace {
// The file always has the fixed name kBandStackFileName inside the given data folder.
std::filesystem::path bandStackPath(const std::string& dataFilesPath) {
    return std::filesystem::path(dataFilesPath) / kBandStackFileName;
}
}  // namespace

BandStackController::BandStackController(std::shared_ptr<StackSortController> editor,
                                         std::shared_ptr<const ClientSession> session,
                                         std::string dataFilesFolder,
                                         std::weak_ptr<const DebugSwitch> debug,
                                         std::weak_ptr<UserNotice> notice)
    : stackSortController(std::move(editor)),
      session_(std::move(session)),
      dataFilesFolder_(std::move(dataFilesFolder)),
      debug_(std::move(debug)),
      notice_(std::move(notice)) {
    // The constructor body runs after save_ is built, so every change BandStacks reports restarts
    // the delayed save.
    bandStacks.setChanged([this] { save_.changed(); });
}

void BandStackController::loadBandStacks() {
    const BandStacks::ReadResult read =
        bandStacks.readStackDictionary(bandStackPath(dataFilesFolder_), debugOn(debug_));
    const auto notice = notice_.lock();
    // The user is told only when the file was moved aside and the notice still exists.
    if (read.setAside && notice) {
        notice->show("Band stacks reset", "The band stack file could not be read and was kept as " +
                                              read.setAside->filename().string());
    }
    // Defaults are added even after a good read, only for bands the file lacked; the file is then
    // written at once, so it exists after each launch.
    bandStacks.createBandStackDictionaryWithDefaults();
    saveStackDictionary();
}

void BandStackController::saveStackDictionary() {
    // Marked saved before writing, so a waiting delayed save is dropped even when this write
    // fails.
    save_.saved();
    Error error;
    const auto notice = notice_.lock();
    if (!bandStacks.saveStackDictionary(bandStackPath(dataFilesFolder_), &error) && notice) {
        notice->show("Band stacks not saved",
                     "The band stack file could not be written: " + error.description);
    }
}

void BandStackController::saveStackFrequency(const std::string& megahertz, const std::string& mode,
                                             const std::string& band) {
    // kAdded needs nothing here, since BandStacks already called changed(), which schedules the
    // write.
    switch (bandStacks.saveStackFrequency(megahertz, mode, band)) {
        case BandStacks::AddOutcome::kInvalidFrequency: beep(); break;
        case BandStacks::AddOutcome::kAdded:  // written with the next delayed save
        case BandStacks::AddOutcome::kNothing:
        case BandStacks::AddOutcome::kUnchanged: break;
    }
}

void BandStackController::saveActiveInBandStack() {
    const std::shared_ptr<Slice> slice = session_->activeSlice();
    if (!slice) {
        return;
    }
    // A slice without a mode passes "", which BandStacks answers with kNothing, so nothing is
    // stored or beeped.
    const std::string megahertz = slice->sliceFrequency().value_or("");
    const std::string band = bandMetersFromMHz(strings::doubleValue(megahertz));
    if (!band.empty()) {
        saveStackFrequency(megahertz, slice->sliceMode().value_or(""), band);
    }
}

void BandStackController::editBandStack(const std::string& band) {
    // Without an editor, the request does nothing.
    if (stackSortController) {
        stackSortController->startEditing(band);
    }
}

}  // namespace vm
