// The slices and panadapters the radio reports, listed in the session when they are this
// client's: a report from another radio's session is logged and left alone, a slice reported
// again under its number replaces the older one, a panadapter reported again under its stream id
// the older one. The rooms hear each addition and removal from the session, and the open radio's
// DAX streams made and taken away (SessionDaxStreams), its profile answers and its other reports
// (SessionRadioReports). The slices come as the radio's own events, the pans as notifications.
#include "session/SessionController.h"

#include "display/Panafall.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"
#include "radio/RadioEvents.h"
#include "radio/RadioInstance.h"
#include "session/ClientSession.h"
#include "session/SessionDaxStreams.h"
#include "session/SessionHost.h"
#include "session/SessionRadioReports.h"

namespace vm {

namespace {

std::string radioName(const std::shared_ptr<RadioInstance>& instance) {
    return instance ? instance->name.value_or("") : "";
}

std::string sliceRadioName(const Slice& slice) {
    const auto link = slice.radio();
    return link ? radioName(link->radioRecord()) : "";
}

std::string panRadioName(const Panafall& pan) {
    const auto link = pan.radio();
    return link ? radioName(link->radioRecord()) : "";
}

}  // namespace

// The reports of one session, each delivered on the main queue; radioClosed stops them, and so
// does the next session if nothing closed this one.
void SessionController::listenToRadio(const std::shared_ptr<Radio>& radio) {
    stopListening();
    using Handler = void (SessionController::*)(const Notification&);
    static const std::pair<const char*, Handler> kReports[] = {
        {"PanafallCreated", &SessionController::panafallCreatedNotification},
        {"PanafallDeleted", &SessionController::panafallDeletedNotification},
    };
    for (const auto& [name, handler] : kReports) {
        listening_.push_back(observeOnMain(name, weak_from_this(), handler));
    }
    const auto heard = [weak = weak_from_this()](
                           void (SessionController::*handler)(const std::shared_ptr<Slice>&)) {
        return [weak, handler](const std::shared_ptr<Slice>& slice) {
            if (const auto self = weak.lock()) {
                ((*self).*handler)(slice);
            }
        };
    };
    RadioEvents& events = radio->events();
    slicesHeard_.push_back(events.sliceCreated.subscribe(
        heard(&SessionController::sliceCreatedNotification), DispatchQueue::main()));
    slicesHeard_.push_back(events.sliceDeleted.subscribe(
        heard(&SessionController::sliceDeletedNotification), DispatchQueue::main()));
    daxStreams_ = SessionDaxStreams::create(session_, radio);
    radioReports_ = std::make_unique<SessionRadioReports>(session_, radio);
}

void SessionController::stopListening() {
    for (const auto token : listening_) {
        NotificationCenter::defaultCenter().removeObserver(token);
    }
    listening_.clear();
    slicesHeard_.clear();
    daxStreams_.reset();
    radioReports_.reset();
}

std::string SessionController::ourRadioName() const {
    return session_->radio() ? radioName(session_->radio()->radioInstance()) : "";
}

// --- Slices

// A slice of the open radio's session; `report` names the report in the lines that say why not.
bool SessionController::isOurs(const Slice& slice, const char* report) const {
    const std::string sliceRadio = sliceRadioName(slice);
    const std::string ourRadio = ourRadioName();
    if (sliceRadio.empty() || ourRadio.empty()) {
        log("{}: missing sliceRadioName: {}, ourRadioName:{}", report, sliceRadio, ourRadio);
        return false;
    }
    if (sliceRadio != ourRadio) {
        log("{}: thisSliceNumber:[{}] belongs to radio:[{}] not to selected radio:[{}]", report,
            slice.thisSliceNumber(), sliceRadio, ourRadio);
        return false;
    }
    return true;
}

void SessionController::sliceCreatedNotification(const std::shared_ptr<Slice>& slice) {
    if (!slice) {
        log("sliceCreatedNotification: did not contain an object");
        return;
    }
    if (!isOurs(*slice, "sliceCreatedNotification")) {
        return;
    }
    const int number = slice->thisSliceNumber();
    if (session_->slice(number)) {
        log("sliceCreatedNotification: thisSliceNumber:[{}] replaces an older one", number);
    }
    log("sliceCreatedNotification:Slice:[{} {}] panForSlice:[{}]", number,
        slice->sliceTitle().value_or(""), slice->panForSlice().value_or(""));
    session_->addSlice(slice);
}

void SessionController::sliceDeletedNotification(const std::shared_ptr<Slice>& slice) {
    if (!slice) {
        log("sliceDeletedNotification: did not contain an object");
        return;
    }
    if (!isOurs(*slice, "sliceDeletedNotification")) {
        return;
    }
    const int number = slice->thisSliceNumber();
    if (!session_->slice(number)) {
        log("sliceDeletedNotification: Slice Not Found");
        return;
    }
    log("sliceDeletedNotification: thisSliceNumber:[{}] radio:[{}]", number, ourRadioName());
    session_->removeSlice(number);
}

// --- Panadapters

void SessionController::panafallCreatedNotification(const Notification& notification) {
    if (!notification.object) {
        return;
    }
    const auto pan = std::static_pointer_cast<Panafall>(notification.object);
    if (panRadioName(*pan) != ourRadioName()) {
        log("panafallCreatedNotification:Not for our radio:[{}]", panRadioName(*pan));
        return;
    }
    // The radio's status lines and the reply to the create command both announce a new pan of
    // this client's: the one already listed stays as it is.
    if (session_->panWithStreamId(pan->streamId()) == pan) {
        return;
    }
    if (debug()) {
        log("panafallCreatedNotification:adding panafall streamID:[{}] band:[{}] bandwidth:[{}] "
            "MHz",
            pan->streamId(), pan->band().value_or(""), pan->bandwidth().value_or(0));
    }
    if (const std::shared_ptr<Panafall> old = session_->removePan(pan->streamId())) {
        log("panafallCreatedNotification:removing pre_existing_panfall with streamID:[{}] "
            "band:[{}] bandwidth:[{}] MHz",
            old->streamId(), old->band().value_or(""), old->bandwidth().value_or(0));
    }
    log("panafallCreatedNotification:streamID:[{}] waterfall:[{}] clientHandle:[{}]",
        pan->streamId(), pan->waterfallId().value_or(""), pan->clientHandle().value_or(""));
    session_->addPan(pan);
}

void SessionController::panafallDeletedNotification(const Notification& notification) {
    if (!notification.object) {
        return;
    }
    const auto pan = std::static_pointer_cast<Panafall>(notification.object);
    log("panafallDeletedNotification:streamID:[{}]", pan->streamId());
    // The list lets the pan go first; then the windows that show it do, as they hear it removed.
    if (session_->panWithStreamId(pan->streamId())) {
        if (debug()) {
            log("cancelPanafalKVO:removed Panafall streamId:[{}] from doroPanafalls",
                pan->streamId());
        }
        session_->removePan(pan->streamId());
        return;
    }
    log("cancelPanafalKVO:could not remove Panafall with streamId:[{}] from this clients "
        "doroPanafalls",
        pan->streamId());
    if (const auto host = host_.lock()) {
        host->unlistedPanRemoved(pan);
    }
}

}  // namespace vm
