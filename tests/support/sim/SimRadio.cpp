/*
 * Simulates a radio's command and stream sockets, with one thread (run) that owns all socket reads
 * and session writes. Each turn it polls a wake eventfd, the listening TCP socket, the UDP socket
 * and every connected session. Then, under mutex_, it accepts sessions, records datagrams, splits
 * session input into lines, answers them from the scripted rules and the optional helpers,
 * releases held status lines and flushes every session's queue. After that, outside the lock, it
 * wakes waiters on changed_ and calls the observers. Test-facing methods take the same mutex_ to
 * change that state and then write the eventfd so poll returns, while UDP sends go straight out on
 * the caller's thread through sendTo.
 */
#include "support/sim/SimRadio.h"

#include "support/sim/SimLines.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>

namespace vm::sim {

namespace {

// True when a nonblocking socket has nothing to read or no room to write: the read and write loops
// stop there and wait for the next poll.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// The port of "client udpport <n>", when the command is that and names a usable port.
std::optional<uint16_t> udpPortCommand(std::string_view text) {
    constexpr std::string_view kCommand = "client udpport ";
    if (!text.starts_with(kCommand)) {
        return std::nullopt;
    }
    text.remove_prefix(kCommand.size());
    unsigned port = 0;
    // from_chars on an unsigned rejects a sign, an empty number and values past unsigned, each
    // with an error code.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // "client udpport 4991" gives 4991, while "client udpport 4991 " (trailing text), "client
    // udpport 0" and "client udpport 70000" give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(port);
}

}  // namespace

// One accepted command connection, plain or TLS. The radio closes it in two steps: `closing`
// sends what is queued (and the close alert of a TLS session), then shuts the writing side (the
// client reads the end of the stream) and discards what the client still sends until it closes
// too, so the client never meets a reset.
struct SimRadio::Session {
    // Set from sessions_.size() + 1 when accepted; sessions_ only grows in this code, so numbers
    // stay unique.
    int number = 0;
    // Reset when the client closes, the connection fails or the session is reset; the session then
    // stays in sessions_ but is no longer polled or live.
    Fd fd;
    std::unique_ptr<SimTlsStream> tls;
    // Its address, with the port from "client udpport <n>", becomes the stream destination.
    Endpoint peer;
    // Bytes received after the last line feed; more than kMaxLine of them drops the connection.
    std::string in;
    // Greeting, replies and status lines waiting to be sent; writeSession erases what send takes.
    std::string out;
    bool closing = false;
    // Set once shutdown(SHUT_WR) has run; after that, reads only discard.
    bool writeShut = false;
    bool resetting = false;  // to end with a reset, on the radio's thread
    // Lines from the test and released held lines go only to live sessions, so a session being
    // ended gets nothing new.
    bool live() const { return fd.valid() && !closing && !writeShut && !resetting; }
    // A TLS session sends nothing before its handshake, which reading drives.
    bool wantsPollOut() const {
        if (writeShut) {
            return false;
        }
        // Bytes the TLS layer itself must write, such as handshake records, ask for POLLOUT even
        // before anything is queued.
        if (tls && tls->wantsWrite()) {
            return true;
        }
        // A TLS session whose greeting is queued does not ask for POLLOUT before its handshake
        // completes. A closing session with an empty queue still asks, so writeSession runs at
        // once and shuts the writing side.
        return (!tls || tls->established()) && (!out.empty() || closing);
    }
    ssize_t receive(char* buffer, size_t size) {
        // Once the writing side is shut, bytes are read raw from the socket rather than through
        // TLS; readSession discards them anyway.
        return tls && !writeShut ? tls->receive(buffer, size) : ::recv(fd.get(), buffer, size, 0);
    }
    ssize_t send(const std::string& bytes) {
        // MSG_NOSIGNAL makes a write to a peer that has gone fail with EPIPE instead of raising
        // SIGPIPE in the test process.
        return tls ? tls->send(bytes.data(), bytes.size())
                   : ::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
};

std::unique_ptr<SimRadio> SimRadio::start(SimRadioOptions options, std::string* error) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SimRadio> radio(new SimRadio(std::move(options)));
    // Any failing step returns nullptr and destroys the partly built radio; the thread is not
    // started yet, so the destructor has nothing to join.
    if (!radio->options_.tlsIdentityPem.empty()) {
        radio->tls_ = SimTlsContext::server(radio->options_.tlsIdentityPem, error);
        if (!radio->tls_) {
            return nullptr;
        }
    }
    const std::string& address = radio->options_.address;
    radio->listenFd_ = listenTcp({address, radio->options_.commandPort}, error);
    if (!radio->listenFd_.valid()) {
        return nullptr;
    }
    radio->udpFd_ = bindUdp({address, radio->options_.udpPort}, error);
    if (!radio->udpFd_.valid()) {
        return nullptr;
    }
    radio->wakeFd_.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!radio->wakeFd_.valid()) {
        if (error) {
            *error = "eventfd failed";
        }
        return nullptr;
    }
    // Reads back the ports actually bound, so port 0 in the options reports the free port the
    // system chose.
    radio->commandPort_ = localPort(radio->listenFd_.get());
    radio->udpPort_ = localPort(radio->udpFd_.get());
    // The kernel stamps each datagram as it comes: a busy test process reads them late, but the
    // radio's record of when the client's audio came stays true. Room for seconds of the client's
    // audio meanwhile (where the system allows as much), so that none is lost on the way in.
    const int on = 1;
    ::setsockopt(radio->udpFd_.get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // 8 << 20 is 8 MiB. SO_RCVBUFFORCE needs CAP_NET_ADMIN on Linux; without it the plain
    // SO_RCVBUF request is capped by the system's limit.
    const int room = 8 << 20;
    if (::setsockopt(radio->udpFd_.get(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0) {
        ::setsockopt(radio->udpFd_.get(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    }
    // The thread starts last, after every field is set; it holds a raw pointer, and the destructor
    // joins it before any member is destroyed.
    radio->thread_ = std::thread([r = radio.get()] { r->run(); });
    return radio;
}

SimRadio::SimRadio(SimRadioOptions options) : options_(std::move(options)) {}

SimRadio::~SimRadio() {
    // The DAX tone's thread sends through this radio: it ends first.
    std::unique_ptr<SimDax> dax;
    {
        std::lock_guard lock(mutex_);
        // Moved out under the lock but destroyed outside it: that thread's sends go through
        // sendStream, which takes mutex_.
        dax = std::move(dax_);
    }
    dax.reset();
    {
        std::lock_guard lock(mutex_);
        // run checks this flag both before and after poll, so it ends within one turn.
        stopping_ = true;
    }
    if (thread_.joinable()) {
        // Without the wake, poll with no held lines would block until the next socket event.
        wake();
        thread_.join();
    }
}

void SimRadio::wake() {
    const uint64_t one = 1;
    // The eventfd adds 1 to its counter; several wakes before run reads it merge into a single
    // readable event.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_.get(), &one, sizeof one);
}

void SimRadio::run() {
    std::vector<pollfd> fds;
    std::vector<Session*> polled;
    for (;;) {
        // -1 makes poll wait with no bound; releaseHeldLines shortens it to the time until the
        // next held line.
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            // Lines already due are queued before the poll set is built, so wantsPollOut sees
            // them.
            timeout = releaseHeldLines();
            // Fixed positions: 0 wake, 1 listen, 2 UDP, then sessions from 3, with polled[i]
            // matching fds[i + 3].
            fds.assign({{wakeFd_.get(), POLLIN, 0},
                        {listenFd_.get(), POLLIN, 0},
                        {udpFd_.get(), POLLIN, 0}});
            polled.clear();
            for (const auto& session : sessions_) {
                if (session->fd.valid()) {
                    const short events = POLLIN | (session->wantsPollOut() ? POLLOUT : 0);
                    fds.push_back({session->fd.get(), events, 0});
                    polled.push_back(session.get());
                }
            }
        }
        // poll runs without the lock, so test threads can queue bytes and wake it meanwhile. EINTR
        // just starts a new turn, while any other poll error ends the thread.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            return;
        }
        Events events;
        std::function<void(const SimCommand&)> commandObserver;
        std::function<void(const SimDatagram&)> datagramObserver;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            // Reading the eventfd resets its counter to zero, so it stops being readable until the
            // next wake.
            if (fds[0].revents) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wakeFd_.get(), &count, sizeof count);
            }
            if (fds[1].revents & POLLIN) {
                acceptSessions();
            }
            if (fds[2].revents & POLLIN) {
                readDatagrams(events);
            }
            // acceptSessions may have grown sessions_ just before this, but each Session lives
            // behind a unique_ptr, so the pointers in polled stay valid; new sessions are polled
            // from the next turn.
            for (size_t i = 0; i < polled.size(); ++i) {
                // POLLHUP and POLLERR also lead to a read, whose 0 or error then resets the fd.
                if (fds[i + 3].revents & (POLLIN | POLLHUP | POLLERR)) {
                    readSession(*polled[i], events);
                }
            }
            // A second release catches lines that fell due while poll waited.
            releaseHeldLines();
            // Every session gets a write attempt, not only those with POLLOUT, so replies queued
            // by this turn's reads leave in this turn.
            for (const auto& session : sessions_) {
                writeSession(*session);
            }
            // Copied so the observers run outside the lock and may call the radio's public methods
            // without deadlocking.
            commandObserver = commandObserver_;
            datagramObserver = datagramObserver_;
        }
        // Every turn notifies, so any waitUntil predicate is rechecked after each batch of
        // changes.
        changed_.notify_all();
        for (const SimCommand& command : events.commands) {
            if (commandObserver) {
                commandObserver(command);
            }
        }
        for (const SimDatagram& datagram : events.datagrams) {
            if (datagramObserver) {
                datagramObserver(datagram);
            }
        }
    }
}

void SimRadio::acceptSessions() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // Accepts until accept4 fails; EINTR retries, and any other failure ends this turn.
        const int fd = ::accept4(listenFd_.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto session = std::make_unique<Session>();
        // The first session accepted is 1, the third is 3.
        session->number = static_cast<int>(sessions_.size()) + 1;
        session->fd.reset(fd);
        if (tls_) {
            session->tls = std::make_unique<SimTlsStream>(*tls_, fd);
        }
        session->peer = endpointOf(peer);
        const RadioIdentity& id = options_.identity;
        // The greeting is queued at once, e.g. version "1.2" and handle "7F" give "V1.2\nH7F\n".
        // On a TLS session it waits until the handshake completes (wantsPollOut).
        session->out = "V" + id.protocolVersion + "\nH" + id.handle + "\n";
        sessions_.push_back(std::move(session));
    }
}

void SimRadio::readDatagrams(Events& events) {
    // 65536 bytes hold the largest UDP payload, so no datagram is cut short.
    std::string buffer(65536, '\0');
    for (;;) {
        sockaddr_in from{};
        iovec part{buffer.data(), buffer.size()};
        // Room for exactly one timespec control message, the SO_TIMESTAMPNS stamp.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(udpFd_.get(), &message, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // When the kernel took it, on the steady clock.
        auto arrived = SimDax::Clock::now();
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                // The kernel stamps datagrams on the realtime clock. How long ago that was is
                // measured on the system clock and subtracted from the steady now: a datagram
                // stamped 3 ms ago gets arrived = now - 3 ms.
                const auto sinceStamp =
                    std::chrono::system_clock::now().time_since_epoch() -
                    (std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec));
                // The max with zero keeps a stamp that looks to be in the future, such as after a
                // clock step, from moving the arrival later.
                arrived -= std::chrono::duration_cast<SimDax::Clock::duration>(
                    std::max(sinceStamp, std::chrono::system_clock::duration::zero()));
            }
        }
        SimDatagram datagram{endpointOf(from), buffer.substr(0, static_cast<size_t>(n))};
        // A register datagram makes its sender the destination, replacing any earlier one.
        if (datagram.bytes.starts_with("client udp_register ")) {
            streamDestination_ = datagram.from;
        }
        // Every datagram is offered; anything that is not a parsable Opus stream packet is ignored
        // there.
        recordTransmitAudio(datagram.bytes);
        if (dax_) {
            dax_->recordTransmit(datagram.bytes, arrived);
        }
        // Each datagram goes into both the lasting transcript and this turn's events for the
        // observer.
        datagrams_.push_back(datagram);
        events.datagrams.push_back(std::move(datagram));
    }
}

void SimRadio::recordTransmitAudio(std::string_view bytes) {
    const auto packet = readStreamPacket(bytes);
    if (!packet || packet->packetClassCode != kClassOpus) {
        return;
    }
    // One decoder per stream id, made at its first Opus packet and kept, so decoding state carries
    // from packet to packet.
    auto& decoder = transmitDecoders_[packet->streamId];
    if (!decoder) {
        decoder = std::make_unique<SimOpusDecoder>();
    }
    const auto pcm = decoder->decode(packet->payload);
    auto& recorded = transmitAudio_[packet->streamId];
    recorded.insert(recorded.end(), pcm.begin(), pcm.end());
}

std::vector<std::int16_t> SimRadio::transmitAudio(uint32_t streamId) const {
    std::lock_guard lock(mutex_);
    const auto found = transmitAudio_.find(streamId);
    // An id that never sent Opus gives an empty vector; the samples are copied out under the lock.
    return found == transmitAudio_.end() ? std::vector<std::int16_t>() : found->second;
}

void SimRadio::readSession(Session& session, Events& events) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = session.receive(buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && wouldBlock()) {
            return;
        }
        // 0 is the client's orderly close; any other error resets the fd too, but the session
        // keeps its place in sessions_.
        if (n <= 0) {  // the client closed, or the connection failed
            session.fd.reset();
            return;
        }
        if (session.writeShut) {
            continue;  // the radio has hung up: what the client still says is discarded
        }
        session.in.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        // For in = "c1|info\nc2|ver", "c1|info" is handled, start becomes 8, and "c2|ver" waits
        // for more bytes.
        for (size_t lf; (lf = session.in.find('\n', start)) != std::string::npos; start = lf + 1) {
            handleLine(session, std::string_view(session.in).substr(start, lf - start), events);
        }
        session.in.erase(0, start);
        // Checked after complete lines are removed, so only an unfinished line over kMaxLine (1
        // MiB) drops the connection.
        if (session.in.size() > kMaxLine) {
            session.fd.reset();
            return;
        }
    }
}

void SimRadio::writeSession(Session& session) {
    if (session.resetting && session.fd.valid()) {
        // A zero-timeout linger makes the close send RST and drop whatever is unsent.
        const linger abort{1, 0};
        ::setsockopt(session.fd.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        session.fd.reset();
    }
    if (!session.fd.valid() || session.writeShut) {
        return;
    }
    if (session.closing && session.tls && !session.tls->established()) {
        session.out.clear();  // hung up during the handshake: nothing can be sent
    }
    // A partial send erases only what went out; on would-block the rest waits for the next turn.
    while (!session.out.empty()) {
        const ssize_t n = session.send(session.out);
        if (n > 0) {
            session.out.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && wouldBlock()) {
            return;
        } else {
            session.fd.reset();
            return;
        }
    }
    // The writing side is shut only once the queue is empty, so every queued line reaches the
    // client first.
    if (session.closing) {
        if (session.tls) {
            session.tls->close();
        }
        ::shutdown(session.fd.get(), SHUT_WR);
        session.writeShut = true;
    }
}

void SimRadio::handleLine(Session& session, std::string_view line, Events& events) {
    CommandLine parsed = parseCommandLine(line);
    // A line without "c<seq>|" is recorded but gets no reply and no status lines.
    SimCommand command{session.number, parsed.seq, std::move(parsed.text)};
    if (command.seq) {
        // Rules are searched newest first: reply("info", A) followed by reply("info", B) answers
        // B. With no match, the default SimReply gives "R<seq>|0|".
        const auto rule = std::find_if(rules_.rbegin(), rules_.rend(), [&](const Rule& r) {
            return r.prefix ? command.text.starts_with(r.pattern) : command.text == r.pattern;
        });
        SimReply answer = rule == rules_.rend() ? SimReply{} : rule->reply;
        // A DAX answer overrides any rule, and a pan answer with reply data overrides both.
        const auto daxAnswer = dax_ ? dax_->answer(command.text) : std::nullopt;
        if (daxAnswer) {
            answer = {"0", daxAnswer->replyData};
        }
        const auto panAnswer = pans_ ? pans_->answer(command.text) : std::nullopt;
        // A pan answer without reply data leaves the reply as it was but still sends its status
        // lines.
        if (panAnswer && panAnswer->replyData) {
            answer = {"0", *panAnswer->replyData};
        }
        // Only a rule can make the reply silent; the DAX and pan answers always send one.
        if (!answer.silent) {
            session.out += replyLine(*command.seq, answer.code, answer.data) + "\n";
        }
        // Output order is reply, DAX status, object status, operating status, then the pan's
        // immediate lines.
        if (daxAnswer) {
            for (const std::string& text : daxAnswer->status) {
                session.out += statusLine(options_.identity.handle, text) + "\n";
            }
        }
        if (objects_) {
            for (const std::string& text : objects_->answer(command.text)) {
                session.out += statusLine(options_.identity.handle, text) + "\n";
            }
        }
        if (operating_) {
            for (const std::string& text : operating_->answer(command.text)) {
                session.out += statusLine(options_.identity.handle, text) + "\n";
            }
        }
        if (panAnswer) {
            for (const std::string& text : panAnswer->now) {
                session.out += statusLine(options_.identity.handle, text) + "\n";
            }
            // Every held line gets the same hold, so held_ stays in due order.
            const auto due = Clock::now() + panHold_;
            for (const std::string& text : panAnswer->held) {
                // Tied to the session number: if that session is no longer live when the line
                // falls due, the line is dropped.
                held_.push_back({due, session.number, statusLine(options_.identity.handle, text)});
            }
        }
        // The port comes from the command and the address from the session's peer.
        if (const auto port = udpPortCommand(command.text)) {
            streamDestination_ = Endpoint{session.peer.address, *port};
        }
    }
    // Recorded after the answer is queued, numbered or not.
    commands_.push_back(command);
    events.commands.push_back(std::move(command));
}

// --- Replies

void SimRadio::reply(const std::string& command, SimReply reply) {
    std::lock_guard lock(mutex_);
    // Rules are only appended, so a later rule for the same text overrides but never removes an
    // earlier one.
    rules_.push_back({command, false, std::move(reply)});
}

void SimRadio::replyPrefix(const std::string& prefix, SimReply reply) {
    std::lock_guard lock(mutex_);
    rules_.push_back({prefix, true, std::move(reply)});
}

void SimRadio::scriptStartupReplies() {
    const RadioIdentity& id = options_.identity;
    // Each call takes the lock itself, so this method takes none.
    reply("info", {"0", infoReplyData(id)});
    reply("version", {"0", versionReplyData(id)});
    reply("ant list", {"0", listReplyData(id.antennas)});
    reply("mic list", {"0", listReplyData(id.microphones)});
    replyPrefix("client gui", {"0", id.clientId});
}

void SimRadio::answerObjectCommands() {
    std::lock_guard lock(mutex_);
    // A second call keeps the existing helper; answerOperatingCommands likewise keeps the slice
    // count of its first call.
    if (!objects_) {
        objects_ = std::make_unique<SimObjects>();
    }
}

void SimRadio::answerOperatingCommands(int slices) {
    std::lock_guard lock(mutex_);
    if (!operating_) {
        operating_ = std::make_unique<SimOperating>(slices);
    }
}

bool SimRadio::transmitsFromDax() const {
    std::lock_guard lock(mutex_);
    return operating_ && operating_->transmitsFromDax();
}

void SimRadio::answerDaxCommands() {
    std::lock_guard lock(mutex_);
    if (!dax_) {
        // The callback sends through sendStream, which takes mutex_ on its own.
        dax_ = std::make_unique<SimDax>([this](uint32_t streamId, std::string_view payload) {
            return sendDax(streamId, payload);
        });
    }
}

void SimRadio::setDaxClockOffsetPpm(double ppm) {
    std::lock_guard lock(mutex_);
    // These DAX setters and queries do nothing, or return empty or false, before
    // answerDaxCommands.
    if (dax_) {
        dax_->setClockOffsetPpm(ppm);
    }
}

void SimRadio::setDaxSliceChannel(int slice, int channel) {
    std::lock_guard lock(mutex_);
    if (dax_) {
        dax_->setSliceChannel(slice, channel);
    }
}

void SimRadio::playDax(int channel, std::vector<float> mono) {
    std::lock_guard lock(mutex_);
    if (dax_) {
        dax_->playAudio(channel, std::move(mono));
    }
}

std::vector<float> SimRadio::daxTransmitAudio(uint32_t streamId) const {
    std::lock_guard lock(mutex_);
    return dax_ ? dax_->transmitAudio(streamId) : std::vector<float>();
}

std::vector<SimDax::Arrival> SimRadio::daxTransmitArrivals(uint32_t streamId) const {
    std::lock_guard lock(mutex_);
    return dax_ ? dax_->transmitArrivals(streamId) : std::vector<SimDax::Arrival>();
}

bool SimRadio::makeDaxRealTime(int priority) {
    std::lock_guard lock(mutex_);
    return dax_ && dax_->makeRealTime(priority);
}

std::optional<SimRadio::Clock::time_point> SimRadio::sendDaxMark(int channel) {
    SimDax* dax = nullptr;
    {
        std::lock_guard lock(mutex_);
        dax = dax_.get();
    }
    // sendMark runs outside the lock, because the SimDax sends through sendDax, which takes
    // mutex_.
    return dax ? dax->sendMark(channel) : std::nullopt;
}

void SimRadio::answerPanafallCommands(std::chrono::milliseconds hold, uint32_t firstPan,
                                      uint32_t firstWaterfall) {
    std::lock_guard lock(mutex_);
    // Unlike the other helpers, each call replaces any existing SimPans, restarting its numbering.
    pans_ = std::make_unique<SimPans>(options_.identity.handle, firstPan, firstWaterfall);
    panHold_ = hold;
}

int SimRadio::releaseHeldLines() {
    // Called with mutex_ held, from run only.
    const auto now = Clock::now();
    // Every line is held equally long, so lines leave in the order they were held.
    std::erase_if(held_, [&](const HeldLine& held) {
        if (held.due > now) {
            return false;
        }
        for (const auto& session : sessions_) {
            if (session->number == held.session && session->live()) {
                session->out += held.line + "\n";
            }
        }
        return true;
    });
    if (held_.empty()) {
        return -1;
    }
    const auto next =
        std::min_element(held_.begin(), held_.end(), [](const auto& a, const auto& b) {
            return a.due < b.due;
        })->due;
    // Rounded up, so poll never returns before the line is due: 2.3 ms left gives 3.
    return int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

void SimRadio::scriptPanafallCreate(uint32_t panafallId, uint32_t waterfallId) {
    // The reply data is the two ids' text joined by a comma.
    replyPrefix("display panafall create",
                {"0", streamIdText(panafallId) + "," + streamIdText(waterfallId)});
}

// --- Transcript

template <typename Predicate>
bool SimRadio::waitUntil(std::chrono::milliseconds timeout, Predicate predicate) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock first and again on each notify; at the timeout its
    // last result is returned.
    return changed_.wait_for(lock, timeout, predicate);
}

std::vector<SimCommand> SimRadio::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::string> SimRadio::commandTexts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const SimCommand& command : commands_) {
        texts.push_back(command.text);
    }
    return texts;
}

std::optional<SimCommand> SimRadio::waitForCommand(const std::string& text,
                                                   std::chrono::milliseconds timeout) {
    std::optional<SimCommand> found;
    // Searches the whole transcript, so a command that arrived before the call is found at once.
    waitUntil(timeout, [&] {
        const auto it = std::find_if(commands_.begin(), commands_.end(),
                                     [&](const SimCommand& c) { return c.text == text; });
        if (it != commands_.end()) {
            found = *it;
        }
        return found.has_value();
    });
    return found;
}

bool SimRadio::waitForCommandCount(size_t count, std::chrono::milliseconds timeout) {
    return waitUntil(timeout, [&] { return commands_.size() >= count; });
}

int SimRadio::sessionCount() const {
    std::lock_guard lock(mutex_);
    // Counts every accepted session, closed ones included.
    return static_cast<int>(sessions_.size());
}

bool SimRadio::waitForSessions(int count, std::chrono::milliseconds timeout) {
    return waitUntil(timeout, [&] { return static_cast<int>(sessions_.size()) >= count; });
}

int SimRadio::liveSessionCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(sessions_.begin(), sessions_.end(),
                                          [](const auto& session) { return session->live(); }));
}

bool SimRadio::sessionOpen() const {
    std::lock_guard lock(mutex_);
    // Only the newest session counts here, even if an older one is still live.
    return !sessions_.empty() && sessions_.back()->live();
}

// --- Lines

SimRadio::Session* SimRadio::latestOpenSession() {
    // Newest live session; the caller holds mutex_.
    const auto it = std::find_if(sessions_.rbegin(), sessions_.rend(),
                                 [](const auto& session) { return session->live(); });
    return it == sessions_.rend() ? nullptr : it->get();
}

bool SimRadio::queueToLatest(std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        Session* session = latestOpenSession();
        if (!session) {
            return false;
        }
        session->out += bytes;
    }
    // The wake comes after the lock is released, so run sends the bytes in its next turn.
    wake();
    return true;
}

bool SimRadio::sendLine(std::string_view line) { return queueToLatest(std::string(line) + "\n"); }

bool SimRadio::sendRaw(std::string_view bytes) { return queueToLatest(std::string(bytes)); }

bool SimRadio::sendStatus(std::string_view text) {
    return sendStatusFrom(options_.identity.handle, text);
}

bool SimRadio::sendStatusFrom(std::string_view handle, std::string_view text) {
    return sendLine(statusLine(handle, text));
}

bool SimRadio::sendMessage(std::string_view code, std::string_view text) {
    return sendLine(messageLine(code, text));
}

bool SimRadio::closeSession() { return endLatestSession(&Session::closing); }

bool SimRadio::resetSession() { return endLatestSession(&Session::resetting); }

bool SimRadio::endLatestSession(bool Session::*how) {
    {
        std::lock_guard lock(mutex_);
        Session* session = latestOpenSession();
        if (!session) {
            return false;
        }
        // Set through the member pointer: closeSession sets closing and resetSession sets
        // resetting. Either stops the session being live, so a second call ends the next older
        // live session.
        session->*how = true;
    }
    wake();
    return true;
}

// --- Discovery

DiscoveryFields SimRadio::discoveryFields() const {
    // Uses the bound command port, not the one requested in the options.
    return vm::sim::discoveryFields(options_.identity, options_.address, commandPort_);
}

bool SimRadio::announce(const Endpoint& to) { return announce(to, discoveryFields()); }

bool SimRadio::announce(const Endpoint& to, const DiscoveryFields& fields) {
    return sendTo(to, discoveryPacket(fields));
}

bool SimRadio::announceLegacy(const Endpoint& to) {
    const RadioIdentity& id = options_.identity;
    return sendTo(to, legacyDiscoveryPacket(id.model, id.serial, id.nickname));
}

// --- Streams

std::optional<Endpoint> SimRadio::streamDestination() const {
    std::lock_guard lock(mutex_);
    return streamDestination_;
}

bool SimRadio::setStreamDestination(const Endpoint& to) {
    // An address isAllowedAddress rejects is refused, and the destination is left as it was.
    if (!isAllowedAddress(to.address)) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        streamDestination_ = to;
    }
    // Wakes waitForStreamDestination at once; a destination set by run is announced through run's
    // own notify.
    changed_.notify_all();
    return true;
}

bool SimRadio::waitForStreamDestination(std::chrono::milliseconds timeout) {
    return waitUntil(timeout, [&] { return streamDestination_.has_value(); });
}

bool SimRadio::sendMeters(const std::vector<MeterValue>& values, uint32_t streamId) {
    return sendStream(kClassMeter, streamId, meterPayload(values));
}

bool SimRadio::sendFft(uint32_t streamId, const FftFrame& frame) {
    return sendStream(kClassPanFft, streamId, fftPayload(frame));
}

bool SimRadio::sendWaterfall(uint32_t streamId, const WaterfallTile& tile) {
    return sendStream(kClassWaterfall, streamId, waterfallPayload(tile));
}

bool SimRadio::sendFftFrame(uint32_t streamId, const std::vector<uint16_t>& bins,
                            uint32_t frameIndex, size_t packets, bool olderLayout) {
    for (const std::string& payload : fftFramePayloads(bins, frameIndex, packets, olderLayout)) {
        if (!sendStream(kClassPanFft, streamId, payload)) {
            return false;
        }
    }
    return true;
}

bool SimRadio::sendWaterfallLine(uint32_t streamId, const WaterfallTile& line, size_t segments) {
    for (const std::string& payload : waterfallLinePayloads(line, segments)) {
        if (!sendStream(kClassWaterfall, streamId, payload)) {
            return false;
        }
    }
    return true;
}

bool SimRadio::sendOpus(uint32_t streamId, std::string_view bytes) {
    return sendStream(kClassOpus, streamId, bytes);
}

bool SimRadio::sendDax(uint32_t streamId, std::string_view bytes) {
    return sendStream(kClassDaxAudio, streamId, bytes);
}

bool SimRadio::sendStream(uint16_t classCode, uint32_t streamId, std::string_view payload) {
    Endpoint to;
    uint8_t count = 0;
    {
        std::lock_guard lock(mutex_);
        if (!streamDestination_) {
            return false;
        }
        to = *streamDestination_;
        uint8_t& next = packetCounts_[streamId];
        count = next;
        // Counts run 0 to 15 and wrap back to 0, per stream id. A count is used up even when the
        // send then fails.
        next = (next + 1) & 0xF;
    }
    // sendto runs outside the lock, on the caller's thread.
    return sendTo(to, encodeVita(streamHeader(classCode, streamId, count), payload));
}

bool SimRadio::sendPacket(const VitaHeader& header, std::string_view payload) {
    // Sent as given, without touching the stream's packet count.
    return sendDatagram(encodeVita(header, payload));
}

bool SimRadio::sendMalformed(Malformation kind, uint16_t classCode, uint32_t streamId) {
    return sendDatagram(malformedPacket(kind, classCode, streamId));
}

bool SimRadio::sendDatagram(std::string_view bytes) {
    const std::optional<Endpoint> to = streamDestination();
    return to && sendTo(*to, bytes);
}

bool SimRadio::sendTo(const Endpoint& to, std::string_view bytes) {
    sockaddr_in address{};
    // A destination allowedSockaddr refuses is never sent to.
    if (!allowedSockaddr(to, address, nullptr)) {
        return false;
    }
    const ssize_t n = ::sendto(udpFd_.get(), bytes.data(), bytes.size(), 0,
                               reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Success only when the whole datagram was accepted.
    return n == static_cast<ssize_t>(bytes.size());
}

std::vector<SimDatagram> SimRadio::datagrams() const {
    std::lock_guard lock(mutex_);
    return datagrams_;
}

bool SimRadio::waitForDatagramCount(size_t count, std::chrono::milliseconds timeout) {
    return waitUntil(timeout, [&] { return datagrams_.size() >= count; });
}

void SimRadio::setCommandObserver(std::function<void(const SimCommand&)> observer) {
    std::lock_guard lock(mutex_);
    // run copies the observer each turn, so a change applies from the next turn's events.
    commandObserver_ = std::move(observer);
}

void SimRadio::setDatagramObserver(std::function<void(const SimDatagram&)> observer) {
    std::lock_guard lock(mutex_);
    datagramObserver_ = std::move(observer);
}

}  // namespace vm::sim
