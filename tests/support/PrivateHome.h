#pragma once
// A home and XDG folders of the program's own, made empty under the temporary folder and removed
// with the object, so no test or benchmark reads or writes the settings, secrets or documents of
// the person running it.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vm::test {

class PrivateHome {
public:
    PrivateHome() {
        std::string dir = (std::filesystem::temp_directory_path() / "vmtest-XXXXXX").string();
        if (!::mkdtemp(dir.data())) {
            return;
        }
        home_ = dir;
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / ".cache").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ignored;
        if (!home_.empty()) {
            std::filesystem::remove_all(home_, ignored);
        }
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool made() const { return !home_.empty(); }

private:
    std::filesystem::path home_;
};

}  // namespace vm::test
