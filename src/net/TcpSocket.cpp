// TcpSocket: creation, destruction, delegate and configuration, disconnecting and closing.
#include "net/TcpSocket.h"

#include "net/FileUrl.h"
#include "net/TcpSocketError.h"
#include "net/TlsEngine.h"

#include <fmt/format.h>

#include <sys/socket.h>
#include <unistd.h>

namespace vm {

// The constructor is private, so `std::make_shared` cannot reach it; `new` is wrapped in a
// `TcpSocketPtr` here instead. The socket's setters call `shared_from_this`, so a socket must
// always be owned this way.
TcpSocketPtr TcpSocket::create(std::weak_ptr<TcpSocketDelegate> delegate,
                               DispatchQueuePtr delegateQueue, DispatchQueuePtr socketQueue) {
    return TcpSocketPtr(
        new TcpSocket(std::move(delegate), std::move(delegateQueue), std::move(socketQueue)));
}

namespace {

// Keeps the caller's queue only when it is not concurrent. A null or concurrent queue is replaced
// by a fresh serial queue named "TcpSocket", because all socket state relies on tasks running one
// at a time.
DispatchQueuePtr serialOrNew(DispatchQueuePtr queue) {
    if (queue && queue->kind() != DispatchQueue::Kind::Concurrent) {
        return queue;
    }
    return DispatchQueue::serial("TcpSocket");
}

}  // namespace

TcpSocket::TcpSocket(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueuePtr delegateQueue,
                     DispatchQueuePtr socketQueue)
    : delegate_(std::move(delegate)),
      delegateQueue_(std::move(delegateQueue)),
      socketQueue_(serialOrNew(std::move(socketQueue))) {
    // The key is the address of this socket's own member, so it is unique to the socket.
    // `onSocketQueue` compares the value read back with `this`, which tells the socket queue apart
    // from any other queue, including another socket's.
    socketQueue_->setSpecific(&isOnSocketQueueOrTargetQueueKey_, this);
}

TcpSocket::~TcpSocket() {
    // Closing goes through `closeWithError` on the socket queue, like every other state change, so
    // it cannot interleave with tasks already running there.
    socketQueue_->sync([this] { closeWithError(std::nullopt); });
    // Cleared after the close so a queue that outlives the socket no longer reports this pointer.
    socketQueue_->setSpecific(&isOnSocketQueueOrTargetQueueKey_, nullptr);
}

bool TcpSocket::onSocketQueue() const {
    return DispatchQueue::getSpecific(&isOnSocketQueueOrTargetQueueKey_) == this;
}

// Running inline when already on the socket queue keeps the effect immediate for code running
// there. A post from there would wait behind the current task.
void TcpSocket::runOrPost(std::function<void()> task) {
    if (onSocketQueue()) {
        task();
    } else {
        socketQueue_->async(std::move(task));
    }
}

void TcpSocket::performBlock(const std::function<void()>& block) { socketQueue_->sync(block); }

void TcpSocket::markSocketQueueTargetQueue(const DispatchQueuePtr& queue) {
    queue->setSpecific(&isOnSocketQueueOrTargetQueueKey_, this);
}

void TcpSocket::unmarkSocketQueueTargetQueue(const DispatchQueuePtr& queue) {
    queue->setSpecific(&isOnSocketQueueOrTargetQueueKey_, nullptr);
}

// Delegate and queues ---------------------------------------------------------------------------

std::shared_ptr<TcpSocketDelegate> TcpSocket::delegate() const {
    // Yields null once the delegate has been destroyed, because the socket holds it only weakly.
    return onQueue([this] { return delegate_.lock(); });
}

DispatchQueuePtr TcpSocket::delegateQueue() const {
    return onQueue([this] { return delegateQueue_; });
}

void TcpSocket::getDelegate(std::shared_ptr<TcpSocketDelegate>* delegate,
                            DispatchQueuePtr* queue) const {
    // Either out pointer may be null; that half is then skipped.
    onQueue([&] {
        if (delegate) *delegate = delegate_.lock();
        if (queue) *queue = delegateQueue_;
    });
}

void TcpSocket::setDelegate(std::weak_ptr<TcpSocketDelegate> delegate) {
    // The task holds the socket strongly, so a posted setter still runs even if the caller drops
    // its last reference first.
    runOrPost([self = shared_from_this(), delegate = std::move(delegate)] {
        self->delegate_ = delegate;
    });
}

void TcpSocket::setDelegateQueue(DispatchQueuePtr queue) {
    runOrPost(
        [self = shared_from_this(), queue = std::move(queue)] { self->delegateQueue_ = queue; });
}

void TcpSocket::setDelegate(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueuePtr queue) {
    runOrPost(
        [self = shared_from_this(), delegate = std::move(delegate), queue = std::move(queue)] {
            self->delegate_ = delegate;
            self->delegateQueue_ = queue;
        });
}

void TcpSocket::synchronouslySetDelegate(std::weak_ptr<TcpSocketDelegate> delegate) {
    // Capturing by reference is fine here because `onQueue` waits for the task to finish before
    // returning.
    onQueue([&] { delegate_ = std::move(delegate); });
}

void TcpSocket::synchronouslySetDelegateQueue(DispatchQueuePtr queue) {
    onQueue([&] { delegateQueue_ = std::move(queue); });
}

void TcpSocket::synchronouslySetDelegate(std::weak_ptr<TcpSocketDelegate> delegate,
                                         DispatchQueuePtr queue) {
    onQueue([&] {
        delegate_ = std::move(delegate);
        delegateQueue_ = std::move(queue);
    });
}

// Configuration ---------------------------------------------------------------------------------

void TcpSocket::setConfigFlag(std::uint16_t flag, bool set) {
    // Setting or clearing one bit leaves the others alone. For example, clearing `kIPv6Disabled`
    // (2) from `config_` 0b0110 ANDs with `~2` and gives 0b0100. The cast is needed because `~`
    // promotes to `int`.
    runOrPost([self = shared_from_this(), flag, set] {
        if (set) {
            self->config_ |= flag;
        } else {
            self->config_ &= static_cast<std::uint16_t>(~flag);
        }
    });
}

bool TcpSocket::isIPv4Enabled() const {
    return onQueue([this] { return (config_ & kIPv4Disabled) == 0; });
}

// Each config bit records the non-default choice. A `config_` of 0 therefore means both families
// enabled, IPv4 preferred, and disconnect when the read stream closes. Each setter passes the
// negation of its argument.
void TcpSocket::setIPv4Enabled(bool enabled) { setConfigFlag(kIPv4Disabled, !enabled); }

bool TcpSocket::isIPv6Enabled() const {
    return onQueue([this] { return (config_ & kIPv6Disabled) == 0; });
}

void TcpSocket::setIPv6Enabled(bool enabled) { setConfigFlag(kIPv6Disabled, !enabled); }

bool TcpSocket::isIPv4PreferredOverIPv6() const {
    return onQueue([this] { return (config_ & kPreferIPv6) == 0; });
}

void TcpSocket::setIPv4PreferredOverIPv6(bool preferred) { setConfigFlag(kPreferIPv6, !preferred); }

double TcpSocket::alternateAddressDelay() const {
    return onQueue([this] { return alternateAddressDelay_; });
}

void TcpSocket::setAlternateAddressDelay(double seconds) {
    runOrPost([self = shared_from_this(), seconds] { self->alternateAddressDelay_ = seconds; });
}

std::shared_ptr<void> TcpSocket::userData() const {
    return onQueue([this] { return userData_; });
}

void TcpSocket::setUserData(std::shared_ptr<void> data) {
    runOrPost([self = shared_from_this(), data = std::move(data)] {
        // Assigns only when the new pointer refers to a different object.
        if (self->userData_ != data) {
            self->userData_ = data;
        }
    });
}

bool TcpSocket::autoDisconnectOnClosedReadStream() const {
    return onQueue([this] { return (config_ & kAllowHalfDuplex) == 0; });
}

void TcpSocket::setAutoDisconnectOnClosedReadStream(bool flag) {
    setConfigFlag(kAllowHalfDuplex, !flag);
}

// Checks before connecting or listening ---------------------------------------------------------

bool TcpSocket::delegateChecks(const char* verb, Error* error) const {
    // A delegate that has already been destroyed counts as no delegate at all.
    if (delegate_.expired()) {
        setError(error, tcpsocket::error(TcpSocketErrorCode::BadConfig,
                                         fmt::format("Attempting to {} without a delegate. Set a "
                                                     "delegate first.",
                                                     verb)));
        return false;
    }
    if (!delegateQueue_) {
        setError(error, tcpsocket::error(TcpSocketErrorCode::BadConfig,
                                         fmt::format("Attempting to {} without a delegate queue. "
                                                     "Set a delegate queue first.",
                                                     verb)));
        return false;
    }
    return true;
}

bool TcpSocket::notStartedCheck(const char* verb, Error* error) const {
    // Refused while `kStarted` is set, whether the socket is connected or listening.
    if (flags_ & kStarted) {
        setError(error, tcpsocket::error(TcpSocketErrorCode::BadConfig,
                                         fmt::format("Attempting to {} while connected or "
                                                     "accepting connections. Disconnect first.",
                                                     verb)));
        return false;
    }
    return true;
}

bool TcpSocket::familiesCheck(Error* error) const {
    // Both families disabled leaves nothing to connect or listen on, so the request fails before
    // any interface is looked at.
    if ((config_ & kIPv4Disabled) && (config_ & kIPv6Disabled)) {
        setError(error, tcpsocket::error(TcpSocketErrorCode::BadConfig,
                                         "Both IPv4 and IPv6 have been disabled. Must enable at "
                                         "least one protocol first."));
        return false;
    }
    return true;
}

bool TcpSocket::interfaceChecks(const SocketAddress& address4, const SocketAddress& address6,
                                Error* error) const {
    const char* message = nullptr;
    // The cases are tested in order, and only the first match is reported. For example, with IPv4
    // disabled and an interface that has only an IPv4 address, `address6` is empty and the second
    // message is chosen.
    if (address4.empty() && address6.empty()) {
        message =
            "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.";
    } else if ((config_ & kIPv4Disabled) && address6.empty()) {
        message = "IPv4 has been disabled and specified interface doesn't support IPv6.";
    } else if ((config_ & kIPv6Disabled) && address4.empty()) {
        message = "IPv6 has been disabled and specified interface doesn't support IPv4.";
    }
    if (message) {
        setError(error, tcpsocket::error(TcpSocketErrorCode::BadParam, message));
        return false;
    }
    return true;
}

DispatchSourcePtr TcpSocket::startTimer(double seconds, std::function<void(TcpSocket&)> onFire) {
    DispatchSourcePtr timer = DispatchSource::makeTimer(socketQueue_);
    // The handler holds the socket weakly: a pending timer never keeps a socket alive, and after
    // the socket is gone firing does nothing.
    timer->setEventHandler([weak = weak_from_this(), onFire = std::move(onFire)] {
        if (auto self = weak.lock()) {
            onFire(*self);
        }
    });
    // No repeat interval is given, so the timer fires once. It counts only from `resume`.
    timer->setTimer(toDuration(Seconds(seconds)), std::nullopt);
    timer->resume();
    return timer;
}

// Disconnecting ---------------------------------------------------------------------------------

void TcpSocket::disconnect() {
    onQueue([this] {
        // Only a started socket is closed, so a second disconnect produces no second
        // `socketDidDisconnect`.
        if (flags_ & kStarted) {
            closeWithError(std::nullopt);
        }
    });
}

void TcpSocket::disconnectAfterReading() {
    // Always posted, never run inline, so this request is ordered after any read or write requests
    // posted before it.
    socketQueue_->async([self = shared_from_this()] {
        if (self->flags_ & kStarted) {
            self->flags_ |= kRefuseNewReadsWrites | kCloseAfterReads;
            self->maybeClose();
            // Runs after `maybeClose`. If that call already closed the socket, `flags_` is 0 and
            // no self-reference is taken, so nothing would be left holding it.
            self->keepWhileClosing(self);
        }
    });
}

void TcpSocket::disconnectAfterWriting() {
    socketQueue_->async([self = shared_from_this()] {
        if (self->flags_ & kStarted) {
            self->flags_ |= kRefuseNewReadsWrites | kCloseAfterWrites;
            self->maybeClose();
            self->keepWhileClosing(self);
        }
    });
}

void TcpSocket::disconnectAfterReadingAndWriting() {
    socketQueue_->async([self = shared_from_this()] {
        if (self->flags_ & kStarted) {
            self->flags_ |= kRefuseNewReadsWrites | kCloseAfterReads | kCloseAfterWrites;
            self->maybeClose();
            self->keepWhileClosing(self);
        }
    });
}

bool TcpSocket::isDisconnected() const {
    return onQueue([this] { return (flags_ & kStarted) == 0; });
}

bool TcpSocket::isConnected() const {
    return onQueue([this] { return (flags_ & kConnected) != 0; });
}

// Only a started socket keeps itself. `closeWithError` lets the reference go.
void TcpSocket::keepWhileClosing(const std::shared_ptr<TcpSocket>& self) {
    if (flags_ & kStarted) {
        closingSelf_ = self;
    }
}

void TcpSocket::maybeClose() {
    // A direction is idle when nothing is queued and nothing is in progress.
    const bool readsIdle = readQueue_.empty() && !currentRead_;
    const bool writesIdle = writeQueue_.empty() && !currentWrite_;
    bool shouldClose = false;
    // With both bits set, both directions must be idle. For example, no reads left but one write
    // still queued means the socket stays open. With only `kCloseAfterWrites`, reads are ignored.
    if (flags_ & kCloseAfterReads) {
        shouldClose = readsIdle && (!(flags_ & kCloseAfterWrites) || writesIdle);
    } else if (flags_ & kCloseAfterWrites) {
        shouldClose = writesIdle;
    }
    if (shouldClose) {
        closeWithError(std::nullopt);
    }
}

// The kernel resets a connection closed with bytes of the peer's still unread, and a reset throws
// away what was written but not yet sent: the commands written last before a close (an unkey, the
// transmit source given back) would be lost. So the end of our stream is queued after what was
// written, and what the peer sent is read and dropped, before the descriptor closes.
void TcpSocket::endStream() {
    // Covers each of the three descriptors that is still open.
    for (const int fd : {socket4FD_, socket6FD_, socketUN_}) {
        if (fd == -1) {
            continue;
        }
        ::shutdown(fd, SHUT_WR);
        char unread[4096];
        // `MSG_DONTWAIT` drains only what the kernel already holds. The loop stops at the peer's
        // end of stream (0) or when nothing is waiting (-1), so it never blocks the socket queue.
        while (::recv(fd, unread, sizeof unread, MSG_DONTWAIT) > 0) {
        }
    }
}

void TcpSocket::closeWithError(std::optional<Error> error) {
    // Timers are ended first so none fires while the state below is being torn down.
    endConnectTimeout();
    endTlsHandshakeTimeout();
    if (currentRead_) {
        endCurrentRead();
    }
    if (currentWrite_) {
        endCurrentWrite();
    }
    // Ending the current transfers before clearing the queues means no queued request is started
    // by the end of the current one.
    readQueue_.clear();
    writeQueue_.clear();
    preBuffer_.reset();
    if (sslContext_) {
        sslContext_->close();
        sslContext_.reset();
    }
    sslPreBuffer_.reset();
    // This clears the TLS read-stream state, so a later connection starts without the last one's
    // error.
    sslErrCode_ = tlsSuccess;

    // No source means the descriptors are not owned by any cancel handler and must be closed here.
    if (!accept4Source_ && !accept6Source_ && !acceptUNSource_ && !readSource_ && !writeSource_) {
        // No source owns a descriptor: these are still connecting (or were never watched).
        // Shutting them down first wakes a blocking connect() that is still waiting on them.
        for (int* fd : {&socket4FD_, &socket6FD_, &socketUN_}) {
            if (*fd != -1) {
                ::shutdown(*fd, SHUT_RDWR);
                ::close(*fd);
                *fd = -1;
            }
        }
    } else {
        // Only a clean close of a connected socket drains and half-closes. A close with an error
        // skips it.
        if (!error && (flags_ & kConnected)) {
            endStream();
        }
        // The sources' cancel handlers close the descriptors.
        for (DispatchSourcePtr* source :
             {&accept4Source_, &accept6Source_, &acceptUNSource_, &readSource_, &writeSource_}) {
            if (*source) {
                (*source)->cancel();
                source->reset();
            }
        }
        // The descriptors now belong to the cancel handlers, so only the numbers are forgotten.
        socket4FD_ = socket6FD_ = socketUN_ = -1;
    }
    // Set only while listening on a Unix-domain socket file. The file is removed so a later listen
    // can bind the same path.
    if (!socketUrl_.empty()) {
        // The socket file this socket listened on.
        ::unlink(fileurl::pathFromFileUrl(socketUrl_).c_str());
        socketUrl_.clear();
    }

    socketFDBytesAvailable_ = 0;
    sslWriteCachedLength_ = 0;
    lastSSLHandshakeError_ = tlsSuccess;
    // Read before `flags_` is reset. The delegate hears of a disconnect only for a socket that was
    // started, so at most once per connect or listen.
    const bool wasStarted = flags_ & kStarted;
    flags_ = 0;
    if (wasStarted) {
        // `notifyDelegate` posts to the delegate queue and does nothing without a live delegate
        // and a queue.
        notifyDelegate([error = std::move(error)](TcpSocketDelegate& d, const TcpSocketPtr& sock) {
            d.socketDidDisconnect(sock, error);
        });
    }
    // Moving the self-reference into an empty posted task drops it only after this call has
    // returned, so `this` stays valid for the rest of the function.
    if (closingSelf_) {
        // Let go after this call has returned: it may be the last hold on the socket.
        socketQueue_->async([keep = std::move(closingSelf_)] {});
    }
}

}  // namespace vm
