/*
 * Finds the user's home, settings and documents folders, makes folder chains and expands a leading
 * tilde. The home comes from $HOME, then the password database, then "/". The settings folder
 * comes from XDG_CONFIG_HOME or ~/.config, and the documents folder from the last
 * XDG_DOCUMENTS_DIR line of user-dirs.dirs there, else ~/Documents. Tilde expansion routes
 * "~/Documents" through that lookup, so a moved documents folder is followed.
 */
#include "platform/core/Paths.h"

#include "platform/core/AtomicFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace vm::paths {

namespace {

// A value of user-dirs.dirs: a double-quoted "$HOME/..." or absolute path, with \ escapes.
std::optional<std::filesystem::path> userDirValue(const std::string& quoted) {
    // A value without its enclosing double quotes is rejected.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return std::nullopt;
    }
    std::string value;
    // A backslash is dropped and the next character kept, so "a\"b" gives a"b; a backslash just
    // before the closing quote is kept as it is.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size()) {
            ++i;
        }
        value += quoted[i];
    }
    // The prefix test needs "$HOME" alone or followed by "/", so "$HOMEX" does not match;
    // substr(6) skips "$HOME/", and "$HOME/Docs" gives home/Docs.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
        return value.size() > 6 ? homeFolder() / value.substr(6) : homeFolder();
    }
    // An absolute path is taken as is; a relative one is refused and the caller falls back.
    if (!value.empty() && value[0] == '/') {
        return std::filesystem::path(value);
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    // getpwuid_r writes the entry's strings into this buffer; when the lookup fails or finds no
    // entry, the root folder is the answer.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    return xdg && *xdg ? std::filesystem::path(xdg) : homeFolder() / ".config";
}

std::filesystem::path documentsFolder() {
    std::optional<std::filesystem::path> documents;
    // A settings file of a few lines; anything of more than 64 KiB is no such file.
    constexpr std::size_t kMostBytes = 64 * 1024;
    if (const auto text = readWholeFile(configHome() / "user-dirs.dirs", nullptr, kMostBytes)) {
        std::istringstream lines(*text);
        std::string line;
        // Only lines that begin with the key exactly count, so commented or indented lines are
        // skipped; a malformed last setting leaves documents empty and the default is used.
        while (std::getline(lines, line)) {
            constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
            if (line.rfind(kKey, 0) == 0) {
                documents = userDirValue(line.substr(kKey.size()));  // the last setting holds
            }
        }
    }
    return documents ? *documents : homeFolder() / "Documents";
}

bool createFolders(const std::filesystem::path& folder, mode_t mode) {
    std::filesystem::path made;
    // The chain is made one component at a time; mkdir failing, for example on an existing folder,
    // is not an error, and only the final is_directory check decides the result.
    for (const auto& part : folder.lexically_normal()) {
        made /= part;
        if (part.empty() || part == "/" || part == "." || part == "..") {
            continue;
        }
        if (::mkdir(made.c_str(), mode) == 0) {
            ::chmod(made.c_str(), mode);  // the umask may have taken bits away
        }
    }
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

std::string expandTilde(const std::string& path) {
    // "~user" forms and paths without a leading "~/" come back unchanged.
    if (path == "~") {
        return homeFolder().string();
    }
    if (path.rfind("~/", 0) != 0) {
        return path;
    }
    const std::string rest = path.substr(2);
    constexpr std::string_view kDocuments = "Documents";
    // Matches "~/Documents" and "~/Documents/…" but not "~/Documentsx"; "~/Documents/logs" becomes
    // the documents folder plus "/logs".
    if (rest.rfind(kDocuments, 0) == 0 &&
        (rest.size() == kDocuments.size() || rest[kDocuments.size()] == '/')) {
        return documentsFolder().string() + rest.substr(kDocuments.size());
    }
    return (homeFolder() / rest).string();
}

}  // namespace vm::paths
