#pragma once
// The panadapters on screen as the logger's tuning and spots reach them: a pan centred on a
// frequency at the logger's request, whether the operator is dragging one, and all drawn anew
// when the logger's spots change. The controller's panadapter views answer; tests answer in a few
// lines. Main thread only.
#include <string>

namespace vm {

class PanViews {
public:
    virtual ~PanViews() = default;

    // Centres the panadapter of that stream id on a frequency; nothing when no pan has the id.
    virtual void centerPan(const std::string& streamId, double mhz) = 0;
    // One of the panadapter views is being dragged.
    virtual bool panadapterDragging() const = 0;
    // The panadapters draw the logger's spots anew.
    virtual void spotsChanged() = 0;
};

}  // namespace vm
