#pragma once
// What the DoroControl knob drives in other parts of the program: a slice tuned by a number of
// hertz as the tuning steps of the display tune it, the heads-up title that shows the knob's
// lamps, and the window brought to the front by a press. The application's controller passes
// these on to their rooms; tests implement it in a few lines. Called on the main thread only.
#include <memory>

namespace vm {

class Slice;

class DoroControlHost {
public:
    virtual ~DoroControlHost() = default;

    // A slice moved by a number of hertz as a tuning step of the display moves it.
    virtual void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) = 0;
    // The heads-up title again, with the knob's lamps.
    virtual void adjustHudTitle() = 0;
    // The application in front, with the window of the panadapter that shows the active slice.
    virtual void bringUsFront() = 0;
};

}  // namespace vm
