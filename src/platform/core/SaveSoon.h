#pragma once
// A save made a short while after a change, so that nothing the operator sets waits for the quit
// to reach the disk: the save runs on the main queue `delay` after the last change of a burst (a
// run of changes writes once), so an end of any kind (a kill, a lost display, a power cut) loses
// at most the changes of the last `delay`. The owner still saves once more as it ends; an end that
// may be cut short (a lost display, a logout) first saves every change still waiting, at once
// (saveAllNow). Delays are measured on DispatchClock, so tests move them. Main thread only.
#include "platform/core/DispatchClock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vm {

class SaveSoon {
public:
    SaveSoon(std::chrono::milliseconds delay, std::function<void()> save);
    // A save still waiting is dropped: the owner saves at its own end.
    ~SaveSoon();
    SaveSoon(const SaveSoon&) = delete;
    SaveSoon& operator=(const SaveSoon&) = delete;

    // Something to save changed: the save runs `delay` after the last such call.
    void changed();
    // A change is waiting for its save.
    bool pending() const;
    // The owner has saved by itself: a save waiting has nothing left to do.
    void saved();

    // Every save still waiting, of every SaveSoon, runs now.
    static void saveAllNow();

private:
    struct State;
    static void settle(const std::weak_ptr<State>& weak);
    // The saves waiting, for saveAllNow.
    static std::vector<std::weak_ptr<State>>& waiting();

    std::shared_ptr<State> state_;
};

}  // namespace vm
