/*
 * Keeps the settings in a map guarded by mutex_, loaded once by the constructor and written back
 * as a binary property list on a serial queue of their own. Every change goes through set or
 * remove, which queue a save only when none is waiting, so changes made close together share one
 * write. save copies the map under the lock and writes outside it, recording whether it succeeded.
 * Getters copy one value through object and convert between booleans, integers, reals and texts.
 * flush, also run by the destructor, waits for queued saves and reports the last one's outcome.
 */
#include "platform/core/Defaults.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/NumberRange.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistCheck.h"
#include "platform/core/Scanner.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vm {

namespace {

// Spaces and tabs before the number are skipped; nullopt when the scanner finds no integer.
std::optional<long long> parseInteger(const std::string& text) {
    Scanner scanner(text);
    scanner.setCharactersToBeSkipped(CharacterSet::whitespace());
    long long v = 0;
    if (scanner.scanLongLong(&v)) {
        return v;
    }
    return std::nullopt;
}

// A real as an integer: cut towards zero and held within the range of long long; not a number has
// no integer.
std::optional<long long> clampedInteger(double value) {
    // 2^63 is exact as a double while long long's maximum is not, so the test below catches every
    // real too large, e.g. 1e30 gives the maximum; -2^63 itself is still in range.
    constexpr double kTop = 9223372036854775808.0;  // 2^63, the first real above the range
    if (std::isnan(value)) {
        return std::nullopt;
    }
    if (value >= kTop) {
        return std::numeric_limits<long long>::max();
    }
    if (value < -kTop) {
        return std::numeric_limits<long long>::min();
    }
    // The cast cuts towards zero: 3.9 gives 3, -3.9 gives -3.
    return static_cast<long long>(value);
}

std::optional<double> parseReal(const std::string& text) {
    Scanner scanner(text);
    scanner.setCharactersToBeSkipped(CharacterSet::whitespace());
    double v = 0;
    if (scanner.scanDouble(&v)) {
        return v;
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path Defaults::configFolder() { return paths::configHome() / "velmoraSDR"; }

Defaults& Defaults::standard() {
    // The instance is never destroyed, so it stays usable by code running late at exit and its
    // destructor's flush does not run for it.
    static Defaults* defaults = new Defaults(configFolder() / "preferences.plist");
    return *defaults;
}

Defaults::Defaults(std::filesystem::path file)
    : path_(std::move(file)),
      saveQueue_(DispatchQueue::serial("com.velmorasoftware.vmsdr.defaults")) {
    // load runs after every member is built, because it may queue a save on saveQueue_.
    load();
}

// Waits for any queued save, so save never runs on a destroyed object.
Defaults::~Defaults() { flush(); }

void Defaults::load() {
    removeInterruptedWrites(path_);
    std::error_code ec;
    // A missing file, or one whose existence cannot be told, leaves the settings empty and keeps
    // nothing aside.
    if (!std::filesystem::exists(path_, ec)) {
        return;
    }
    std::string reason;
    std::vector<std::string> unreadable;
    std::optional<PlistDict> values;
    Error error;
    if (const auto bytes = readWholeFile(path_, &error, plist::kMaxBytes)) {
        values = plist::parseDictionary(*bytes, &unreadable, &reason);
    } else {
        reason = error.description;
    }
    // Only a file parsed whole, with no unreadable value, is taken as it is.
    if (values && unreadable.empty()) {
        values_ = std::move(*values);
        return;
    }
    // Kept aside under a name of its own, so that neither the next save nor a later bad file
    // overwrites what a person may still recover.
    keptAside_ = renameAside(path_, "unreadable");
    const std::string aside = keptAside_ ? keptAside_->string() : std::string("(not renamed)");
    // Nothing parsed: the settings start empty and no save is queued here, so the renamed file is
    // the only copy until a change is made.
    if (!values) {
        log("Defaults:load:unreadable preferences:[{}] reason:[{}] kept as:[{}]", path_.string(),
            reason, aside);
        return;
    }
    log("Defaults:load:values not read:[{}] preferences:[{}] kept as:[{}]",
        fmt::join(unreadable, ", "), path_.string(), aside);
    // scheduleSave expects mutex_ held; the readable values are written at once to a new file in
    // place of the one renamed aside.
    std::lock_guard lock(mutex_);
    values_ = std::move(*values);
    scheduleSave();  // the values read stay in the file
}

std::optional<std::filesystem::path> Defaults::fileKeptAside() const {
    std::lock_guard lock(mutex_);
    return keptAside_;
}

void Defaults::scheduleSave() {
    // While a save is queued but not started, later changes ride on it, since save reads values_
    // when it runs: three set calls before the queue runs give one write.
    if (savePending_) {
        return;
    }
    savePending_ = true;
    saveQueue_->async([this] { save(); });
}

// On the save queue: the values as they are now, so changes made while an earlier save ran are
// written together.
void Defaults::save() {
    std::string bytes;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock as the copy, so a change made after this point queues a save
        // of its own instead of being lost.
        savePending_ = false;
        bytes = plist::toBinary(PlistValue(values_));
    }
    Error error;
    // Written outside the lock, so getters and setters do not wait on the disk.
    const bool written = writeFileAtomically(path_, bytes, 0600, &error);
    if (!written) {
        log("Defaults:save:failed:[{}] error:[{}]", path_.string(), error.description);
    }
    std::lock_guard lock(mutex_);
    // A success clears an earlier failure.
    lastSaveError_ = written ? std::nullopt : std::optional(error);
}

bool Defaults::flush() {
    // An empty task on the serial queue returns only after every save queued before it has run.
    saveQueue_->sync([] {});
    std::lock_guard lock(mutex_);
    return !lastSaveError_;
}

std::optional<Error> Defaults::lastSaveError() const {
    std::lock_guard lock(mutex_);
    return lastSaveError_;
}

bool Defaults::set(const std::string& key, PlistValue value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
    scheduleSave();
    // The flag tells of the previous save, not the one just queued.
    return !lastSaveError_;
}

bool Defaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Only a key that was present queues a save.
    if (values_.erase(key) > 0) {
        scheduleSave();
    }
    return !lastSaveError_;
}

std::optional<PlistValue> Defaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<bool> Defaults::boolForKey(const std::string& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    // The first matching type wins: true, 1 and 0.5 give true; "YES" gives true, "no" false.
    if (auto b = v->get<bool>()) return *b;
    if (auto i = v->get<std::int64_t>()) return *i != 0;
    if (auto d = v->get<double>()) return *d != 0.0;
    if (auto s = v->get<std::string>()) {
        if (*s == "YES" || *s == "yes" || *s == "true" || *s == "TRUE") return true;
        if (*s == "NO" || *s == "no" || *s == "false" || *s == "FALSE") return false;
        // Another text counts when it reads as an integer: "2" gives true, "0" false, "maybe"
        // nullopt.
        if (auto i = parseInteger(*s)) return *i != 0;
    }
    return std::nullopt;
}

std::optional<long long> Defaults::integerForKey(const std::string& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    if (auto i = v->get<std::int64_t>()) return *i;
    if (auto b = v->get<bool>()) return *b ? 1 : 0;
    // 1e30 gives the maximum of long long, -2.7 gives -2, a NaN nullopt.
    if (auto d = v->get<double>()) return clampedInteger(*d);
    if (auto s = v->get<std::string>()) return parseInteger(*s);
    return std::nullopt;
}

std::optional<int> Defaults::intForKey(const std::string& key) const {
    const std::optional<long long> value = integerForKey(key);
    if (!value) return std::nullopt;
    // 5000000000 gives 2147483647, -5000000000 gives -2147483648.
    return static_cast<int>(std::clamp<long long>(*value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

std::optional<double> Defaults::doubleForKey(const std::string& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    std::optional<double> real;
    if (auto d = v->get<double>()) real = *d;
    if (auto i = v->get<std::int64_t>()) real = static_cast<double>(*i);
    if (auto b = v->get<bool>()) real = *b ? 1.0 : 0.0;
    if (auto s = v->get<std::string>()) real = parseReal(*s);
    // An infinity or a NaN (a real of the file, a text such as "9E400") is no setting's value.
    if (real && !finiteNumber(*real)) {
        log("Defaults:doubleForKey:not a finite number:[{}] value:[{}]", key, *real);
        return std::nullopt;
    }
    return real;
}

std::optional<std::string> Defaults::stringForKey(const std::string& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    if (auto s = v->get<std::string>()) return *s;
    if (auto i = v->get<std::int64_t>()) return std::to_string(*i);
    // Written as "1" or "0", which boolForKey and integerForKey read back as the same value.
    if (auto b = v->get<bool>()) return std::string(*b ? "1" : "0");
    // fmt's default form, the shortest text that reads back as the same double.
    if (auto d = v->get<double>()) return fmt::format("{}", *d);
    return std::nullopt;
}

std::optional<PlistData> Defaults::dataForKey(const std::string& key) const {
    auto v = object(key);
    if (v) {
        if (auto d = v->get<PlistData>()) return *d;
    }
    return std::nullopt;
}

std::optional<PlistArray> Defaults::arrayForKey(const std::string& key) const {
    auto v = object(key);
    if (v) {
        if (auto a = v->get<PlistArray>()) return *a;
    }
    return std::nullopt;
}

PlistDict Defaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    // A copy taken under the lock, so the caller may use it while other threads change the
    // settings.
    return values_;
}

std::optional<PlistDict> Defaults::dictionaryForKey(const std::string& key) const {
    auto v = object(key);
    if (v) {
        if (auto d = v->get<PlistDict>()) return *d;
    }
    return std::nullopt;
}

}  // namespace vm
