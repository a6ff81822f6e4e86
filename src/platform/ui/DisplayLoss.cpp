#include "platform/ui/DisplayLoss.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vm {

namespace {

QtMessageHandler gPrevious = nullptr;
std::function<void()>* gLost = nullptr;
bool gEnding = false;
XIOErrorHandler gPreviousIoError = nullptr;

// The line Qt logs as the connection breaks.
bool displayLost(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

// The end, once, on the main thread.
void end() {
    gEnding = true;
    (*gLost)();
}

void hear(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (gPrevious) {
        gPrevious(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    if (!gLost || !displayLost(message)) {
        return;
    }
    if (gEnding) {
        // The event loop ran again during the end: Qt would call exit() once this returns.
        std::fflush(nullptr);
        std::_Exit(DisplayLoss::kNoDisplayStatus);
    }
    end();
}

// The X library met the broken connection. On the main thread the end starts here; on the way
// out, or on another thread (where the main thread's event loop soon hears of it from Qt), the
// call that met it fails and returns.
int ioError(Display* /*display*/) {
    if (gLost && !gEnding && isMainThread()) {
        log("displayLost: the X library lost the connection to the display");
        end();
    }
    return 0;
}

// Called once ioError returns: instead of ending the process, the X library marks the connection
// broken, and every later call on it fails at once.
void ioErrorExit(Display* /*display*/, void* /*data*/) {}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> lost) {
    gLost = new std::function<void()>(std::move(lost));
    gEnding = false;
    gPrevious = qInstallMessageHandler(hear);
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* display = x11 ? x11->display() : nullptr) {
        gPreviousIoError = XSetIOErrorHandler(ioError);
        XSetIOErrorExitHandler(display, ioErrorExit, nullptr);
    }
}

DisplayLoss::~DisplayLoss() {
    if (gPreviousIoError) {
        XSetIOErrorHandler(std::exchange(gPreviousIoError, nullptr));
    }
    qInstallMessageHandler(gPrevious);
    delete std::exchange(gLost, nullptr);
}

}  // namespace vm
