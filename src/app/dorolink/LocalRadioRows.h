#pragma once
// The local radio table as the network test reads it: the radios of the local network in the
// table's order, and the row chosen in it (-1 without a selection). The local radio table answers;
// tests answer in a few lines. Main thread only.
#include "radio/RadioInstance.h"

#include <memory>
#include <vector>

namespace vm {

class LocalRadioRows {
public:
    virtual ~LocalRadioRows() = default;
    virtual std::vector<std::shared_ptr<RadioInstance>> localRadios() const = 0;
    virtual int selectedLocalRow() const = 0;
};

}  // namespace vm
