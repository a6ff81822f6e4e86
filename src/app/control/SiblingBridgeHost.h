#pragma once
// What the sibling-application bridge needs from outside its own state and the client session (the
// open radio and its slices): a missing slice asked for, the panadapters (centred on request, and
// whether one is being dragged), the operator's choices of the preferences, and the panadapters
// redrawn when the logger's spots change. The application's controller implements it; tests
// implement it in a few lines. Called on the main thread only.
#include <chrono>
#include <string>

namespace vm {

class SiblingBridgeHost {
public:
    using Date = std::chrono::system_clock::time_point;

    virtual ~SiblingBridgeHost() = default;

    virtual bool debugEnabled() const = 0;
    // Asks the radio for slice A (0) or B (1) when it is missing.
    virtual bool needDoroVFO(int vfo) = 0;

    // Centres the panadapter of that stream id on a frequency; nothing when no pan has the id.
    virtual void centerPan(const std::string& streamId, double mhz) = 0;
    // One of the panadapter views is being dragged.
    virtual bool panadapterDragging() const = 0;
    // When the operator last tuned.
    virtual Date timeOfLastTuning() const = 0;
    // The panadapters draw the logger's spots anew.
    virtual void spotsChanged() = 0;

    // The operator's choices: tune the logger ("tune_trvl"), show its spots
    // ("display_trvl_spots"), send FM as narrow FM for satellites ("zenithor_narrow_fm").
    virtual bool tuneLoggerOn() const = 0;
    virtual bool loggerSpotsOn() const = 0;
    virtual bool narrowFmForSatellite() const = 0;
};

}  // namespace vm
