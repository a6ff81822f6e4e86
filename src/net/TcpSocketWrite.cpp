// TcpSocket: the write queue and the write step.
#include "net/TcpSocket.h"
#include "net/TcpSocketError.h"

#include <sys/socket.h>

#include <cerrno>
#include <limits>

namespace vm {

// Empty data is dropped at once, with no packet and no delegate call. The packet is queued on the
// socket queue, where all write state is touched; a socket that has not started, or already
// refuses reads and writes, drops it without notice.
void TcpSocket::writeData(Bytes data, double timeout, long tag) {
    if (data.empty()) {
        return;
    }
    auto packet =
        std::make_shared<TcpWritePacket>(TcpWritePacket{std::move(data), 0, tag, timeout});
    socketQueue_->async([self = shared_from_this(), packet = std::move(packet)]() mutable {
        if ((self->flags_ & kStarted) && !(self->flags_ & kRefuseNewReadsWrites)) {
            self->writeQueue_.push_back(std::move(packet));
            // Starts this packet only when no write is under way; otherwise it waits its turn in
            // order.
            self->maybeDequeueWrite();
        }
    });
}

// Runs on the socket queue and reports the current write's progress as a fraction, e.g. 300 of
// 1200 bytes gives 0.25. With no write, or with a TLS start marker, it gives NaN and zeroes every
// output asked for. Any of the pointers may be null.
float TcpSocket::progressOfWriteReturningTag(long* tag, std::size_t* done,
                                             std::size_t* total) const {
    return onQueue([&] {
        if (!currentWrite_ || currentWrite_->special) {
            if (tag) *tag = 0;
            if (done) *done = 0;
            if (total) *total = 0;
            return std::numeric_limits<float>::quiet_NaN();
        }
        const std::size_t length = currentWrite_->buffer.size();
        if (tag) *tag = currentWrite_->tag;
        if (done) *done = currentWrite_->bytesDone;
        if (total) *total = length;
        return static_cast<float>(static_cast<double>(currentWrite_->bytesDone) /
                                  static_cast<double>(length));
    });
}

void TcpSocket::maybeDequeueWrite() {
    // One write at a time, and none before the connection is up.
    if (currentWrite_ || !(flags_ & kConnected)) {
        return;
    }
    if (!writeQueue_.empty()) {
        currentWrite_ = std::move(writeQueue_.front());
        writeQueue_.pop_front();
        // A special packet marks where TLS starts: writes stop until the handshake ends, and it
        // gets no timer.
        if (currentWrite_->special) {
            flags_ |= kWriteSideWaitingForTLS;
            maybeStartTLS();
        } else {
            setupTransferTimer(Transfer::write, currentWrite_->timeout);
            doWriteData();
        }
    } else if (flags_ & kCloseAfterWrites) {
        maybeClose();
    }
}

// Writes as much of the current packet as the descriptor takes in one call, and arranges to be
// called again from the write source when the descriptor takes more.
void TcpSocket::doWriteData() {
    if (!currentWrite_ || (flags_ & kWritesPaused)) {
        // Nothing to write: a writable descriptor would keep firing the source.
        if (flags_ & kCanAcceptBytes) {
            suspendWriteSource();
        }
        return;
    }
    if (!(flags_ & kCanAcceptBytes)) {
        resumeWriteSource();  // its next event says the descriptor takes bytes again
        return;
    }
    // While a TLS start is pending no data is written; a write event only moves on a handshake
    // that stopped for the descriptor.
    if (flags_ & kWriteSideWaitingForTLS) {
        if ((flags_ & kReadSideWaitingForTLS) && lastSSLHandshakeError_ == errSSLWouldBlock) {
            continueSSLHandshake();
        }
        // A handshake that had to wait for the descriptor resumed the source again itself;
        // otherwise a writable descriptor would only keep firing it.
        if (flags_ & kCanAcceptBytes) {
            suspendWriteSource();
        }
        return;
    }

    TcpWritePacket& packet = *currentWrite_;
    bool waiting = false;
    std::optional<Error> error;
    const char* remaining = packet.buffer.data() + packet.bytesDone;
    const std::size_t remainingLength = packet.buffer.size() - packet.bytesDone;
    // Both paths share one contract: they return the bytes taken and set a flag for a full
    // descriptor, or an error.
    const std::size_t written = (flags_ & kSecure)
                                    ? writeToTls(remaining, remainingLength, &waiting, &error)
                                    : writeToSocket(remaining, remainingLength, &waiting, &error);
    if (waiting) {
        flags_ &= ~kCanAcceptBytes;
        resumeWriteSource();
    }

    // Bytes taken count even when an error came with them, so a packet finished by this call is
    // still reported as written before the close.
    packet.bytesDone += written;
    if (packet.bytesDone == packet.buffer.size()) {
        completeCurrentWrite();
        if (!error) {
            // The next packet starts on a later pass of the socket queue, not inside this call.
            socketQueue_->async([self = shared_from_this()] { self->maybeDequeueWrite(); });
        }
    } else {
        if (!waiting && !error) {
            // The descriptor took part of the bytes: wait until it takes more.
            flags_ &= ~kCanAcceptBytes;
            resumeWriteSource();
        }
        if (written > 0) {
            notifyDelegate(
                [written, tag = packet.tag](TcpSocketDelegate& d, const TcpSocketPtr& sock) {
                    d.socketDidWritePartialDataOfLength(sock, written, tag);
                });
        }
    }
    if (error) {
        closeWithError(std::move(error));
    }
}

// The one place that hands bytes to the descriptor.
std::size_t TcpSocket::writeToSocket(const char* bytes, std::size_t length, bool* waiting,
                                     std::optional<Error>* error) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE signal.
    // An interrupted call counts as waiting, so the write source retries it.
    const ssize_t result = ::send(connectedFD(), bytes, length, MSG_NOSIGNAL);
    if (result < 0) {
        if (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) {
            *waiting = true;
        } else {
            *error = posixError(errno, "Error in write() function");
        }
        return 0;
    }
    return static_cast<std::size_t>(result);
}

// The delegate gets the tag before the packet and its timer are dropped.
void TcpSocket::completeCurrentWrite() {
    notifyDelegate([tag = currentWrite_->tag](TcpSocketDelegate& d, const TcpSocketPtr& sock) {
        d.socketDidWriteDataWithTag(sock, tag);
    });
    endCurrentWrite();
}

void TcpSocket::endCurrentWrite() {
    // Cancelling the timer keeps a late time-out from acting on a packet that has already
    // finished.
    if (writeTimer_) {
        writeTimer_->cancel();
        writeTimer_.reset();
    }
    currentWrite_.reset();
}

// The flag makes repeated suspends or resumes do nothing, so the source is never suspended twice
// from here.
void TcpSocket::suspendWriteSource() {
    if (!(flags_ & kWriteSourceSuspended) && writeSource_) {
        writeSource_->suspend();
        flags_ |= kWriteSourceSuspended;
    }
}

void TcpSocket::resumeWriteSource() {
    if ((flags_ & kWriteSourceSuspended) && writeSource_) {
        writeSource_->resume();
        flags_ &= ~kWriteSourceSuspended;
    }
}

}  // namespace vm
