#pragma once
// What the transverter editor needs from the application's controller beyond the client session
// (the open radio, its slices and panadapters): the antennas saved before, the window appearance
// of its alert and the debug switch. Tests implement it in a few lines. Called on the main thread
// only.
#include <QPalette>

#include <optional>
#include <string>

namespace vm {

// The antennas the slices used before a transverter took them over.
struct SavedAntennas {
    std::string activeRx, activeTx, alternateRx, alternateTx;
};

class TransverterHost {
public:
    virtual ~TransverterHost() = default;

    virtual bool debugEnabled() const = 0;
    virtual SavedAntennas savedAntennas() const = 0;
    virtual std::optional<QPalette> alertAppearance() const = 0;
};

}  // namespace vm
