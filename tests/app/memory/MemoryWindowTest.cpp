// The user memories in their window against the simulated radio: a memory made from the active
// slice and saved, recalled (mode, then frequency, then the rest half a second later), edited in
// the table, deleted after asking, and a file without its header refused.
#include "app/memory/UserMemoryController.h"
#include "app/windows/MemoryPanel.h"
#include "platform/core/AtomicFile.h"
#include "platform/ui/AlertsInTurn.h"
#include "platform/ui/PopUpButton.h"

#include "StationMemoryFixture.h"

#include "support/LogCapture.h"
#include "support/QtEvents.h"

#include "platform/ui/Screenshot.h"

#include <QAbstractItemModel>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace vm {
namespace {

// An active FM slice with a downward repeater offset and a transmit tone. The adding test reads
// its values back from the memory it makes: 146.940000, down, 0.6 written as "0.600000", tone
// 88.5, filter low -8000 and DIGU offset 1500.
const char* const kFmSlice =
    "active=1 RF_frequency=146.940000 mode=FM filter_lo=-8000 filter_hi=8000 "
    "repeater_offset_dir=down fm_repeater_offset_freq=0.6 fm_tone_mode=ctcss_tx "
    "fm_tone_value=88.5 squelch=1 squelch_level=20 rtty_mark=2125 rtty_shift=170 "
    "digl_offset=2210 digu_offset=1500";

// Each test gets its own folder under HOME, named after the test, so one test's memories file
// never reaches another test.
class MemoryWindowTest : public test::StationMemoryFixture {
protected:
    void SetUp() override {
        // If the base SetUp fails, ASSERT_NO_FATAL_FAILURE returns here, before the folder or the
        // controller is made, and the controller stays null.
        ASSERT_NO_FATAL_FAILURE(StationMemoryFixture::SetUp());
        folder = std::filesystem::path(std::getenv("HOME")) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
        // The controller is made only after the base fixture is set up, because it is handed that
        // fixture's session and host.
        controller = UserMemoryController::create(panel, folder, session, host, host);
    }
    void TearDown() override {
        // The controller is released first, while the session and host it was given still exist.
        controller.reset();
        StationMemoryFixture::TearDown();
    }
    // A missing or unreadable file reads as "", so the text checks fail instead of dereferencing
    // nothing.
    std::string fileText() { return readWholeFile(controller->memoriesPath()).value_or(""); }
    // Finds a table column's position by its identifier, or -1 when no column has that identifier.
    int column(const std::string& id) {
        const auto& columns = panel.memoryTable->tableColumns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].identifier == id) {
                return int(i);
            }
        }
        return -1;
    }
    // Addresses a cell by column identifier, so the tests do not depend on the order of the
    // columns.
    QModelIndex index(int row, const std::string& id) {
        return panel.memoryTable->model()->index(row, column(id));
    }

    std::filesystem::path folder;
    // Declared before the controller, so the controller is destroyed first even without the reset
    // in TearDown.
    MemoryPanel panel;
    std::shared_ptr<UserMemoryController> controller;
};

TEST_F(MemoryWindowTest, AddingTakesTheActiveSliceAndSavesTheFile) {
    addSlice(0,
             "active=0 RF_frequency=7.100000 mode=AM filter_lo=-3000 filter_hi=3000 "
             "repeater_offset_dir=up fm_repeater_offset_freq=0.6 squelch=1");
    addSlice(1, kFmSlice);
    // The second memory is added after switching the active slice, so userMemories[0] is the FM
    // memory and userMemories[1] is the AM memory.
    controller->addUserMemory();  // slice 1 is the active one
    session->slices()[1]->sliceActive.set(false);
    session->slices()[0]->sliceActive.set(true);
    controller->addUserMemory();

    ASSERT_EQ(controller->userMemories.size(), 2u);
    const MemorySlot& f = *controller->userMemories[0];
    EXPECT_EQ(f.owner, "N0CALL");
    EXPECT_EQ(f.freq, "146.940000");
    // 146.94 MHz lies in no band of the table, so the name stays empty; the AM memory at 7.1 MHz
    // gets "40M".
    EXPECT_EQ(f.name, "");  // no amateur band of the table
    EXPECT_EQ(f.step, "100");
    EXPECT_EQ(f.offset_direction, "down");
    EXPECT_EQ(f.repeater_offset, "0.600000");
    EXPECT_EQ(f.tone_value, "88.5");
    EXPECT_EQ(f.squelch, "1");
    EXPECT_EQ(f.squelch_level, "20");
    EXPECT_EQ(f.rx_filter_low, "-8000");
    EXPECT_EQ(f.digu_offset, "1500");
    EXPECT_EQ(f.rf_power, "42");
    const MemorySlot& am = *controller->userMemories[1];
    EXPECT_EQ(am.name, "40M");
    // For AM the repeater, tone and squelch fields come back as fixed values whatever the slice
    // says. The slice's up, 0.6 and squelch=1 are stored as SIMPLEX, 0.000000 and 0.
    EXPECT_EQ(am.offset_direction, "SIMPLEX");
    EXPECT_EQ(am.repeater_offset, "0.000000");
    EXPECT_EQ(am.tone_mode, "NONE");
    EXPECT_EQ(am.tone_value, "67.0");
    EXPECT_EQ(am.squelch, "0");
    EXPECT_EQ(am.squelch_level, "0");

    const std::string text = fileText();
    // File fields in order: owner, an empty field, frequency, name, mode, step, offset direction,
    // offset, tone mode and tone value. The FM line is checked only up to the offset, and its tone
    // value is checked on its own.
    EXPECT_NE(text.find("MEMORY,N0CALL,,146.940000,,FM,100,down,0.600000,"), std::string::npos)
        << text;
    EXPECT_NE(text.find(",88.5,"), std::string::npos) << text;
    EXPECT_NE(text.find("MEMORY,N0CALL,,7.100000,40M,AM,100,SIMPLEX,0.000000,NONE,67.0,"),
              std::string::npos)
        << text;
    // The table shows both memories after the adds, without any reload by the test.
    EXPECT_EQ(panel.memoryTable->numberOfRows(), 2);
}

TEST_F(MemoryWindowTest, RecallSetsModeThenFrequencyThenTheRestLater) {
    // FM is in the slice's mode list, so the recall may switch the slice away from LSB.
    const auto slice = addSlice(0, "active=1 RF_frequency=7.100000 mode=LSB mode_list=LSB,USB,FM");
    MemorySlot memory;
    memory.freq = "146.94000";
    memory.mode = "FM";
    memory.offset_direction = "UP";
    memory.repeater_offset = "0.600";
    memory.tone_mode = "CTCSS_TX";
    // The zero-padded tone value and the three-decimal offset are still accepted: the slice's
    // offset comes back as 0.6.
    memory.tone_value = "088.5";
    memory.rx_filter_low = "-8000";
    memory.rx_filter_high = "8000";
    memory.rtty_mark = "2125";
    memory.rtty_shift = "170";
    memory.digl_offset = "2210";
    memory.digu_offset = "1500";
    memory.rf_power = "25";
    controller->userMemories = {std::make_shared<MemorySlot>(memory)};
    panel.memoryTable->reloadData();

    {
        test::LogCapture log;
        // With no row selected, the recall only logs and sends nothing.
        controller->setUserMemory();
        EXPECT_TRUE(log.contains("setUserMemory:Nothing Selected"));
    }
    panel.memoryTable->selectRowIndexes({0}, false);
    EXPECT_TRUE(panel.memoryGoButton->isEnabled());
    // Only commands sent after this count belong to the recall.
    const std::size_t start = commandCount();
    panel.memoryGoButton->sendAction();
    const auto first = commandsFrom(start, "slice");
    // Right away the recall sends exactly two slice commands, mode first and frequency second.
    // Everything else follows later.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0].find("mode=FM"), std::string::npos) << first[0];
    EXPECT_NE(first[1].find("146.94"), std::string::npos) << first[1];
    EXPECT_TRUE(host->told.empty());  // the rest waits for the radio's new mode

    // The delayed part ends with the band shown and the RF power told, in that order.
    ASSERT_TRUE(test::waitFor([&] { return host->told.size() == 2; }));
    EXPECT_EQ(host->told[0], "band of 146.94 on the pan of 146.94");
    EXPECT_EQ(host->told[1], "rf power 25");
    EXPECT_FLOAT_EQ(slice->txOffsetFreq().value_or(0), 0.6f);
    EXPECT_EQ(slice->fmToneMode(), "CTCSS_TX");
    EXPECT_EQ(slice->sliceFilterLo(), -8000);
    EXPECT_EQ(slice->sliceFilterHi(), 8000);
    EXPECT_EQ(slice->diguOffset(), 1500);
    const auto rest = commandsFrom(start, "slice");
    // The slice commands sent after the delay add to the first two.
    EXPECT_GT(rest.size(), first.size());
    EXPECT_EQ(commandsFrom(start, "filt"), std::vector<std::string>{"filt 0 -8000 8000"})
        << "both edges in one command";
}

// The memories file is text anyone can edit: a value that would carry keys of its own into a
// command ("14.2 rxant=ANT2"), or a number beyond what the radio takes ("inf", "1000000000"), is
// refused and logged like a link's, and the others still go.
TEST_F(MemoryWindowTest, RecallSendsNoTextOfTheFileAsExtraKeys) {
    addSlice(0, "active=1 RF_frequency=7.100000 mode=LSB mode_list=LSB,USB,FM");
    const struct {
        const char* name;
        MemorySlot memory;
        std::vector<std::string> refused;
        // If the frequency is refused, only the RF power is told.
        bool bandShown;  // only a frequency that was sent has its band shown
    } cases[] = {
        {"hostile texts",
         [] {
             MemorySlot m;
             m.freq = "14.2 rxant=ANT2 tx=1";
             m.mode = "USB txant=ANT2";
             m.offset_direction = "up x=1";
             // The log escapes the carriage return: it appears there as a backslash and an r, as
             // in the expected line.
             m.tone_mode = "CTCSS_TX\rslice remove 0";
             // Not among the expected log lines. It is checked only by the command patterns below.
             m.rx_filter_low = "-2400 nr=1";
             return m;
         }(),
         {"setUserMemory:mode not accepted:[USB txant=ANT2]",
          "setUserMemory:frequency not accepted:[14.2 rxant=ANT2 tx=1]",
          "setUserMemory:offset direction not accepted:[up x=1]",
          "setUserMemory:tone mode not accepted:[CTCSS_TX\\rslice remove 0]"},
         false},
        {"a mode the slice does not offer and a signed frequency",
         [] {
             MemorySlot m;
             m.freq = "-14.2";
             m.mode = "DIGU";
             // DIGU is not in the slice's mode list, so the mode is refused like a hostile text.
             m.offset_direction = "=";
             return m;
         }(),
         {"setUserMemory:mode not accepted:[DIGU]", "setUserMemory:frequency not accepted:[-14.2]",
          "setUserMemory:offset direction not accepted:[=]"},
         false},
        {"a frequency in exponent notation",
         [] {
             MemorySlot m;
             // Although it parses as the number 10, exponent notation is refused.
             m.freq = "1e1";
             m.mode = "USB";
             return m;
         }(),
         {"setUserMemory:frequency not accepted:[1e1]"},
         false},
        {"numbers beyond what the radio takes",
         [] {
             MemorySlot m;
             // Only this case's frequency is valid, so only here is a band shown. The mark of 2125
             // is in range and is not refused.
             m.freq = "14.2";
             m.mode = "USB";
             m.repeater_offset = "inf";
             m.tone_value = "nan";
             m.rx_filter_low = "-1000000000";
             m.rx_filter_high = "1e9";
             m.rtty_mark = "2125";
             m.rtty_shift = "1000000000";
             m.digl_offset = "-5";
             m.digu_offset = "0x5dc";
             return m;
         }(),
         {"setUserMemory:repeater offset not accepted:[inf]",
          "setUserMemory:tone value not accepted:[nan]",
          "setUserMemory:filter low not accepted:[-1000000000]",
          "setUserMemory:filter high not accepted:[1e9]",
          "setUserMemory:RTTY shift not accepted:[1000000000]",
          "setUserMemory:DIGL offset not accepted:[-5]",
          "setUserMemory:DIGU offset not accepted:[0x5dc]"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the memories and selects its only row again before recalling.
        controller->userMemories = {std::make_shared<MemorySlot>(c.memory)};
        panel.memoryTable->reloadData();
        panel.memoryTable->selectRowIndexes({0}, false);
        const std::size_t start = commandCount();
        test::LogCapture log;
        controller->setUserMemory();
        // The RF power is told last in every case, even when these memories leave it unset.
        // Waiting for it means the delayed part has run.
        ASSERT_TRUE(test::waitFor(
            [&] { return !host->told.empty() && host->told.back().starts_with("rf power"); }));
        EXPECT_EQ(host->told.size(), c.bandShown ? 2u : 1u);
        // Clearing keeps the next case's wait and count free of this case's notices.
        host->told.clear();
        for (const std::string& command : commandsFrom(start, "slice")) {
            // One key and value after the slice's number, or a tune to a number alone.
            EXPECT_TRUE(
                std::regex_match(command, std::regex(R"(slice (set 0 \w+=[^ =]*|tune 0 [0-9.]+))")))
                << command;
        }
        for (const std::string& line : c.refused) {
            EXPECT_TRUE(log.contains(line)) << line;
        }
        // No number beyond the radio's ranges went out, in any command.
        for (const std::string& command : commandsFrom(start, "")) {
            EXPECT_FALSE(std::regex_search(command, std::regex("inf|nan|1000000000"))) << command;
        }
    }
}

TEST_F(MemoryWindowTest, TableEditsSaveAndDeletingAsksFirst) {
    for (const char* name : {"Alpha", "Bravo"}) {
        auto m = std::make_shared<MemorySlot>();
        m->name = name;
        m->freq = "14.1";
        m->squelch = "0";
        controller->userMemories.push_back(m);
    }
    panel.memoryTable->reloadData();
    // Both buttons need a selected row.
    EXPECT_FALSE(panel.memoryGoButton->isEnabled());
    EXPECT_FALSE(panel.memoryDeleteButton->isEnabled());

    auto* model = panel.memoryTable->model();
    // The memory keeps its comma, but the file gets ",Bravo  Charlie," with the comma turned into
    // a space, so the name stays one field.
    model->setData(index(1, "name"), QStringLiteral("Bravo, Charlie"), Qt::EditRole);
    EXPECT_EQ(controller->userMemories[1]->name, "Bravo, Charlie");
    model->setData(index(0, "squelch"), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(controller->userMemories[0]->squelch, "1");
    // The edits are saved without any explicit save call.
    EXPECT_NE(fileText().find(",Bravo  Charlie,"), std::string::npos) << fileText();

    panel.memoryTable->selectRowIndexes({0}, false);
    EXPECT_TRUE(panel.memoryDeleteButton->isEnabled());
    {
        // Answering the alert with its second button deletes nothing.
        test::AlertAnswers cancel(1);
        panel.memoryDeleteButton->sendAction();
        EXPECT_EQ(
            cancel.messages,
            (std::vector<std::string>{"Are you sure you want to delete the selected memory ?"}));
    }
    EXPECT_EQ(controller->userMemories.size(), 2u);
    {
        test::AlertAnswers ok(0);
        panel.memoryDeleteButton->sendAction();
    }
    ASSERT_EQ(controller->userMemories.size(), 1u);
    // The file on disk also holds one memory after the delete.
    EXPECT_EQ(readUserMemories(controller->memoriesPath()).memories.size(), 1u);

    // Sorted by name in descending order before the screenshot.
    panel.memoryTable->setSortDescriptors({{"name", false}});
    test::saveScreenshot(panel, "app_memory_window.png");
}

TEST_F(MemoryWindowTest, AntennaPopupsSendTheirPanelsSliceTheChosenAntenna) {
    addSlice(0, "active=1 RF_frequency=7.100000 mode=LSB");
    addSlice(2, "active=0 RF_frequency=14.100000 mode=USB");
    // Each pop-up index is a panel. Panels 0 and 2 have slices 0 and 2, and panel 1 has none.
    for (auto* popup :
         {panel.rxAntPopups[0], panel.txAntPopups[0], panel.rxAntPopups[1], panel.rxAntPopups[2]}) {
        popup->addItems({"ANT1", "ANT2"});
        popup->selectItemWithTitle("ANT2");
    }
    const std::size_t start = commandCount();
    panel.rxAntPopups[0]->sendAction();
    panel.txAntPopups[0]->sendAction();
    panel.rxAntPopups[1]->sendAction();  // panel B has no slice
    panel.rxAntPopups[2]->sendAction();
    // Panel 3's pop-up has neither items nor a slice, and sends nothing.
    panel.txAntPopups[3]->sendAction();  // no slice and no choice
    // Each slice sends from its own queue: the two slices' commands may cross.
    auto sent = commandsFrom(start, "slice set");
    // Sorted because the order of the slices' commands is not fixed.
    std::sort(sent.begin(), sent.end());
    // The chosen title "ANT2" goes out in lower case as "ant2".
    EXPECT_EQ(sent, (std::vector<std::string>{"slice set 0 rxant=ant2", "slice set 0 txant=ant2",
                                              "slice set 2 rxant=ant2"}));
}

TEST_F(MemoryWindowTest, LoadingSortsAndAFileWithoutItsHeaderIsRefused) {
    // Zulu comes before Alpha in the file. Loading with an ascending name sort puts Alpha first.
    ASSERT_TRUE(
        writeFileAtomically(controller->memoriesPath(), std::string(kUserMemoriesHeader) +
                                                            "\r\nMEMORY,N0CALL,,14.20000,Zulu\r\n"
                                                            "MEMORY,N0CALL,,7.10000,Alpha\r\n"));
    panel.memoryTable->setSortDescriptors({{"name", true}});
    controller->loadUserMemories();
    ASSERT_EQ(controller->userMemories.size(), 2u);
    EXPECT_EQ(controller->userMemories[0]->name, "Alpha");

    // The header is now on the second line, which makes the whole file invalid.
    ASSERT_TRUE(writeFileAtomically(
        controller->memoriesPath(),
        "MEMORY,N0CALL,,3.60000,Late\n" + std::string(kUserMemoriesHeader) + "\n"));
    test::AlertAnswers ok(0);
    controller->loadUserMemories();
    // The alert is shown asynchronously, so the test runs Qt until no alert is pending.
    ASSERT_TRUE(test::runQtUntil([] { return alertsInTurn() == 0; }));
    EXPECT_EQ(ok.messages, (std::vector<std::string>{"Invalid Doro Memory File"}));
    // The refused file leaves the memories loaded before in place.
    EXPECT_EQ(controller->userMemories.size(), 2u);
}

// A FIFO or a file larger than any memories file is not read (a FIFO would hold the start for
// ever): it is put aside, so that the next save cannot replace it, and the user is told.
TEST_F(MemoryWindowTest, AFileThatIsNoRegularFileOrTooLargeIsKeptAsideUnread) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "too large");
        const std::filesystem::path path = controller->memoriesPath();
        if (fifo) {
            // With nobody writing to the FIFO, opening it to read would block.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            ASSERT_TRUE(writeFileAtomically(path, std::string(kUserMemoriesHeader) + "\n"));
            // One byte over the limit. The expected log gives that limit as 4194304 bytes.
            std::filesystem::resize_file(path, kUserMemoriesMaxBytes + 1);
        }
        host->told.clear();
        test::LogCapture log;
        controller->loadUserMemories();
        EXPECT_TRUE(controller->userMemories.empty());
        EXPECT_EQ(host->told, std::vector<std::string>{"notification Memories not read"});
        // The file has been moved aside, so nothing is left at the memories path.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(log.contains(fifo ? "is not a regular file; kept as:["
                                      : "is larger than 4194304 bytes; kept as:["));
        // Removes the set-aside copy as well, so the FIFO can be made at the same path.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::filesystem::remove(entry.path());  // the next case starts without the file
        }
    }
}

}  // namespace
}  // namespace vm
