/*
 * Keeps secrets as a binary property list of item dictionaries, reading the whole file again on
 * every find and store under mutex_. An item matches a query only when its service, account and
 * generic strings all equal the query's. find returns that item's data, or an empty Bytes when the
 * item has none. add and update share store(), which differ only in whether the match must be
 * absent or present; store() appends or replaces the item and rewrites the whole array atomically
 * with mode 0600.
 */
#include "platform/core/FileSecretStore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/core/PlistCheck.h"
#include "platform/core/PlistValue.h"

#include <algorithm>

namespace vm {

namespace {

const std::string* stringAt(const PlistDict& item, const char* key) {
    // Null when the key is absent or its value is not a string.
    auto it = item.find(key);
    return it == item.end() ? nullptr : it->second.get<std::string>();
}

bool matches(const PlistValue& value, const SecretQuery& query) {
    const auto* item = value.get<PlistDict>();
    if (!item) {
        return false;
    }
    const auto* service = stringAt(*item, "service");
    const auto* account = stringAt(*item, "account");
    const auto* generic = stringAt(*item, "generic");
    // An item that lacks any of the three strings, or holds one as another type, matches no query.
    return service && account && generic && *service == query.service &&
           *account == query.account && *generic == query.generic;
}

// The items of the file; an empty list when there is no file. nullopt when the file exists but
// cannot be read as a list of items.
std::optional<PlistArray> readItems(const std::filesystem::path& path) {
    std::error_code ec;
    // A failing existence check counts as no file.
    if (!std::filesystem::exists(path, ec)) {
        return PlistArray{};
    }
    // Read up to plist::kMaxBytes; a failed read makes the file count as unreadable.
    auto bytes = readWholeFile(path, nullptr, plist::kMaxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    auto root = plist::parse(*bytes);
    if (!root || !root->get<PlistArray>()) {
        return std::nullopt;
    }
    return *root->get<PlistArray>();
}

}  // namespace

FileSecretStore::FileSecretStore(std::filesystem::path file) : path_(std::move(file)) {}

std::filesystem::path FileSecretStore::defaultPath() {
    return Defaults::configFolder() / "secrets.plist";
}

std::optional<Bytes> FileSecretStore::find(const SecretQuery& query) {
    std::lock_guard lock(mutex_);
    auto items = readItems(path_);
    // On an unreadable file, find reports nothing and leaves the file as it is.
    if (!items) {
        return std::nullopt;
    }
    for (const auto& value : *items) {
        if (matches(value, query)) {
            const auto& item = *value.get<PlistDict>();
            auto it = item.find("data");
            const auto* data = it == item.end() ? nullptr : it->second.get<PlistData>();
            return data ? Bytes(data->begin(), data->end()) : Bytes();
        }
    }
    return std::nullopt;
}

int FileSecretStore::add(const SecretQuery& query, const Bytes& data) {
    return store(query, data, false);
}

int FileSecretStore::update(const SecretQuery& query, const Bytes& data) {
    return store(query, data, true);
}

int FileSecretStore::store(const SecretQuery& query, const Bytes& data, bool mustExist) {
    std::lock_guard lock(mutex_);
    auto items = readItems(path_);
    if (!items) {
        // The unreadable file is moved aside before anything is written. If the rename fails,
        // nothing is written, so its content is not overwritten; otherwise the store starts from
        // an empty list.
        const auto aside = renameAside(path_, "unreadable");
        log("FileSecretStore:unreadable secrets:[{}] kept as:[{}]", path_.string(),
            aside ? aside->string() : std::string("(not renamed)"));
        if (!aside) {
            return kSecretWriteFailed;
        }
        items = PlistArray{};
    }
    auto it = std::find_if(items->begin(), items->end(),
                           [&](const PlistValue& v) { return matches(v, query); });
    // update needs an existing match, and add refuses one.
    if (mustExist && it == items->end()) {
        return kSecretItemNotFound;
    }
    if (!mustExist && it != items->end()) {
        return kSecretDuplicateItem;
    }
    // Replacing an item writes a whole new dictionary, so any other keys the old item had are
    // dropped.
    PlistDict item{{"service", query.service},
                   {"account", query.account},
                   {"generic", query.generic},
                   {"data", PlistData(data.begin(), data.end())}};
    if (it == items->end()) {
        items->emplace_back(std::move(item));
    } else {
        *it = std::move(item);
    }
    Error error;
    // The whole array is written again, not just the changed item.
    if (!writeFileAtomically(path_, plist::toBinary(PlistValue(std::move(*items))), 0600, &error)) {
        log("FileSecretStore:write failed:[{}]", error.description);
        return kSecretWriteFailed;
    }
    return kSecretSuccess;
}

}  // namespace vm
