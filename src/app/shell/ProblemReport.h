#pragma once
// The problem report, the Help menu's "Send Debug Log": the debug log and pictures of the first
// four preference tabs, handed to the desktop's mail composer addressed to the maker's support.
// The pointer shows the program busy, and a note over the main window says so, until the mail
// program has the mail. The log goes as an attached file (a mail command's body argument cannot
// carry a log of megabytes) without its secrets, written on the report's own queue, away from the
// windows; the files are written into a folder of this report's own under the program's
// temporary folder, which the next report removes. One report is made at a time. Main thread.
#include <memory>

namespace vm {

class PreferencesWindow;
class Window;
struct ShellState;

class ProblemReport : public std::enable_shared_from_this<ProblemReport> {
public:
    // The preferences window whose tabs are pictured and the main window the note lies over (both
    // outlive the room), and the program's state: its temporary folder, the debug log's path, the
    // report's queue and the windows' appearance, read when a report is made.
    static std::shared_ptr<ProblemReport> create(PreferencesWindow& prefsWindow, Window& mainWindow,
                                                 const ShellState& state);
    ProblemReport(const ProblemReport&) = delete;
    ProblemReport& operator=(const ProblemReport&) = delete;

    // Makes a report and hands it to the mail composer; a request while one is being made is
    // logged and dropped.
    void sendDebugLog();

private:
    struct Draft;
    ProblemReport(PreferencesWindow& prefsWindow, Window& mainWindow, const ShellState& state);
    // The pictures, one tab in each main-queue turn, then the mail.
    void pictureForReport(const std::shared_ptr<Draft>& draft, int tab);

    PreferencesWindow& prefsWindow_;
    Window& mainWindow_;
    const ShellState& state_;
    bool underWay_ = false;
};

}  // namespace vm
