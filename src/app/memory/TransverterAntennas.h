#pragma once
// The antennas a slice has on the radio's own bands, kept while it works a transverter band and
// put back when it leaves one. A transverter band takes the slice's antennas to the transverter
// port ("xvtr"); on the radio's own bands that port means no receiver and a transmitter driving
// the transverter. So every tune of one of this client's slices is watched, whichever way it
// came (a band button and its stack, a memory, a link, the CAT server, the tuning controls, the
// radio's own report): one from the radio's own range (0.03 to 54 MHz) to beyond it keeps the
// slice's antennas as they were, one from beyond it back into it puts them back, when they are
// still the transverter's. A tune the program sends is seen as it is made, so the antenna
// commands leave with it, ahead of the tune; a tune the radio reports is seen when it arrives.
//
// The antennas are kept in the preferences: those of the slice that was active when it entered
// a transverter band under "lastActiveRXAnt" and "lastActiveTXAnt", those of another slice under
// "lastAlternateRXAnt" and "lastAlternateTXAnt" ("ant1" when none was kept), so that a slice
// still on a transverter band at the next start goes back to them too. A slice that enters while
// another is away on the pair of its role takes the other pair. A slice leaving gets the pair it
// kept on entering, whichever slice is active by then; one that entered in another run goes by
// its role as it leaves.
//
// Tunes come on the thread that makes them (the main thread, the CAT server's queue); the watch
// keeps its state under its own lock and sends through the slices' setters, as the CAT server
// does.
#include "platform/core/Mutex.h"
#include "session/SessionEvents.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace vm {

class ClientSession;
class Slice;

class TransverterAntennas : public std::enable_shared_from_this<TransverterAntennas> {
public:
    // Watches every slice the session lists from now on, until it is dropped. Main thread.
    static std::shared_ptr<TransverterAntennas> create(
        std::shared_ptr<const ClientSession> session);
    ~TransverterAntennas();
    TransverterAntennas(const TransverterAntennas&) = delete;
    TransverterAntennas& operator=(const TransverterAntennas&) = delete;

    // The kept antennas stay in the preferences as they are, "ant1" for one never kept (at the
    // quit, with a radio open).
    static void saveAntennas();

private:
    explicit TransverterAntennas(std::shared_ptr<const ClientSession> session);
    void watch(const std::shared_ptr<Slice>& slice);
    void unwatch(const std::shared_ptr<Slice>& slice);
    void unwatchAll();
    // The slice has moved to `megahertz`: kept or put back when it crossed the edge of the
    // radio's own range.
    void tuned(const std::shared_ptr<Slice>& slice, double megahertz);
    // The slice's antennas kept for its way back, those that are not the transverter's.
    void saveHFAntennas(const Slice& slice);
    // The slice's antennas on the transverter port back on the pair kept for it, each in lower
    // case: an antenna that is not the transverter's, or one for which nothing was kept, stays.
    void restoreHFAntennas(Slice& slice);

    enum Pair { kActive = 0, kAlternate = 1 };
    // The pair of the slice; `entering` takes it for the slice.
    Pair pairFor(const Slice& slice, bool entering);

    struct Watch {
        std::uint64_t token = 0;
        double megahertz = 0;  // where it was last seen
    };
    const std::shared_ptr<const ClientSession> session_;
    SessionSubscription sessionEvents_;
    Mutex mutex_;
    std::map<std::shared_ptr<Slice>, Watch> watches_;
    // The number of the slice away on a transverter band that each pair was kept for in this
    // run; -1 for none.
    std::array<int, 2> keptFor_{-1, -1};
};

}  // namespace vm
