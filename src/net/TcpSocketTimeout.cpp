// TcpSocket: the time-out of the current read or write. The delegate, asked on its queue, may
// extend it; without a delegate or an extension the socket closes with the read's or the write's
// time-out error. Reads and writes differ only in the parts gathered by `timedTransfer`.
#include "net/TcpSocket.h"
#include "net/TcpSocketError.h"

namespace vm {

struct TcpSocket::TimedTransfer {
    std::shared_ptr<const void> packet;  // none: no read or write under way
    double* timeout = nullptr;           // the packet's time allowed, extensions included
    std::size_t bytesDone = 0;
    long tag = 0;
    DispatchSourcePtr* timer = nullptr;
    std::uint32_t pausedFlag = 0;
    TcpSocketErrorCode error{};
    double (TcpSocketDelegate::*ask)(const TcpSocketPtr&, long, double, std::size_t) = nullptr;
    void (TcpSocket::*resume)() = nullptr;
};

TcpSocket::TimedTransfer TcpSocket::timedTransfer(Transfer transfer) {
    TimedTransfer t;
    if (transfer == Transfer::read) {
        t.packet = currentRead_;
        if (currentRead_) {
            t.timeout = &currentRead_->timeout;
            t.bytesDone = currentRead_->bytesDone;
            t.tag = currentRead_->tag;
        }
        t.timer = &readTimer_;
        t.pausedFlag = kReadsPaused;
        t.error = TcpSocketErrorCode::ReadTimeout;
        t.ask = &TcpSocketDelegate::socketShouldTimeoutReadWithTag;
        t.resume = &TcpSocket::doReadData;
    } else {
        t.packet = currentWrite_;
        if (currentWrite_) {
            t.timeout = &currentWrite_->timeout;
            t.bytesDone = currentWrite_->bytesDone;
            t.tag = currentWrite_->tag;
        }
        t.timer = &writeTimer_;
        t.pausedFlag = kWritesPaused;
        t.error = TcpSocketErrorCode::WriteTimeout;
        t.ask = &TcpSocketDelegate::socketShouldTimeoutWriteWithTag;
        t.resume = &TcpSocket::doWriteData;
    }
    return t;
}

void TcpSocket::setupTransferTimer(Transfer transfer, double timeout) {
    if (timeout >= 0) {
        *timedTransfer(transfer).timer = startTimer(
            timeout, [transfer](TcpSocket& socket) { socket.transferTimedOut(transfer); });
    }
}

void TcpSocket::transferTimedOut(Transfer transfer) {
    const TimedTransfer t = timedTransfer(transfer);
    flags_ |= t.pausedFlag;
    if (!t.packet || !delegateQueue_ || delegate_.expired()) {
        extendTransfer(transfer, t.packet, 0);
        return;
    }
    delegateQueue_->async([self = shared_from_this(), weakDelegate = delegate_, transfer,
                           packet = t.packet, elapsed = *t.timeout, bytesDone = t.bytesDone,
                           tag = t.tag, ask = t.ask] {
        double extension = 0;
        if (auto delegate = weakDelegate.lock()) {
            extension = ((*delegate).*ask)(self, tag, elapsed, bytesDone);
        }
        self->socketQueue_->async([self, transfer, packet, extension] {
            self->extendTransfer(transfer, packet, extension);
        });
    });
}

void TcpSocket::extendTransfer(Transfer transfer, const std::shared_ptr<const void>& packet,
                               double extension) {
    const TimedTransfer t = timedTransfer(transfer);
    if (!t.packet || t.packet != packet) {
        return;  // the read or write ended meanwhile (a close); the answer is for nothing
    }
    if (extension > 0) {
        *t.timeout += extension;
        (*t.timer)->setTimer(toDuration(Seconds(extension)), std::nullopt);
        flags_ &= ~t.pausedFlag;
        (this->*t.resume)();
    } else {
        closeWithError(tcpsocket::error(t.error));
    }
}

}  // namespace vm
