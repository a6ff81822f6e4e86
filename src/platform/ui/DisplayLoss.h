#pragma once
// The end of the program's connection to its display. When the connection to the X server breaks
// (the server ended or restarted, the desktop session logged out), either of two libraries may
// end the process from under the program: Qt's X11 plugin logs "The X11 connection broke (error
// N). Did the X11 server die?" and calls exit(1) from the event loop, and the X library calls its
// I/O error handler and then exit(1) from whatever call met the broken connection (a window's
// title set, a window shown). Either way the static objects would be destroyed while the
// program's own threads (the dispatch pool, the stream receivers, the sound server's) still use
// them, and nothing more would be saved.
//
// While a DisplayLoss lives, whichever of the two comes first, on the main thread, hands the end
// to `lost` before anything is destroyed; `lost` ends the process itself (it must not return).
// From then on the X library no longer ends the process: a call that meets the broken connection
// fails and returns. Should the event loop run again on the way out (it must not), the process
// ends at once with kNoDisplayStatus. Every other message goes on to the handler installed
// before. One object per process, made on the main thread once the application is.
#include <functional>

namespace vm {

class DisplayLoss {
public:
    // The exit status of a program whose display was lost, as Qt would end it.
    static constexpr int kNoDisplayStatus = 1;

    explicit DisplayLoss(std::function<void()> lost);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};

}  // namespace vm
