// Whether the desktop has a mail program for xdg-email, read from a desktop of the test's own:
// its XDG folders, its PATH and its environment.
#include "platform/core/MailPrograms.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vm {
namespace {

namespace fs = std::filesystem;

// Each case builds a fresh desktop under HOME/desk and points the XDG folders, PATH, MAILER and
// BROWSER at it, so only what that case writes can be found.
TEST(MailPrograms, FoundWhereXdgEmailWouldFindOne) {
    const struct {
        const char* name;
        // A relative path under desk; text is its contents, and a null text leaves the file empty.
        const char* file;  // under the desktop's folder; none: an empty desktop
        const char* text;
        const char* variable;  // set to "mutt"
        bool found;
    } cases[] = {
        {"nothing", nullptr, nullptr, nullptr, false},
        {"a desktop entry for mailto", "data/applications/org.mail.Client.desktop",
         "[Desktop Entry]\nName=Mail\nExec=mail %u\nMimeType=text/plain;x-scheme-handler/mailto;\n",
         nullptr, true},
        {"a desktop entry for another scheme", "data/applications/web.desktop",
         "[Desktop Entry]\nMimeType=x-scheme-handler/mailtoo;x-scheme-handler/http;\n", nullptr,
         false},
        {"the applications' cache", "system/applications/mimeinfo.cache",
         "[MIME Cache]\nx-scheme-handler/mailto=mail.desktop;\n", nullptr, true},
        {"an empty association", "system/applications/mimeinfo.cache",
         "[MIME Cache]\nx-scheme-handler/mailto=\n", nullptr, false},
        {"the user's default", "config/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/mailto=mail.desktop\n", nullptr, true},
        {"a desktop's own defaults", "config/lxqt-mimeapps.list",
         "[Added Associations]\nx-scheme-handler/mailto=mail.desktop;\n", nullptr, true},
        {"a browser xdg-email falls back on", "bin/w3m", "#!/bin/sh\n", nullptr, true},
        {"a browser file that does not run", "bin/lynx", nullptr, nullptr, false},
        {"a mail command of the user's", nullptr, nullptr, "MAILER", true},
        {"a browser of the user's", nullptr, nullptr, "BROWSER", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path desk = fs::path(std::getenv("HOME")) / "desk";
        // Files from the previous case are removed first, so no case can be found because of
        // another's file.
        fs::remove_all(desk);
        // All four folders exist in every case, even when empty, so an empty folder alone must not
        // count as a mail program.
        for (const char* folder : {"data/applications", "system/applications", "config", "bin"}) {
            fs::create_directories(desk / folder);
        }
        if (c.file) {
            std::ofstream(desk / c.file) << (c.text ? c.text : "");
            // Only a bin file with contents is made executable; lynx has no text, gets no chmod,
            // and so is expected not to count as a browser.
            if (c.text && std::string(c.file).starts_with("bin/")) {
                ASSERT_EQ(::chmod((desk / c.file).c_str(), 0700), 0);
            }
        }
        // Declared inside the loop, so each case gets its own environment changes.
        test::ScopedEnv env;
        env.set("XDG_DATA_HOME", (desk / "data").c_str());
        env.set("XDG_DATA_DIRS", (desk / "system").c_str());
        env.set("XDG_CONFIG_HOME", (desk / "config").c_str());
        // Data and config folders both point at system, which is where the mimeinfo.cache case
        // puts its file.
        env.set("XDG_CONFIG_DIRS", (desk / "system").c_str());
        // PATH holds only desk/bin, so a browser counts only if a case put it there.
        env.set("PATH", (desk / "bin").c_str());
        env.set("MAILER", nullptr);
        // Both are set to nullptr so a value from the test's own environment cannot make a case
        // true; only the cases that name one set it, to mutt.
        env.set("BROWSER", nullptr);
        if (c.variable) {
            env.set(c.variable, "mutt");
        }
        // The mailtoo and empty association cases expect false: a scheme that merely starts with
        // mailto, or a mailto key with no program, must not count.
        EXPECT_EQ(mailProgramAvailable(), c.found);
    }
}

}  // namespace
}  // namespace vm
