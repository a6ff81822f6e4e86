// The discovery listener, its table of radios and their ageing.
#include "radio/RadioFactory.h"

#include "platform/core/Log.h"
#include "radio/RadioDiscovery.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vm {

// make_shared needs a public constructor, and the Private tag keeps callers outside the class from
// using it. start runs only after the shared_ptr exists, because weak_from_this() inside start
// would otherwise be empty. When start fails, the only owner is released here.
std::shared_ptr<RadioFactory> RadioFactory::create(std::uint16_t port) {
    auto factory = std::make_shared<RadioFactory>(Private{});
    return factory->start(port) ? factory : nullptr;
}

bool RadioFactory::start(std::uint16_t port) {
    socketQueue_ = DispatchQueue::serial("RadioFactory");
    // The socket is given a weak pointer to the factory as its delegate, so it never keeps the
    // factory alive.
    udpSocket_ = UdpSocket::create(weak_from_this(), DispatchQueue::main(), socketQueue_);
    // Synchronous on the socket's own queue: what is over the budget never leaves it.
    udpSocket_->setReceiveFilter(
        [weak = weak_from_this()](const Bytes& data, const SocketAddress& address, std::any*) {
            // Once the factory is gone, the filter rejects every datagram.
            const auto self = weak.lock();
            return self && self->withinBudget(data, address);
        },
        socketQueue_, false);
    udpSocket_->setPreferIPv4();
    udpSocket_->setIPv6Enabled(false);
    // Several clients on one machine all hear the broadcasts through a shared port.
    udpSocket_->enableBroadcast(true);
    udpSocket_->enableReusePort(true);
    Error error;
    // On a failed bind, the delegate is cleared before closing so that no report reaches a factory
    // that create is about to release.
    if (!udpSocket_->bindToPort(port, &error)) {
        log("Error binding: {}", error.description);
        udpSocket_->setDelegate(std::weak_ptr<UdpSocketDelegate>());
        udpSocket_->close();
        return false;
    }
    // When the port is 0, the socket picks a free port, and it is read back here.
    localPort_ = udpSocket_->localPort();
    udpSocket_->beginReceiving();

    timeoutTimer_ = DispatchSource::makeTimer(DispatchQueue::main());
    timeoutTimer_->setEventHandler([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->radioTimeoutCheck();
        }
    });
    // The first check comes one second after resume and then once a second, with 100 ms of leeway.
    timeoutTimer_->setTimer(std::chrono::seconds(1), std::chrono::seconds(1),
                            std::chrono::milliseconds(100));
    timeoutTimer_->resume();
    log("RadioFactory:Ready");
    return true;
}

// The timer handler and the socket filter hold the factory only weakly, so they can already be
// running when this destructor starts. Cancelling and clearing the delegate here stops them from
// being entered again.
RadioFactory::~RadioFactory() {
    if (timeoutTimer_) {
        timeoutTimer_->cancel();
    }
    if (udpSocket_) {
        udpSocket_->setDelegate(std::weak_ptr<UdpSocketDelegate>());
        udpSocket_->close();
    }
}

// Only the shared pointers are copied under the lock. A later editRecord reassigns the map entry,
// while the snapshot keeps pointing at the record it took.
std::vector<std::shared_ptr<RadioInstance>> RadioFactory::availableRadioInstances() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<RadioInstance>> records;
    records.reserve(discoveredRadios_.size());
    for (const auto& entry : discoveredRadios_) {
        records.push_back(entry.second);
    }
    return records;
}

void RadioFactory::udpSocketDidReceiveData(UdpSocket& /*sock*/, const Bytes& data,
                                           const SocketAddress& address,
                                           const std::any& /*context*/) {
    // A sender with no host text becomes "".
    const std::string sender = sockaddr::hostFromAddress(address).value_or("");
    // Datagrams that yield no record are dropped without a log line.
    auto record = discovery::recordFromDatagram(data, sender);
    if (record) {
        radioFound(std::make_shared<RadioInstance>(std::move(*record)), sender);
    }
}

// Who the announcement says it is, read before the budget: one that names another address than
// the one it came from is no radio's own; the known radios draw from budgets of their own.
bool RadioFactory::withinBudget(const Bytes& data, const SocketAddress& address) {
    const std::string sender = sockaddr::hostFromAddress(address).value_or("");
    const auto announced = discovery::announcedIdentity(data, sender);
    // An announcement whose identity cannot be read skips this check and reaches the budget with
    // none.
    if (announced && announced->radio.address != sender) {
        ++misaddressed_;
        // std::exchange logs the count and resets it to zero, so each line reports only what
        // arrived since the previous one.
        if (misaddressedLog_.due()) {
            log("RadioFactory:announcements from another address than they name ignored:[{}] "
                "last from:[{}] naming:[{}] serial:[{}]",
                std::exchange(misaddressed_, 0), sender, announced->radio.address,
                announced->radio.serial);
        }
        return false;
    }
    if (budget_.take(sender, announced, DispatchClock::now())) {
        return true;
    }
    ++dropped_;
    if (dropLog_.due()) {
        log("RadioFactory:announcements over the budget dropped:[{}] last from:[{}]",
            std::exchange(dropped_, 0), sender);
    }
    return false;
}

void RadioFactory::keepRadios(KeptRadios kept) {
    {
        std::lock_guard lock(mutex_);
        // The guarded identity is taken before kept_ changes, so the comparison below can see
        // whether the guarded radio switched.
        const RadioIdentity before = guarded();
        // A new held radio forgets the senders already logged, so another host announcing the new
        // serial is logged again.
        if (!(kept.held == kept_.held)) {
            otherHostsLogged_.clear();
        }
        kept_ = kept;
        // The ports heard for the previously guarded radio cannot belong to the new one.
        if (!(guarded() == before)) {
            otherPorts_.clear();
            otherPortsLogged_.clear();
        }
    }
    if (socketQueue_) {
        // The budget is the socket queue's: it learns the radios before the next datagram.
        const int heldPort = kept.saved.announcedBy(kept.held) ? kept.savedPort : 0;
        // budget_ is touched only on socketQueue_, so the change is posted there and the radios
        // are captured by value.
        socketQueue_->async(
            [weak = weak_from_this(), radios = std::vector<AnnouncedRadio>{
                                          {kept.held, heldPort}, {kept.saved, kept.savedPort}}] {
                if (const auto self = weak.lock()) {
                    self->budget_.setKnownRadios(radios);
                }
            });
    }
}

const RadioIdentity& RadioFactory::guarded() const {
    // An empty held serial falls back to the saved radio, which may itself be known by name only.
    return kept_.held.serial.empty() ? kept_.saved : kept_.held;
}

int RadioFactory::openedPort() const {
    const RadioIdentity& radio = guarded();
    // The port applies only when the saved identity matches the guarded radio's serial, address
    // and model.
    return !radio.serial.empty() && kept_.saved.announcedBy(radio) ? kept_.savedPort : 0;
}

std::vector<int> RadioFactory::announcedPorts(const RadioIdentity& radio) const {
    std::vector<int> ports;
    // add drops duplicates and keeps first-come order, so the opened port stays first.
    const auto add = [&](int port) {
        if (std::find(ports.begin(), ports.end(), port) == ports.end()) {
            ports.push_back(port);
        }
    };
    const auto now = DispatchClock::now();
    std::lock_guard lock(mutex_);
    const bool guardedRadio = !radio.serial.empty() && radio == guarded();
    if (guardedRadio && openedPort() > 0) {
        add(openedPort());
    }
    // The record's port counts only while that record is still the radio's own announcement, from
    // its address with its model.
    if (const auto found = discoveredRadios_.find(radio.serial);
        found != discoveredRadios_.end() && radio.announcedBy(*found->second)) {
        add(found->second->port.value_or(0));
    }
    if (guardedRadio) {
        // otherPorts_ appends the latest at the back, so walking it in reverse lists the newest
        // first. For example, with opened port 4993, a record at 4993, and others 5000 heard 40 s
        // ago and 5001 heard 2 s ago, the result is {4993, 5001}.
        for (auto it = otherPorts_.rbegin(); it != otherPorts_.rend(); ++it) {
            if (Seconds(now - it->heard).count() <= kSilenceTimeout) {
                add(it->port);
            }
        }
    }
    return ports;
}

bool RadioFactory::editRecord(const std::string& serial, const RadioRecordEdit& edit) {
    std::lock_guard lock(mutex_);
    const auto found = discoveredRadios_.find(serial);
    if (found == discoveredRadios_.end()) {
        return false;
    }
    // The entry is reassigned rather than written through, so pointers handed out earlier still
    // see their old record.
    found->second = editedCopy(*found->second, edit);
    return true;
}

void RadioFactory::radioFound(std::shared_ptr<RadioInstance> record, const std::string& sender) {
    const std::string serial = record->serialNum.value_or("");
    const std::string name = record->name.value_or("");
    if (serial.empty()) {
        log("RadioFactory:radioFound:Radio:name:[{}] is missing serial number!", name);
        return;
    }
    std::shared_ptr<RadioInstance> known;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = discoveredRadios_.find(serial); found != discoveredRadios_.end()) {
            known = found->second;
            // Only lastSeen changes, written into the shared record itself.
            if (known->isEqual(*record)) {
                // The same announcement again: the stored record stays, only its time moves.
                known->lastSeen = DispatchClock::now();
                return;
            }
            if (fromAnotherHost(*known, *record, sender)) {
                return;
            }
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Only a new serial number grows the table, because replacing a record keeps the count.
        if (!known && discoveredRadios_.size() >= kMostRadios) {
            makeRoom();
        }
        // The new record replaces the whole entry, lastSeen included.
        discoveredRadios_[serial] = record;
    }
    if (known) {
        log("RadioFactory:radioFound:Radio updated:[{}] key(s/n):[{}]", name, serial);
    } else {
        log("RadioFactory:radioFound:Radio added:[{}] key(s/n):[{}]", name, serial);
    }
    // listChanged takes mutex_ itself, so it is called after the lock scope has ended.
    listChanged(record);
}

bool RadioFactory::fromAnotherHost(const RadioInstance& known, const RadioInstance& record,
                                   const std::string& sender) {
    const RadioIdentity& radio = guarded();
    // The radio counts as open only when a held radio exists and is marked open. Otherwise the
    // name is compared too.
    const bool open = !kept_.held.serial.empty() && kept_.heldOpen;
    // The open radio may be renamed (its session says so); otherwise the name is part of it.
    const auto itself = [&](const RadioInstance& r) {
        return open ? radio.announcedBy(r) : radio.sameAs(r);
    };
    // false lets the record in. This happens when nothing is guarded, when the serial is another
    // one, or when the stored record is already no longer the guarded radio, in which case later
    // announcements replace it freely.
    if (radio.serial.empty() || textOf(record.serialNum) != radio.serial || !itself(known)) {
        return false;
    }
    const auto now = DispatchClock::now();
    // An empty sender falls back to the address the record itself names.
    const std::string from = sender.empty() ? textOf(record.ipAddress) : sender;
    const int named = record.port.value_or(0);
    const int recorded = known.port.value_or(0);
    // Take opened port 4993. A stored 4993 with a copy naming 5000 keeps 5000 aside and leaves the
    // record. A stored 5000 with one naming 4993 accepts the new record.
    if (const int opened = openedPort(); opened > 0 && itself(record) && named != recorded) {
        if (named == opened) {
            return false;  // the port it was opened at, over one that only copies named
        }
        if (recorded == opened) {
            keepOtherPort(known, named, from, now);  // heard or silent, the record keeps it
            return true;
        }
    }
    // A record without lastSeen counts as heard now.
    const bool heard = Seconds(now - known.lastSeen.value_or(now)).count() <= kSilenceWarning;
    // For example, a radio that is not open and was last seen 7 s ago (over 5) is replaced by
    // whatever announces its serial.
    if (!open && !heard) {
        return false;  // the radio fell silent: what announces its serial number is listed
    }
    if (itself(record)) {
        if (named == recorded) {
            return false;  // the radio's own news
        }
        // Which of the two ports is the radio's shows when one is connected to.
        keepOtherPort(known, named, from, now);
        return true;
    }
    // The set stays small: a sender is logged again only once it has been forgotten.
    if (otherHostsLogged_.size() >= kMostRadios) {
        otherHostsLogged_.clear();
    }
    if (otherHostsLogged_.insert(from).second) {
        log("RadioFactory:radioFound:another host announces serial [{}] from [{}]: name:[{}] "
            "model:[{}] address:[{}]; the radio's record is kept",
            radio.serial, from, textOf(record.name), textOf(record.model),
            textOf(record.ipAddress));
    }
    return true;
}

void RadioFactory::keepOtherPort(const RadioInstance& known, int port, const std::string& from,
                                 DispatchClock::time_point now) {
    // A port heard again moves to the back with the new time, so it stays unique.
    std::erase_if(otherPorts_, [&](const AnnouncedPort& p) { return p.port == port; });
    // At kMostPorts (4), the oldest port leaves. For example, [5000, 5001, 5002, 5003] plus 5004
    // becomes [5001, 5002, 5003, 5004].
    if (otherPorts_.size() >= kMostPorts) {
        otherPorts_.erase(otherPorts_.begin());
    }
    otherPorts_.push_back({port, now});
    if (otherPortsLogged_.size() >= kMostRadios) {
        otherPortsLogged_.clear();
    }
    if (otherPortsLogged_.insert(port).second) {
        log("RadioFactory:radioFound:serial [{}] also announced with port [{}] from [{}]; the "
            "radio's record keeps port [{}]",
            textOf(known.serialNum), port, from, known.port.value_or(0));
    }
}

void RadioFactory::makeRoom() {
    const auto heard = [](const RadioInstance& radio) {
        // A record without lastSeen counts as heard at the clock's epoch, so it is the first one
        // dropped.
        return radio.lastSeen.value_or(DispatchClock::time_point{});
    };
    // The saved radio is the one of its serial number, or, known by name only, the one of its
    // name heard last: a name may be announced by many.
    const std::string savedName = kept_.saved.serial.empty() ? kept_.saved.name : std::string();
    auto saved = discoveredRadios_.end();
    for (auto it = discoveredRadios_.begin(); it != discoveredRadios_.end(); ++it) {
        const RadioInstance& radio = *it->second;
        if (!savedName.empty() && radio.name.value_or("") == savedName &&
            (saved == discoveredRadios_.end() || heard(radio) > heard(*saved->second))) {
            saved = it;
        }
    }
    const auto kept = [&](const std::string& serial) {
        // An empty serial protects nothing, so an empty held or saved serial keeps no entry.
        return !serial.empty() && (serial == kept_.held.serial || serial == kept_.saved.serial);
    };
    auto oldest = discoveredRadios_.end();
    for (auto it = discoveredRadios_.begin(); it != discoveredRadios_.end(); ++it) {
        if (it == saved || kept(it->first)) {
            continue;
        }
        if (oldest == discoveredRadios_.end() || heard(*it->second) < heard(*oldest->second)) {
            oldest = it;
        }
    }
    // When every entry is kept, nothing leaves.
    if (oldest == discoveredRadios_.end()) {
        return;
    }
    log("RadioFactory:radioFound:list full, dropped:[{}] key(s/n):[{}]",
        oldest->second->name.value_or(""), oldest->first);
    discoveredRadios_.erase(oldest);
}

// The post waits until the interval since the last one has passed; changes meanwhile join it, and
// it carries the record changed last (none when that change was a removal).
void RadioFactory::listChanged(std::shared_ptr<RadioInstance> record) {
    DispatchClock::duration wait{};
    {
        std::lock_guard lock(mutex_);
        // Only the last record is carried. A removal's null overwrites a pending record, and a
        // later record overwrites a null.
        changed_ = std::move(record);
        if (postQueued_) {
            // The post already queued will tell this change too.
            return;
        }
        postQueued_ = true;
        // For example, with the last post at 1.00 s and now at 1.10 s, the wait is 150 ms; at 2.00
        // s it is 0. The default lastPost_ makes the first post immediate.
        wait = std::max(DispatchClock::duration{},
                        lastPost_ + kListChangeInterval - DispatchClock::now());
    }
    DispatchQueue::main()->after(wait, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->postListChange();
        }
    });
}

void RadioFactory::postListChange() {
    std::shared_ptr<RadioInstance> record;
    {
        std::lock_guard lock(mutex_);
        // The flag is cleared before telling, so a change made by a listener schedules a fresh
        // post.
        postQueued_ = false;
        lastPost_ = DispatchClock::now();
        // Moving changed_ out leaves it null for the next round.
        record = std::move(changed_);
    }
    // Listeners are told outside the lock, so they may read the list.
    radioListChanged.tell(record);
}

void RadioFactory::radioTimeoutCheck() {
    const auto now = DispatchClock::now();
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = discoveredRadios_.begin(); it != discoveredRadios_.end();) {
            const RadioInstance& record = *it->second;
            // A record without lastSeen gets age 0 and is never aged out.
            const double age = Seconds(now - record.lastSeen.value_or(now)).count();
            const std::string name = record.name.value_or("");
            // The warning repeats on every tick while the age is between 5 and 30 s, about 25
            // lines per silent radio.
            if (age > kSilenceWarning) {
                log("RadioFactory:radioTimeoutCheck:Warning: {} last seen {:0.2f} seconds ago",
                    name, age);
            }
            if (age > kSilenceTimeout) {
                log("RadioFactory:radioTimeoutCheck:Timeout: {} last seen {:0.2f} seconds ago, "
                    "removed "
                    "from discoveredRadios",
                    name, age);
                it = discoveredRadios_.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
    }
    if (removed) {
        // A null record tells listeners that the change was a removal.
        listChanged(nullptr);
    }
}

void RadioFactory::close() {
    {
        std::lock_guard lock(mutex_);
        // The table is emptied without a list change being told.
        discoveredRadios_.clear();
    }
    if (udpSocket_) {
        udpSocket_->close();
        udpSocket_->setDelegate(std::weak_ptr<UdpSocketDelegate>());
    }
    if (timeoutTimer_) {
        timeoutTimer_->cancel();
        // Clearing the pointer makes the destructor skip the cancel.
        timeoutTimer_ = nullptr;
    }
}

}  // namespace vm
