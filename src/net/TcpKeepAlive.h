#pragma once
// TCP keep-alive on a connected socket, so that a peer whose host is gone (unplugged, its link
// removed: no FIN or RST ever comes) is noticed while the connection is silent. After `idle`
// seconds without a segment from the peer the kernel probes it every `interval` seconds; a peer
// that answers none of `count` probes, or leaves sent data unacknowledged as long, ends the
// connection (its reads and writes fail with ETIMEDOUT). A peer that is there answers the probes
// from its kernel, however long its program stays silent.
namespace vm {

struct TcpKeepAlive {
    int idle = 10;
    int interval = 5;
    int count = 3;

    // The seconds after which a peer that answers nothing is given up.
    int limit() const { return idle + interval * count; }
};

// Sets the probes on the descriptor; false (errno set) when the system refuses one of them.
bool setKeepAlive(int fd, const TcpKeepAlive& probes);

}  // namespace vm
