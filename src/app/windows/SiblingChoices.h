#pragma once
// The operator's choices of the preferences that the sibling-application bridge follows. The
// preferences window, whose pages hold the check boxes, implements it; tests implement it in a
// few lines. Called on the main thread only.
namespace vm {

class SiblingChoices {
public:
    virtual ~SiblingChoices() = default;

    // Tune the logger ("tune_trvl"), show its spots ("display_trvl_spots"), send FM as narrow FM
    // for satellites ("zenithor_narrow_fm").
    virtual bool tuneLoggerOn() const = 0;
    virtual bool loggerSpotsOn() const = 0;
    virtual bool narrowFmForSatellite() const = 0;
};

}  // namespace vm
