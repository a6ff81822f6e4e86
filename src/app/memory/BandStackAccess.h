#pragma once
// The band stacks as the band buttons and the radio's controls use them: the stacks of every band,
// their editor, and the active slice entered into its band's stack. The band-stack room owns them
// and implements it; tests implement it in a few lines. Main thread only.
#include <string>

namespace vm {

class BandStacks;

class BandStackAccess {
public:
    virtual ~BandStackAccess() = default;

    virtual BandStacks& bandStackStore() = 0;
    // The band-stack editor opened on a band's stack ("20M").
    virtual void editBandStack(const std::string& band) = 0;
    // The active slice's frequency and mode into the stack of its band, if it is in one.
    virtual void saveActiveInBandStack() = 0;
};

}  // namespace vm
