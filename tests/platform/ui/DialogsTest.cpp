/*
 * Tests the modal alert, the queue of alerts shown in turn, the text and choice input dialogs, the
 * save panel and the beep hook, with no one at the screen. Each test installs a test responder
 * through the Answer guard. A panel's modal run calls that responder while the panel is open, as
 * wasOpen shows, and takes its return as the button pressed or the name typed. The responder sees
 * the live panel, so it can read titles and fields, change an accessory view or save a screenshot.
 * An Answer must outlive the runModal it serves, and its end puts back whatever responder was set
 * before.
 */
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertsInTurn.h"
#include "platform/ui/Beep.h"
#include "platform/ui/InputDialogs.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/TextField.h"
#include "support/LogCapture.h"
#include "support/QtEvents.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace vm {
namespace {

// Installs a test responder for the length of a test and restores the previous one.
template <class Panel>
class Answer {
public:
    // The value setTestResponder hands back is kept as the responder to reinstall, so tests do not
    // leak answers into one another.
    explicit Answer(typename Panel::TestResponder responder)
        : previous_(Panel::setTestResponder(std::move(responder))) {}
    // Scoping an Answer in a block, as the text-dialog test does, ends its responder at the
    // block's close, before the next one is installed.
    ~Answer() { Panel::setTestResponder(previous_); }

private:
    typename Panel::TestResponder previous_;
};

// The responder returns a button's index in the order the buttons were added, and runModal answers
// 1000 plus that index: pressing 2, the third button "Connect", gives 1002.
TEST(Alert, EachButtonAnswersItsOwnCodeInOrder) {
    struct Case {
        int pressed;
        int expected;
    };
    const Case cases[] = {{0, 1000}, {1, 1001}, {2, 1002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        std::vector<std::string> seen;
        bool wasOpen = false;
        Answer<Alert> answer([&](Alert& alert) {
            if (c.pressed == 1) {
                // Only the middle case saves the screenshot, so the image is written once per run
                // rather than three times.
                test::saveScreenshot(*QApplication::activeModalWidget(), "platform_ui_alert.png");
            }
            seen = alert.buttonTitles();
            // Proves the responder ran while the alert's modal widget was up, not before it opened
            // or after it closed.
            wasOpen = QApplication::activeModalWidget() != nullptr;
            EXPECT_EQ(alert.messageText(), "Radio is in use");
            EXPECT_EQ(alert.alertStyle(), Alert::Style::warning);
            return c.pressed;
        });
        Alert alert;
        alert.setMessageText("Radio is in use");
        alert.setInformativeText("Do you want to disconnect station-1 running on shack ?");
        alert.addButtonWithTitle("OK");
        alert.addButtonWithTitle("Cancel");
        alert.addButtonWithTitle("Connect");
        // The alert is built after the Answer is installed, so its runModal consults this case's
        // responder.
        EXPECT_EQ(alert.runModal(), c.expected);
        EXPECT_TRUE(wasOpen);
        EXPECT_EQ(seen, (std::vector<std::string>{"OK", "Cancel", "Connect"}));
    }
}

TEST(Alert, WithoutButtonsShowsOneOkAndAWrongAnswerPressesTheFirst) {
    // Answer 1 names a second button, but an alert given no buttons has only its one implicit
    // "OK", so the answer falls back to the first button and logs the line checked below.
    Answer<Alert> answer([](Alert&) { return 1; });
    // Created before runModal so the fallback message is caught.
    test::LogCapture log;
    Alert alert;
    alert.setAlertStyle(Alert::Style::critical);
    alert.setMessageText("Could not redirect debug log.");
    EXPECT_EQ(alert.runModal(), Alert::firstButtonReturn);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Alert:test answer 1 has no button, pressing the first"});
}

// The program ending while alerts wait: each is declined (its "Cancel", or else its last button,
// so that no action the user did not choose is taken), the innermost first.
TEST(Alert, EndingOpenAlertsDeclinesEachInnermostFirst) {
    // With two or more buttons the declined code is 1001: "Cancel" where there is one, else the
    // last button, so "OK, Later" declines with "Later". With no buttons the implicit "OK" gives
    // 1000. Three buttons including "Cancel" decline with "Cancel" (1001), never "Connect" (1002).
    const struct {
        std::vector<std::string> buttons;
        int declined;
    } cases[] = {
        {{}, 1000},                          // the one "OK"
        {{"OK", "Cancel"}, 1001},            // a deletion is not confirmed
        {{"OK", "Later"}, 1001},             // the download page is not opened
        {{"OK", "Cancel", "Connect"}, 1001}  // the radio in use: nothing is done
    };
    for (const auto& c : cases) {
        Alert alert;
        alert.setMessageText("outer");
        for (const auto& title : c.buttons) {
            alert.addButtonWithTitle(title);
        }
        // The code known before the alert opens must match what ending it yields.
        EXPECT_EQ(alert.declinedReturn(), c.declined);
        test::LogCapture log;
        int inner = 0;
        // This timer fires inside the outer alert's modal loop, so the nested alert opens on top
        // of it.
        QTimer::singleShot(0, [&] {
            Alert nested;
            nested.setMessageText("inner");
            nested.addButtonWithTitle("Delete");
            nested.addButtonWithTitle("Cancel");
            // Queued from within the outer loop, this fires inside the nested alert's loop, so
            // endOpenAlerts finds both open. The nested "Delete, Cancel" then declines with
            // "Cancel", 1001.
            QTimer::singleShot(0, [] { Alert::endOpenAlerts(); });
            inner = nested.runModal();
        });
        EXPECT_EQ(alert.runModal(), c.declined);
        EXPECT_EQ(inner, 1001);
        // The log order shows the inner alert ended before the outer one.
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"Alert:ended without an answer:[inner]",
                                                         "Alert:ended without an answer:[outer]"}));
    }
}

// An alert belongs to the window in use; should that window go while the alert is open, the
// alert goes with it, declined, and what was typed into its field is still the caller's.
TEST(Alert, AnAlertWhoseWindowGoesIsDeclinedAndKeepsItsField) {
    // Allocated with new because the timer below deletes it while the alert is still open.
    auto* window = new QWidget;
    window->show();
    window->activateWindow();
    // The alert takes the active window as its parent, so the test waits until this window is the
    // active one.
    ASSERT_TRUE(runMainUntil([&] {
        QCoreApplication::processEvents();
        return QApplication::activeWindow() == window;
    }));
    bool belonged = false;
    // Runs inside the alert's modal loop. It reads the modal widget's parent before deleting the
    // window.
    QTimer::singleShot(0, [&] {
        belonged = QApplication::activeModalWidget()->parentWidget() == window;
        delete window;
    });
    Alert alert;
    alert.setMessageText("Enter Global Profile Name");
    alert.addButtonWithTitle("OK");
    alert.addButtonWithTitle("Cancel");
    auto field = std::make_unique<TextField>();
    field->setStringValue("typed");
    // The alert takes ownership of the field. It is read back later through accessoryView to show
    // it outlived the window.
    alert.setAccessoryView(std::move(field));
    // 1001 is "Cancel", the declined code for an "OK, Cancel" alert.
    EXPECT_EQ(alert.runModal(), 1001);
    EXPECT_TRUE(belonged) << "the alert's window was the window in use";
    ASSERT_TRUE(dynamic_cast<TextField*>(alert.accessoryView()));
    EXPECT_EQ(dynamic_cast<TextField*>(alert.accessoryView())->stringValue(), "typed");
}

// Alerts that need no answer come one at a time: one asked for while another is open waits for
// it, and of the waiting ones a lost one comes before news, whichever was asked for first.
TEST(AlertsInTurn, OneAtATimeAndWhatWasLostFirst) {
    // Built as shared_ptr because showInTurn is handed shared ownership of each alert.
    const auto alert = [](const char* message) {
        auto made = std::make_shared<Alert>();
        made->setMessageText(message);
        return made;
    };
    std::vector<std::string> shown;
    int answered = -1;
    // Alerts shown through showInTurn also pass through this responder, which is how their order
    // is recorded.
    Answer<Alert> answer([&](Alert& open) {
        shown.push_back(open.messageText());
        if (open.messageText() == "open already") {
            // Asked for while this one is open: news first, then what was lost.
            showInTurn(AlertTurn::news, alert("server not reached"));
            showInTurn(AlertTurn::lost, alert("settings not saved"),
                       [&](int code) { answered = code; });
            // Past the turn of the event loop they were asked for on.
            bool passed = false;
            QTimer::singleShot(0, [&] { passed = true; });
            // Runs the event loop from inside the open alert's responder. A queued alert that
            // opened here would have pushed a second entry onto shown.
            EXPECT_TRUE(test::runQtUntil([&] { return passed; }));
            EXPECT_EQ(shown.size(), 1u) << "an alert came over the open one";
        }
        return 0;
    });
    Alert first;
    first.setMessageText("open already");
    EXPECT_EQ(first.runModal(), Alert::firstButtonReturn);
    // Waits until every queued alert has been shown and answered before checking the order.
    ASSERT_TRUE(test::runQtUntil([] { return alertsInTurn() == 0; }));
    EXPECT_EQ(shown, (std::vector<std::string>{"open already", "settings not saved",
                                               "server not reached"}));
    // The completion gets the code of the button answered: index 0 maps to firstButtonReturn.
    EXPECT_EQ(answered, Alert::firstButtonReturn);
}

// askForText shows an alert whose accessory TextField is prefilled with the default. Answer 0
// ("OK") returns the field's text as edited, and answer 1 ("Cancel") returns nullopt.
TEST(InputDialogs, TextDialogReturnsTheEditedTextOrNothingOnCancel) {
    {
        std::string shown;
        Answer<Alert> answer([&](Alert& alert) {
            auto* field = dynamic_cast<TextField*>(alert.accessoryView());
            EXPECT_TRUE(field);
            if (field) {
                shown = field->stringValue();
                // The field's fixed size is 200 by 24.
                EXPECT_EQ(field->size(), QSize(200, 24));
                field->setStringValue("Contest 2024");
            }
            EXPECT_EQ(alert.buttonTitles(), (std::vector<std::string>{"OK", "Cancel"}));
            test::saveScreenshot(*QApplication::activeModalWidget(),
                                 "platform_ui_input_dialog.png");
            return 0;
        });
        EXPECT_EQ(askForText("Enter Global Profile Name", "New Profile"), "Contest 2024");
        EXPECT_EQ(shown, "New Profile");
    }
    // Installed only after the first block's Answer has ended, so this responder alone answers.
    Answer<Alert> cancel([](Alert&) { return 1; });
    EXPECT_EQ(askForText("Enter Global Profile Name", "New Profile"), std::nullopt);
}

TEST(InputDialogs, ChoiceDialogReturnsTheChosenTitle) {
    // askForChoice's popup starts on the first title, "DX". Selecting "Contest" and pressing "OK"
    // returns that title.
    Answer<Alert> answer([](Alert& alert) {
        auto* popup = dynamic_cast<PopUpButton*>(alert.accessoryView());
        EXPECT_TRUE(popup);
        if (popup) {
            EXPECT_EQ(popup->title(), "DX");
            popup->selectItemWithTitle("Contest");
        }
        return 0;
    });
    EXPECT_EQ(askForChoice("Delete which profile ?", {"DX", "Contest", "Rag chew"}), "Contest");
}

class SavePanelTest : public ::testing::Test {
protected:
    // Each process gets its own folder, named by its pid, so runs at the same time do not share
    // files. The panel is set up fully before each test.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vm_save_panel_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        panel.setTitle("Tarvelo Sound Recording");
        panel.setMessage("Record Sound File");
        panel.setPrompt("OK");
        panel.setNameFieldLabel("Sound File:");
        panel.setNameFieldStringValue("vmsdr_sound_file.m4a");
        panel.setDirectory(folder);
        // The allowed types drive the extension rule that the first test checks.
        panel.setAllowedFileTypes({"m4a"});
    }
    // Removes the folder and anything the tests left in it.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    SavePanel panel;
};

TEST_F(SavePanelTest, ChosenNameGetsAnAllowedExtension) {
    struct Case {
        std::string typed;
        std::string saved;
    };
    // A name gains ".m4a" unless it already ends in an allowed extension, compared without regard
    // to case: "take.M4A" is kept, while "take.wav" becomes "take.wav.m4a" because wav is not
    // allowed.
    const Case cases[] = {
        {"vmsdr_sound_file.m4a", "vmsdr_sound_file.m4a"},
        {"evening net", "evening net.m4a"},
        {"take.M4A", "take.M4A"},
        {"take.wav", "take.wav.m4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string proposed;
        Answer<SavePanel> answer([&](SavePanel& open) {
            // The responder sees the name preset in SetUp as the proposed one.
            proposed = open.nameFieldStringValue();
            EXPECT_EQ(open.title(), "Tarvelo Sound Recording");
            return std::optional<std::string>(c.typed);
        });
        const auto chosen = panel.runModal();
        EXPECT_EQ(proposed, "vmsdr_sound_file.m4a");
        ASSERT_TRUE(chosen);
        // Both sides are canonicalised so a temporary folder reached through a symbolic link still
        // compares equal.
        EXPECT_EQ(std::filesystem::weakly_canonical(*chosen),
                  std::filesystem::weakly_canonical(folder / c.saved));
    }
}

TEST_F(SavePanelTest, CancelChoosesNothing) {
    // A nullopt answer is the cancel button: no path comes back.
    Answer<SavePanel> answer([](SavePanel&) { return std::nullopt; });
    EXPECT_EQ(panel.runModal(), std::nullopt);
}

TEST(Beep, HandlerReplacesTheSoundAndIsRestored) {
    int beeps = 0;
    // setBeepHandler returns the handler it replaced. Putting that one back makes later beeps stop
    // counting.
    BeepHandler previous = setBeepHandler([&] { ++beeps; });
    beep();
    beep();
    EXPECT_EQ(beeps, 2);
    setBeepHandler(previous);
    beep();  // the system's sound again
    EXPECT_EQ(beeps, 2);
}

}  // namespace
}  // namespace vm
