#pragma once
// Reading and storing the declared preferences (PreferenceKeys.h) in the standard defaults. A read
// gives the declared default while nothing is stored under the key; a store writes the declared
// type's stored form (a State as the integer 0 or 1, a Flag as a boolean).
#include "platform/core/PlistValue.h"
#include "prefs/PreferenceKeys.h"

#include <optional>
#include <string>

namespace vm::prefs {

bool read(const Flag& key);
bool read(const State& key);
int read(const Number& key);
std::string read(const Text& key);
// The stored title, or the declared default title ("" for the first item).
std::string read(const Choice& key);
// The stored index, if there is one.
std::optional<long long> read(const Tab& key);
std::optional<PlistData> read(const Bytes& key);

void store(const Flag& key, bool on);
void store(const State& key, bool on);
void store(const Number& key, int value);
void store(const Text& key, std::string text);
void store(const Choice& key, std::string title);
void store(const Tab& key, int index);
void store(const Bytes& key, PlistData bytes);

}  // namespace vm::prefs
