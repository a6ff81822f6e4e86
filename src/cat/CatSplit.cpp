#include "cat/CatSplit.h"

#include "cat/CatStation.h"
#include "objects/Slice.h"

#include <mutex>

namespace vm::cat {

namespace {

bool transmits(const std::shared_ptr<Slice>& slice) {
    return slice && slice->sliceTxEnabled().value_or(false);
}

}  // namespace

CatSplit::State CatSplit::read() const {
    const std::lock_guard lock(mutex_);
    const auto a = station_.sliceWithLetter("A");
    const auto b = station_.sliceWithLetter("B");
    const auto made = transmitter_.lock();
    const bool listed = station_.lists(made);
    const bool madeTransmits = listed && transmits(made);
    if (known_ && !confirmed_ && listed) {
        // The slice made the transmitter reads so at once, and the radio's reports of what it
        // did before may still come: it counts as made until the radio shows it the only one of
        // VFOA and VFOB that transmits.
        confirmed_ = madeTransmits && (a == made || !transmits(a)) && (b == made || !transmits(b));
        if (!confirmed_) {
            return {on_ && made, made};
        }
    }
    const auto now = madeTransmits ? made : transmits(a) ? a : transmits(b) ? b : nullptr;
    if (!known_ || now != made) {
        // Moved by someone other than a program: the split is as the radio now has it.
        known_ = true;
        confirmed_ = true;
        on_ = now && now != station_.activeSlice();
        transmitter_ = now;
    }
    return {on_ && now, now};
}

void CatSplit::made(bool on, const std::shared_ptr<Slice>& transmitter) {
    const std::lock_guard lock(mutex_);
    known_ = true;
    confirmed_ = false;
    on_ = on;
    transmitter_ = transmitter;
}

}  // namespace vm::cat
