#pragma once
// The session as this client sees it: the open radio and the state of its connection, this
// client's slices and panadapters, and the panadapter under the heads-up display. The app
// controller keeps it in step with the radio; the rooms read it and ask their questions of it
// (which slice or pan is meant, whether the session is up), so that each answer is given in one
// place. Main thread only.
#include "app/control/PanNames.h"

#include <memory>
#include <string>
#include <vector>

namespace vm {

class Panafall;
class Radio;
class Slice;
struct RadioInstance;
struct Xvtr;

class ClientSession : public PanNames {
public:
    // The radio this client works; none while no radio is open.
    std::shared_ptr<Radio> radio;
    // The open radio's connection state (`Radio::kState...`); 0 while none is open.
    int connectionState = 0;
    // This client's slices in ascending slice number, and its panadapters in order of arrival.
    std::vector<std::shared_ptr<Slice>> slices;
    std::vector<std::shared_ptr<Panafall>> pans;
    // The panadapter the heads-up display sits over; none when no pan is there.
    std::shared_ptr<Panafall> panUnderHud;

    bool isOpen() const { return radio != nullptr; }
    // The open radio's record, as its session holds it now; none without an open radio.
    std::shared_ptr<RadioInstance> record() const;
    // The radio is open and its connection is up, as a client or as the GUI client.
    bool sessionUp() const;
    // The radio is open and this client is bound as its GUI client.
    bool connectedAsGui() const;
    // The open radio was reached through DoroLink.
    bool isRemote() const;

    // --- Slices: by number (0 for A), the first active and the first inactive one, the first
    // that transmits, the last, the nearest to a frequency (MHz); none when there is none.
    std::shared_ptr<Slice> slice(int number) const;
    std::shared_ptr<Slice> activeSlice() const;
    std::shared_ptr<Slice> alternateSlice() const;
    std::shared_ptr<Slice> transmitSlice() const;
    std::shared_ptr<Slice> lastSlice() const;
    std::shared_ptr<Slice> closestSlice(double mhz) const;

    // --- Panadapters: the one that shows a frequency (MHz), the one with a stream id, the one a
    // slice sits in (its "pan"); none when there is none or the id is empty.
    std::shared_ptr<Panafall> panForFrequency(double mhz) const;
    std::shared_ptr<Panafall> panWithStreamId(const std::string& streamId) const;
    std::shared_ptr<Panafall> panOfSlice(const Slice& slice) const;
    int panCount() const { return int(pans.size()); }
    // The band a frequency falls in ("20"), or "X" and the key of the open radio's transverter
    // that covers it; "" outside every band.
    std::string bandForFrequency(double mhz) const;
    // The band of the centre of the panadapter under the heads-up display; "" without an open
    // radio or a panadapter there.
    std::string focusedPanBand() const;
    // A panadapter's band name: "20M", or the name of the open radio's transverter; "" for none
    // or outside every band.
    std::string panNameForPan(const std::shared_ptr<Panafall>& pan) const;
    std::string panNameForFrequency(double mhz) const override;
    std::string xvtrNameForXKey(const std::string& band) const override;
    // Whether the open radio has VOX on; false without one.
    bool voxEnabled() const;
};

// The session's panadapter with a stream id, and with `debug` a line saying whether one matched;
// none (and no line) for an empty id.
std::shared_ptr<Panafall> streamIdToPan(const ClientSession& session, const std::string& streamId,
                                        bool debug);

// The name a transverter is shown by: its own, or "X" and its key when it has none.
std::string xvtrShownName(const Xvtr& xvtr);

}  // namespace vm
