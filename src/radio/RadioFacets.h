#pragma once
// One facet of a session (or its state, or its events), held as the session holds it, for a file
// that uses that facet only: it includes this header and the facet's, not Radio.h.
//
//     if (const auto mixer = facetOf<RadioInterlockAtuCommands>(session_->radio())) {
//         mixer->setMasterSpeakerAfGain(volume);
//     }
//
// None without a radio. `Facet` is one of the Radio's facets, RadioState or RadioEvents.
#include <memory>

namespace vm {

class Radio;

template <class Facet>
std::shared_ptr<Facet> facetOf(const std::shared_ptr<Radio>& radio);

}  // namespace vm
