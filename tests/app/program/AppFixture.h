#pragma once
// Starts the app controller as the program does, in the test's own home. Standard error is put
// back when the test ends, since start-up points it at the debug log.
#include "app/panels/PanadapterController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePrefsPage.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/Paths.h"
#include "platform/ui/Alert.h"
#include "support/MainControlsBarControls.h"
#include "support/MainMenusItems.h"
#include "support/SlicePanelControls.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vm::test {

// The login window of the controller under test: it shows nothing and loads nothing, so no web
// engine starts in these tests.
struct PagesNotShown : LoginView {
    std::string url;
    void show() override {}
    void hide() override {}
    void load(const std::string& address) override { url = address; }
    std::string currentUrl() const override { return url; }
    void removeAuthProviderCookies() override {}
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedStderr_ = ::dup(STDERR_FILENO);
        startAsAFreshUser();
    }
    void TearDown() override {
        controller.reset();
        Alert::setTestResponder({});
        ::dup2(savedStderr_, STDERR_FILENO);
        ::close(savedStderr_);
    }

    // Start-up and launch, with discovery on a port of its own.
    void launch(std::vector<std::string> arguments = {}) {
        ASSERT_NO_FATAL_FAILURE(startUp(std::move(arguments)));
        controller->applicationDidFinishLaunching();
    }
    // As the program starts: start-up, the main window shown, then the launch.
    void launchShowingTheMainWindow() {
        ASSERT_NO_FATAL_FAILURE(startUp({}));
        panadapter(0).velmoraSDRWindow->makeKeyAndOrderFront();
        controller->applicationDidFinishLaunching();
    }
    void startUp(std::vector<std::string> arguments) {
        AppOptions options;
        options.arguments = std::move(arguments);
        options.discoveryPort = 0;
        options.loginView = loginView;
        options.endEventLoop = [this] { ++eventLoopEnds; };
        options.updateCheck = updateCheck;
        options.loginManagerBus = loginManagerBus;
        options.loopbackStreams = loopbackStreams;
        controller = AppDelegate::create(std::move(options));
        ASSERT_EQ(controller->awakeFromNib(), AppDelegate::Start::run);
    }

    std::string logText() const {
        return readWholeFile(controller->state().debugLogFilePath).value_or("");
    }
    // Pan 0 to 3 of the started controller; a pan's window not made yet is made as the operator
    // would have it made.
    PanadapterController& panadapter(int pan) const {
        return controller->rooms().panadapterWindows->makePanadapter(pan);
    }

    // The controls of the first window's controls bar, found by their outlet names.
    MainControlsBarControls mainControls() const {
        return MainControlsBarControls(*controller->rooms().mainControls);
    }

    // The controls of slice panel 0 to 3 (A to D) in the Slices tab, found by their outlet names.
    SlicePanelControls slicePanel(int index) const {
        return SlicePanelControls(*controller->rooms().prefsWindow->slicePage().panel(index));
    }

    // The items of the main menus, found by their outlet names.
    MainMenusItems mainMenus() const {
        return MainMenusItems(*panadapter(0).velmoraSDRWindow->menuBar(),
                              *controller->rooms().menus);
    }

    // A control of the preferences window, found by its outlet name as a person would.
    template <class Control>
    Control& prefsControl(const char* name) const {
        auto* control =
            controller->rooms().prefsWindow->findChild<Control*>(QString::fromLatin1(name));
        if (!control) {
            throw std::runtime_error(std::string("no preferences control ") + name);
        }
        return *control;
    }

    std::shared_ptr<AppDelegate> controller;
    // The launch's update check reads a version file older than any release: it stays silent and
    // goes nowhere. Tests of the check point it at a server of their own.
    UpdateCheckOptions updateCheck = [] {
        UpdateCheckOptions o;
        o.versionFileUrl = "data:,0.01";
        return o;
    }();
    // The DoroLink login window the controller is given.
    std::function<std::unique_ptr<LoginView>()> loginView = [] {
        return std::make_unique<PagesNotShown>();
    };
    // The sessions' stream sockets on 127.0.0.1 (AppOptions::loopbackStreams).
    bool loopbackStreams = false;
    // How often a quit ended the event loop (the tests run none).
    int eventLoopEnds = 0;
    // The address of the bus where the controller looks for the login manager; empty: the
    // system bus.
    std::string loginManagerBus;

private:
    // Every test starts as a user who never ran the program, whatever the tests before it in this
    // process stored: no preferences, and none of the program's folders (documents, ~/tmp, its
    // configuration). What the test program keeps in the home (its runtime folder, certificates)
    // stays.
    static void startAsAFreshUser() {
        namespace fs = std::filesystem;
        // A save the tests before queued has ended before its folder goes.
        Defaults::standard().flush();
        const fs::path home = std::getenv("HOME");
        for (const fs::path& folder :
             {paths::documentsFolder(), home / "tmp", Defaults::configFolder()}) {
            std::error_code error;
            fs::remove_all(folder, error);
            ASSERT_FALSE(error) << "cannot remove " << folder << ": " << error.message();
        }
        Defaults& defaults = Defaults::standard();
        for (const auto& [key, value] : defaults.dictionaryRepresentation()) {
            defaults.remove(key);
        }
        ASSERT_TRUE(defaults.flush());
    }

    int savedStderr_ = -1;
};

}  // namespace vm::test
