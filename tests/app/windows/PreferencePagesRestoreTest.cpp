// Each preferences page restores its stored preferences into its controls with each key's own
// default, and puts them back to the defaults; the window does it for every page and its tabs.
#include "PrefsTestSupport.h"

#include "app/windows/AudioPrefsPage.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SerialPortChoice.h"
#include "app/windows/SlicePrefsPage.h"
#include "platform/core/PlistValue.h"
#include "support/LogCapture.h"

#include <QFont>
#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace vm {
namespace {

using test::control;
using test::makePage;
using test::shown;

// One row: the raw key name and the value stored under it, the control it lands in, and the texts
// expected with and without it.
struct StoredCase {
    const char* name;
    std::function<std::unique_ptr<PreferencesPage>()> page;
    // A plain key name rather than a key object, so the test also checks that each page reads
    // under the right name.
    const char* key;
    // PlistValue is built here from ints, bools or strings, so each row stores the type its page
    // reads.
    PlistValue stored;
    const char* control;
    const char* restored;   // the control with the stored value
    const char* byDefault;  // the control with nothing stored, and after defaults()
};

// gtest prints a parameter with this overload, so a failing case is reported by its name.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

// Check boxes store integers, except the dark-windows and CAT server boxes (booleans).
const StoredCase kStored[] = {
    {"HideHud", makePage<RadioPrefsPage>, "hide_hud_in_background", 1,
     "hideHudInBackgroundCheckBox", "on", "off"},
    {"Debug", makePage<RadioPrefsPage>, "debug_state", 1, "debug_enabled", "on", "off"},
    {"MuteAlternate", makePage<RadioPrefsPage>, "mute_alternate_audio", 1,
     "muteAlternateVFOCheckBox", "on", "off"},
    {"CheckForUpdates", makePage<RadioPrefsPage>, "check_for_updates", 0, "check_for_updates",
     "off", "on"},
    {"AutoConnect", makePage<RadioPrefsPage>, "auto_connect", 0, "auto_connect", "off", "on"},
    {"TuneTrvl", makePage<RadioPrefsPage>, "tune_trvl", 0, "tuneTrvlCheckBox", "off", "on"},
    {"UseDoroLink", makePage<RadioPrefsPage>, "auth_use_doro_link", 1, "authUseDoroLinkButton",
     "on", "off"},
    {"DarkWindows", makePage<RadioPrefsPage>, "vmsdr_dark_windows", true, "darkWindowsCheckBox",
     "on", "off"},
    {"CatServer", makePage<RadioPrefsPage>, "cat_server", true, "catServerCheckBox", "on", "off"},
    {"CatServerAddress", makePage<RadioPrefsPage>, "cat_server_address", "::1",
     "catServerAddressField", "::1", "127.0.0.1"},
    {"CatServerPort", makePage<RadioPrefsPage>, "cat_server_port", 4534, "catServerPortField",
     "4534", "4532"},
    // The widest span a pan can show by default; a stored title keeps its item.
    {"MaxBandwidth", makePage<PanadapterPrefsPage>, "max_band_width_1", "5.0", "maxBandwidthPopup",
     "5.0", "10.0"},
    {"MaxBandwidthOfPan3", makePage<PanadapterPrefsPage>, "max_band_width_4", "0.01",
     "maxBandwidthPopup3", "0.01", "10.0"},
    {"MaxBandwidthNoSuchItem", makePage<PanadapterPrefsPage>, "max_band_width_2", "7.5",
     "maxBandwidthPopup1", "10.0", "10.0"},
    {"ViewProportion", makePage<PanadapterPrefsPage>, "view_proportion", 30, "viewProportion", "30",
     "50"},
    {"ViewProportionOfPan2", makePage<PanadapterPrefsPage>, "view_proportion2", 85,
     "viewProportion2", "85", "50"},
    {"PanadapterTab", makePage<PanadapterPrefsPage>, "panadapter_tab_view", 2, "panadapterTabView",
     "tab 2", "tab 0"},
    {"TrvlSpots", makePage<PanadapterPrefsPage>, "display_trvl_spots", 1, "trvlSpotsButton", "on",
     "off"},
    {"RadioSpots", makePage<PanadapterPrefsPage>, "display_radio_spots", 1, "radioSpotsButton",
     "on", "off"},
    {"ZenithorNarrowFm", makePage<PanadapterPrefsPage>, "zenithor_narrow_fm", 1,
     "zenithorNFMButton", "on", "off"},
    {"Memories", makePage<PanadapterPrefsPage>, "display_memories", 1, "memoryShowCB", "on", "off"},
    {"SliceTabPastTheLast", makePage<SlicePrefsPage>, "slice_tab_view", 9, "sliceTabView", "tab 3",
     "tab 0"},
    {"SliceTabBeforeTheFirst", makePage<SlicePrefsPage>, "slice_tab_view", -2, "sliceTabView",
     "tab 0", "tab 0"},
    {"MeterSource", makePage<MetersPrefsPage>, "meter_panel_popup", "Radio", "meterPanelPopUp",
     "Radio", "Codec"},
    {"Knob", makePage<KnobPrefsPage>, "doro_control", 1, "doroControlCheckBox", "on", "off"},
    {"KnobTask", makePage<KnobPrefsPage>, "doro_control_task", "Master Volume",
     "doroControlTaskPopup", "Master Volume", "Nothing"},
    {"KnobButton3", makePage<KnobPrefsPage>, "doro_control_aux3", "MOX", "doroControlAux3Popup",
     "MOX", "Nothing"},
};

using StoredPreference = test::WithoutPreferences<StoredCase>;

TEST_P(StoredPreference, ComesBackAndGoesBackToItsDefault) {
    const StoredCase& c = GetParam();
    // This page is restored before anything is stored, so it must show the key's own default.
    const auto fresh = c.page();
    fresh->restore();
    EXPECT_EQ(shown(*fresh, c.control), c.byDefault) << "nothing stored";

    // The value goes into the standard store under the raw name, and only pages made after this
    // point see it.
    Defaults::standard().set(c.key, c.stored);
    const auto page = c.page();
    page->restore();
    // The restored text equals the default when the stored value is refused. For example, a pop-up
    // with no 7.5 item keeps 10.0, a slice tab index of 9 shows the last tab, 3, and -2 shows tab
    // 0.
    EXPECT_EQ(shown(*page, c.control), c.restored);
    // defaults() must return the control to the default while the stored value stays in place.
    page->defaults();
    EXPECT_EQ(shown(*page, c.control), c.byDefault);
}

// Each instantiated test is named after its row's name.
INSTANTIATE_TEST_SUITE_P(Keys, StoredPreference, ::testing::ValuesIn(kStored),
                         [](const auto& param) { return std::string(param.param.name); });

// A tab view without a stored index stays where the operator left it.
TEST(PreferencePages, ATabViewWithNothingStoredStaysWhereItIs) {
    // Preferences are forgotten first, so no slice_tab_view index is found during restore.
    test::forgetPreferences();
    SlicePrefsPage page;
    // The index is set by hand before restore. Restore must leave it at 2, whereas defaults()
    // would show tab 0.
    control<QTabWidget>(page, "sliceTabView").setCurrentIndex(2);
    page.restore();
    EXPECT_EQ(shown(page, "sliceTabView"), "tab 2");
}

TEST(PreferencePages, TheLoginIsOfferedExactlyWhenDoroLinkIsInUse) {
    test::forgetPreferences();
    RadioPrefsPage page;
    // The button is taken before restore, so the check reads the same widget whose enabled state
    // restore must change.
    auto& login = control<QPushButton>(page, "auth_login_button");
    // Stored as the integer 1, the form this page's check boxes use.
    Defaults::standard().set("auth_use_doro_link", 1);
    // Restoring the DoroLink box as on must also enable the login button, not only tick the box.
    page.restore();
    EXPECT_TRUE(login.isEnabled());
    // Turning the box back off through defaults() disables the login button again.
    page.defaults();
    EXPECT_FALSE(login.isEnabled());
    // Forgotten again so this key does not reach tests that run after this one.
    test::forgetPreferences();
}

// The device lists arrive after the restore: filling one selects the stored device, by title.
TEST(PreferencePages, AudioDevicesSelectTheStoredOneWhenTheListArrives) {
    test::forgetPreferences();
    AudioPrefsPage page;
    // Each device pairs a title with a second string, which is empty for the System entry;
    // selection goes by the title.
    const std::vector<AudioPrefsPage::Device> outputs{
        {"System", ""}, {"USB Speaker", "ALSA:usb"}, {"HDMI", "ALSA:hdmi"}};
    // With nothing stored, filling the list selects its first entry.
    page.setAudioDevices(AudioPrefsPage::Side::output, outputs);
    EXPECT_EQ(page.audioDevice(AudioPrefsPage::Side::output), "System");

    // Both titles are stored after the first fill, so only the next setAudioDevices calls read
    // them; storing must come before filling.
    Defaults::standard().set("audio_out_device_01", "HDMI");
    // Gone is in neither list, so the input side falls back to its first entry, System.
    Defaults::standard().set("audio_input_device_01", "Gone");
    page.setAudioDevices(AudioPrefsPage::Side::output, outputs);
    page.setAudioDevices(AudioPrefsPage::Side::input, {{"System", ""}, {"USB Mic", "ALSA:mic"}});
    EXPECT_EQ(page.audioDevice(AudioPrefsPage::Side::output), "HDMI");
    EXPECT_EQ(page.audioDevice(AudioPrefsPage::Side::input), "System") << "no such device";
    // An empty list leaves nothing selected, which reads back as an empty title.
    page.setAudioDevices(AudioPrefsPage::Side::input, {});
    EXPECT_EQ(page.audioDevice(AudioPrefsPage::Side::input), "");
    // defaults() selects the first output entry again even though HDMI stays stored.
    page.defaults();
    EXPECT_EQ(page.audioDevice(AudioPrefsPage::Side::output), "System");
    test::forgetPreferences();
}

// The ports are listed anew (nothing left of the last list) and the stored one chosen again.
// The voice recordings' box shows only while it has a control to show: no empty box of bare
// captions.
TEST(PreferencePages, TheVoiceRecordingsBoxShowsOnlyWithAControl) {
    AudioPrefsPage page;
    QGroupBox* box = nullptr;
    // The box is found by its title. If several groups share that title, the last one found wins,
    // and the assert below fails if none has it.
    for (QGroupBox* group : page.findChildren<QGroupBox*>()) {
        box = group->title() == "Voice recordings" ? group : box;
    }
    ASSERT_TRUE(box);
    // The box is hidden at start, before any recording.
    EXPECT_TRUE(box->isHidden());
    page.setElapsedSecondsLabelHidden(false);  // a recording runs
    EXPECT_FALSE(box->isHidden());
    // Hiding the elapsed seconds label hides the whole box again.
    page.setElapsedSecondsLabelHidden(true);
    EXPECT_TRUE(box->isHidden());
}

TEST(PreferencePages, TheKnobsPortIsChosenAgainFromAFreshList) {
    test::forgetPreferences();
    KnobPrefsPage page;
    auto& ports = control<PopUpButton>(page, "serialPortPopup");
    // A stale entry added by hand must be gone after the reload, since the list is rebuilt rather
    // than added to.
    ports.addItem(QStringLiteral("/dev/ttyGone"));
    page.reloadSerialPorts();
    EXPECT_EQ(ports.indexOfItemWithTitle("/dev/ttyGone"), -1);

    // Ports added by hand after the reload give restoreSerialPort known titles to choose from.
    ports.addItems({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    // With no doro_control_port stored, the first item is chosen.
    page.restoreSerialPort();
    EXPECT_EQ(ports.title(), "/dev/ttyUSB0");
    Defaults::standard().set("doro_control_port", "/dev/ttyUSB1");
    // With a title stored, restoreSerialPort selects that item instead of the first.
    page.restoreSerialPort();
    EXPECT_EQ(ports.title(), "/dev/ttyUSB1");
    test::forgetPreferences();
}

// The paths of "vm_virtual_serial_port" end the list, blanks stripped and empty ones left out;
// without a pop-up they are only logged.
TEST(PreferencePages, TheKnobsPortsEndWithThePathsOfTheVirtualPortsPreference) {
    test::forgetPreferences();
    // Blanks around each path are stripped and the empty middle entry is dropped, so exactly two
    // paths are expected at the end of the list.
    Defaults::standard().set("vm_virtual_serial_port", " /dev/pts/77 , ,/dev/pts/78");
    KnobPrefsPage page;
    page.reloadSerialPorts();
    auto& ports = control<PopUpButton>(page, "serialPortPopup");
    // The list must hold at least two items before its last two are read.
    ASSERT_GE(ports.numberOfItems(), 2);
    EXPECT_EQ(ports.itemText(ports.numberOfItems() - 2), QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(ports.itemText(ports.numberOfItems() - 1), QStringLiteral("/dev/pts/78"));
    // The last of these entries carries an italic font in Qt's font role.
    EXPECT_TRUE(ports.itemData(ports.numberOfItems() - 1, Qt::FontRole).value<QFont>().italic());
    test::LogCapture log;
    // With a null pop-up, findPorts still reads the preference and logs each path after its
    // prefix.
    findPorts(nullptr);
    EXPECT_TRUE(log.contains("findPorts: vm_virtual_serial_port: /dev/pts/77"));
    EXPECT_TRUE(log.contains("findPorts: vm_virtual_serial_port: /dev/pts/78"));
    test::forgetPreferences();
}

// The window restores every page and its own tab; defaults() puts them all back.
TEST(PreferencePages, TheWindowRestoresEveryPageAndItsTab) {
    test::forgetPreferences();
    Defaults& defaults = Defaults::standard();
    // The window's own tab index is stored alongside keys read by four different pages.
    defaults.set("prefs_tab_view", 4);
    defaults.set("debug_state", 1);
    defaults.set("display_memories", 1);
    defaults.set("slice_tab_view", 1);
    defaults.set("meter_panel_popup", "Amplifier");
    defaults.set("doro_control_aux1", "MOX");
    PreferencesWindow window;
    // A single restore on the window must reach every page as well as its own tab.
    window.restore();
    EXPECT_EQ(shown(window, "prefsTabView"), "tab 4");
    EXPECT_EQ(shown(window, "debug_enabled"), "on");
    EXPECT_EQ(shown(window, "memoryShowCB"), "on");
    EXPECT_EQ(shown(window, "sliceTabView"), "tab 1");
    EXPECT_EQ(shown(window, "meterPanelPopUp"), "Amplifier");
    EXPECT_EQ(shown(window, "doroControlAux1Popup"), "MOX");
    // The pages' getters must report the restored state too, not only their controls.
    EXPECT_TRUE(window.radioPage().debugEnabled());
    EXPECT_TRUE(window.panadapterPage().memoryShow());

    // auto_connect was never stored and is checked to still show its default, on.
    window.defaults();
    for (const auto& [name, state] :
         {std::pair{"prefsTabView", "tab 0"}, std::pair{"debug_enabled", "off"},
          std::pair{"memoryShowCB", "off"}, std::pair{"sliceTabView", "tab 0"},
          std::pair{"meterPanelPopUp", "Codec"}, std::pair{"doroControlAux1Popup", "Nothing"},
          std::pair{"auto_connect", "on"}}) {
        EXPECT_EQ(shown(window, name), state) << name;
    }
    // Forgotten again so these keys do not reach later tests.
    test::forgetPreferences();
}

}  // namespace
}  // namespace vm
