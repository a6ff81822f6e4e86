/*
 * Builds the station's shared keyer and split, each holding a reference back to it, and checks
 * whether a slice is still listed.
 */
#include "cat/CatStation.h"

#include "cat/CatKeyer.h"
#include "cat/CatSplit.h"
#include "objects/Slice.h"

namespace vm {

CatStation::CatStation()
    : keyer_(std::make_shared<cat::CatKeyer>(*this)),
      split_(std::make_unique<cat::CatSplit>(*this)) {}

CatStation::~CatStation() = default;

bool CatStation::lists(const std::shared_ptr<Slice>& slice) const {
    // A slice without a title looks up "", and passes only if that lookup returns this very
    // object.
    return slice && sliceWithLetter(slice->sliceTitle().value_or("")) == slice;
}

}  // namespace vm
