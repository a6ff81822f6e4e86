#pragma once
// What the app controller keeps of the program's state besides its rooms: the launch's and the
// session's progress, the quit, sleep and occlusion flags, the program's folders, its queues, the
// status images, the windows' appearance and the panadapter view the pointer entered last. The
// shell's adapters read it, and the whole-program tests read it (through `AppDelegate::state()`)
// and stage a case in it through their rig (tests/support/ProgramRig.h). Main thread only, but
// for `startupComplete`.
#include "platform/core/DispatchQueue.h"

#include <QImage>
#include <QPalette>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace vm {

class PanAdapterView;

struct ShellState {
    // The answer to a pending request to quit, called once; none while no quit is pending.
    std::function<void(bool)> replyToApplicationShouldTerminate;
    // The windows' appearance (dark or light), given to every window.
    std::optional<QPalette> window_appearance;
    PanAdapterView* lastPanMouseEntered = nullptr;
    bool radioStartupComplete = false;

    // Paths
    std::string debugPath, soundFilesPath, tmpPath, debugLogFilePath;

    // Queues (serial) and timers
    DispatchQueuePtr kbrx_background_queue, vmsdr_update_queue, vmsdr_maintenance_queue;
    // Where the problem report's copy of the debug log is made, away from the windows.
    DispatchQueuePtr problem_report_queue;

    // State flags
    std::atomic<bool> startupComplete{false};
    bool quitting = false, was_connected = false, doro_control_connected = false, sleeping = false,
         inhibitAutoConnect = false;
    // A quit was asked for; later requests wait for its answer, and no radio opens by itself.
    bool quitRequested = false;

    // Images
    QImage greenBulb, greyBulb, yellowBulb;
};

}  // namespace vm
