// Start-up and launch of the app controller: folders, the debug log, preferences restored into
// their controls, discovery, and the audio system's reports reaching the controls on the main
// queue only.
#include "AppFixture.h"

#include "app/audio/RemoteAudioController.h"
#include "app/memory/BandStackController.h"
#include "app/memory/UserMemoryController.h"

#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanSettingsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePanel.h"
#include "platform/audio/TestAudioBackend.h"
#include "platform/core/Paths.h"
#include "platform/ui/PopUpButton.h"
#include "support/sim/SimRadio.h"

#include <gmock/gmock.h>

#include <QPushButton>
#include <QTabWidget>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <thread>

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::AppFixture;

// The launch makes the program's folders under the documents folder and ~/tmp, then names the
// debug log after the moment it was started.
TEST_F(AppFixture, StartUpMakesTheFoldersAndADatedLogThatReceivesTheLogAndTheFacts) {
    launch();
    const fs::path files = paths::documentsFolder() / "velmoraSDR_Files";
    EXPECT_TRUE(fs::is_directory(files / "debug_log_files"));
    EXPECT_TRUE(fs::is_directory(files / "sound_files"));
    EXPECT_TRUE(fs::is_directory(files / "data_files"));
    EXPECT_TRUE(fs::is_directory(paths::homeFolder() / "tmp"));
    const fs::path log(controller->state().debugLogFilePath);
    EXPECT_EQ(log.parent_path(), files / "debug_log_files");
    // The log name is matched whole: eight digits, an underscore, six digits and ".txt".
    EXPECT_TRUE(std::regex_match(log.filename().string(), std::regex(R"(\d{8}_\d{6}\.txt)")));

    // The log fills in while the main queue runs, so the test waits for the "Firewall is " line
    // before reading the text once for all the other lines.
    ASSERT_TRUE(runMainUntil([&] { return logText().find("Firewall is ") != std::string::npos; }));
    const std::string text = logText();
    for (const char* line :
         {"stderr redirected to ", "awakeFromNib:MAC Address: ", "cpu:",
          "awakeFromNib:getOSVersion:", "applicationDidFinishLaunching:v",
          "User is admin: ", "Screen 0 backingScaleFactor:", "auto_connect:[1]", "openDoroSDR:Open",
          "DoroLinkAuth loaded", "AuthWebController:WanServer loaded"}) {
        // Each expected line is checked on its own, so a failure names the line that is missing.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The login controller is made, then started.
    EXPECT_LT(text.find("DoroLinkAuth loaded"), text.find("AuthWebController:WanServer loaded"));
    // The log must hold a line of exactly 73 dashes; the next test looks for the same separator
    // after the module list.
    EXPECT_NE(text.find(std::string(73, '-') + "\n"), std::string::npos);
    EXPECT_TRUE(controller->state().startupComplete);
    EXPECT_NE(controller->rooms().radioFactory, nullptr) << "discovery runs";
    EXPECT_NE(controller->state().kbrx_background_queue, nullptr);
}

// The system report is written from a queue of the controller's own: the controller's end waits
// for it, so that no line of it lands after the controller (in the next start's log).
TEST_F(AppFixture, TheSystemReportIsWholeInTheLogOnceTheControllerHasGone) {
    launch();
    // The path is taken before the reset, since it lives in the controller's state.
    const fs::path log(controller->state().debugLogFilePath);
    // Ending the controller waits for its report queue, so the file read next already holds the
    // whole report.
    controller.reset();
    const std::string text = readWholeFile(log).value_or("");
    const auto modules = text.find("lsmod kernel modules...");
    ASSERT_NE(modules, std::string::npos) << text;
    // The search starts at the module list, so a separator written earlier in the log does not
    // count as its closing line.
    EXPECT_NE(text.find(std::string(73, '-') + "\n", modules), std::string::npos)
        << "no closing line after the module list:\n"
        << text.substr(modules);
}

// The band stack file holds text that cannot be read as band stacks, and the memories file holds
// one memory line with its frequency in five decimals.
TEST_F(AppFixture, LaunchLoadsTheMemoriesAndBandStacksKeepingAnUnreadableStackFile) {
    const fs::path data = paths::documentsFolder() / "velmoraSDR_Files" / "data_files";
    fs::create_directories(data);
    ASSERT_TRUE(writeFileAtomically(data / kBandStackFileName, "not a band stack"));
    ASSERT_TRUE(writeFileAtomically(
        data / kUserMemoriesFileName,
        std::string(kUserMemoriesHeader) + "\nMEMORY,N0CALL,,14.22500,20M,USB\n"));
    launch();
    // Exactly one memory comes from the file's single data line after the header.
    ASSERT_EQ(controller->rooms().userMemoryController->userMemories.size(), 1u);
    // An earlier version's five decimals, in today's form.
    EXPECT_EQ(controller->rooms().userMemoryController->userMemories[0]->freq, "14.225000");
    // Eleven entries: the default band stacks, used because the stored file could not be read.
    EXPECT_EQ(controller->rooms().bandStackController->bandStacks.bandStackDictionary.size(), 11u);

    bool keptAside = false;
    for (const auto& file : fs::directory_iterator(data)) {
        const std::string name = file.path().filename().string();
        // A file kept aside is named as the band stack file, then a dot, then something ending in
        // ".unreadable"; it counts only if it still holds the original text.
        if (name.starts_with(std::string(kBandStackFileName) + ".") &&
            name.ends_with(".unreadable")) {
            keptAside = readWholeFile(file.path()) == std::string("not a band stack");
        }
    }
    EXPECT_TRUE(keptAside);
    BandStacks written;
    // The band stack file is written again with the defaults, so reading it back gives the same
    // eleven entries.
    EXPECT_TRUE(written.readStackDictionary(data / kBandStackFileName).read);
    EXPECT_EQ(written.bandStackDictionary.size(), 11u);
}

// FIFOs in place of the two files would hold the launch for ever in open(): both are passed
// over and kept aside, and the launch completes with the defaults.
TEST_F(AppFixture, FifosInPlaceOfTheMemoriesAndBandStacksDoNotHoldTheLaunch) {
    const fs::path data = paths::documentsFolder() / "velmoraSDR_Files" / "data_files";
    fs::create_directories(data);
    for (const char* name : {kBandStackFileName, kUserMemoriesFileName}) {
        // Each FIFO is made where the program expects a regular file; a failing mkfifo stops the
        // test before the launch.
        ASSERT_EQ(::mkfifo((data / name).c_str(), 0600), 0);
    }
    launch();
    EXPECT_TRUE(controller->state().startupComplete);
    // With the memories FIFO passed over, no memory is loaded.
    EXPECT_TRUE(controller->rooms().userMemoryController->userMemories.empty());
    EXPECT_EQ(controller->rooms().bandStackController->bandStacks.bandStackDictionary.size(), 11u);
    int fifosAside = 0;
    for (const auto& file : fs::directory_iterator(data)) {
        // Only entries that are both FIFOs and end in ".unreadable" are counted, so two means both
        // were moved aside rather than replaced.
        fifosAside += file.path().extension() == ".unreadable" && fs::is_fifo(file.status());
    }
    EXPECT_EQ(fifosAside, 2);
    // A regular band stack file now stands where the FIFO was.
    EXPECT_TRUE(fs::is_regular_file(data / kBandStackFileName));
}

TEST_F(AppFixture, AFreshUserGetsTheDefaultOfEveryRestoredControl) {
    launch();
    struct Box {
        const char* name;
        bool state;
    } boxes[] = {{"hideHudInBackgroundCheckBox", false},
                 {"debug_enabled", false},
                 {"muteAlternateVFOCheckBox", false},
                 {"cwxLiveCheckBox", false},
                 {"qrTransmitAButton", false},
                 {"qrTransmitBButton", false},
                 {"check_for_updates", true},
                 {"auto_connect", true},
                 {"tuneTrvlCheckBox", true},
                 {"authUseDoroLinkButton", false},
                 {"doroControlCheckBox", false}};
    // The search looks in the preferences window, then in the CWX window, and returns the first
    // widget with that object name.
    auto find = [&](const char* name) -> QWidget* {
        for (QWidget* top : {static_cast<QWidget*>(controller->rooms().prefsWindow.get()),
                             static_cast<QWidget*>(controller->rooms().cwxWindow.get())}) {
            if (auto* w = top->findChild<QWidget*>(name)) {
                return w;
            }
        }
        return nullptr;
    };
    for (const Box& box : boxes) {
        // dynamic_cast yields null when the widget is not a CheckBox, so a control of the wrong
        // kind fails the same way as a missing one.
        auto* control = dynamic_cast<CheckBox*>(find(box.name));
        ASSERT_NE(control, nullptr) << box.name;
        EXPECT_EQ(control->state(), box.state) << box.name;
    }
    for (const char* name : {"meterPanelPopUp", "doroControlTaskPopup", "doroControlAux1Popup",
                             "doroControlAux2Popup", "doroControlAux3Popup"}) {
        auto* popup = dynamic_cast<PopUpButton*>(find(name));
        ASSERT_NE(popup, nullptr) << name;
        EXPECT_EQ(popup->indexOfSelectedItem(), 0) << name;
    }
    EXPECT_EQ(mainControls().tuneModePopup->indexOfSelectedItem(), 0);
    const PanadapterPrefsPage& pans = controller->rooms().prefsWindow->panadapterPage();
    // All four pans start with an even split between waterfall and panadapter and the widest span
    // item.
    for (int pan = 0; pan < 4; ++pan) {
        EXPECT_EQ(pans.settings(pan)->viewProportion->doubleValue(), 50) << pan;
        // The widest span offered: the span slider reaches the span a radio starts its pans at.
        EXPECT_EQ(pans.settings(pan)->maxBandwidthPopup->title(), "10.0") << pan;
        // The pan's span slider takes its maximum from the pop-up, so "10.0" there gives 10.0
        // here.
        EXPECT_EQ(panadapter(pan).panControls->bandwidthSlider->maxValue(), 10.0) << pan;
    }
    EXPECT_EQ(prefsControl<QTabWidget>("prefsTabView").currentIndex(), 0);
    EXPECT_FALSE(prefsControl<QPushButton>("auth_login_button").isEnabled());
}

TEST_F(AppFixture, StoredPreferencesComeBackIntoTheirControls) {
    Defaults& d = Defaults::standard();
    // The max_band_width keys count pans from 1: "max_band_width_1" lands on pan 0 and
    // "max_band_width_2" on pan 1, as the checks after the launch show.
    d.set("max_band_width_1", PlistValue(std::string("5.0")));
    d.set("max_band_width_2", PlistValue(std::string("7.5")));  // no such item: the widest
    d.set("debug_state", PlistValue(std::int64_t{1}));
    d.set("auto_connect", PlistValue(std::int64_t{0}));
    d.set("check_for_updates", PlistValue(std::int64_t{0}));
    d.set("auth_use_doro_link", PlistValue(std::int64_t{1}));
    // Unlike the span keys, "view_proportion2" lands on pan 2's settings.
    d.set("view_proportion2", PlistValue(std::int64_t{30}));
    d.set("prefs_tab_view", PlistValue(std::int64_t{99}));  // past the last tab: the last one
    d.set("slice_tab_view", PlistValue(std::int64_t{2}));
    d.set("tune_mode", PlistValue(std::string("Manual Tune")));
    d.set("meter_panel_popup", PlistValue(std::string("Radio")));
    d.set("doro_control_aux2", PlistValue(std::string("MOX")));
    // Only the B box is stored on; the A box must stay off.
    d.set("transmit_B_while_recording_playback", PlistValue(std::int64_t{1}));
    launch();
    const PanadapterPrefsPage& pans = controller->rooms().prefsWindow->panadapterPage();
    EXPECT_EQ(pans.settings(0)->maxBandwidthPopup->title(), "5.0");
    EXPECT_EQ(panadapter(0).panControls->bandwidthSlider->maxValue(), 5.0);
    EXPECT_EQ(pans.settings(1)->maxBandwidthPopup->title(), "10.0");
    EXPECT_EQ(panadapter(1).panControls->bandwidthSlider->maxValue(), 10.0);
    EXPECT_TRUE(prefsControl<CheckBox>("debug_enabled").state());
    EXPECT_FALSE(prefsControl<CheckBox>("auto_connect").state());
    EXPECT_FALSE(prefsControl<CheckBox>("check_for_updates").state());
    EXPECT_TRUE(prefsControl<QPushButton>("auth_login_button").isEnabled());
    EXPECT_EQ(pans.settings(2)->viewProportion->doubleValue(), 30);
    const auto& tabs = prefsControl<QTabWidget>("prefsTabView");
    // The stored 99 lands on the last tab, count minus one.
    EXPECT_EQ(tabs.currentIndex(), tabs.count() - 1);
    EXPECT_EQ(prefsControl<QTabWidget>("sliceTabView").currentIndex(), 2);
    EXPECT_EQ(mainControls().tuneModePopup->title(), "Manual Tune");
    EXPECT_EQ(prefsControl<PopUpButton>("meterPanelPopUp").title(), "Radio");
    EXPECT_EQ(prefsControl<PopUpButton>("doroControlAux2Popup").title(), "MOX");
    EXPECT_FALSE(prefsControl<CheckBox>("qrTransmitAButton").state());
    EXPECT_TRUE(prefsControl<CheckBox>("qrTransmitBButton").state());
    // The log records the stored auto_connect value, here 0.
    EXPECT_NE(logText().find("auto_connect:[0]"), std::string::npos);
}

TEST_F(AppFixture, DiscoveryFindsTheSimulatedRadio) {
    launch();
    ASSERT_NE(controller->rooms().radioFactory, nullptr);
    auto radio = sim::SimRadio::start();
    ASSERT_NE(radio, nullptr);
    // The radio announces itself on loopback to the port the factory is listening on, which is
    // chosen at start-up since the fixture asks for port 0.
    ASSERT_TRUE(radio->announce({"127.0.0.1", controller->rooms().radioFactory->localPort()}));
    std::string serial;
    for (const auto& [key, value] : radio->discoveryFields()) {
        // The serial is taken from the fields the radio announces and is how the found instance is
        // recognised below.
        if (key == "serial") {
            serial = value;
        }
    }
    ASSERT_FALSE(serial.empty());
    // Discovered radios appear only as the main queue runs, so the list is polled until the serial
    // shows up.
    EXPECT_TRUE(runMainUntil([&] {
        for (const auto& instance : controller->rooms().radioFactory->availableRadioInstances()) {
            if (instance->serialNum == serial) {
                return true;
            }
        }
        return false;
    }));
}

TEST_F(AppFixture, HoldingTheResetFlagAsksAndResetRemovesEveryPreference) {
    struct Case {
        int button;
        bool removed;
    };
    // Button 1 declines and keeps the preferences; button 0 confirms and removes them all.
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        // A preference is stored each round, so an empty dictionary afterwards proves removal.
        Defaults::standard().set("auto_connect", PlistValue(std::int64_t{0}));
        std::string asked;
        Alert::setTestResponder([&](Alert& alert) {
            asked = alert.messageText();
            return c.button;
        });
        // The controller is made straight from the reset flag, without the fixture's start-up;
        // awakeFromNib must then return preferencesReset instead of run, and no launch follows.
        controller = AppDelegate::create({{"--reset-preferences"}, 0});
        EXPECT_EQ(controller->awakeFromNib(), AppDelegate::Start::preferencesReset);
        EXPECT_EQ(asked, "Are you sure you want to reset all velmoraSDR Preferences ?");
        EXPECT_EQ(Defaults::standard().dictionaryRepresentation().empty(), c.removed) << c.button;
        // The controller is ended before the next round makes a new one.
        controller.reset();
    }
}

TEST_F(AppFixture, AudioDeviceReportsReachThePopupsOnlyThroughTheMainQueue) {
    launch();
    // The sound system is joined when first needed: not by the launch, but by the Audio tab.
    EXPECT_FALSE(controller->rooms().remoteAudio->audioSystemStarted());
    // Selecting the Audio tab and showing the window is what starts the sound system.
    controller->rooms().prefsWindow->selectTab(PreferencesWindow::audioTab);
    controller->rooms().prefsWindow->show();
    EXPECT_TRUE(controller->rooms().remoteAudio->audioSystemStarted());
    // The sound system answers off the main thread; its first answer fills the pop-ups.
    ASSERT_TRUE(runMainUntil([&] { return controller->rooms().remoteAudio->audioSystemReady(); }));
    // The shared backend in tests is the TestAudioBackend, which lets the test report devices
    // itself.
    auto backend = std::dynamic_pointer_cast<TestAudioBackend>(AudioBackend::shared());
    ASSERT_NE(backend, nullptr);
    PopUpButton* outputs = &prefsControl<PopUpButton>("audioOutputDevicesPopup");
    // No device has been reported yet, so the output pop-up is empty.
    EXPECT_EQ(outputs->numberOfItems(), 0);
    AudioDeviceRecord speaker;
    speaker.deviceID = 7;
    speaker.name = "USB Speaker";
    speaker.uid = "ALSA:USB Speaker";
    speaker.outputChannels = 2;
    speaker.sampleRate = 48000;
    // The report is made from another thread and joined, so it has finished before the next check
    // runs.
    std::thread([&] { backend->setDevices({speaker}, 0, 7); }).join();
    EXPECT_EQ(outputs->numberOfItems(),
              0);  // the report on the sound system's thread left it alone
    // Two items: "System" first, then the one reported speaker, added only as the main queue runs.
    ASSERT_TRUE(runMainUntil([&] { return outputs->numberOfItems() == 2; }));
    EXPECT_EQ(outputs->itemText(0).toStdString(), "System");
    EXPECT_EQ(outputs->itemText(1).toStdString(), "USB Speaker");
    EXPECT_TRUE(runMainUntil(
        [&] { return logText().find("default outputDeviceChanged") != std::string::npos; }));
}

}  // namespace
}  // namespace vm
