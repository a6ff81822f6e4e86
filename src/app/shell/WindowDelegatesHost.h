#pragma once
// What the window handling needs from the application's controller: the heads-up title, the
// panadapter view under the heads-up display, the DoroLink radios the chooser lists, and whether
// the application can be seen at all. Main thread only.
#include <memory>
#include <vector>

namespace vm {

class PanAdapterView;
struct RadioInstance;

class WindowDelegatesHost {
public:
    virtual ~WindowDelegatesHost() = default;

    virtual void adjustHudTitle() = 0;
    // The panadapter view the heads-up display was last found over; none.
    virtual PanAdapterView* panViewUnderHud() const = 0;
    // The radios the DoroLink server lists.
    virtual std::vector<std::shared_ptr<RadioInstance>> doroLinkRadios() const = 0;
    // The application became visible (some window of it exposed) or occluded (none).
    virtual void applicationDidChangeOcclusionState(bool visible) = 0;
};

}  // namespace vm
