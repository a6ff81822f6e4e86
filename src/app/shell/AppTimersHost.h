#pragma once
// The steps of the periodic timers' ticks that work on the application's windows. The
// application's controller implements it; tests implement it in a few lines. Main thread only.
namespace vm {

class AppTimersHost {
public:
    virtual ~AppTimersHost() = default;

    // The heartbeat's steps before the VOX blink and the activity light: the logger's spots aged
    // and the logger tuned, the steppers and the active-slice pop-up, the uptime and the titles
    // of tabs and windows.
    virtual void refreshEachSecond() = 0;
    // With a radio connected and an active slice, each second: the quick recorder's playback
    // countdown and recording time of slices A and B, and the play button's flash.
    virtual void adjustQuickRecordDisplay() = 0;
    // Each minute: the siblings' presence, the status line without a radio, and a frequency kept
    // for over a minute entered into its band stack.
    virtual void oneMinute() = 0;
};

}  // namespace vm
