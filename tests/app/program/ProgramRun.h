#pragma once
// The program started as a user starts it, in a home of its own for each run (so that nothing of
// another test's run is shared), offscreen, with its launch's update check sent to a proxy on a
// loopback port that refuses it: never off the machine, and answered at once with "Cannot reach
// the server.", whose alert is then open.
#include "RefusingPort.h"
#include "platform/core/AtomicFile.h"
#include "support/QtEvents.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vm::test {

class ProgramRun {
public:
    explicit ProgramRun(const std::string& name)
        : home_(std::filesystem::path(std::getenv("HOME")) / ("run-" + name)) {
        EXPECT_NE(proxy_.port(), 0);
        // A run starts from an empty home: a test repeated in one process (--gtest_repeat) must
        // not find the log and preferences of the run before, nor wait on what that log says.
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(config());
        std::filesystem::create_directories(home_ / "runtime");
        std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    }
    ~ProgramRun() {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path config() const { return home_ / ".config"; }
    std::filesystem::path preferences() const {
        return config() / "velmoraSDR" / "preferences.plist";
    }
    QProcess& program() { return program_; }

    // `arguments` go to the program; `path`: another build of it (to compare two in the same
    // conditions).
    bool start(const QStringList& arguments = {}, const char* path = VM_APP_PROGRAM) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home_.string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config().string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((home_ / "runtime").string()));
        environment.insert("https_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy_.port()));
        environment.remove("no_proxy");
        environment.remove("NO_PROXY");
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
        program_.setProcessEnvironment(environment);
        program_.start(path, arguments);
        if (!program_.waitForStarted(kQtWaitMs)) {
            ADD_FAILURE() << "gave up waiting for velmorasdr to start: "
                          << program_.errorString().toStdString();
            return false;
        }
        return true;
    }

    // Waits until the debug log holds `text`; false, saying what it waited for, when the program
    // ended first or the wait's limit passed.
    bool waitForLog(const std::string& text) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kQtWaitMs);
        while (log().find(text) == std::string::npos) {
            if (program_.state() != QProcess::Running) {
                ADD_FAILURE() << "velmorasdr ended before its log said \"" << text << "\"";
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "gave up waiting for the log to say \"" << text << "\"";
                return false;
            }
            program_.waitForFinished(50);  // the log is read again once the program ends, or soon
        }
        return true;
    }

    // Starts the program and waits until it has finished launching; then ends it.
    bool startAndEnd() {
        if (!start()) {
            return false;
        }
        const bool launched = waitForLog("openDoroSDR:");
        const bool running = program_.state() == QProcess::Running;
        program_.kill();
        program_.waitForFinished();
        return launched && running;
    }

    // Every debug log of this home, one after the other.
    std::string log() const {
        std::string all;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(
                 home_ / "Documents/velmoraSDR_Files/debug_log_files", ec)) {
            all += readWholeFile(entry.path()).value_or("");
        }
        return all;
    }

    std::vector<std::filesystem::path> keptAside() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(preferences().parent_path())) {
            if (entry.path().extension() == ".unreadable") files.push_back(entry.path());
        }
        return files;
    }

private:
    RefusingPort proxy_;
    std::filesystem::path home_;
    QProcess program_;
};

}  // namespace vm::test
