#pragma once
// What the local radio table needs from the application's controller: the radio chooser, which
// opens a radio. The application's controller implements it; tests implement it in a few lines.
// Main thread only.
#include "radio/RadioInstance.h"

#include <memory>

namespace vm {

class LocalRadioTableHost {
public:
    virtual ~LocalRadioTableHost() = default;

    // Selects the radio chooser's entry of this radio's name and opens this radio as a choice in
    // the chooser does (closing the open radio first). False when the chooser has no such entry.
    virtual bool chooseRadio(const std::shared_ptr<RadioInstance>& radio) = 0;
};

}  // namespace vm
