#pragma once
// What the user memories need from outside their window beyond the session's radio and slices:
// callsign and RF power, the band shown for a recalled memory and the alerts' appearance. The
// application's controller implements it; tests in a few lines. Called on the main thread only.
#include "radio/RadioTypes.h"

#include <QPalette>

#include <memory>
#include <optional>
#include <string>

namespace vm {

class UserMemoryHost {
public:
    virtual ~UserMemoryHost() = default;

    virtual Text radioCallsign() const = 0;
    virtual Number rfPowerLevel() const = 0;
    virtual void setRfPowerLevel(Number level) = 0;
    // The panadapter that shows `presentMHz`, if any, is set to the band of `memoryMHz`.
    virtual void showBandOfMemory(double presentMHz, double memoryMHz) = 0;
    virtual std::optional<QPalette> windowAppearance() const = 0;
};

}  // namespace vm
