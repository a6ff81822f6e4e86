#pragma once
// What the radio's profile commands tell the program: the radio's answer to a profile load or
// save, and a profile the program saved under a new or a known name, or deleted.
#include "radio/ProfileKind.h"

#include <string>

namespace vm {

// The open radio's answer to a profile load or save: which profile, whether it was a save, and
// the radio's result (0: done; any other number: refused).
struct ProfileAnswer {
    using Kind = ProfileKind;
    Kind kind = Kind::global;
    bool saved = false;
    int result = 0;
};

// A profile saved or deleted, told as the command leaves (before the radio answers): saved under
// a name the radio's list did not hold (`created`) or did (`updated`), or deleted. The name is
// the one the command carries (a save drops the modified mark).
struct ProfileChange {
    enum class What { created, updated, deleted };
    ProfileKind kind = ProfileKind::global;
    What what = What::created;
    std::string name;
};

}  // namespace vm
