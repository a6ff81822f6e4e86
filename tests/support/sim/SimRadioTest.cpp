// Self-tests of the simulated radio, through plain sockets on loopback.
#include "support/sim/SimRadio.h"
#include "support/tls/TestPki.h"
#include "support/tls/TlsPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace vm::sim {
namespace {

using namespace std::chrono_literals;

// Ready means poll reported this one descriptor, which includes a hang-up as well as data, so a
// closed peer makes the next recv return 0 rather than blocking; a timeout (0) or a poll error
// (-1) gives false.
bool readable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
}

// A bare TCP client that reads the radio's lines.
class LineClient {
public:
    // The connection is made here and its outcome kept rather than asserted, so each test checks
    // connected() itself; if socket fails, the descriptor is invalid, connect fails and connected_
    // stays false.
    explicit LineClient(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        allowedSockaddr({"127.0.0.1", port}, address, nullptr);
        connected_ =
            ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a closed session into a short send that fails the assertion,
    // instead of a SIGPIPE that would end the whole test binary; ASSERT_EQ only returns from this
    // void method, so the calling test carries on.
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The next line without its line feed; none at the end of the stream or after 30 s.
    std::optional<std::string> readLine() {
        // A line already buffered is returned before any read, so several lines that arrive in one
        // recv are served one per call; for example, a buffer of "R0|0|x\nR2|" yields "R0|0|x" and
        // keeps "R2|" for later.
        for (;;) {
            if (const size_t lf = buffer_.find('\n'); lf != std::string::npos) {
                std::string line = buffer_.substr(0, lf);
                buffer_.erase(0, lf + 1);
                return line;
            }
            char chunk[4096];
            // On a timeout ended_ stays false, so tests can tell a silent radio from one that
            // closed the session.
            if (!readable(fd_.get(), 30000ms)) {
                return std::nullopt;
            }
            const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
            // Only an orderly close (n == 0) sets ended_; an error leaves it false, and any
            // partial line still in buffer_ is never returned.
            if (n <= 0) {
                ended_ = n == 0;
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    bool ended() const { return ended_; }

private:
    Fd fd_;
    bool connected_ = false;
    bool ended_ = false;
    std::string buffer_;
};

// A UDP socket on loopback standing where the client's discovery or stream socket would.
struct UdpPeer {
    // Members initialise in declaration order, so fd is bound before port reads its local address;
    // binding to port 0 lets the system choose a free one.
    Fd fd = bindUdp({"127.0.0.1", 0}, nullptr);
    uint16_t port = localPort(fd.get());
    std::optional<std::string> receive() {
        if (!readable(fd.get(), 30000ms)) {
            return std::nullopt;
        }
        // A buffer of 65536 bytes holds any datagram, which is then cut to its received size; a
        // failed recv gives an empty string, not none.
        std::string bytes(65536, '\0');
        const ssize_t n = ::recv(fd.get(), bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }
};

// Each value is narrowed to one char, so 0 to 255 become exactly those bytes; the tests use it to
// spell binary headers byte by byte.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

TEST(SimRadio, GreetsRecordsAndAnswersCommands) {
    auto sim = SimRadio::start();
    ASSERT_TRUE(sim);
    sim->scriptStartupReplies();
    // With no reply scripted, "ping" is recorded but unanswered, which is why the expected lines
    // go from R0 straight to R2.
    sim->reply("ping", SimReply::none());
    sim->reply("slice create", {"50000015", ""});
    sim->replyPrefix("sub ", {"1", ""});
    // Scripted after the "sub " prefix rule; the expected R3 line shows the later rule wins for
    // this exact text.
    sim->reply("sub slice all", {"0", "later rule wins"});

    LineClient client(sim->commandPort());
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.readLine(), "V1.4.0.0");
    EXPECT_EQ(client.readLine(), "H5A3C1F07");
    client.send(
        "c0|info\nc1|ping\nc2|slice create\nc3|sub slice all\nc4|sub tx all\n"
        "c5|client gui 0123\nc6|keepalive enable\nnot a command\n");
    EXPECT_EQ(client.readLine(),
              "R0|0|model=\"DORO-6700\",name=\"SimRadio\",callsign=\"N0CALL\",screensaver=name,atu_"
              "present=1");
    EXPECT_EQ(client.readLine(), "R2|50000015|");
    EXPECT_EQ(client.readLine(), "R3|0|later rule wins");
    // "sub tx all" matches only the prefix rule, so it gets that rule's "1".
    EXPECT_EQ(client.readLine(), "R4|1|");
    EXPECT_EQ(client.readLine(), "R5|0|6F1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9");
    EXPECT_EQ(client.readLine(), "R6|0|");

    // Waits until all eight lines are recorded, including the one with no sequence number, before
    // comparing the texts.
    ASSERT_TRUE(sim->waitForCommandCount(8));
    const std::vector<std::string> expected{"info",
                                            "ping",
                                            "slice create",
                                            "sub slice all",
                                            "sub tx all",
                                            "client gui 0123",
                                            "keepalive enable",
                                            "not a command"};
    EXPECT_EQ(sim->commandTexts(), expected);
    const auto commands = sim->commands();
    // The first seven commands carry their c-numbers 0 to 6, all on session 1, the first session.
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(commands[i].seq, i);
        EXPECT_EQ(commands[i].session, 1);
    }
    // A line without the "c<n>|" form is still recorded, but with no sequence number.
    EXPECT_FALSE(commands[7].seq);
}

// A new pan's description comes the hold after its reply; the answer to its size comes at once.
TEST(SimRadio, HoldsANewPansDescriptionButAnswersItsSizeAtOnce) {
    auto sim = SimRadio::start();
    ASSERT_TRUE(sim);
    // Each new pan's description is held back 400 ms after its reply.
    sim->answerPanafallCommands(400ms);
    LineClient client(sim->commandPort());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.readLine() && client.readLine());  // the greeting
    // Taken before the request is sent, so the measured delay covers the whole hold.
    const auto asked = std::chrono::steady_clock::now();
    client.send("c1|display panafall create x=100 y=100\n");
    // The reply names the new pan and its waterfall.
    EXPECT_EQ(client.readLine(), "R1|0|0x40000010,0x42000010");
    client.send("c2|display panafall set 0x40000010 xpixels=1200 ypixels=400\n");
    EXPECT_EQ(client.readLine(), "R2|0|");
    // The size change is reported at once, ahead of the description still on hold.
    EXPECT_EQ(client.readLine(), "S5A3C1F07|display pan 0x40000010 x_pixels=1200 y_pixels=400");
    const auto description = client.readLine();
    // The description, read after the size status, must have arrived at least 400 ms after the
    // request.
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 400ms);
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->starts_with("S5A3C1F07|display pan 0x40000010 center=7.100000 "))
        << *description;
    EXPECT_NE(description->find(" band=40 "), std::string::npos) << *description;
    EXPECT_NE(description->find(" waterfall=0x42000010 client_handle=0x5A3C1F07"),
              std::string::npos)
        << *description;
    const auto waterfall = client.readLine();
    ASSERT_TRUE(waterfall);
    EXPECT_TRUE(waterfall->starts_with("S5A3C1F07|display waterfall 0x42000010 ")) << *waterfall;
    // Removing the pan also removes its waterfall, and the waterfall's status comes first.
    client.send("c3|display pan remove 0x40000010\n");
    EXPECT_EQ(client.readLine(), "R3|0|");
    EXPECT_EQ(client.readLine(), "S5A3C1F07|display waterfall 0x42000010 removed");
    EXPECT_EQ(client.readLine(), "S5A3C1F07|display pan 0x40000010 removed");
}

TEST(SimRadio, SendsScriptedLinesAndClosesOnRequest) {
    auto sim = SimRadio::start();
    ASSERT_TRUE(sim);
    // With no session open, sendLine has nowhere to write and returns false.
    EXPECT_FALSE(sim->sendLine("S0|radio"));  // nobody connected yet
    {
        LineClient client(sim->commandPort());
        // Waiting for the session makes sure the lines below reach this client rather than being
        // sent before it is accepted.
        ASSERT_TRUE(sim->waitForSessions(1));
        EXPECT_TRUE(sim->sendStatus("slice 0 in_use=1 RF_frequency=14.074000 mode=USB"));
        EXPECT_TRUE(sim->sendStatusFrom("2DE0B1A5", "meter 1.nam=FWDPWR"));
        EXPECT_TRUE(sim->sendMessage("10000001", "Client connected"));
        // The lines sent before closeSession still reach the client, after the greeting, before
        // the stream ends.
        EXPECT_TRUE(sim->closeSession());
        for (const char* line :
             {"V1.4.0.0", "H5A3C1F07", "S5A3C1F07|slice 0 in_use=1 RF_frequency=14.074000 mode=USB",
              "S2DE0B1A5|meter 1.nam=FWDPWR", "M10000001|Client connected"}) {
            EXPECT_EQ(client.readLine(), line);
        }
        // No line and ended() true mean an orderly close, not a 30 s timeout.
        EXPECT_EQ(client.readLine(), std::nullopt);
        EXPECT_TRUE(client.ended());
        EXPECT_FALSE(sim->sessionOpen());
        EXPECT_FALSE(sim->sendLine("S0|radio"));
    }
    // A second connection is accepted after the first closes; its commands are recorded under
    // session 2.
    LineClient second(sim->commandPort());
    second.send("c9|ping\n");
    ASSERT_TRUE(sim->waitForCommand("ping"));
    EXPECT_EQ(sim->commands().back().session, 2);
    EXPECT_TRUE(sim->sessionOpen());
}

TEST(SimRadio, DiscoveryDatagramsCarryTheirHeaderAndFields) {
    auto sim = SimRadio::start();
    ASSERT_TRUE(sim);
    UdpPeer listener;

    ASSERT_TRUE(sim->announce({"127.0.0.1", listener.port}));
    const auto packet = listener.receive();
    ASSERT_TRUE(packet);
    const std::string payload = discoveryPayload(sim->discoveryFields());
    // A 28-byte header precedes the text payload.
    ASSERT_EQ(packet->size(), 28 + payload.size());
    // The size field counts 4-byte words, rounded up: for example, a 328-byte packet gives (328 +
    // 3) / 4 = 82 words.
    const auto words = static_cast<uint16_t>((packet->size() + 3) / 4);
    // Type 3, class id, TSI 3, TSF 1, count 0, size in words; OUI; class 0xFFFF.
    EXPECT_EQ(packet->substr(0, 4), bytes({0x38, 0xD0, words >> 8, words & 0xFF}));
    EXPECT_EQ(packet->substr(8, 8), bytes({0, 0, 0x1C, 0x2D, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(packet->substr(28), payload);
    EXPECT_NE(payload.find("serial=0610-1122-6700-4321 "), std::string::npos);
    EXPECT_NE(payload.find("ip=127.0.0.1 port=" + std::to_string(sim->commandPort()) + " "),
              std::string::npos);

    ASSERT_TRUE(sim->announceLegacy({"127.0.0.1", listener.port}));
    const auto legacy = listener.receive();
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->substr(4, 2), bytes({0x13, 0x80}));
    // The legacy packet holds NUL-terminated strings at fixed offsets, so each comparison stops at
    // the string's terminator.
    EXPECT_STREQ(legacy->c_str() + 16, "DORO-6700");
    EXPECT_STREQ(legacy->c_str() + 52, "0610-1122-6700-4321");
    EXPECT_STREQ(legacy->c_str() + 88, "SimRadio");
    // The packet ends right after the nickname and its terminator: 88 + 9 = 97 bytes.
    EXPECT_EQ(legacy->size(), 88u + sizeof "SimRadio");

    EXPECT_FALSE(isLoopback("192.0.2.1"));
    EXPECT_TRUE(isLoopback("127.0.0.2"));
}

TEST(SimRadio, MeterPacketsGoToTheAnnouncedStreamPort) {
    auto sim = SimRadio::start();
    ASSERT_TRUE(sim);
    UdpPeer client;
    // Meters need a stream destination, which only a client's udpport command or UDP registration
    // provides.
    EXPECT_FALSE(sim->sendMeters({{1, 1}}));  // no stream port known yet
    LineClient session(sim->commandPort());
    session.send("c0|client udpport " + std::to_string(client.port) + "\n");
    ASSERT_TRUE(sim->waitForStreamDestination());
    EXPECT_EQ(sim->streamDestination(), (Endpoint{"127.0.0.1", client.port}));

    ASSERT_TRUE(sim->sendMeters({{7, -12800}, {8, 100}}));
    // A size of 9 words is 36 bytes: the 28-byte header plus two 4-byte meter entries.
    const std::string header =
        bytes({0x38, 0xD0, 0, 9, 0, 0, 0x07, 0, 0, 0, 0x1C, 0x2D, 0, 0, 0x80, 0x02}) +
        std::string(12, '\0');
    // Each entry is a 16-bit id then a 16-bit value, big-endian; -12800 in two's complement is
    // 65536 - 12800 = 52736 = 0xCE00.
    EXPECT_EQ(client.receive(), header + bytes({0, 7, 0xCE, 0x00, 0, 8, 0, 100}));
    ASSERT_TRUE(sim->sendMeters({}));
    const auto second = client.receive();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->substr(0, 4), bytes({0x38, 0xD1, 0, 7}));  // packet count 1, header only

    struct Case {
        Malformation kind;
        size_t size;
    };
    // Each kind of malformed datagram is checked by its size, and two of them also by the header
    // field that is wrong.
    for (const Case& c : {Case{Malformation::Short, 12}, Case{Malformation::TruncatedHeader, 24},
                          Case{Malformation::LyingLength, 28}, Case{Malformation::WrongOui, 36}}) {
        ASSERT_TRUE(sim->sendMalformed(c.kind));
        const auto bad = client.receive();
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->size(), c.size);
        if (c.kind == Malformation::LyingLength) {
            // The size field claims 0xFFFF words, while the datagram carries only 28 bytes.
            EXPECT_EQ(bad->substr(0, 4), bytes({0x3C, 0xD0, 0xFF, 0xFF}));
        }
        if (c.kind == Malformation::WrongOui) {
            EXPECT_NE(bad->substr(8, 4), bytes({0, 0, 0x1C, 0x2D}));
        }
    }
}

TEST(SimRadio, UdpRegistrationNamesTheStreamDestination) {
    auto sim = SimRadio::start();
    ASSERT_TRUE(sim);
    UdpPeer client;
    sockaddr_in radio{};
    allowedSockaddr({"127.0.0.1", sim->udpPort()}, radio, nullptr);
    const std::string text = "client udp_register handle=0x5A3C1F07";
    // The datagram goes out from the peer's own socket, so its source address and port are what
    // become the stream destination.
    ASSERT_EQ(::sendto(client.fd.get(), text.data(), text.size(), 0,
                       reinterpret_cast<sockaddr*>(&radio), sizeof radio),
              static_cast<ssize_t>(text.size()));
    ASSERT_TRUE(sim->waitForStreamDestination());
    EXPECT_EQ(sim->streamDestination(), (Endpoint{"127.0.0.1", client.port}));
    // The registration datagram is also recorded, with its bytes unchanged.
    ASSERT_EQ(sim->datagrams().size(), 1u);
    EXPECT_EQ(sim->datagrams()[0].bytes, text);

    ASSERT_TRUE(sim->sendOpus(0x4000000A, "abcde"));
    const auto packet = client.receive();
    ASSERT_TRUE(packet);
    // 28 header bytes plus the 5-byte payload make 33, which rounds up to 9 words.
    EXPECT_EQ(packet->substr(0, 8), bytes({0x38, 0xD0, 0, 9, 0x40, 0, 0, 0x0A}));
    // The class field differs from the meters' (0x8002).
    EXPECT_EQ(packet->substr(12, 4), bytes({0, 0, 0x80, 0x05}));
    EXPECT_EQ(packet->substr(28), "abcde");
}

// A radio reached over the internet: the session is TLS from its first byte, the greeting follows
// the handshake, and hanging up sends the close alert.
TEST(SimRadio, TlsSessionsAreGreetedAfterTheHandshake) {
    const test::TestIdentity identity =
        test::pki::server(test::pki::authority("Sim Test Authority"), "radio.test");
    SimRadioOptions options;
    // The identity PEM carries both the certificate and its key, which the next test shows start()
    // requires.
    options.tlsIdentityPem = identity.identityPem();
    std::string error;
    const auto sim = SimRadio::start(options, &error);
    ASSERT_TRUE(sim) << error;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    test::TlsPeer client(test::TlsPeerContext::client(), fd);  // owns the descriptor
    sockaddr_in address{};
    allowedSockaddr({"127.0.0.1", sim->commandPort()}, address, nullptr);
    // The plain TCP connect happens first; the TLS handshake then runs over the same descriptor.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(client.handshake()) << client.error();
    // Unlike LineClient, TlsPeer returns each line with its line feed.
    EXPECT_EQ(client.readLine(), "V" + sim->identity().protocolVersion + "\n");
    EXPECT_EQ(client.readLine(), "H" + sim->identity().handle + "\n");
    ASSERT_TRUE(client.write("c1|info\n"));
    // Start-up replies are not scripted here, so "info" gets an empty success.
    EXPECT_EQ(client.readLine(), "R1|0|\n");
    EXPECT_EQ(sim->commandTexts(), std::vector<std::string>{"info"});

    ASSERT_TRUE(sim->sendLine("S0|radio callsign=T3ST"));
    ASSERT_TRUE(sim->closeSession());
    EXPECT_EQ(client.readLine(), "S0|radio callsign=T3ST\n");
    // After the last line, an empty read with the error "close alert" shows that closing the
    // session sent the TLS close alert.
    EXPECT_EQ(client.readLine(), "");
    EXPECT_EQ(client.error(), "close alert");
}

TEST(SimRadio, RefusesATlsIdentityWithoutItsKey) {
    const test::TestIdentity identity =
        test::pki::server(test::pki::authority("Sim Test Authority"), "radio.test");
    SimRadioOptions options;
    // A certificate alone, without its private key, makes start() fail with the message checked
    // below.
    options.tlsIdentityPem = identity.certificatePem;
    std::string error;
    EXPECT_FALSE(SimRadio::start(options, &error));
    EXPECT_EQ(error, "TLS identity: no certificate with its key");
}

// The simradio program, started with its announcements sent to `discoveryPort` and the options
// `more`; it ends with the object.
class SimRadioProgram {
public:
    // If the pipe cannot be made, pid_ stays -1 and output_ stays null, so commandPort() returns 0
    // and the tests that need a port fail.
    explicit SimRadioProgram(uint16_t discoveryPort, std::vector<const char*> more = {}) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end, and the read end is closed in
        // the child.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string port = std::to_string(discoveryPort);
        std::vector<const char*> argv{VM_SIMRADIO_PATH, "--discovery-port", port.c_str()};
        argv.insert(argv.end(), more.begin(), more.end());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, VM_SIMRADIO_PATH, &actions, nullptr,
                          const_cast<char* const*>(argv.data()), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    // simradio stops its main loop on SIGTERM and joins its threads; waitpid reaps it so no zombie
    // outlives the test.
    ~SimRadioProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_) {
            std::fclose(output_);
        }
    }
    // The command port its first line names; 0 when it said none.
    uint16_t commandPort() {
        char line[512];
        unsigned port = 0;
        // The first line is simradio's start-up line, which names the address and port it listens
        // on for commands.
        if (!output_ || !std::fgets(line, sizeof line, output_)) {
            return 0;
        }
        const char* at = std::strstr(line, "commands on 127.0.0.1:");
        return at && std::sscanf(at, "commands on 127.0.0.1:%u", &port) == 1 ? uint16_t(port) : 0;
    }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
};

// A client bound as a GUI client without --slice: the announcements keep their one-second
// interval (they once followed each other without a pause from then on).
TEST(SimRadioProgram, AnnouncementsKeepTheirIntervalOnceAClientHasBound) {
    UdpPeer discovery;
    SimRadioProgram program(discovery.port);
    const uint16_t commandPort = program.commandPort();
    ASSERT_NE(commandPort, 0);
    // The first announcement is awaited before binding, so the count below covers only the time
    // after the client has bound.
    ASSERT_TRUE(discovery.receive()) << "the first announcement";
    LineClient client(commandPort);
    ASSERT_TRUE(client.connected());
    client.send("c1|client gui\n");
    // Lines are read up to the reply to c1, so the client is known to be bound before timing
    // starts.
    for (std::optional<std::string> line; (line = client.readLine());) {
        if (line->starts_with("R1|")) {
            break;
        }
    }
    // Two announcements at most in the next 1.5 s.
    int announcements = 0;
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    // Each poll waits only for the time left, so the loop ends at the 1.5 s mark whether or not
    // datagrams arrive.
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        if (readable(discovery.fd.get(),
                     std::chrono::duration_cast<std::chrono::milliseconds>(end - now))) {
            char datagram[2048];
            if (::recv(discovery.fd.get(), datagram, sizeof datagram, 0) > 0) {
                ++announcements;
            }
        }
    }
    // With a one-second interval, a 1.5 s window can hold at most two announcements.
    EXPECT_LE(announcements, 2);
}

// With --slice and --transverter a client that binds finds its station and the radio's
// transverter, as a radio tells it.
TEST(SimRadioProgram, AClientThatBindsFindsTheTransverter) {
    UdpPeer discovery;
    // --transverter is accepted only with --slice; 144 is written as 144.000000 with the fixed 28
    // MHz IF.
    SimRadioProgram program(discovery.port, {"--slice", "14.1", "--transverter", "144"});
    const uint16_t commandPort = program.commandPort();
    ASSERT_NE(commandPort, 0);
    LineClient client(commandPort);
    ASSERT_TRUE(client.connected());
    client.send("c1|client gui\n");
    bool told = false;
    // Reading stops at the transverter line, at the end of the stream, or after a 30 s silence.
    for (std::optional<std::string> line; !told && (line = client.readLine());) {
        told = line->find("|xvtr 0 name=XVTR rf_freq=144.000000 if_freq=28.000000 ") !=
               std::string::npos;
    }
    EXPECT_TRUE(told);
}

TEST(SimPayloads, FftAndWaterfallLayouts) {
    FftFrame frame{.startBin = 4,
                   .binSize = 2,
                   .totalBins = 0,
                   .frameIndex = 0x01020304,
                   .bins = {0xAABB, 0xCCDD}};
    // Fields are big-endian: 16-bit header words, then the 32-bit frame index 0x01020304, then
    // each bin as 16 bits.
    EXPECT_EQ(fftPayload(frame),
              bytes({0, 4, 0, 2, 0, 2, 0, 6, 1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD}));
    frame.olderLayout = true;
    // The older layout widens its header fields to 32 bits ahead of the same frame index and bins.
    EXPECT_EQ(fftPayload(frame),
              bytes({0, 4, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD}));

    WaterfallTile tile{.firstPixelFreq = tileFrequency(14.0),
                       .binBandwidth = 0x1122,
                       .lineDuration = 100,
                       .width = 2,
                       .height = 1,
                       .timecode = 7,
                       .autoBlack = 9,
                       .totalBins = 2,
                       .firstBin = 0,
                       .data = {0x0102, 0x0304}};
    const std::string tail = bytes({0, 0, 0, 100, 0, 2, 0, 1, 0, 0, 0, 7, 0, 0, 0, 9});
    const std::string data = bytes({1, 2, 3, 4});
    EXPECT_EQ(tileFrequency(14.0), 14'680'064'000'000ull);  // 14 MHz in Hz × 2^20
    // The first 8 bytes, the first pixel's frequency, are skipped; next come the 64-bit bin
    // bandwidth, the 32-bit line duration, the 16-bit width and height, the 32-bit timecode and
    // auto-black, the 16-bit total and first bin, then the data.
    EXPECT_EQ(waterfallPayload(tile).substr(8),
              bytes({0, 0, 0, 0, 0, 0, 0x11, 0x22}) + tail + bytes({0, 2, 0, 0}) + data);
    tile.olderLayout = true;
    // The older layout has a 32-byte header and no total-bin or first-bin fields, so it is 32 + 4
    // = 36 bytes.
    EXPECT_EQ(waterfallPayload(tile).size(), 32u + data.size());
    EXPECT_EQ(waterfallPayload(tile).substr(32), data);
}

}  // namespace
}  // namespace vm::sim
