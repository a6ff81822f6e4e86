#pragma once
// The end of the program's connection to its display. When the connection to the X server breaks
// (the server ended or restarted, the desktop session logged out), Qt's X11 plugin logs "The X11
// connection broke (error N). Did the X11 server die?" and ends the process with exit(1) from the
// event loop: the static objects are then destroyed while the program's own threads (the
// dispatch pool, the stream receivers, the sound server's) still use them. While a DisplayLoss
// lives, that line reaches it first, on the main thread, before anything is destroyed, and it
// hands the end to `lost`, which ends the process itself (it must not return). Every other message
// goes on to the handler installed before. One object per process, made on the main thread.
#include <functional>

namespace vm {

class DisplayLoss {
public:
    explicit DisplayLoss(std::function<void()> lost);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};

}  // namespace vm
