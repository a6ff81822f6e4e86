#pragma once
// Who holds the transmitter among the CAT server's programs, and the transmit source that a PTT
// with a source of its own changed. The station has one, shared by every connection, as a radio
// has one PTT line whatever cable holds it:
// - A program's PTT ("T 1", "T 2", "T 3") makes the transmission that program's when it keys an
//   idle radio, or when the radio already transmits for programs of ours. A transmission the
//   operator keyed (the radio transmitting before any program's PTT) stays the operator's: no
//   program's going ends it.
// - When the last program that holds the transmission goes without the protocol's goodbye
//   (release()), the radio is unkeyed at once, as a PTT line is released when its cable is
//   pulled. A program that says goodbye is not released: its transmission stays the programs'
//   until one of the ends below.
// - "T 2" and "T 3" switch the radio's transmit source to the microphone or DAX for the
//   transmission; the source it had is remembered once and given back once the transmission has
//   ended, whoever ends it: "T 0" from any program, the release above, the operator's unkey (the
//   radio's transmit state set to 0, seen on the main queue) or the end of the session.
// - A source owed back when the radio's connection can no longer carry it (the connection was
//   lost with the transmission) is given back when that radio binds this client again, at the
//   start of the new session, before its profiles load: the radio keeps its source between
//   sessions.
//
// Threads: any. The station's setters are called with no lock held (their observers run where
// the values are stored, and may come back here).
#include "platform/core/Mutex.h"
#include "platform/core/Observable.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace vm {

class CatStation;
class RadioState;

namespace cat {

class CatKeyer : public std::enable_shared_from_this<CatKeyer> {
public:
    // The station owns its keyer and outlives it.
    explicit CatKeyer(CatStation& station);
    ~CatKeyer();
    CatKeyer(const CatKeyer&) = delete;
    CatKeyer& operator=(const CatKeyer&) = delete;

    // A number for each program, to key and release by.
    static unsigned newHolder();

    // The program's PTT: the source to transmit from when it names one (true: DAX), then the
    // radio keyed. Needs an open radio.
    void key(unsigned holder, std::optional<bool> dax);
    // "T 0" from any program: the radio unkeyed and the source given back.
    void unkey();
    // The program has gone without its goodbye: true when it held the transmission alone and the
    // radio was unkeyed.
    bool release(unsigned holder);
    // The program holds the transmission now.
    bool holds(unsigned holder) const;
    // The program leaves the radio (the session's end, a quit): a transmission programs hold is
    // ended and the source given back, or owed to the radio's next session when its connection is
    // gone. True when the radio was unkeyed.
    bool sessionEnding();
    // `radio` has bound this client as its GUI client: a source owed to it is given back.
    void sessionStarted(const std::shared_ptr<RadioState>& radio);

private:
    // Watches the radio's transmit state, so that an unkey from elsewhere gives the source back.
    void watch(const std::shared_ptr<RadioState>& radio);
    void unwatch();
    // The transmission ended somewhere: no program holds it any more, and the source comes back
    // once the key's own command has gone (on the main queue, while the radio is still unkeyed).
    void transmitStateChanged(const std::shared_ptr<RadioState>& radio);
    void giveSourceBack(const char* where);
    // Sets the source a PTT changed back to `before`, if any; owes it to the radio's next session
    // when the station has no radio that answers.
    void restoreSource(std::optional<bool> before, const char* where);

    CatStation& station_;
    mutable Mutex mutex_;
    std::set<unsigned> holders_;
    std::optional<bool> sourceBefore_;
    // The radio whose source a PTT changed (its serial number), and a source owed to it.
    std::string sourceRadio_;
    std::optional<bool> owed_;
    std::string owedRadio_;
    std::weak_ptr<RadioState> watched_;
    std::optional<Observable::Token> watch_;
};

}  // namespace cat
}  // namespace vm
