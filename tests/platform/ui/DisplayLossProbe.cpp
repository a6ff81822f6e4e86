// A tiny program for the display-loss test: on the X server of DISPLAY it shows a window, starts
// watching for the display's loss, prints "shown" and runs its event loop, in which Qt hears of
// the broken connection first when the server goes. The watcher's end then does window work (the
// title set, the X server's answer waited for through the X library), as an end that touched a
// window did, and prints "lost" and ends with status 1: the X library meeting the broken
// connection must not end the process with its own fatal-error text. Status 4: the server was
// never lost (within 30 s).
#include "platform/core/BrokenPipes.h"
#include "platform/ui/DisplayLoss.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    vm::ignoreBrokenPipes();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(200, 100);
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    const vm::DisplayLoss loss([&] {
        window.setWindowTitle("lost");
        XSync(x11->display(), False);
        std::puts("lost");
        std::fflush(nullptr);
        std::_Exit(vm::DisplayLoss::kNoDisplayStatus);
    });
    std::puts("shown");
    std::fflush(stdout);
    QTimer::singleShot(30000, &app, [] { std::_Exit(4); });
    return app.exec();
}
