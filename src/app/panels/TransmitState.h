#pragma once
// Whether the station transmits or tunes, as the meters and the activity light read it. The
// radio's own controls keep it from the radio's reports and answer; tests answer in a line. Main
// thread only.
namespace vm {

class TransmitState {
public:
    virtual ~TransmitState() = default;

    // The radio is keyed or about to key.
    virtual bool inTransmit() const = 0;
    // An automatic or a manual tune runs.
    virtual bool tuneInProgress() const = 0;
};

}  // namespace vm
