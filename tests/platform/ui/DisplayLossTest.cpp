// The line Qt logs as its connection to the X server breaks reaches the program first, once, on
// the thread that logs it, before Qt would end the process; every message (that one too) still
// goes on to the handler installed before, and with the watcher gone that handler is back.
#include "platform/ui/DisplayLoss.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

std::vector<std::string> gPassedOn;

void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    gPassedOn.push_back(message.toStdString());
}

TEST(DisplayLoss, TheBrokenConnectionIsHeardOnceAndEveryMessagePassedOn) {
    const QtMessageHandler before = qInstallMessageHandler(recordingHandler);
    gPassedOn.clear();
    int lost = 0;
    {
        const DisplayLoss watcher([&] { ++lost; });
        qWarning("QXcbConnection: XCB error: 3 (BadWindow)");
        EXPECT_EQ(lost, 0);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(lost, 1);
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(lost, 1) << "the end is handed over once";
    }
    qWarning("after");
    EXPECT_EQ(gPassedOn,
              (std::vector<std::string>{
                  "QXcbConnection: XCB error: 3 (BadWindow)",
                  "The X11 connection broke (error 1). Did the X11 server die?",
                  "The X11 connection broke (error 1). Did the X11 server die?", "after"}));
    qInstallMessageHandler(before);
}

}  // namespace
}  // namespace vm
