// The program's modules are found where the program looks (beside itself and in the installed
// library folder seen from there, nowhere else), and a module that cannot be used says why in the
// log and to its caller, whatever the reason. The real module loaded here is the Secret Service's
// client, which the build links beside this test program.
#include "platform/core/LibsecretStore.h"
#include "platform/core/LoadableModule.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

namespace vm {
namespace {

namespace fs = std::filesystem;

const char kModule[] = "velmorasdr-secrets.so";

fs::path builtModule() { return LoadableModule::standardPlaces(kModule).front(); }

class LoadableModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = (fs::temp_directory_path() / "loadable-module-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(LoadableModuleTest, AModuleThatCannotBeUsedIsLoggedWithItsReason) {
    const fs::path text = folder_ / kModule;
    std::ofstream(text) << "not a shared object\n";
    const fs::path missing = folder_ / "missing" / kModule;
    struct Case {
        const char* what;
        fs::path place;
        const char* entryPoint;
        std::string reason;
    };
    for (const Case& c : {
             Case{"missing", missing, kConnectSecretService, missing.string() + ": no such file"},
             Case{"not a shared object", text, kConnectSecretService, text.string() + ": "},
             Case{"without the entry point", builtModule(), "vm_no_such_entry",
                  builtModule().string() + ": has no vm_no_such_entry"},
         }) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        const LoadableModule module(kModule, {c.entryPoint}, {c.place});
        EXPECT_FALSE(module.loaded());
        EXPECT_EQ(module.entryPoint<void (*)()>(0), nullptr);
        EXPECT_EQ(module.failure().rfind(c.reason, 0), 0u) << module.failure();
        EXPECT_TRUE(log.contains(std::string("LoadableModule:not loaded:[") + kModule + "] " +
                                 module.failure()))
            << (log.lines().empty() ? "" : log.lines().back());
    }
}

TEST_F(LoadableModuleTest, TheFirstPlaceThatHasTheModuleGivesItsEntryPoints) {
    test::LogCapture log;
    const LoadableModule module(kModule, {kConnectSecretService},
                                {folder_ / kModule, builtModule()});
    EXPECT_TRUE(module.loaded()) << module.failure();
    EXPECT_EQ(module.failure(), "");
    EXPECT_NE(module.entryPoint<ConnectSecretService>(0), nullptr);
    EXPECT_FALSE(log.contains("LoadableModule:"));
}

TEST(LoadableModulePlaces, BesideTheProgramThenTheInstalledLibraryFolderAndNowhereElse) {
    const auto places = LoadableModule::standardPlaces(kModule);
    ASSERT_EQ(places.size(), 2u);
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(places[0], program / kModule);
    EXPECT_TRUE(fs::exists(places[0])) << places[0] << ": the build links the modules here";
    EXPECT_EQ(places[1].string().rfind((program / "..").string(), 0), 0u) << places[1];
    EXPECT_EQ(places[1].parent_path().filename(), "velmorasdr");
    EXPECT_EQ(places[1].filename(), kModule);
}

}  // namespace
}  // namespace vm
