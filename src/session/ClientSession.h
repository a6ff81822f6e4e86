#pragma once
// The session as this client sees it: the open radio and the state of its connection, this
// client's slices and panadapters, and the panadapter under the heads-up display. It owns their
// life: the session controller opens and closes it and lists what the radio reports, and each
// change is announced to the rooms that subscribed (SessionEvents.h). The rooms read it and ask
// their questions of it (which slice or pan is meant, whether the session is up), so that each
// answer is given in one place. Main thread only; the CAT server reads its snapshot.
#include "platform/core/Mutex.h"
#include "platform/core/Observable.h"
#include "session/PanNames.h"
#include "session/SessionEvents.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vm {

class DAXAudio;
class Panafall;
class Radio;
class Slice;
struct RadioInstance;
class TNF;
class Xvtr;

class ClientSession : public PanNames {
public:
    ClientSession();
    ~ClientSession() override;
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // --- What the session holds.
    // The radio this client works; none while no radio is open.
    const std::shared_ptr<Radio>& radio() const { return radio_; }
    // The open radio's connection state (`Radio::kState...`): 0 until a radio is open, and the
    // last one its session reported once it is closed.
    int connectionState() const { return connectionState_; }
    // This client's slices in ascending slice number, and its panadapters in order of arrival.
    const std::vector<std::shared_ptr<Slice>>& slices() const { return slices_; }
    const std::vector<std::shared_ptr<Panafall>>& pans() const { return pans_; }
    // The panadapter the heads-up display sits over; none when no pan is there.
    const std::shared_ptr<Panafall>& panUnderHud() const { return panUnderHud_; }

    // --- Its life, each change announced to the subscribers.
    SessionSubscription subscribe(SessionHandlers handlers) const;
    // A radio opened: a new session, not yet connected, with no slice or pan. An open session is
    // closed first.
    void open(std::shared_ptr<Radio> radio);
    // The program is about to take its slices, pans and streams from the radio: the rooms hear it
    // leaving. Nothing without an open radio.
    void leave();
    // The session ends: its rooms hear it leaving and closing while the radio still answers, then
    // its slices and pans are let go and they hear it closed. Returns the radio for its connection
    // to be closed; none when none was open.
    std::shared_ptr<Radio> close();
    // The open radio's connection state; the rooms hear it bound when it becomes the GUI client.
    void setConnectionState(int state);
    // A slice of this client, in its place by number; one listed with the same number is
    // replaced (removed first). A slice already active is announced active after it is added.
    void addSlice(const std::shared_ptr<Slice>& slice);
    // The slice with the number leaves the list; returns it, none when none was listed.
    std::shared_ptr<Slice> removeSlice(int number);
    // A panadapter of this client, after the others; an earlier one with the same stream id is
    // removed first.
    void addPan(const std::shared_ptr<Panafall>& pan);
    // The last panadapter listed with the stream id leaves the list; returns it, none when none
    // was listed.
    std::shared_ptr<Panafall> removePan(const std::string& streamId);
    void setPanUnderHud(std::shared_ptr<Panafall> pan) { panUnderHud_ = std::move(pan); }
    // A DAX receive stream of the open radio made, with its channel, or taken away (the session's
    // DAX stream listing tells them).
    void daxStreamAdded(const std::shared_ptr<DAXAudio>& stream);
    void daxStreamRemoved(const std::shared_ptr<DAXAudio>& stream);
    // The open radio's answer to a profile load or save, and its transverter reports (the
    // session's listing of the radio's reports tells them).
    void profileAnswered(const ProfileAnswer& answer);
    void xvtrReported(const std::shared_ptr<Xvtr>& xvtr);
    // The open radio's new notch filter, a change of its GUI clients, its answer to a ping (the
    // session's listing of the radio's reports tells them too).
    void tnfCreated(const std::shared_ptr<TNF>& tnf);
    void guiClientsChanged();
    void pingAnswered();

    // What other threads read of the session (the CAT server's): a copy taken at its last
    // change. Any thread.
    struct Snapshot {
        std::shared_ptr<Radio> radio;
        int connectionState = 0;
        std::vector<std::shared_ptr<Slice>> slices;
        std::vector<std::shared_ptr<Panafall>> pans;
    };
    std::shared_ptr<const Snapshot> snapshot() const;

    bool isOpen() const { return radio_ != nullptr; }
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
    int panCount() const { return int(pans_.size()); }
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

private:
    void watchActive(const std::shared_ptr<Slice>& slice);
    void unwatchActive(Slice& slice);
    // On the main queue: the radio reported the slice active.
    void activeReported(const std::shared_ptr<Slice>& slice);

    // A new snapshot of the session after a change.
    void publish();

    std::shared_ptr<Radio> radio_;
    int connectionState_ = 0;
    std::vector<std::shared_ptr<Slice>> slices_;
    std::vector<std::shared_ptr<Panafall>> pans_;
    std::shared_ptr<Panafall> panUnderHud_;
    std::shared_ptr<SessionEvents> events_ = std::make_shared<SessionEvents>();
    // The watch on each listed slice's "active" key.
    std::map<const Slice*, Observable::Token> activeWatches_;
    mutable Mutex snapshotMutex_;
    std::shared_ptr<const Snapshot> snapshot_ = std::make_shared<Snapshot>();
    // Lets the radio's threads reach the session on the main queue while it lives.
    std::shared_ptr<ClientSession*> alive_ = std::make_shared<ClientSession*>(this);
};

// The session's panadapter with a stream id, and with `debug` a line saying whether one matched;
// none (and no line) for an empty id.
std::shared_ptr<Panafall> streamIdToPan(const ClientSession& session, const std::string& streamId,
                                        bool debug);

// The name a transverter is shown by: its own, or "X" and its key when it has none.
std::string xvtrShownName(const Xvtr& xvtr);

}  // namespace vm
