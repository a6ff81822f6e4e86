#pragma once
// The request for a missing slice A or B, which the tuning controls and the logger's tuning make
// before they act on both slices. The session's slice request answers; tests answer in a line.
// Main thread only.
namespace vm {

class SliceRequest {
public:
    virtual ~SliceRequest() = default;

    // Asks the radio for slice A (vfo 0) or B (vfo 1) when the client lacks it: true when it was
    // missing (or no radio is open), false when it exists.
    virtual bool needDoroVFO(int vfo) = 0;
};

}  // namespace vm
