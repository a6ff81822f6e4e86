/*
 * Answers mailProgramAvailable by checking each source in turn and stopping at the first hit: the
 * MAILER and BROWSER variables, the applications folders under the XDG data folders, the
 * mimeapps.list files in the XDG configuration folders, and a fixed list of browser names in PATH.
 * Each folder list puts the user's own folder first, then the shared ones, using the XDG defaults
 * when a variable is unset or empty. Folders or files that cannot be read count as naming nothing.
 */
#include "platform/core/MailPrograms.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMailto = "x-scheme-handler/mailto";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one read the same.
    return value ? value : "";
}

// Keeps empty parts and always returns at least one part. An empty list gives one empty string,
// and "a::b" gives a, an empty string, and b.
std::vector<std::string> split(const std::string& list, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = list.find(separator, start);
        parts.push_back(list.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The folders of an XDG base directory, the user's first: `own` (or `ownDefault` under the home),
// then the list `shared` holds (or `sharedDefault`).
std::vector<fs::path> baseFolders(const char* own, const char* ownDefault, const char* shared,
                                  const char* sharedDefault) {
    const std::string set = variable(own);
    // With HOME unset, the own folder is relative, such as .local/share under the working folder.
    std::vector<fs::path> found{set.empty() ? fs::path(variable("HOME")) / ownDefault
                                            : fs::path(set)};
    const std::string list = variable(shared);
    for (const std::string& folder : split(list.empty() ? sharedDefault : list, ':')) {
        // Empty entries, as from a leading or doubled colon, are skipped.
        if (!folder.empty()) {
            found.emplace_back(folder);
        }
    }
    return found;
}

// A line of an association file ("x-scheme-handler/mailto=mail.desktop;") or of a desktop entry
// ("MimeType=text/plain;x-scheme-handler/mailto;") that names a program for mailto: links.
bool namesMailProgram(const std::string& line) {
    if (line.starts_with(kMailto)) {
        const auto rest = std::string_view(line).substr(kMailto.size());
        // The value must hold something other than '=', ';', space or tab, so
        // "x-scheme-handler/mailto=;" names no program.
        return rest.starts_with('=') && rest.find_first_not_of("=; \t") != std::string_view::npos;
    }
    if (!line.starts_with("MimeType=")) {
        return false;
    }
    // substr(9) skips "MimeType="; a type must match the whole entry, not just a prefix.
    for (const std::string& type : split(line.substr(9), ';')) {
        if (type == kMailto) {
            return true;
        }
    }
    return false;
}

bool fileNamesMailProgram(const fs::path& file) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (namesMailProgram(line)) {
            return true;
        }
    }
    return false;
}

bool applicationsNameMailProgram(const fs::path& applications) {
    std::error_code error;
    // The walk goes into subfolders. Any error stops it and counts as nothing found.
    for (fs::recursive_directory_iterator it(applications, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& file = it->path();
        // defaults.list and any name ending in mimeapps.list are association files. mimeinfo.cache
        // is the index of the desktop entries.
        const bool listed = file.extension() == ".desktop" || file.filename() == "mimeinfo.cache" ||
                            file.filename().string().ends_with("mimeapps.list") ||
                            file.filename() == "defaults.list";
        if (listed && fileNamesMailProgram(file)) {
            return true;
        }
    }
    return false;
}

bool configNamesMailProgram(const fs::path& config) {
    std::error_code error;
    // Only the folder itself is searched, not its subfolders.
    for (fs::directory_iterator it(config, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().ends_with("mimeapps.list") &&
            fileNamesMailProgram(it->path())) {
            return true;
        }
    }
    return false;
}

bool inPath(const std::string& program) {
    for (const std::string& folder : split(variable("PATH"), ':')) {
        // An empty PATH entry stands for the working folder.
        const fs::path file = fs::path(folder.empty() ? "." : folder) / program;
        std::error_code error;
        // A folder can pass the X_OK test, so a program must be executable and also not a folder.
        if (::access(file.c_str(), X_OK) == 0 && !fs::is_directory(file, error)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool mailProgramAvailable() {
    // A set variable counts as a program without any check that it runs.
    if (!variable("MAILER").empty() || !variable("BROWSER").empty()) {
        return true;
    }
    for (const fs::path& folder : baseFolders("XDG_DATA_HOME", ".local/share", "XDG_DATA_DIRS",
                                              "/usr/local/share:/usr/share")) {
        if (applicationsNameMailProgram(folder / "applications")) {
            return true;
        }
    }
    for (const fs::path& folder :
         baseFolders("XDG_CONFIG_HOME", ".config", "XDG_CONFIG_DIRS", "/etc/xdg")) {
        if (configNamesMailProgram(folder)) {
            return true;
        }
    }
    // The browsers xdg-email (through xdg-open) tries by name when nothing else takes the link.
    for (const char* browser :
         {"x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla", "epiphany", "konqueror",
          "chromium", "chromium-browser", "google-chrome", "www-browser", "links2", "elinks",
          "links", "lynx", "w3m"}) {
        if (inPath(browser)) {
            return true;
        }
    }
    return false;
}

}  // namespace vm
