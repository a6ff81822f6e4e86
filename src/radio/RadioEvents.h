#pragma once
// What a session tells the program as it happens: the typed events of the session and of its
// objects (platform/core/Event.h). A listener subscribes on the radio it follows and hears that
// session only:
//
//     heard_ = radio->events().sliceCreated.subscribe(handler, DispatchQueue::main());
//
// Each event says where it is told; a listener that gives a queue hears it in a task there.
// The names in quotes are the ones the log lines and the older notes use for them.
#include "platform/core/Event.h"
#include "radio/RadioProfileEvents.h"

#include <memory>

namespace vm {

class DAXAudio;
class Slice;
class TNF;
class Xvtr;

struct RadioEvents {
    // A slice of this client the radio made ("SliceCreated"): on the main queue, 100 ms after
    // its first line, and only while its slot still holds it.
    Event<std::shared_ptr<Slice>> sliceCreated;
    // A slice of this client the radio took away ("SliceDeleted"), on the main queue, after its
    // slot has been emptied.
    Event<std::shared_ptr<Slice>> sliceDeleted;
    // A DAX receive stream made for the session ("AudioStreamCreated"), and one leaving the
    // session's table ("AudioStreamDeleted": the radio took it away, or the program closed it),
    // announced while its id is still filed. A stream the radio took away is told on the main
    // queue; one the program closes, on the closing thread.
    Event<std::shared_ptr<DAXAudio>> daxStreamCreated;
    Event<std::shared_ptr<DAXAudio>> daxStreamDeleted;
    // A transverter line ("xvtrAdded"), also one out of use, once the session's list holds the
    // change, with the line's record; on the main queue.
    Event<std::shared_ptr<Xvtr>> xvtrReported;
    // This client's new notch filter ("com.velmorasoftware.doro.tnf_created"), once listed; on
    // the main queue.
    Event<std::shared_ptr<TNF>> tnfCreated;
    // The GUI clients of a radio that serves several changed
    // ("com.velmorasoftware.doro.available_client_list_changed"); on the session's queue.
    Event<> guiClientsChanged;
    // The radio answered a keep-alive ping ("com.velmorasoftware.doro.remote_radio_vita_pinged");
    // on the session's queue.
    Event<> pingAnswered;
    // The radio answered a profile load or save ("RadioGlobalProfileLoaded" ...
    // "RadioMicProfileSaved"); on the main queue.
    Event<ProfileAnswer> profileAnswered;
    // A profile saved or deleted ("GlobalProfileCreated" ... "MicProfileDeleted"), told on the
    // main queue as the command leaves.
    Event<ProfileChange> profileChanged;
};

}  // namespace vm
