// The Help menu and the update check of the running controller: the launch check follows the
// stored choice, the problem report reaches a stand-in mail command with the debug log (without
// its secrets) and the pictures of four preference tabs, the links reach a stand-in opener, and an
// item that cannot do its work says so.
#include "AppFixture.h"

#include "app/shell/MakerLinks.h"
#include "app/windows/MainMenus.h"
#include "app/windows/RadioPrefsPage.h"
#include "platform/core/Log.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/MenuItem.h"
#include "support/QtEvents.h"
#include "support/QueueHold.h"
#include "support/StandInCommand.h"
#include "support/dorolink/LoginProviderStandIn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vm {
namespace {

using test::AppFixture;

class UpdateCheckAtLaunch : public AppFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdateCheckAtLaunch, FollowsTheStoredChoice) {
    const bool stored = GetParam();
    if (!stored) {
        Defaults::standard().set("check_for_updates", PlistValue(std::int64_t{0}));
    }
    test::LoginProviderStandIn server;
    server.answer(200, "2.30");
    updateCheck.versionFileUrl = server.baseUrl() + "/vmsdr_version.dat";
    updateCheck.trustedAuthorities = server.authority();
    updateCheck.shortVersion = updateCheck.buildVersion = "2.30";
    std::vector<std::string> alerts;
    Alert::setTestResponder([&](Alert& alert) {
        alerts.push_back(alert.messageText());
        return 0;
    });
    launch();
    // Up to date: the launch says nothing, the menu says so.
    mainMenus().checkForUpdatesMenuItem->performAction();
    ASSERT_TRUE(test::runQtUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts, std::vector<std::string>{"velmoraSDR 2.30 is the latest release version."});
    if (stored) {
        ASSERT_TRUE(test::runQtUntil([&] { return server.requests().size() == 2; }));
        ASSERT_TRUE(test::runQtUntil([&] {
            return logText().find("checkForUpdates:Version:calledFromMenu:[0]") !=
                   std::string::npos;
        }));
    }
    EXPECT_EQ(server.requests().size(), stored ? 2u : 1u);
    EXPECT_EQ(alerts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CheckBox, UpdateCheckAtLaunch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "OnByDefault" : "StoredOff");
                         });

// The whole debug log file as the report attached it, and the report's pictures.
struct SentReport {
    std::vector<std::string> arguments;
    std::string log;
    std::vector<QImage> pictures;
};

SentReport sentReport(const test::StandInCommand& mail) {
    SentReport sent{mail.arguments(), {}, {}};
    for (std::size_t i = 0; i + 1 < sent.arguments.size(); ++i) {
        if (sent.arguments[i] != "--attach") {
            continue;
        }
        const std::string& file = sent.arguments[i + 1];
        if (file.ends_with(".txt")) {
            sent.log = readWholeFile(file).value_or("");
        } else {
            sent.pictures.emplace_back(QString::fromStdString(file));
        }
    }
    return sent;
}

TEST_F(AppFixture, TheProblemReportMailsTheLogWithoutSecretsAndFourPreferencePictures) {
    test::StandInMailProgram mailProgram;
    test::StandInCommand mail("xdg-email");
    launch();
    log("AuthWebController:refreshTokens:reply:[{{\"refresh_token\":\"v1.SecretQ7w\"}}]");
    log("application register name=velmoraSDR token=SecretRefresh");
    prefsControl<CheckBox>("darkWindowsCheckBox").click();
    controller->rooms().prefsWindow->selectTab(PreferencesWindow::cwTab);
    const QPalette dark = controller->rooms().prefsWindow->palette();

    mainMenus().sendDebugLogMenuItem->performAction();
    ASSERT_TRUE(test::runQtUntil(
        [&] { return logText().find("appController:didShareItems") != std::string::npos; }));
    EXPECT_NE(logText().find(std::string(70, '-')), std::string::npos);

    const SentReport sent = sentReport(mail);
    ASSERT_GE(sent.arguments.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sent.arguments.begin(), sent.arguments.begin() + 3),
              (std::vector<std::string>{"--utf8", "--subject", "velmoraSDR Problem Report"}));
    EXPECT_EQ(sent.arguments[3], "--body");
    EXPECT_TRUE(sent.arguments[4].starts_with(
        "Please enter problem description and the steps required to reproduce it here:\n\n\n\n" +
        std::string(70, '-') + "\n\nvelmoraSDR Debug Log.\n\n"));
    EXPECT_EQ(sent.arguments.back(), "support@velmorasoftware.com");
    EXPECT_EQ(std::count(sent.arguments.begin(), sent.arguments.end(), "--attach"), 5);

    EXPECT_NE(sent.log.find("applicationDidFinishLaunching:"), std::string::npos);
    EXPECT_NE(sent.log.find("token=<removed>"), std::string::npos);
    EXPECT_EQ(sent.log.find("SecretQ7w"), std::string::npos);
    EXPECT_EQ(sent.log.find("SecretRefresh"), std::string::npos);

    ASSERT_EQ(sent.pictures.size(), 4u);
    for (const QImage& picture : sent.pictures) {
        EXPECT_GT(picture.width(), 200);
        EXPECT_GT(picture.height(), 200);
    }
    // The pictures are light although the windows are dark; the window is as it was after.
    const QColor background = sent.pictures[0].pixelColor(5, 5);
    EXPECT_GT(background.lightness(), 128);
    EXPECT_EQ(controller->rooms().prefsWindow->palette(), dark);
    EXPECT_EQ(controller->rooms().prefsWindow->selectedTab(), PreferencesWindow::cwTab);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
    EXPECT_TRUE(
        sent.pictures[0].save(QStringLiteral(VM_SCREENSHOT_DIR "/problem_report_radio_tab.png")));
}

// The log may be hundreds of megabytes: its copy is made on a queue of its own while the windows
// go on, with the pointer busy over them until the mail is handed over, and a second request
// meanwhile makes no second report.
TEST_F(AppFixture, TheProblemReportCopiesTheLogAwayFromTheWindows) {
    test::StandInMailProgram mailProgram;
    test::StandInCommand mail("xdg-email");
    launch();
    const auto logCopies = [&] {
        int copies = 0;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(controller->state().tmpPath)) {
            copies += entry.path().filename() == "velmoraSDR_Debug_Log.txt";
        }
        return copies;
    };
    {
        test::QueueHold hold(controller->state().problem_report_queue);
        mainMenus().sendDebugLogMenuItem->performAction();
        EXPECT_EQ(logCopies(), 0) << "the log was read on the main thread";
        ASSERT_TRUE(QApplication::overrideCursor()) << "no sign of the report being made";
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        mainMenus().sendDebugLogMenuItem->performAction();
        EXPECT_NE(logText().find("a problem report is being made already"), std::string::npos);
    }
    ASSERT_TRUE(test::runQtUntil(
        [&] { return logText().find("appController:didShareItems") != std::string::npos; }));
    EXPECT_EQ(logCopies(), 1);
    EXPECT_TRUE(test::runQtUntil([] { return !QApplication::overrideCursor(); }))
        << "the pointer still busy";
    const std::vector<std::string> arguments = mail.arguments();
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), "--attach"), 5);
}

// While the mail command runs, a note says the report is being handed over and the pointer shows
// the program busy, until the command ends, or until the composer it opened takes the keyboard
// from the program (the command may run until the composer is closed).
TEST_F(AppFixture, TheProblemReportSaysItIsWorkingUntilTheMailProgramHasIt) {
    test::StandInMailProgram mailProgram;
    QTemporaryDir gate;
    const std::string release = gate.filePath("release").toStdString();
    // A mail command that runs until the test lets it end.
    test::StandInCommand mail("xdg-email", 0,
                              "while [ ! -e '" + release + "' ]; do sleep 0.05; done\n");
    launch();
    const auto note = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "workNote" && window->isVisible()) {
                return window;
            }
        }
        return static_cast<QWidget*>(nullptr);
    };
    const auto handedOver = [&] {
        const std::string text = logText();
        std::size_t count = 0;
        for (auto at = text.find("appController:didShareItems"); at != std::string::npos;
             at = text.find("appController:didShareItems", at + 1)) {
            ++count;
        }
        return count;
    };
    for (const bool composerTakesTheKeyboard : {false, true}) {
        SCOPED_TRACE(composerTakesTheKeyboard ? "the composer takes the keyboard"
                                              : "the mail command ends");
        std::filesystem::remove(release);
        mainMenus().sendDebugLogMenuItem->performAction();
        ASSERT_TRUE(test::runQtUntil([&] { return mail.ran(); }));
        ASSERT_TRUE(note());
        EXPECT_EQ(note()->findChild<QLabel*>("workNoteText")->text(),
                  "Handing the report to your mail program...");
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
        EXPECT_TRUE(
            note()->grab().save(QStringLiteral(VM_SCREENSHOT_DIR "/problem_report_note.png")));
        if (composerTakesTheKeyboard) {
            // What Qt reports as another program's window takes the keyboard.
            emit qApp->applicationStateChanged(Qt::ApplicationInactive);
            ASSERT_TRUE(test::runQtUntil([&] { return !note(); }));
            EXPECT_FALSE(QApplication::overrideCursor());
        }
        const std::size_t before = handedOver();
        std::ofstream(release).put('\n');
        ASSERT_TRUE(test::runQtUntil([&] { return handedOver() == before + 1; }));
        ASSERT_TRUE(test::runQtUntil([&] { return !note(); }));
        EXPECT_FALSE(QApplication::overrideCursor()) << "the pointer still busy";
        mail.forgetRun();
    }
}

// With no mail program on the desktop the operator hears so at once, where the files wait: the
// mail command, which tries every way it knows for seconds first, is not started.
TEST_F(AppFixture, WithNoMailProgramTheProblemReportSaysSoAtOnce) {
    QTemporaryDir empty;
    test::StandInCommand mail("xdg-email", 3);
    test::ScopedEnv env;
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        env.set(name, empty.path().toUtf8().constData());
    }
    for (const char* name : {"MAILER", "BROWSER"}) {
        env.set(name, nullptr);
    }
    launch();
    std::vector<std::string> told;
    Alert::setTestResponder([&](Alert& alert) {
        told.push_back(alert.messageText() + " / " + alert.informativeText());
        return 0;
    });
    env.set("PATH", "/nonexistent-vm");  // no browser to fall back on
    mainMenus().sendDebugLogMenuItem->performAction();
    ASSERT_TRUE(test::runQtUntil([&] { return !told.empty(); }));
    EXPECT_TRUE(told.front().starts_with(
        "The mail could not be sent / No mail program on this desktop took the mail to "
        "support@velmorasoftware.com. Its files are in "))
        << told.front();
    EXPECT_NE(logText().find("appController:sharingService Error:no mail program on this desktop"),
              std::string::npos);
    EXPECT_FALSE(mail.ran());
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(AppFixture, TheHelpLinksOpenTheMakersPagesAndTheLogFolder) {
    launch();
    const struct {
        MenuItem* item;
        std::string opened;
    } links[] = {
        {mainMenus().websiteMenuItem, "https://www.velmorasoftware.com/velmoraSDR.html"},
        {mainMenus().onlineHelpMenuItem,
         "https://www.velmorasoftware.com/velmoraSDR_Help/velmoraSDR_Help.html"},
        {mainMenus().showDebugLogFolderMenuItem, controller->state().debugPath},
    };
    for (const auto& link : links) {
        test::StandInCommand opener("xdg-open");
        link.item->performAction();
        ASSERT_TRUE(test::runQtUntil([&] { return opener.ran(); })) << link.opened;
        EXPECT_EQ(opener.arguments(), std::vector<std::string>{link.opened});
    }
}

// Where the desktop has no browser, file viewer or mail program for them, the Help items say so
// in an alert (and the log has its line), naming what they could not open.
TEST_F(AppFixture, EachHelpItemThatCannotDoItsWorkSaysSo) {
    launch();
    const struct {
        MenuItem* item;
        const char* command;
        std::string message;
        std::string informativeHas;
        std::string logged;
    } items[] = {
        {mainMenus().onlineHelpMenuItem, "xdg-open", "velmoraSDR Help could not be opened",
         maker::kOnlineHelp, std::string("openUrlWithString:failed:[") + maker::kOnlineHelp},
        {mainMenus().websiteMenuItem, "xdg-open", "The velmoraSDR website could not be opened",
         maker::kProductPage, std::string("openUrlWithString:failed:[") + maker::kProductPage},
        {mainMenus().showDebugLogFolderMenuItem, "xdg-open",
         "The debug log folder could not be shown", controller->state().debugPath,
         "openUrlWithString:failed:[" + controller->state().debugPath},
        {mainMenus().sendDebugLogMenuItem, "xdg-email", "The mail could not be sent",
         "velmoraSDR_problem_report_",
         "appController:sharingService Error:xdg-email ended with status 3"},
    };
    for (const auto& entry : items) {
        SCOPED_TRACE(entry.message);
        test::StandInMailProgram mailProgram;  // which fails to take the mail
        test::StandInCommand failing(entry.command, 3);
        std::vector<std::pair<std::string, std::string>> told;
        Alert::setTestResponder([&](Alert& alert) {
            told.emplace_back(alert.messageText(), alert.informativeText());
            return 0;
        });
        entry.item->performAction();
        ASSERT_TRUE(test::runQtUntil([&] { return !told.empty(); })) << "no alert";
        EXPECT_EQ(told.front().first, entry.message);
        EXPECT_NE(told.front().second.find(entry.informativeHas), std::string::npos)
            << told.front().second;
        EXPECT_NE(logText().find(entry.logged), std::string::npos);
    }
    // No opener at all: the same.
    test::ScopedEnv env;
    env.set("PATH", "/nonexistent");
    std::vector<std::string> told;
    Alert::setTestResponder([&](Alert& alert) {
        told.push_back(alert.messageText());
        return 0;
    });
    mainMenus().websiteMenuItem->performAction();
    ASSERT_TRUE(test::runQtUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told.front(), "The velmoraSDR website could not be opened");
}

}  // namespace
}  // namespace vm
