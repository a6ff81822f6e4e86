// velmorasdr: hands the process to the Qt application and the app controller, which starts the
// program before the event loop runs and completes the launch once it does. SIGTERM, SIGINT,
// SIGHUP and the desktop session's end quit as the Quit menu does; the loss of the display saves
// what the quit saves and lets the radio go before the process ends. Whichever way the program
// ends, the last save of the preferences reaches the disk first, the sound system stops its own
// work before the process ends, and no static object is destroyed while a thread of the program
// runs. A write to a socket or pipe whose other end has gone fails where it is made, never ending
// the process by SIGPIPE.
#include "app/panels/PanadapterController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"
#include "app/shell/QuitRequests.h"
#include "app/windows/PanadapterWindow.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/BrokenPipes.h"
#include "platform/core/Defaults.h"
#include "platform/core/DescriptorLimit.h"
#include "platform/core/HeapReuse.h"
#include "platform/core/ProcessEnd.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayLoss.h"

#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the program; its exit status.
int run(int argc, char** argv) {
    vm::Application application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);  // Qt's own options removed
    auto controller = vm::AppDelegate::create({arguments});
    if (const auto start = controller->awakeFromNib(); start != vm::AppDelegate::Start::run) {
        vm::Defaults::standard().flush();  // a preference reset ends here
        return start == vm::AppDelegate::Start::instanceCheckFailed ? 1 : 0;
    }
    controller->rooms()
        .panadapterWindows->makePanadapter(0)
        .velmoraSDRWindow->makeKeyAndOrderFront();
    QTimer::singleShot(0, [controller] { controller->applicationDidFinishLaunching(); });
    // SIGTERM, SIGINT (Ctrl+C in the terminal), SIGHUP (the terminal closing) and the end of the
    // desktop session take the Quit menu's way out; once the event loop has ended, these signals
    // end the process as usual.
    auto quitRequests = std::make_unique<vm::QuitRequests>([weak = std::weak_ptr(controller)] {
        if (const auto running = weak.lock()) {
            running->quit();
        }
    });
    // Without its display the event loop cannot go on (Qt would end the process from it): the
    // program saves, lets the radio go and ends here, whatever a quit under way had done so far.
    const vm::DisplayLoss displayLoss([weak = std::weak_ptr(controller)] {
        constexpr int kNoDisplay = vm::DisplayLoss::kNoDisplayStatus;
        if (const auto running = weak.lock()) {
            running->displayLost();
        }
        vm::Defaults::standard().flush();
        vm::AudioBackend::shutdownSharedOrEnd(kNoDisplay);
        vm::endProcess(kNoDisplay);
    });
    // The program's objects are made: whatever library calls exit() from here on, the process
    // ends before they are destroyed.
    vm::endProcessAtExit();
    const int status = application.exec();
    quitRequests.reset();
    vm::Defaults::standard().flush();
    // The sound system's device watch stops while the dispatch threads still run; one that does
    // not stop ends the process here.
    vm::AudioBackend::shutdownSharedOrEnd(status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    vm::ignoreBrokenPipes();
    vm::keepFreedMemoryForReuse();
    vm::raiseDescriptorLimit();
    // The controller and its windows are gone (their sockets and sound streams closed) before the
    // process ends.
    vm::endProcess(run(argc, argv));
}
