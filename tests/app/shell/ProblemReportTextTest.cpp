#include "app/shell/ProblemReportText.h"

#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace vm {
namespace {

namespace fs = std::filesystem;

class ProblemReportLog : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(std::getenv("HOME")) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
    }
    // The log as the report sends it, from a log of `text`.
    std::string sent(const std::string& text) {
        EXPECT_TRUE(writeFileAtomically(folder / "debug.txt", text));
        Error error;
        EXPECT_TRUE(writeDebugLogForReport(folder / "debug.txt", folder / "sent.txt", &error))
            << error.description;
        return readWholeFile(folder / "sent.txt").value_or("");
    }
    fs::path folder;
};

TEST_F(ProblemReportLog, ALogOfTenMillionCharactersGoesWholeAndALongerOneAsHeadAndTail) {
    const std::string whole = std::string(4'999'999, 'w') + "\n" + std::string(5'000'000, 'w');
    EXPECT_EQ(sent(whole), whole);

    // Characters, not bytes, are counted: "é" is one character of two bytes.
    const std::string head = "token=abc " + std::string(4'999'990, 'h');
    const std::string tail = std::string(4'999'998, 't') + "é\n";
    const std::string note =
        "The Debug Log is 10.00 MB - too large to email.\n\nSending head and tail...\n\n";
    const std::string cleanHead = "token=<removed> " + std::string(4'999'984, 'h');
    const std::string report = sent(head + "\nX" + tail);
    EXPECT_EQ(report.size(), note.size() + 5'000'000 + 17 + 5'000'001);
    EXPECT_TRUE(report == note + cleanHead + "\n\n* * * * * * *\n\n" + tail)
        << report.substr(0, 200);
    EXPECT_FALSE(fs::exists(folder / "sent.txt.scrubbed"));
}

// The log is read in pieces, and only as far as it reached when the report began: whatever its
// size, the memory it takes stays small. A line of more than a piece is cut into pieces.
TEST_F(ProblemReportLog, TheMemoryTakenDoesNotGrowWithTheLog) {
    const std::string line =
        "Radio:->c12|slice set 0 mode=USB handle=0x1A2B3C4D " + std::string(80, 'x') + "\n";
    {
        std::ofstream log(folder / "debug.txt", std::ios::binary);
        for (int i = 0; i < 400'000; ++i) {
            log << line;  // 56 MB
        }
        log << std::string(3'000'000, 'y') << "\n";  // one line of 3 MB
    }
    const auto peakKiB = [] {
        std::ifstream status("/proc/self/status");
        for (std::string text; std::getline(status, text);) {
            if (text.starts_with("VmHWM:")) {
                return std::stol(text.substr(6));
            }
        }
        return 0L;
    };
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = peakKiB();
    Error error;
    ASSERT_TRUE(writeDebugLogForReport(folder / "debug.txt", folder / "sent.txt", &error))
        << error.description;
    const long grown = peakKiB() - before;
    EXPECT_LT(grown, 24 * 1024) << "KiB more at the peak than before";
    std::cout << "the peak grew by " << grown << " KiB for a log of "
              << fs::file_size(folder / "debug.txt") / 1000000 << " MB\n";
    std::ifstream sentLog(folder / "sent.txt", std::ios::binary);
    std::string first;
    std::getline(sentLog, first);
    EXPECT_TRUE(first.starts_with("The Debug Log is 55.") &&
                first.ends_with(" MB - too large to email."))
        << first;
    for (int i = 0; i < 4; ++i) {
        std::getline(sentLog, first);  // a blank, "Sending head and tail...", a blank, the head
    }
    EXPECT_EQ(first, "Radio:->c12|slice set 0 mode=USB handle=<removed> " + std::string(80, 'x'));
}

TEST_F(ProblemReportLog, ALogThatIsNoRegularFileGivesNoCopy) {
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    Error error;
    EXPECT_FALSE(writeDebugLogForReport(folder / "fifo", folder / "sent.txt", &error));
    EXPECT_EQ(error.code, EINVAL);
    EXPECT_FALSE(writeDebugLogForReport(folder / "none", folder / "sent.txt", &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(fs::exists(folder / "sent.txt"));
}

TEST(ProblemReportText, SecretsAreRemovedAndOrdinaryLinesKept) {
    const struct {
        const char* line;
        const char* sent;
    } cases[] = {
        {"application register name=velmoraSDR platform=macOS token=v1.RefreshTokenQ7w",
         "application register name=velmoraSDR platform=macOS token=<removed>"},
        {R"(reply:{"id_token":"abc.def","refresh_token": "v1.Q7w","expires_in":86400})",
         R"(reply:{"id_token":"<removed>","refresh_token": "<removed>","expires_in":86400})"},
        {"extractTokensFromURL:[https://login/#access_token=zz9&id_token=yy8&state=s1]",
         "extractTokensFromURL:[https://login/"
         "#access_token=<removed>&id_token=<removed>&state=s1]"},
        {"VitaManager:registerRemoteUDP:command:[client udp_register handle=0x1A2B3C4D]",
         "VitaManager:registerRemoteUDP:command:[client udp_register handle=<removed>]"},
        {"Authorization: Bearer eyJhbGci.eyJzdWIi.c2ln", "Authorization: <removed> <removed>"},
        {"claims eyJhbGciOiJSUzI1NiJ9.eyJlbWFpbCI6Im9wIn0.c2ln end", "claims <removed> end"},
        {"Password = hunter2", "Password = <removed>"},
        {"parseSliceToken:slice number out of range:[slice 9]",
         "parseSliceToken:slice number out of range:[slice 9]"},
        {"handleURLEvent:url:[kbrx://tune?freq=14.074&mode=USB]",
         "handleURLEvent:url:[kbrx://tune?freq=14.074&mode=USB]"},
        {"AuthWebController:extractTokensFromURL: id_token missing:[x]",
         "AuthWebController:extractTokensFromURL: id_token missing:[x]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutSecrets(QString::fromUtf8(c.line)).toStdString(), c.sent) << c.line;
    }
}

}  // namespace
}  // namespace vm
