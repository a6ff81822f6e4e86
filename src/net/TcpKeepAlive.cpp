/*
 * Applies a TcpKeepAlive to a socket through setsockopt, one option at a time.
 */
#include "net/TcpKeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace vm {

bool setKeepAlive(int fd, const TcpKeepAlive& probes) {
    const int on = 1;
    // Data left unacknowledged is given up after the same time as unanswered probes.
    const unsigned userTimeout = unsigned(probes.limit()) * 1000u;
    // The && chain stops at the first refusal, leaving errno from that call and the later options
    // unset.
    return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &probes.idle, sizeof probes.idle) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &probes.interval, sizeof probes.interval) ==
               0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes.count, sizeof probes.count) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) == 0;
}

}  // namespace vm
