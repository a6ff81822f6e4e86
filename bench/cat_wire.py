#!/usr/bin/env python3
"""Lines stamped with the monotonic clock (seconds), for the CAT benchmarks.

stamp: copies standard input to standard output, each line as "<seconds> <line>" (what the
  simulated radio prints: the commands and datagrams it received, each stamped as it arrives).
relay <listen port> <server port>: a TCP relay on 127.0.0.1 between CAT programs and the CAT
  server, which writes to standard output every line that passes: "<seconds> <connection> > <line>"
  from the program, "<seconds> <connection> < <line>" from the server, and "<seconds>
  <connection> opened" / "closed" (connections numbered from 1). A program's close closes the
  server's sending side after what it sent (and the other way round), and the connection once
  both sides have ended, so a goodbye ("q") and the close reach the server as they were sent.
"""
import selectors
import socket
import sys
import time


def now():
    return "%.6f" % time.clock_gettime(time.CLOCK_MONOTONIC)


def stamp():
    for line in sys.stdin:
        sys.stdout.write(now() + " " + line)
        sys.stdout.flush()


def relay(listen_port, server_port):
    listener = socket.create_server(("127.0.0.1", listen_port))
    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ)
    # socket: [the other side, connection number, direction, unfinished line, done sending]
    peers = {}
    count = 0

    def note(number, text, stamp=None):
        sys.stdout.write("%s %d %s\n" % (stamp or now(), number, text))
        sys.stdout.flush()

    def finish(sock):
        """The side `sock` ended its sending: the other side's sending to it ends too, and the
        connection is closed once both have."""
        entry = peers[sock]
        selector.unregister(sock)
        entry[4] = True
        other = entry[0]
        try:
            other.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        if peers[other][4]:
            for side in (sock, other):
                peers.pop(side)
                side.close()
            note(entry[1], "closed")

    while True:
        for key, _ in selector.select():
            sock = key.fileobj
            if sock is listener:
                program, _ = listener.accept()
                server = socket.create_connection(("127.0.0.1", server_port))
                count += 1
                note(count, "opened")
                peers[program] = [server, count, ">", b"", False]
                peers[server] = [program, count, "<", b"", False]
                selector.register(program, selectors.EVENT_READ)
                selector.register(server, selectors.EVENT_READ)
                continue
            if sock not in peers:
                continue
            entry = peers[sock]
            try:
                data = sock.recv(65536)
            except ConnectionError:
                data = b""
            received = now()  # before it is passed on: its answer may come back at once
            if not data:
                finish(sock)
                continue
            try:
                entry[0].sendall(data)
            except OSError:
                pass  # the other side is gone: its own read ends the connection
            entry[3] += data
            *lines, entry[3] = entry[3].split(b"\n")
            for line in lines:
                note(entry[1], entry[2] + " " + line.decode("utf-8", "backslashreplace"), received)


if __name__ == "__main__":
    if sys.argv[1:2] == ["stamp"]:
        stamp()
    elif sys.argv[1:2] == ["relay"] and len(sys.argv) == 4:
        relay(int(sys.argv[2]), int(sys.argv[3]))
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)
