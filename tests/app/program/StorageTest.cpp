// The program's files on a disk that does not take them, each disk a tmpfs of the test's own (the
// test program runs in a mount namespace of its own): the single-instance lock in a full or
// read-only runtime folder names the cause and what to do; settings that cannot be saved at the
// quit are told at the next start; a read-only home is told once, at start. The settings saved
// before stay as they were.
#include "AppFixture.h"
#include "ProgramRun.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDisk.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vm {
namespace {

namespace fs = std::filesystem;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

struct LockCase {
    const char* name;
    bool readOnly;  // else full
    const char* cause;
    const char* remedy;  // {} is the runtime folder
};

class LockInAnUnwritableRuntimeFolder : public test::AppFixture,
                                        public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockInAnUnwritableRuntimeFolder, IsToldWithItsCauseAndWhatToDo) {
    const fs::path runtime =
        fs::path(std::getenv("HOME")) / ("runtime-" + std::string(GetParam().name));
    test::ScratchDisk disk(runtime);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.failure();
    }
    ASSERT_TRUE(GetParam().readOnly ? disk.makeReadOnly() : disk.fill());
    test::ScopedEnv environment;
    environment.set("XDG_RUNTIME_DIR", runtime.c_str());
    std::string told;
    Alert::setTestResponder([&](Alert& alert) {
        told = alert.messageText() + " " + alert.informativeText();
        return 0;
    });
    controller = AppDelegate::create({{}, 0});
    EXPECT_EQ(controller->awakeFromNib(), AppDelegate::Start::instanceCheckFailed);
    const std::string lock = (runtime / "com.velmorasoftware.velmoraSDR.socket.lock").string();
    EXPECT_EQ(told, "velmoraSDR cannot tell whether it is already running. It cannot lock " + lock +
                        ": " + GetParam().cause + ". " +
                        fmt::format(fmt::runtime(GetParam().remedy), runtime.string()) +
                        " and start velmoraSDR again. This instance will quit.");
    EXPECT_NE(logText().find("cannot lock " + lock + ": " + GetParam().cause), std::string::npos);
    EXPECT_EQ(controller->rooms().panadapters[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Disks, LockInAnUnwritableRuntimeFolder,
                         ::testing::Values(LockCase{"Full", false, "no space left on device",
                                                    "Free some space on the disk that holds {}"},
                                           LockCase{"ReadOnly", true, "read-only file system",
                                                    "Mount the disk that holds {} writable"}),
                         [](const ::testing::TestParamInfo<LockCase>& c) {
                             return std::string(c.param.name);
                         });

// Starts the program on `run` with the operator's settings, and ends it by SIGTERM once it is
// running (`runningSays` in its log, or on standard error where it has no debug log).
class StorageRun {
public:
    explicit StorageRun(test::ProgramRun& run) : run_(run) {}

    static void writeSettings(test::ProgramRun& run) {
        ASSERT_TRUE(writeFileAtomically(
            run.preferences(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>check_for_updates</key><integer>0</integer>"
            "<key>vmsdr_station_name</key><string>Shack</string></dict></plist>\n"));
    }

    // Everything the program wrote to standard error so far.
    std::string standardError() {
        error_ += run_.program().readAllStandardError().toStdString();
        return error_;
    }
    bool waitForStandardError(const std::string& text) {
        const auto gaveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (standardError().find(text) == std::string::npos) {
            if (run_.program().state() != QProcess::Running ||
                std::chrono::steady_clock::now() > gaveUp) {
                ADD_FAILURE() << "gave up waiting for \"" << text << "\" on standard error:\n"
                              << standardError();
                return false;
            }
            run_.program().waitForReadyRead(50);
        }
        return true;
    }
    // SIGTERM, and the program's end.
    void end() {
        ASSERT_EQ(::kill(static_cast<pid_t>(run_.program().processId()), SIGTERM), 0);
        ASSERT_TRUE(run_.program().waitForFinished(30000)) << run_.log() << standardError();
        EXPECT_EQ(run_.program().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run_.program().exitCode(), 0);
        standardError();
    }

private:
    test::ProgramRun& run_;
    std::string error_;
};

std::optional<std::string> stationName(const test::ProgramRun& run) {
    return Defaults(run.preferences()).stringForKey("vmsdr_station_name");
}

// The disk fills while the program runs, the settings folder's alone or the whole home's (the
// runtime folder, as on a desktop, elsewhere): the quit's save fails, and with no desktop to take a
// notice, the next start tells it, once, in the main window.
class SettingsOnAFullDisk : public ::testing::TestWithParam<bool> {};

TEST_P(SettingsOnAFullDisk, AreToldAtTheNextStartAndTheSettingsSavedBeforeStay) {
    const bool wholeHome = GetParam();
    test::ProgramRun run(wholeHome ? "full_home" : "full_settings_disk");
    test::ScratchDisk disk(wholeHome ? run.home() : run.config());
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.failure();
    }
    ASSERT_NO_FATAL_FAILURE(StorageRun::writeSettings(run));
    std::optional<test::ScratchDisk> runtime;
    if (wholeHome) {
        runtime.emplace(run.home() / "runtime");
        ASSERT_TRUE(runtime->mounted()) << runtime->failure();
    }
    StorageRun first(run);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForLog("openDoroSDR:"));
    ASSERT_TRUE(disk.fill());
    ASSERT_NO_FATAL_FAILURE(first.end());
    const std::string log = run.log();
    if (!wholeHome) {  // else the log's disk is the full one
        EXPECT_NE(log.find("tellSettingsNotSaved:settings not saved:[" +
                           run.preferences().string() + "] error:["),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("No space left on device]"), std::string::npos);
        EXPECT_NE(log.find("tellSettingsNotSaved:no desktop notice: told at the next start\n"),
                  std::string::npos);
    }
    EXPECT_EQ(stationName(run), "Shack");

    disk.empty();
    StorageRun second(run);
    ASSERT_TRUE(run.start());
    // The first start's log is there too: the second has launched once its own line is.
    const auto gaveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count(run.log(), "openDoroSDR:") < 2 && std::chrono::steady_clock::now() < gaveUp &&
           run.program().state() == QProcess::Running) {
        run.program().waitForFinished(50);
    }
    ASSERT_EQ(count(run.log(), "openDoroSDR:"), 2u) << run.log();
    ASSERT_NO_FATAL_FAILURE(second.end());
    EXPECT_EQ(count(run.log(),
                    "tellStorageProblems:Settings of the last session could not be "
                    "saved: no space left on device\n"),
              1u)
        << run.log();
    // Shown in the main window (and declined by the quit), with the cause and the folder.
    EXPECT_EQ(count(run.log(),
                    "Alert:ended without an answer:[Settings of the last session were not "
                    "saved.]"),
              1u)
        << run.log();
    EXPECT_EQ(count(run.log(), "tellSettingsNotSaved:"), count(log, "tellSettingsNotSaved:"))
        << "the second session's settings were saved";
    EXPECT_EQ(stationName(run), "Shack");
}

INSTANTIATE_TEST_SUITE_P(Disks, SettingsOnAFullDisk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& whole) {
                             return whole.param ? "Home" : "SettingsFolder";
                         });

// The whole home read-only (the runtime folder, as on a desktop, elsewhere): one alert at start
// says that settings will not be kept, with the debug log that cannot be written either, and
// nothing more is said at the quit.
TEST(ReadOnlyHome, IsToldOnceAtStart) {
    test::ProgramRun run("read_only_home");
    test::ScratchDisk home(run.home());
    if (!home.mounted()) {
        GTEST_SKIP() << home.failure();
    }
    ASSERT_NO_FATAL_FAILURE(StorageRun::writeSettings(run));
    const std::string before = readWholeFile(run.preferences()).value_or("");
    fs::create_directories(run.home() / "runtime");
    ASSERT_TRUE(home.makeReadOnly());
    test::ScratchDisk runtime(run.home() / "runtime");
    ASSERT_TRUE(runtime.mounted()) << runtime.failure();
    StorageRun started(run);
    ASSERT_TRUE(run.start());
    const std::string folder = (run.config() / "velmoraSDR").string();
    ASSERT_TRUE(started.waitForStandardError("tellStorageProblems:settings will not be kept:[" +
                                             folder + "] error:["));
    ASSERT_TRUE(started.waitForStandardError("openDoroSDR:"));
    ASSERT_NO_FATAL_FAILURE(started.end());
    const std::string said = started.standardError();
    EXPECT_EQ(count(said, "tellStorageProblems:"), 1u) << said;
    EXPECT_NE(said.find("Read-only file system]"), std::string::npos) << said;
    // Shown, and declined by the quit.
    EXPECT_EQ(count(said, "Alert:ended without an answer:[Settings will not be kept.]"), 1u)
        << said;
    EXPECT_EQ(said.find("Could not redirect debug log"), std::string::npos) << said;
    EXPECT_NE(said.find("tellSettingsNotSaved:settings not saved:["), std::string::npos);
    EXPECT_EQ(said.find("told at the next start"), std::string::npos);
    EXPECT_EQ(readWholeFile(run.preferences()), before);
}

}  // namespace
}  // namespace vm
