/*
 * Opens a packet socket inside the radio's namespace and, on a thread of its own, records the
 * kernel's receive time of each incoming TCP segment whose payload holds the given text. `start`
 * sets the socket up and starts the reader; the destructor raises `stopping_` and writes to the
 * eventfd so the reader's `poll` returns, then joins it. `arrivals` copies the list under the same
 * mutex the reader appends under, so it may be called at any time while capture runs.
 */
#include "support/sim/ArrivalCapture.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace vm::sim {

std::unique_ptr<ArrivalCapture> ArrivalCapture::start(const RadioNamespace& where, std::string text,
                                                      std::string* whyNot) {
    int fd = -1;
    int err = 0;
    // The socket is made inside the radio's namespace and sees only its packets from then on.
    where.inside([&] {
        // SOCK_DGRAM hands over packets with the link header already removed, so the buffer begins
        // at the IP header; ETH_P_IP keeps only IPv4.
        fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        // `inside` runs this lambda on another thread, whose errno is its own, so the value is
        // taken there rather than read after return.
        err = errno;
    });
    if (fd < 0) {
        *whyNot = std::string("no packet socket in the radio's namespace: ") + std::strerror(err);
        return nullptr;
    }
    Fd packets(fd);
    // Only what comes in, with room for what comes while the reader waits for a processor: the
    // radio's own streams going out would otherwise fill the socket.
    const int on = 1;
    // 8 << 20 is 8 MiB of receive buffer; SO_TIMESTAMPNS makes each `recvmsg` carry the arrival
    // time as a timespec control message.
    const int room = 8 << 20;
    if (::setsockopt(packets.get(), SOL_PACKET, PACKET_IGNORE_OUTGOING, &on, sizeof on) != 0 ||
        ::setsockopt(packets.get(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0 ||
        ::setsockopt(packets.get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
        *whyNot = std::string("packet socket options: ") + std::strerror(errno);
        return nullptr;
    }
    Fd wake(::eventfd(0, EFD_CLOEXEC));
    std::unique_ptr<ArrivalCapture> capture(
        new ArrivalCapture(std::move(text), std::move(packets), std::move(wake)));
    // The thread starts only after the object is fully built; the raw pointer stays valid because
    // the destructor joins before any member goes.
    capture->thread_ = std::thread([c = capture.get()] { c->run(); });
    return capture;
}

ArrivalCapture::ArrivalCapture(std::string text, Fd packets, Fd wake)
    : text_(std::move(text)), packets_(std::move(packets)), wake_(std::move(wake)) {}

ArrivalCapture::~ArrivalCapture() {
    // The flag is set before the wake-up, so the loop sees it as soon as `poll` returns.
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    thread_.join();
}

std::vector<ArrivalCapture::Clock::time_point> ArrivalCapture::arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
}

void ArrivalCapture::run() {
    std::array<char, 65536> packet{};
    std::array<char, CMSG_SPACE(sizeof(timespec))> control{};
    while (!stopping_) {
        std::array<pollfd, 2> fds{{{packets_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}}};
        // EINTR just loops; any other poll failure ends the reader, and no more arrivals are
        // recorded.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        // A wake-up with no packet goes back to the `stopping_` check.
        if (!(fds[0].revents & POLLIN)) {
            continue;
        }
        sockaddr_ll from{};
        iovec io{packet.data(), packet.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        // MSG_DONTWAIT keeps a read after a stale readiness from blocking the thread past a stop.
        const ssize_t n = ::recvmsg(packets_.get(), &message, MSG_DONTWAIT);
        if (n <= 0 || from.sll_pkttype == PACKET_OUTGOING) {
            continue;
        }
        // An IPv4 packet (the link header is taken off): the TCP payload follows both headers.
        const auto* ip = reinterpret_cast<const iphdr*>(packet.data());
        // ihl counts 32-bit words: the usual 5 gives a 20-byte IP header.
        const std::size_t ipLength = std::size_t(ip->ihl) * 4;
        if (std::size_t(n) < ipLength + sizeof(tcphdr) || ip->protocol != IPPROTO_TCP) {
            continue;
        }
        const auto* tcp = reinterpret_cast<const tcphdr*>(packet.data() + ipLength);
        // doff is in words too: ihl 5 and doff 8 give 20 + 32 = 52 bytes of headers. Segments with
        // no payload, such as bare ACKs, are skipped, and a text split across two segments is not
        // found.
        const std::size_t headers = ipLength + std::size_t(tcp->doff) * 4;
        if (std::size_t(n) <= headers ||
            std::string_view(packet.data() + headers, std::size_t(n) - headers).find(text_) ==
                std::string_view::npos) {
            continue;
        }
        // Each matching segment adds one arrival, even if its payload holds the text more than
        // once.
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                const auto since =
                    std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec);
                std::lock_guard lock(mutex_);
                arrivals_.push_back(
                    Clock::time_point(std::chrono::duration_cast<Clock::duration>(since)));
            }
        }
    }
}

}  // namespace vm::sim
