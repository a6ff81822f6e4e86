// TcpSocket: the read queue, the read step and end of stream.
#include "net/TcpSocket.h"
#include "net/TcpSocketError.h"
#include "net/TlsEngine.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace vm {

// Requests --------------------------------------------------------------------------------------

void TcpSocket::readDataWithTimeout(double timeout, long tag) {
    // A read of whatever is available: no buffer, and a readLength and maxLength of 0, so the
    // packet ends with the first bytes that arrive.
    readDataWithTimeout(timeout, nullptr, 0, 0, tag);
}

void TcpSocket::readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer,
                                    std::size_t offset, long tag) {
    readDataWithTimeout(timeout, std::move(buffer), offset, 0, tag);
}

void TcpSocket::readDataWithTimeout(double timeout, std::shared_ptr<Bytes> buffer,
                                    std::size_t offset, std::size_t maxLength, long tag) {
    // An offset past the end of the caller's buffer drops the request silently: nothing is queued
    // and the delegate hears nothing.
    if (buffer && offset > buffer->size()) {
        return;
    }
    queueRead(std::make_shared<TcpReadPacket>(std::move(buffer), offset, maxLength, timeout, 0,
                                              Bytes(), tag));
}

void TcpSocket::readDataToLength(std::size_t length, double timeout, long tag) {
    readDataToLength(length, timeout, nullptr, 0, tag);
}

void TcpSocket::readDataToLength(std::size_t length, double timeout, std::shared_ptr<Bytes> buffer,
                                 std::size_t offset, long tag) {
    // A zero length is refused rather than queued, because a readLength of 0 is how a packet marks
    // a read of whatever is available.
    if (length == 0 || (buffer && offset > buffer->size())) {
        return;
    }
    queueRead(std::make_shared<TcpReadPacket>(std::move(buffer), offset, 0, timeout, length,
                                              Bytes(), tag));
}

void TcpSocket::readDataToData(Bytes terminator, double timeout, long tag) {
    readDataToData(std::move(terminator), timeout, nullptr, 0, 0, tag);
}

void TcpSocket::readDataToData(Bytes terminator, double timeout, std::shared_ptr<Bytes> buffer,
                               std::size_t offset, long tag) {
    readDataToData(std::move(terminator), timeout, std::move(buffer), offset, 0, tag);
}

void TcpSocket::readDataToData(Bytes terminator, double timeout, std::size_t maxLength, long tag) {
    readDataToData(std::move(terminator), timeout, nullptr, 0, maxLength, tag);
}

void TcpSocket::readDataToData(Bytes terminator, double timeout, std::shared_ptr<Bytes> buffer,
                               std::size_t offset, std::size_t maxLength, long tag) {
    // A terminator that is empty, or longer than maxLength, could never be matched, so the request
    // is dropped.
    if (terminator.empty() || (buffer && offset > buffer->size()) ||
        (maxLength > 0 && maxLength < terminator.size())) {
        return;
    }
    if (maxLength == 0) {
        // A terminator read is always bounded: with no limit given it takes kTerminatorReadLimit,
        // raised to the terminator's size if that is longer so that a match stays possible.
        maxLength = std::max(kTerminatorReadLimit, terminator.size());
    }
    queueRead(std::make_shared<TcpReadPacket>(std::move(buffer), offset, maxLength, timeout, 0,
                                              std::move(terminator), tag));
}

void TcpSocket::queueRead(std::shared_ptr<TcpReadPacket> packet) {
    // Runs on the socket queue, which owns readQueue_; the captured shared pointer keeps the
    // socket alive until the task runs.
    socketQueue_->async([self = shared_from_this(), packet = std::move(packet)]() mutable {
        // Before start, or once new reads are refused, the packet is dropped without any delegate
        // call.
        if ((self->flags_ & kStarted) && !(self->flags_ & kRefuseNewReadsWrites)) {
            self->readQueue_.push_back(std::move(packet));
            // Starts the packet at once only if no other read is current; otherwise it waits its
            // turn in order.
            self->maybeDequeueRead();
        }
    });
}

float TcpSocket::progressOfReadReturningTag(long* tag, std::size_t* done,
                                            std::size_t* total) const {
    return onQueue([&] {
        // With no read in progress, or with a TLS-upgrade marker at the front, there is no
        // progress to give: every output is zeroed and NaN is returned.
        if (!currentRead_ || currentRead_->special) {
            if (tag) *tag = 0;
            if (done) *done = 0;
            if (total) *total = 0;
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (tag) *tag = currentRead_->tag;
        if (done) *done = currentRead_->bytesDone;
        if (total) *total = currentRead_->readLength;
        // Reads without a fixed length report 1.0 whatever they hold; a fixed read of 100 bytes
        // with 25 done reports 0.25.
        if (currentRead_->readLength == 0) {
            return 1.0f;
        }
        return static_cast<float>(static_cast<double>(currentRead_->bytesDone) /
                                  static_cast<double>(currentRead_->readLength));
    });
}

// The queue -------------------------------------------------------------------------------------

void TcpSocket::maybeDequeueRead() {
    // One read at a time, and none before the connection exists; queued packets wait for a later
    // call.
    if (currentRead_ || !(flags_ & kConnected)) {
        return;
    }
    if (!readQueue_.empty()) {
        currentRead_ = std::move(readQueue_.front());
        readQueue_.pop_front();
        // A special packet marks the read side as waiting for the TLS upgrade instead of reading;
        // maybeStartTLS takes it from there.
        if (currentRead_->special) {
            flags_ |= kReadSideWaitingForTLS;
            maybeStartTLS();
        } else {
            setupTransferTimer(Transfer::read, currentRead_->timeout);
            doReadData();
        }
    } else if (flags_ & kCloseAfterReads) {
        maybeClose();
    } else if (flags_ & kSecure) {
        // Idle and secure: bytes the engine already holds are decrypted into preBuffer_, and the
        // source is re-armed only if nothing decrypted is left waiting for a read.
        flushSSLBuffers();
        if (preBuffer_.availableBytes() == 0) {
            resumeReadSource();
        }
    }
}

// The read step ---------------------------------------------------------------------------------

void TcpSocket::doReadData() {
    if (!currentRead_ || (flags_ & kReadsPaused)) {
        // Nothing wants the bytes: decrypt what is there (noticing a close alert), then stop the
        // source firing about them until a read comes.
        flushSSLBuffers();
        // With no read to take the bytes the source would keep firing, so it is suspended; with
        // none pending on the descriptor it is left alone.
        if (socketFDBytesAvailable_ > 0) {
            suspendReadSource();
        }
        return;
    }
    const bool secure = (flags_ & kSecure) != 0;
    // The estimate adds bytes still inside the TLS engine to those the descriptor reported.
    const std::size_t estimatedBytesAvailable =
        socketFDBytesAvailable_ + (secure ? tlsBytesAvailable() : 0);
    // Nothing on the descriptor, in the engine or read ahead: wait for the source to report more.
    if (estimatedBytesAvailable == 0 && preBuffer_.availableBytes() == 0) {
        resumeReadSource();
        return;
    }
    if (flags_ & kReadSideWaitingForTLS) {
        // The bytes are the peer's handshake: they wait until the write side reaches the upgrade.
        if ((flags_ & kWriteSideWaitingForTLS) && lastSSLHandshakeError_ == errSSLWouldBlock) {
            continueSSLHandshake();
        } else {
            suspendReadSource();
        }
        return;
    }

    // completeCurrentRead resets currentRead_, so this copy keeps `packet` valid for the rest of
    // the method.
    const std::shared_ptr<TcpReadPacket> current = currentRead_;  // outlives its completion here
    TcpReadPacket& packet = *current;
    bool done = false;
    std::optional<Error> error;
    // After an end of stream the descriptor is skipped and only read-ahead bytes can serve the
    // read.
    bool endOfStream = (flags_ & kReadEOF) != 0;
    bool waiting = false;
    std::size_t totalBytesReadForCurrentRead = 0;

    // A terminator read that reaches maxLength without finding its terminator fails; with
    // maxLength 4096 and 4096 bytes but no match, the error is ReadMaxedOut.
    const auto checkMaxedOut = [&] {
        if (!done && packet.maxLength > 0 && packet.bytesDone >= packet.maxLength) {
            error = tcpsocket::error(TcpSocketErrorCode::ReadMaxedOut);
        }
    };
    const auto moveFromPreBuffer = [&](std::size_t count) {
        packet.ensureCapacityForAdditionalDataOfLength(count);
        std::memcpy(packet.writePosition(), preBuffer_.readBuffer(), count);
        preBuffer_.didRead(count);
        packet.bytesDone += count;
        totalBytesReadForCurrentRead += count;
    };

    // Bytes read ahead earlier serve this read first.
    if (preBuffer_.availableBytes() > 0) {
        std::size_t count = 0;
        // A terminator read takes bytes up to and including the terminator, setting done when it
        // finds it; other reads take as much as the packet allows.
        if (packet.isTermRead()) {
            count = packet.readLengthForTermWithPreBuffer(preBuffer_, &done);
        } else {
            count = packet.readLengthForNonTermWithHint(preBuffer_.availableBytes());
        }
        moveFromPreBuffer(count);
        // Fixed reads finish at their exact length, reads of what is available once maxLength is
        // filled, and terminator reads are checked against their limit.
        if (packet.readLength > 0) {
            done = packet.bytesDone == packet.readLength;
        } else if (packet.isTermRead()) {
            checkMaxedOut();
        } else {
            done = packet.maxLength > 0 && packet.bytesDone == packet.maxLength;
        }
    }

    // Then the descriptor.
    if (!done && !error && !endOfStream && estimatedBytesAvailable > 0) {
        bool readIntoPreBuffer = false;
        std::size_t bytesToRead = 0;
        if (secure) {
            // Decrypt in large steps to limit the number of calls.
            const std::size_t defaultLength = estimatedBytesAvailable > kTlsReadLength
                                                  ? estimatedBytesAvailable + kTlsReadLength / 2
                                                  : kTlsReadLength;
            // The packet decides whether to read straight into its buffer or into preBuffer_, for
            // example when its own room would not fit the step.
            bytesToRead = packet.optimalReadLengthWithDefault(defaultLength, &readIntoPreBuffer);
        } else if (packet.isTermRead()) {
            bytesToRead =
                packet.readLengthForTermWithHint(estimatedBytesAvailable, &readIntoPreBuffer);
        } else {
            bytesToRead = packet.readLengthForNonTermWithHint(estimatedBytesAvailable);
        }
        char* target = nullptr;
        if (readIntoPreBuffer) {
            preBuffer_.ensureCapacityForWrite(bytesToRead);
            target = preBuffer_.writeBuffer();
        } else {
            packet.ensureCapacityForAdditionalDataOfLength(bytesToRead);
            target = packet.writePosition();
        }
        // Both readers report a would-block wait, an end of stream or an error through the
        // out-parameters rather than in their return value.
        const std::size_t bytesRead =
            secure ? readFromTls(target, bytesToRead, &waiting, &endOfStream, &error)
                   : readFromSocket(target, bytesToRead, &waiting, &endOfStream, &error);

        if (bytesRead > 0) {
            if (readIntoPreBuffer) {
                preBuffer_.didWrite(bytesRead);
            }
            if (packet.readLength > 0) {
                packet.bytesDone += bytesRead;
                totalBytesReadForCurrentRead += bytesRead;
                done = packet.bytesDone == packet.readLength;
            } else if (packet.isTermRead()) {
                // Bytes landed in preBuffer_; only those up to the terminator move into the
                // packet, and the rest stay read ahead.
                if (readIntoPreBuffer) {
                    moveFromPreBuffer(packet.readLengthForTermWithPreBuffer(preBuffer_, &done));
                } else {
                    // Counts the bytes past the terminator, negative when none was found: 10 bytes
                    // read with the terminator ending at the 7th give 3, so 7 are kept and 3 are
                    // moved into preBuffer_.
                    const long overflow = packet.searchForTermAfterPreBuffering(bytesRead);
                    std::size_t kept = bytesRead;
                    if (overflow >= 0) {
                        // The bytes after the terminator belong to later reads.
                        const auto extra = static_cast<std::size_t>(overflow);
                        kept = bytesRead - extra;
                        preBuffer_.ensureCapacityForWrite(extra);
                        std::memcpy(preBuffer_.writeBuffer(), packet.writePosition() + kept, extra);
                        preBuffer_.didWrite(extra);
                        done = true;
                    }
                    packet.bytesDone += kept;
                    totalBytesReadForCurrentRead += kept;
                }
                checkMaxedOut();
            } else if (readIntoPreBuffer) {
                moveFromPreBuffer(bytesRead);
                done = true;
            } else {
                packet.bytesDone += bytesRead;
                totalBytesReadForCurrentRead += bytesRead;
                done = true;
            }
        }
    }

    // A read of what is available is done as soon as it has anything.
    if (!done && packet.readLength == 0 && !packet.isTermRead() &&
        totalBytesReadForCurrentRead > 0) {
        done = true;
    }

    if (done) {
        completeCurrentRead();
        // After an end of stream the next read starts only if read-ahead bytes remain to serve it.
        if (!error && (!endOfStream || preBuffer_.availableBytes() > 0)) {
            maybeDequeueRead();
        }
    } else if (totalBytesReadForCurrentRead > 0) {
        // Partial progress counts only this step's bytes, not the read's total.
        notifyDelegate([length = totalBytesReadForCurrentRead, tag = packet.tag](
                           TcpSocketDelegate& d, const TcpSocketPtr& sock) {
            d.socketDidReadPartialDataOfLength(sock, length, tag);
        });
    }

    // An error closes at once; an end of stream goes to doReadEOF; otherwise a would-block re-arms
    // the source.
    if (error) {
        closeWithError(std::move(error));
    } else if (endOfStream) {
        doReadEOF();
    } else if (waiting) {
        resumeReadSource();
    }
}

// The one place that takes bytes from the descriptor.
std::size_t TcpSocket::readFromSocket(char* target, std::size_t length, bool* waiting,
                                      bool* endOfStream, std::optional<Error>* error) {
    const ssize_t result = ::read(connectedFD(), target, length);
    if (result < 0) {
        // EINTR is treated like a would-block: the source is re-armed and the read is tried again
        // on its next event.
        if (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) {
            *waiting = true;
        } else {
            *error = posixError(errno, "Error in read() function");
        }
        socketFDBytesAvailable_ = 0;
        return 0;
    }
    if (result == 0) {
        *endOfStream = true;
        socketFDBytesAvailable_ = 0;
        return 0;
    }
    const auto bytesRead = static_cast<std::size_t>(result);
    // A short read means the descriptor is drained; a full read subtracts from the estimate, so
    // asking 60 of an estimated 100 and getting 60 leaves 40.
    if (bytesRead < length) {
        socketFDBytesAvailable_ = 0;
    } else {
        socketFDBytesAvailable_ -= std::min(bytesRead, socketFDBytesAvailable_);
    }
    // With nothing left expected, the caller re-arms the source to hear of more.
    if (socketFDBytesAvailable_ == 0) {
        *waiting = true;
    }
    return bytesRead;
}

void TcpSocket::doReadEOF() {
    flags_ |= kReadEOF;
    // Flushing first notices a close alert and moves decrypted bytes into preBuffer_ before the
    // choices below.
    flushSSLBuffers();
    bool shouldDisconnect = false;
    // A half-done handshake on either side can never finish once the stream has ended.
    if (flags_ & (kReadSideWaitingForTLS | kWriteSideWaitingForTLS)) {
        // A handshake can no longer complete.
        closeWithError(tcpsocket::tlsError(errSSLClosedAbort,
                                           "The connection ended before the "
                                           "TLS handshake completed"));
        return;
    }
    if (flags_ & kReadStreamClosed) {
        // Already reported: the socket stays open for writing.
    } else if (preBuffer_.availableBytes() > 0) {
        // Bytes read ahead can still be read; the close comes once they are consumed.
    } else if (config_ & kAllowHalfDuplex) {
        // Half-duplex is kept only if a zero-timeout poll finds the descriptor still writable;
        // otherwise the socket disconnects.
        pollfd pfd{connectedFD(), POLLOUT, 0};
        if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLOUT)) {
            flags_ |= kReadStreamClosed;
            notifyDelegate([](TcpSocketDelegate& d, const TcpSocketPtr& sock) {
                d.socketDidCloseReadStream(sock);
            });
        } else {
            shouldDisconnect = true;
        }
    } else {
        shouldDisconnect = true;
    }
    if (shouldDisconnect) {
        // Without an engine error, the end is graceful only if a close alert arrived before it.
        if ((flags_ & kSecure) && sslErrCode_ == tlsSuccess) {
            // The end was seen on the descriptor rather than by the engine: whether the session
            // ended with a close alert decides, as it does when the engine sees it.
            sslErrCode_ =
                sslContext_->receivedCloseAlert() ? errSSLClosedGraceful : errSSLClosedAbort;
        }
        // A graceful TLS end, like a plain one, closes with Closed; any other engine code becomes
        // a TLS error.
        if (sslErrCode_ != tlsSuccess && sslErrCode_ != errSSLClosedGraceful) {
            closeWithError(tlsErrorFromEngine(sslErrCode_));
        } else {
            closeWithError(tcpsocket::error(TcpSocketErrorCode::Closed));
        }
    } else {
        // The end stays readable on the descriptor; suspending stops the source firing about it
        // again.
        suspendReadSource();
    }
}

void TcpSocket::completeCurrentRead() {
    // The local copy keeps the packet, and with it the storage that `result` views, alive until
    // the delegate has returned.
    std::shared_ptr<TcpReadPacket> packet = currentRead_;
    const std::string_view result = packet->finish();
    notifyDelegate([packet, result](TcpSocketDelegate& d, const TcpSocketPtr& sock) {
        d.socketDidReadData(sock, result, packet->tag);
    });
    // Clears currentRead_ and cancels its timer after the completion is queued, so a later
    // maybeDequeueRead can start the next packet.
    endCurrentRead();
}

void TcpSocket::endCurrentRead() {
    if (readTimer_) {
        readTimer_->cancel();
        readTimer_.reset();
    }
    currentRead_.reset();
}

// Source suspension -----------------------------------------------------------------------------

void TcpSocket::suspendReadSource() {
    // kReadSourceSuspended makes repeated calls no-ops, so each suspend is paired with exactly one
    // resume.
    if (!(flags_ & kReadSourceSuspended) && readSource_) {
        readSource_->suspend();
        flags_ |= kReadSourceSuspended;
    }
}

void TcpSocket::resumeReadSource() {
    if ((flags_ & kReadSourceSuspended) && readSource_) {
        readSource_->resume();
        flags_ &= ~kReadSourceSuspended;
    }
}

}  // namespace vm
