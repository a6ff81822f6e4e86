#pragma once
// What the sibling-application bridge needs from outside its own state, the client session (the
// open radio and its slices) and the owners it is handed: the panadapters (centred on request, and
// whether one is being dragged), the operator's choices of the preferences, and the panadapters
// redrawn when the logger's spots change. The application's controller implements it; tests
// implement it in a few lines. Called on the main thread only.
#include <string>

namespace vm {

class SiblingBridgeHost {
public:
    virtual ~SiblingBridgeHost() = default;

    // Centres the panadapter of that stream id on a frequency; nothing when no pan has the id.
    virtual void centerPan(const std::string& streamId, double mhz) = 0;
    // One of the panadapter views is being dragged.
    virtual bool panadapterDragging() const = 0;
    // The panadapters draw the logger's spots anew.
    virtual void spotsChanged() = 0;

    // The operator's choices: tune the logger ("tune_trvl"), show its spots
    // ("display_trvl_spots"), send FM as narrow FM for satellites ("zenithor_narrow_fm").
    virtual bool tuneLoggerOn() const = 0;
    virtual bool loggerSpotsOn() const = 0;
    virtual bool narrowFmForSatellite() const = 0;
};

}  // namespace vm
