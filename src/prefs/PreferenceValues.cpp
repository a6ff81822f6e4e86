/*
 * Reads and stores each kind of declared key in the standard defaults; a read falls back to the
 * key's byDefault when no value comes back, while Tab and Bytes, having none, return the optional
 * as the defaults give it.
 */
#include "prefs/PreferenceValues.h"

#include "platform/core/Defaults.h"

#include <cstdint>
#include <utility>

namespace vm::prefs {

namespace {

Defaults& defaults() { return Defaults::standard(); }

std::string nameOf(std::string_view name) { return std::string(name); }

}  // namespace

bool read(const Flag& key) {
    return defaults().boolForKey(nameOf(key.name)).value_or(key.byDefault);
}

bool read(const State& key) {
    return defaults().boolForKey(nameOf(key.name)).value_or(key.byDefault);
}

int read(const Number& key) {
    return defaults().intForKey(nameOf(key.name)).value_or(key.byDefault);
}

std::string read(const Text& key) {
    // The default is turned into a std::string as the argument of value_or, so it is built on
    // every call, even when a value is stored.
    return defaults().stringForKey(nameOf(key.name)).value_or(nameOf(key.byDefault));
}

std::string read(const Choice& key) {
    return defaults().stringForKey(nameOf(key.name)).value_or(nameOf(key.byDefault));
}

std::optional<long long> read(const Tab& key) { return defaults().integerForKey(nameOf(key.name)); }

std::optional<PlistData> read(const Bytes& key) { return defaults().dataForKey(nameOf(key.name)); }

void store(const Flag& key, bool on) { defaults().set(nameOf(key.name), PlistValue(on)); }

// Unlike a Flag, the value is written as the integer 1 or 0, while the read above goes through
// boolForKey just as a Flag's does.
void store(const State& key, bool on) {
    defaults().set(nameOf(key.name), PlistValue(std::int64_t{on ? 1 : 0}));
}

void store(const Number& key, int value) {
    defaults().set(nameOf(key.name), PlistValue(std::int64_t{value}));
}

void store(const Text& key, std::string text) {
    defaults().set(nameOf(key.name), PlistValue(std::move(text)));
}

void store(const Choice& key, std::string title) {
    defaults().set(nameOf(key.name), PlistValue(std::move(title)));
}

void store(const Tab& key, int index) {
    defaults().set(nameOf(key.name), PlistValue(std::int64_t{index}));
}

void store(const Bytes& key, PlistData bytes) {
    defaults().set(nameOf(key.name), PlistValue(std::move(bytes)));
}

}  // namespace vm::prefs
