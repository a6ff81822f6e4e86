// The line Qt logs as its connection to the X server breaks reaches the program first, on the
// thread that logs it, before Qt would end the process; every message (that one too) still goes
// on to the handler installed before, and with the watcher gone that handler is back. Heard again
// during the end (the event loop ran once more), it ends the process at once, as a lost display
// does, before Qt's exit() could destroy anything.
#include "platform/ui/DisplayLoss.h"

#include "support/XvfbServer.h"

#include <QProcess>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace vm {
namespace {

std::vector<std::string> gPassedOn;

void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    gPassedOn.push_back(message.toStdString());
}

TEST(DisplayLoss, TheBrokenConnectionIsHeardFirstAndEveryMessagePassedOn) {
    const QtMessageHandler before = qInstallMessageHandler(recordingHandler);
    gPassedOn.clear();
    int lost = 0;
    {
        const DisplayLoss watcher([&] { ++lost; });
        qWarning("QXcbConnection: XCB error: 3 (BadWindow)");
        EXPECT_EQ(lost, 0);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(lost, 1);
    }
    qWarning("after");
    EXPECT_EQ(gPassedOn,
              (std::vector<std::string>{
                  "QXcbConnection: XCB error: 3 (BadWindow)",
                  "The X11 connection broke (error 1). Did the X11 server die?", "after"}));
    qInstallMessageHandler(before);
}

TEST(DisplayLossDeathTest, HeardAgainDuringTheEndItEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int lost = 0;
            const DisplayLoss watcher([&] { ++lost; });
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            if (lost == 1) {
                qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            }
            std::exit(3);  // what Qt would do
        },
        ::testing::ExitedWithCode(DisplayLoss::kNoDisplayStatus), "");
}

// On a real X server killed under a program that sets its window's title (through the X library)
// without running the event loop: the X library's I/O error reaches the watcher, which ends the
// program, and the library never prints its fatal-error text nor calls exit() itself.
TEST(DisplayLoss, TheXLibrarysIoErrorHandsTheEndToTheProgram) {
    test::XvfbServer server;
    ASSERT_TRUE(server.started()) << server.failure();
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(server.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    probe.setProcessEnvironment(environment);
    probe.start(VM_DISPLAY_LOSS_PROBE, {});
    ASSERT_TRUE(probe.waitForStarted());
    std::string out;
    while (out.find("shown") == std::string::npos && probe.waitForReadyRead(60000)) {
        out += probe.readAllStandardOutput().toStdString();
    }
    ASSERT_NE(out.find("shown"), std::string::npos) << probe.readAllStandardError().toStdString();
    server.end(SIGKILL);
    ASSERT_TRUE(probe.waitForFinished(60000));
    out += probe.readAllStandardOutput().toStdString();
    const std::string err = probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(probe.exitCode(), DisplayLoss::kNoDisplayStatus) << err;
    EXPECT_NE(out.find("lost"), std::string::npos) << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
}

}  // namespace
}  // namespace vm
