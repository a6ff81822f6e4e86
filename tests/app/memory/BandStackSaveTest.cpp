// The band-stack room keeps the file up to date: every change (an entry recorded, a band
// button's step round its stack) is written a short while after the last one, so that a crash
// or a kill loses nothing recorded before that moment, and a burst of changes writes once.
#include "app/memory/BandStackController.h"
#include "platform/ui/UserNotice.h"
#include "session/ClientSession.h"

#include "support/QueueBarrier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct StackHost : UserNotice {
    fs::path folder;
    std::vector<std::string> told;
    void show(const std::string& title, const std::string&) override { told.push_back(title); }
};

// What the file holds now: the 20 m stack's entries and its stepping index.
std::pair<std::size_t, std::int64_t> twentyMetres(const fs::path& file) {
    BandStacks read;
    read.readStackDictionary(file);
    const BandStack& stack = read.bandStackDictionary["20M"];
    return {stack.stackEntries.size(), stack.currentEntry.value_or(-1)};
}

TEST(BandStackSave, EveryChangeIsWrittenAShortWhileAfterTheLastOne) {
    const auto host = std::make_shared<StackHost>();
    host->folder = fs::path(std::getenv("HOME")) / "band_stack_save";
    const fs::path file = host->folder / kBandStackFileName;
    const auto room = std::make_shared<BandStackController>(
        nullptr, std::make_shared<ClientSession>(), host->folder.string(),
        std::weak_ptr<const DebugSwitch>{}, host);
    room->loadBandStacks();  // the defaults, written at once
    ASSERT_EQ(twentyMetres(file), std::make_pair(std::size_t{1}, std::int64_t{-1}));

    room->saveStackFrequency("14.2", "USB", "20M");  // the one-minute timer records the slice
    test::advanceBarrier(DispatchQueue::main(), 1s);
    EXPECT_EQ(twentyMetres(file).first, 1u) << "written only once the changes settle";
    room->bandStacks.getNextBandStackEntryforBand("20M");  // a band button press, 1 s later
    test::advanceBarrier(DispatchQueue::main(), 1500ms);
    EXPECT_EQ(twentyMetres(file).first, 1u) << "the press put the write off";
    // The write is due before the barrier's own timer, but may reach the main queue after it.
    test::advanceBarrier(DispatchQueue::main(), 1s);
    EXPECT_TRUE(runMainUntil([&] {
        return twentyMetres(file) == std::make_pair(std::size_t{2}, std::int64_t{1});
    })) << "the settled changes were not written";

    // A save made meanwhile (the editor's OK, the quit) leaves the delayed one nothing to do.
    room->bandStacks.getNextBandStackEntryforBand("20M");
    room->saveStackDictionary();
    EXPECT_EQ(twentyMetres(file).second, 0);
    fs::remove(file);
    test::advanceBarrier(DispatchQueue::main(), BandStackController::kSaveDelay);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(host->told.empty());
}

}  // namespace
}  // namespace vm
