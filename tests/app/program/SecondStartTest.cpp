// One program per user: a start while another runs is told so and ends with status 0; a start
// that only carries a "kbrx://" link hands it to the running program and ends quietly.
#include "AppFixture.h"

#include "platform/core/Process.h"
#include "platform/ui/SingleInstance.h"
#include "support/QtEvents.h"

#include <QProcess>

#include <filesystem>
#include <iterator>

namespace vm {
namespace {

using test::AppFixture;

TEST_F(AppFixture, ASecondStartIsToldAndEndsBeforeMakingAnything) {
    SingleInstance first;
    ASSERT_EQ(first.claim([](const std::string&) {}), SingleInstance::Claim::first);
    std::string told;
    Alert::setTestResponder([&](Alert& alert) {
        told = alert.messageText() + " " + alert.informativeText();
        return 0;
    });
    controller = AppDelegate::create({{}, 0});
    EXPECT_EQ(controller->awakeFromNib(), AppDelegate::Start::alreadyRunning);
    EXPECT_EQ(told, "velmoraSDR is already running. This instance will quit.");
    EXPECT_NE(logText().find("velmoraSDR is already running. This instance will quit\n"),
              std::string::npos);
    EXPECT_EQ(controller->state().kbrx_background_queue, nullptr);
    EXPECT_EQ(controller->rooms().panadapters[0], nullptr);
}

// A folder at the socket's path: no other start listens there, and this one cannot. It says
// so, with the path, instead of claiming that the program is already running.
TEST_F(AppFixture, AFolderAtTheSocketPathIsToldForWhatItIs) {
    const std::filesystem::path socket = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) /
                                         "com.velmorasoftware.velmoraSDR.socket";
    std::filesystem::create_directories(socket / "inside");
    std::string told;
    Alert::setTestResponder([&](Alert& alert) {
        told = alert.messageText() + " " + alert.informativeText();
        return 0;
    });
    controller = AppDelegate::create({{}, 0});
    EXPECT_EQ(controller->awakeFromNib(), AppDelegate::Start::instanceCheckFailed);
    std::filesystem::remove_all(socket);
    EXPECT_EQ(told.find("velmoraSDR is already running."), std::string::npos) << told;
    EXPECT_TRUE(
        told.starts_with("velmoraSDR cannot tell whether it is already running. It "
                         "cannot listen on " +
                         socket.string()))
        << told;
    EXPECT_NE(logText().find("velmoraSDR cannot tell whether it is already running: cannot "
                             "listen on " +
                             socket.string()),
              std::string::npos);
    EXPECT_EQ(controller->rooms().panadapters[0], nullptr);
}

// The second start leaves no debug log file of its own: the running program logs the link.
TEST_F(AppFixture, TheProgramStartedAgainWithALinkHandsItOverAndExitsZero) {
    // The program's launch does not look for a newer release (that would leave the machine).
    Defaults::standard().set("check_for_updates", PlistValue(std::int64_t{0}));
    ASSERT_TRUE(Defaults::standard().flush());
    QProcess running;
    running.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    running.start(VM_APP_PROGRAM, {});
    ASSERT_TRUE(running.waitForStarted(test::kQtWaitMs))
        << "gave up waiting for velmorasdr to start: " << running.errorString().toStdString();
    const std::filesystem::path logs =
        std::filesystem::path(std::getenv("HOME")) / "Documents/velmoraSDR_Files/debug_log_files";
    auto logOfRun = [&] {
        std::string all;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(logs, ec)) {
            all += readWholeFile(entry.path()).value_or("");
        }
        return all;
    };
    ASSERT_TRUE(runMainUntil([&] { return logOfRun().find("openDoroSDR:") != std::string::npos; }))
        << "gave up waiting for the running program's launch (\"openDoroSDR:\" in its log)";

    const auto logFiles = [&] {
        std::error_code ec;
        const auto entries = std::filesystem::directory_iterator(logs, ec);
        return std::distance(begin(entries), end(entries));
    };
    const auto filesBefore = logFiles();
    const ProcessResult second = runProcess(VM_APP_PROGRAM, {"kbrx://tune?freq=7.030&mode=CW"},
                                            Seconds(test::kQtWaitMs / 1000.0));
    EXPECT_FALSE(second.timedOut) << "gave up waiting for the second start to end";
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(runMainUntil([&] {
        return logOfRun().find("handleURLEvent:url:[kbrx://tune?freq=7.030&mode=CW]") !=
               std::string::npos;
    })) << "gave up waiting for the running program to log the link handed over";
    EXPECT_EQ(logFiles(), filesBefore) << "the second start left a debug log file behind";
    running.kill();
    running.waitForFinished();
}

}  // namespace
}  // namespace vm
