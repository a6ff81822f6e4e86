#pragma once
// The program's end, whichever way it comes, and what it leaves behind: a quit (the Quit menu,
// the main window closed, SIGTERM, SIGINT, SIGHUP, the desktop session's end) or the display
// lost. The two share their saves and what they tell the radio, so they are one room.
//
// A quit stops the session's start-up, leaves the radio clean (its non-permanent notch filters,
// this client's slices and panadapters), saves the profiles once the start-up chain had loaded
// them, closes the session, the DoroLink server and the knob, and only then ends the event loop; a
// safety answer ends it 30 s after the request whatever happens. An alert that is open meanwhile
// is declined, never waited for. What waits to be saved is saved as the quit begins, as a logout
// may take the display or the process before the quit is done.
//
// A lost display saves first, then takes the steps of that way that wait for no answer and touch
// no window, at once: nothing is drawn on a display that is gone, and a window touched then could
// end the process before the saves are done. Main thread.
#include "platform/core/DispatchClock.h"

#include <functional>
#include <memory>

namespace vm {

class ClientSession;
class DoroControlController;
class DoroLinkAuthWebController;
class ProfileController;
class RadioFactory;
class RadioPrefsPage;
class SessionController;
class Window;
struct ShellState;

// What the end asks of the app controller.
class ProgramEndHost {
public:
    virtual ~ProgramEndHost() = default;
    // Nothing opens a radio by itself any more (`why` is logged): the quit has begun.
    virtual void cancelRadioReturn(const char* why) = 0;
    // On the way out, once: the controller's last saves (window frames, tabs and windows open,
    // the debug switch, band stacks) and a failed save of the settings told, by a desktop notice
    // unless the display is gone.
    virtual void cleanUpAndGo(bool displayGone) = 0;
};

class ProgramEnd : public std::enable_shared_from_this<ProgramEnd> {
public:
    // What the end drives, each owned elsewhere, and how the event loop ends.
    struct Around {
        std::weak_ptr<SessionController> sessionController;
        std::weak_ptr<ProfileController> profiles;
        std::weak_ptr<DoroControlController> knob;
        // The Radio tab's DoroLink box: its server is left and its network test disabled.
        RadioPrefsPage& radioPage;
        std::function<void()> endEventLoop;
    };
    // `state` holds the flags the end reads and sets (the launch done, sleeping, quitting, the
    // pending answer); it outlives the room.
    static std::shared_ptr<ProgramEnd> create(std::shared_ptr<const ClientSession> session,
                                              ShellState& state, Around around,
                                              std::weak_ptr<ProgramEndHost> host);
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // Discovery and the DoroLink login, made at launch: the end waits for no radio without
    // discovery, and leaves the DoroLink server the login holds.
    void readFrom(std::weak_ptr<const RadioFactory> discovery,
                  std::weak_ptr<DoroLinkAuthWebController> login);
    // Closing the main window asks to quit, as the Quit menu does; the window itself closes only
    // once the event loop is ending, and closing the last window no longer ends the program.
    void quitOnMainWindowClose(Window& mainWindow);

    // Asks whether the program may end now (`applicationShouldTerminate`) and ends the event loop
    // once the answer is yes. A second request while one runs is ignored.
    void quit();
    // The connection to the display broke: the event loop will not run again, so no later step of
    // a quit would. What the quit saves is saved now (a failed save is kept for the next start to
    // tell), the radio is told what a quit under way has not told it (its notch filters, this
    // client's slices and panadapters) and its session closed once that is written (1 s at most).
    void displayLost();
    // Once no radio is open, answers a pending quit (when quitting) with yes, on the main queue.
    void closeDoroSDR();

private:
    ProgramEnd(std::shared_ptr<const ClientSession> session, ShellState& state, Around around,
               std::weak_ptr<ProgramEndHost> host);
    enum class TerminateReply { now, later };
    // Before the launch finished: now. Otherwise the radio is left clean and the session closed,
    // and the pending answer is given once that is done; 30 s after the request at the latest.
    TerminateReply applicationShouldTerminate();
    // The main window's close button: a quit, the window kept until the event loop ends.
    bool mainWindowShouldClose();
    void endEventLoop();
    void applicationWillTerminate();
    // The radio's notch filters that are not permanent removed.
    void removeNotchFiltersForQuit();
    // The steps after the profiles are saved: the radio's reports of the removals awaited, then
    // the session, the DoroLink server and the knob closed.
    void removeResourcesThenClose();
    void pollRemoval(DispatchClock::time_point start);
    void closeForQuitLater();
    void closeForQuit();

    const std::shared_ptr<const ClientSession> session_;
    ShellState& state_;
    Around around_;
    std::weak_ptr<ProgramEndHost> host_;
    std::weak_ptr<const RadioFactory> discovery_;
    std::weak_ptr<DoroLinkAuthWebController> login_;
    // The quit has been answered and the event loop is ending: the windows may close.
    bool eventLoopEnding_ = false;
    // The connection to the display broke: no desktop notice can be waited for.
    bool displayLost_ = false;
};

}  // namespace vm
