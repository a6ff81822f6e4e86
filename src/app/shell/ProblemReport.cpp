// The problem report: the log copied without its secrets on the report's queue, the pictures of
// tabs 0 to 3 taken one main-queue turn apart in the light appearance, then the mail handed to
// the desktop's mail composer (xdg-email), or the operator told where its files wait.
#include "app/shell/ProblemReport.h"

#include "app/shell/FailureAlerts.h"
#include "app/shell/MakerLinks.h"
#include "app/shell/ProblemReportText.h"
#include "app/shell/ShellState.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/MailPrograms.h"
#include "platform/core/Process.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ViewSnapshots.h"
#include "platform/ui/Window.h"
#include "platform/ui/WorkNote.h"

#include <QApplication>
#include <QImage>
#include <QPointer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kReportFolderPrefix = "velmoraSDR_problem_report_";
constexpr const char* kLogFileName = "velmoraSDR_Debug_Log.txt";
// The pictures of tabs 0 to 3, in tab order.
constexpr const char* kPictureNames[] = {"radioPrefsView.png", "panPrefsView.png",
                                         "slicePrefsView.png", "regPrefsView.png"};

// A new folder, readable by the user alone, for this report's files; earlier reports' folders
// are removed (their mails were composed long ago). Empty when none can be made.
fs::path freshReportFolder(const fs::path& tmp) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(tmp, ignored)) {
        if (entry.path().filename().string().starts_with(kReportFolderPrefix)) {
            fs::remove_all(entry.path(), ignored);
        }
    }
    std::string pattern = (tmp / (std::string(kReportFolderPrefix) + "XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// Hands a mail to the desktop's mail composer: recipients, subject, body text and the files
// attached. `ended` runs on the main queue once the composer's command has ended (or could not
// start, or the desktop has no mail program), before the operator is told of a failure.
void shareEmailTo(const std::vector<std::string>& recipients, const std::string& subject,
                  const std::string& body, const std::vector<std::string>& attachments,
                  std::function<void()> ended, const std::optional<QPalette>& appearance) {
    std::vector<std::string> arguments = {"--utf8", "--subject", subject, "--body", body};
    for (const auto& file : attachments) {
        arguments.insert(arguments.end(), {"--attach", file});
    }
    arguments.insert(arguments.end(), recipients.begin(), recipients.end());
    // The operator hears of a mail that no mail program took, and where its files wait.
    std::string where;
    for (const auto& recipient : recipients) {
        where += (where.empty() ? "" : ", ") + recipient;
    }
    std::string informative = "No mail program on this desktop took the mail to " + where + ".";
    if (!attachments.empty()) {
        informative += " Its files are in " + fs::path(attachments.front()).parent_path().string() +
                       ", to attach to a mail of your own.";
    }
    // The end first, then the alert: both on the main queue, in that order.
    const auto end = [ended = std::move(ended)] { DispatchQueue::main()->async(ended); };
    const auto tell = [end, informative, appearance] {
        end();
        warnLater("The mail could not be sent", informative, appearance);
    };
    // With no mail program at all the mail command tries every way it knows for seconds before
    // it gives up: the operator hears of it at once instead.
    if (!mailProgramAvailable()) {
        logLine("appController:sharingService Error:no mail program on this desktop");
        tell();
        return;
    }
    const int error = startProcess("xdg-email", arguments, [end, tell](int exitCode) {
        if (exitCode == 0) {
            logLine("appController:didShareItems");
            end();
        } else {
            log("appController:sharingService Error:xdg-email ended with status {}", exitCode);
            tell();
        }
    });
    if (error != 0) {
        log("appController:sharingService Error:xdg-email could not be started: {}",
            std::strerror(error));
        tell();
    }
}

}  // namespace

struct ProblemReport::Draft {
    // The pointer shows the program busy over its windows while it lives: the report takes
    // seconds before the mail program (or the word that none took it) answers.
    struct BusyPointer {
        BusyPointer() { QApplication::setOverrideCursor(Qt::BusyCursor); }
        ~BusyPointer() { QApplication::restoreOverrideCursor(); }
        BusyPointer(const BusyPointer&) = delete;
        BusyPointer& operator=(const BusyPointer&) = delete;
    };
    // From the request until the mail program has the mail (the mail command has ended, or the
    // composer it opened has taken the keyboard from the program) or the operator is told it
    // could not.
    std::optional<BusyPointer> busy;
    // While the mail command runs; it goes with the main window if that goes first.
    QPointer<WorkNote> note;
    QMetaObject::Connection composerShown;
    fs::path folder;
    std::vector<std::string> attachments;
    int rememberedTab = 0;
    bool relit = false;  // the window was given the light appearance for the pictures

    void handedOver() {
        QObject::disconnect(composerShown);
        delete note.data();
        busy.reset();
    }
};

std::shared_ptr<ProblemReport> ProblemReport::create(PreferencesWindow& prefsWindow,
                                                     Window& mainWindow, const ShellState& state) {
    return std::shared_ptr<ProblemReport>(new ProblemReport(prefsWindow, mainWindow, state));
}

ProblemReport::ProblemReport(PreferencesWindow& prefsWindow, Window& mainWindow,
                             const ShellState& state)
    : prefsWindow_(prefsWindow), mainWindow_(mainWindow), state_(state) {}

void ProblemReport::sendDebugLog() {
    if (underWay_) {
        log("appController:sharingService:a problem report is being made already");
        return;
    }
    logLine(std::string(70, '-'));
    auto draft = std::make_shared<Draft>();
    draft->folder = freshReportFolder(state_.tmpPath);
    if (draft->folder.empty()) {
        const std::string reason = std::strerror(errno);
        log("appController:sharingService Error:no folder for the report in {}: {}", state_.tmpPath,
            reason);
        warnLater(
            "The problem report could not be prepared",
            "No folder for its files could be made in " + state_.tmpPath + ": " + reason + ".",
            state_.window_appearance);
        return;
    }
    underWay_ = true;
    draft->busy.emplace();
    // The log may be large: it is read and cleaned of its secrets on a queue of its own, piece by
    // piece, while the windows go on; the pictures follow once it is written.
    std::weak_ptr<ProblemReport> weak = weak_from_this();
    state_.problem_report_queue->async([weak, draft, logPath = fs::path(state_.debugLogFilePath)] {
        const fs::path file = draft->folder / kLogFileName;
        Error error;
        const bool written = writeDebugLogForReport(logPath, file, &error);
        DispatchQueue::main()->async([weak, draft, written, file, error] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (written) {
                draft->attachments.push_back(file.string());
            } else {
                // A log that cannot be read gives a report without it.
                log("appController:sharingService Error:no debug log in the report: {}",
                    error.description);
            }
            draft->rememberedTab = self->prefsWindow_.selectedTab();
            draft->relit = self->prefsWindow_.radioPage().darkWindows();
            if (draft->relit) {
                self->prefsWindow_.setPalette(desiredAppearanceObject(false));
            }
            self->pictureForReport(draft, 0);
        });
    });
}

void ProblemReport::pictureForReport(const std::shared_ptr<Draft>& draft, int tab) {
    prefsWindow_.selectTab(tab);
    QWidget& page = prefsWindow_.page(tab);
    // A hidden window lays its pages out when it is drawn: drawn whole once, the page has the
    // size and arrangement it shows in the window.
    if (!prefsWindow_.isVisible()) {
        views::imageRepresentation(prefsWindow_);
    }
    const QImage picture = views::imageDrawn(page);
    const fs::path file = draft->folder / kPictureNames[tab];
    if (!picture.isNull() && picture.save(QString::fromStdString(file.string()), "PNG")) {
        draft->attachments.push_back(file.string());
    } else {
        log("appController:sharingService Error:no picture of tab {}", tab);
    }
    if (tab + 1 < int(std::size(kPictureNames))) {
        // Each tab in its own turn of the main queue, so that it is drawn first.
        std::weak_ptr<ProblemReport> weak = weak_from_this();
        DispatchQueue::main()->async([weak, draft, tab] {
            if (const auto self = weak.lock()) {
                self->pictureForReport(draft, tab + 1);
            }
        });
        return;
    }
    underWay_ = false;
    if (draft->relit && state_.window_appearance) {
        prefsWindow_.setPalette(*state_.window_appearance);
    }
    prefsWindow_.selectTab(draft->rememberedTab);
    // A mail command may run until the composer it opened is closed again: the composer taking
    // the keyboard from the program says the mail was handed over as well as the command's end.
    draft->note = new WorkNote(QStringLiteral("Handing the report to your mail program..."),
                               mainWindow_, state_.window_appearance);
    // This handler goes with the note: the draft is kept while it runs.
    const auto composerShown = [draft](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            const auto kept = draft;
            kept->handedOver();
        }
    };
    draft->composerShown = QObject::connect(qApp, &QGuiApplication::applicationStateChanged,
                                            draft->note, composerShown);
    shareEmailTo(
        {maker::kSupportEmail}, "velmoraSDR Problem Report",
        problemReportBody(QString::fromLatin1(kLogFileName)).toStdString(), draft->attachments,
        [draft] { draft->handedOver(); }, state_.window_appearance);
}

}  // namespace vm
