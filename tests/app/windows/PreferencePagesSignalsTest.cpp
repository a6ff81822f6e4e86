// The operator's changes leave the pages as signals carrying the control's new state; changes made
// from code (restore, defaults) send nothing.
#include "PrefsTestSupport.h"

#include "app/windows/AudioPrefsPage.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/ProfilesPrefsPage.h"
#include "app/windows/RadioPrefsPage.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

using test::control;

// These overloads turn each signal argument into text; a bool becomes on or off, as in the
// expected lines.
std::string said(bool on) { return on ? "on" : "off"; }
std::string said(const std::string& text) { return text; }
// Numbers appear as the knob button's index, so an aux signal reads as "doroControlAuxPopupChanged
// 1 ...".
std::string said(int number) { return std::to_string(number); }

// Records each signal it is given as "name" or "name value value...".
class Heard {
public:
    // The member pointer fixes Args from the signal's own parameter list, so the lambda takes
    // exactly the values that signal carries.
    template <class Page, class... Args>
    void listen(Page& page, void (Page::*signal)(Args...), const char* name) {
        QObject::connect(&page, signal, [this, name](Args... values) {
            std::string line = name;
            ((line += " " + said(values)), ...);
            lines.push_back(line);
        });
    }
    std::vector<std::string> lines;
};

// What a person does to a control: a click, or the next item of a pop-up from the keyboard.
void operate(QWidget& page, const char* name) {
    // A pop-up gets the Down key, moving one item on as the keyboard would; any other button is
    // clicked, and other widgets are left alone.
    QWidget& widget = control<QWidget>(page, name);
    // The pop-up cast comes first, so a PopUpButton always gets the key press and is never
    // clicked.
    if (auto* popup = qobject_cast<PopUpButton*>(&widget)) {
        QTest::keyClick(popup, Qt::Key_Down);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->click();
    }
}

struct Change {
    const char* control;
    const char* heard;
};

TEST(PreferencePageSignals, TheRadioPageTellsEachCheckBoxAndButton) {
    test::forgetPreferences();
    RadioPrefsPage page;
    // Restored before any listener is connected, so the restore's own changes are not recorded.
    page.restore();
    Heard heard;
    heard.listen(page, &RadioPrefsPage::debugChanged, "debugChanged");
    heard.listen(page, &RadioPrefsPage::checkForUpdatesChanged, "checkForUpdatesChanged");
    heard.listen(page, &RadioPrefsPage::autoConnectChanged, "autoConnectChanged");
    heard.listen(page, &RadioPrefsPage::tuneTrvlCheckBoxChanged, "tuneTrvlCheckBoxChanged");
    heard.listen(page, &RadioPrefsPage::darkWindowsChanged, "darkWindowsChanged");
    heard.listen(page, &RadioPrefsPage::muteAlternateVFOCheckBoxChanged,
                 "muteAlternateVFOCheckBoxChanged");
    heard.listen(page, &RadioPrefsPage::hideHudInBackgroundChanged, "hideHudInBackgroundChanged");
    heard.listen(page, &RadioPrefsPage::authUseDoroLinkButtonPressed,
                 "authUseDoroLinkButtonPressed");
    heard.listen(page, &RadioPrefsPage::authLoginButton_Pressed, "authLoginButton_Pressed");
    heard.listen(page, &RadioPrefsPage::authNetButton_Pressed, "authNetButton_Pressed");
    heard.listen(page, &RadioPrefsPage::catServerCheckBoxChanged, "catServerCheckBoxChanged");
    // Called with every listener connected, to check that code changes emit nothing.
    page.defaults();
    EXPECT_TRUE(heard.lines.empty()) << "changes from code say nothing";

    // defaults() leaves DoroLink off and the login button disabled, so it is enabled by hand to
    // make the click count.
    control<QPushButton>(page, "auth_login_button").setEnabled(true);
    // Each click flips a default. Boxes that default to on (updates, auto connect, tune trvl)
    // report off, the others report on, and plain buttons report only their name.
    const Change changes[] = {
        {"debug_enabled", "debugChanged on"},
        {"check_for_updates", "checkForUpdatesChanged off"},
        {"auto_connect", "autoConnectChanged off"},
        {"tuneTrvlCheckBox", "tuneTrvlCheckBoxChanged off"},
        {"darkWindowsCheckBox", "darkWindowsChanged on"},
        {"muteAlternateVFOCheckBox", "muteAlternateVFOCheckBoxChanged on"},
        {"hideHudInBackgroundCheckBox", "hideHudInBackgroundChanged on"},
        {"authUseDoroLinkButton", "authUseDoroLinkButtonPressed on"},
        {"auth_login_button", "authLoginButton_Pressed"},
        {"auth_net_button", "authNetButton_Pressed"},
        {"catServerCheckBox", "catServerCheckBoxChanged on"},
    };
    for (const Change& change : changes) {
        // Cleared before each control, so each click must produce exactly one line.
        heard.lines.clear();
        operate(page, change.control);
        EXPECT_EQ(heard.lines, std::vector<std::string>{change.heard}) << change.control;
    }
    // The getters read the controls, so they reflect the clicks made above.
    EXPECT_TRUE(page.debugEnabled());
    EXPECT_FALSE(page.autoConnect());
    EXPECT_TRUE(page.darkWindows());
    EXPECT_TRUE(page.muteAlternateVFO());
    EXPECT_TRUE(page.hideHudInBackground());
}

TEST(PreferencePageSignals, TheRadioPageTellsTheCatServersAddressAndPortAtTheEndOfAnEdit) {
    test::forgetPreferences();
    RadioPrefsPage page;
    page.restore();
    Heard heard;
    heard.listen(page, &RadioPrefsPage::catServerAddressChanged, "catServerAddressChanged");
    heard.listen(page, &RadioPrefsPage::catServerPortChanged, "catServerPortChanged");
    for (const auto& [name, typed] : {std::pair{"catServerAddressField", "localhost"},
                                      std::pair{"catServerPortField", "4534"}}) {
        auto& field = control<TextField>(page, name);
        // Selecting all makes the typed text replace the field's content rather than add to it.
        field.selectAll();
        const std::size_t before = heard.lines.size();
        QTest::keyClicks(&field, QString::fromLatin1(typed));
        // Return ends the edit, and only then is the field's text sent, giving one line per field.
        EXPECT_EQ(heard.lines.size(), before) << "nothing while typing";
        QTest::keyClick(&field, Qt::Key_Return);
    }
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"catServerAddressChanged localhost",
                                                     "catServerPortChanged 4534"}));
    EXPECT_EQ(page.catServerAddress(), "localhost");
    EXPECT_EQ(page.catServerPort(), "4534");
}

TEST(PreferencePageSignals, ThePanadapterPageTellsTheLoggersSpotsSwitch) {
    test::forgetPreferences();
    PanadapterPrefsPage page;
    page.restore();
    Heard heard;
    heard.listen(page, &PanadapterPrefsPage::trvlSpotsButtonPressed, "trvlSpotsButtonPressed");
    // defaults() puts the spots switch off, so the first press reports on and the second off.
    page.defaults();
    operate(page, "trvlSpotsButton");
    // This button has no listener, so it adds no line; its state is checked through the getter
    // instead.
    operate(page, "zenithorNFMButton");
    operate(page, "trvlSpotsButton");
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"trvlSpotsButtonPressed on",
                                                     "trvlSpotsButtonPressed off"}));
    EXPECT_TRUE(page.zenithorNarrowFm());
}

TEST(PreferencePageSignals, TheAudioPageTellsDevicesRemoteAudioAndRecordings) {
    test::forgetPreferences();
    AudioPrefsPage page;
    // With System first in each list, the Down key moves to the second device.
    page.setAudioDevices(AudioPrefsPage::Side::input, {{"System", ""}, {"USB Mic", "ALSA:mic"}});
    page.setAudioDevices(AudioPrefsPage::Side::output, {{"System", ""}, {"HDMI", "ALSA:hdmi"}});
    // A file is added by hand so the transmit button has a title to send.
    control<PopUpButton>(page, "recorded_filesPopUp").addItem(QStringLiteral("net.m4a"));
    Heard heard;
    heard.listen(page, &AudioPrefsPage::audioInputDevicesPopupChanged,
                 "audioInputDevicesPopupChanged");
    heard.listen(page, &AudioPrefsPage::audioOutputDevicesPopupChanged,
                 "audioOutputDevicesPopupChanged");
    heard.listen(page, &AudioPrefsPage::remoteAudioCheckBoxChanged, "remoteAudioCheckBoxChanged");
    heard.listen(page, &AudioPrefsPage::recordSoundFile, "recordSoundFile");
    heard.listen(page, &AudioPrefsPage::transmitSoundFile, "transmitSoundFile");
    // The record button is pressed twice: the first press reports on and the second reports off.
    for (const char* name :
         {"audioInputDevicesPopup", "audioOutputDevicesPopup", "remoteAudioCheckBox",
          "recordStopButton", "recordStopButton", "fileTransmitButton"}) {
        operate(page, name);
    }
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"audioInputDevicesPopupChanged USB Mic",
                                        "audioOutputDevicesPopupChanged HDMI",
                                        "remoteAudioCheckBoxChanged on", "recordSoundFile on",
                                        "recordSoundFile off", "transmitSoundFile net.m4a"}));
}

TEST(PreferencePageSignals, TheKnobPageTellsItsSwitchPortTaskAndButtons) {
    test::forgetPreferences();
    KnobPrefsPage page;
    // Two ports are listed, so the Down key moves from the first to the second.
    control<PopUpButton>(page, "serialPortPopup").addItems({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    Heard heard;
    heard.listen(page, &KnobPrefsPage::doroControlCheckBoxChanged, "doroControlCheckBoxChanged");
    heard.listen(page, &KnobPrefsPage::doroPortPopupChanged, "doroPortPopupChanged");
    heard.listen(page, &KnobPrefsPage::doroControlTaskPopupChanged, "doroControlTaskPopupChanged");
    heard.listen(page, &KnobPrefsPage::doroControlAuxPopupChanged, "doroControlAuxPopupChanged");
    // Restoring after the listeners are connected must still send nothing.
    page.restore();
    EXPECT_TRUE(heard.lines.empty());
    // Each pop-up moves one item on from its default, Nothing, which lands on Active Slice VFO for
    // the task and the aux buttons alike.
    for (const char* name : {"doroControlCheckBox", "serialPortPopup", "doroControlTaskPopup",
                             "doroControlAux1Popup", "doroControlAux3Popup"}) {
        operate(page, name);
    }
    // Aux signals carry the button's number, 1 or 3, before the chosen title.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{
                               "doroControlCheckBoxChanged on", "doroPortPopupChanged /dev/ttyUSB1",
                               "doroControlTaskPopupChanged Active Slice VFO",
                               "doroControlAuxPopupChanged 1 Active Slice VFO",
                               "doroControlAuxPopupChanged 3 Active Slice VFO"}));
    EXPECT_TRUE(page.doroControl());
}

// A profile chosen from a menu is chosen in its pop-up by title, as if the operator had.
TEST(PreferencePageSignals, TheProfilesPageTellsAChosenProfileByTitle) {
    ProfilesPrefsPage page;
    const struct {
        ProfilesPrefsPage::Kind kind;
        const char* popup;
    } kinds[] = {{ProfilesPrefsPage::Kind::global, "globalProfilesPopup"},
                 {ProfilesPrefsPage::Kind::transmit, "txProfilesPopup"},
                 {ProfilesPrefsPage::Kind::mic, "micProfilesPopup"}};
    for (const auto& kind : kinds) {
        // The same two titles go into all three pop-ups; Default, the first, is what stays
        // selected after a failed choice.
        control<PopUpButton>(page, kind.popup).addItems({"Default", "Contest"});
    }
    Heard heard;
    heard.listen(page, &ProfilesPrefsPage::globalProfilesPopupChanged, "global");
    heard.listen(page, &ProfilesPrefsPage::txProfilesPopupChanged, "tx");
    heard.listen(page, &ProfilesPrefsPage::micProfilesPopupChanged, "mic");
    for (const auto& kind : kinds) {
        // A title with no item returns false and leaves the selection as it was.
        EXPECT_FALSE(page.chooseProfile(kind.kind, "Missing")) << kind.popup;
        EXPECT_EQ(page.selectedProfile(kind.kind), "Default") << kind.popup;
        // Unlike restore and defaults, choosing a profile from code does signal, once for each
        // kind, as the expected lines show.
        EXPECT_TRUE(page.chooseProfile(kind.kind, "Contest")) << kind.popup;
        EXPECT_EQ(page.selectedProfile(kind.kind), "Contest") << kind.popup;
    }
    operate(page, "micProfilesPopup");  // past the last item: nothing chosen, nothing said
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"global Contest", "tx Contest", "mic Contest"}));
}

}  // namespace
}  // namespace vm
