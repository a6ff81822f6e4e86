#include "platform/ui/DisplayLoss.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <utility>

namespace vm {

namespace {

QtMessageHandler gPrevious = nullptr;
std::function<void()>* gLost = nullptr;
bool gEnding = false;

// The line Qt logs as the connection breaks.
bool displayLost(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

void hear(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (gPrevious) {
        gPrevious(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    // Once: the end may meet the broken connection again.
    if (gLost && !gEnding && displayLost(message)) {
        gEnding = true;
        (*gLost)();
    }
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> lost) {
    gLost = new std::function<void()>(std::move(lost));
    gEnding = false;
    gPrevious = qInstallMessageHandler(hear);
}

DisplayLoss::~DisplayLoss() {
    qInstallMessageHandler(gPrevious);
    delete std::exchange(gLost, nullptr);
}

}  // namespace vm
