/*
 * Starts fldigi on its own X display with a configuration written beforehand, then drives it by
 * XML-RPC: each call() builds a methodCall body, post() sends it as one HTTP POST on a fresh
 * loopback connection and returns the text after the headers, and call() cuts the first value out
 * of that answer and strips its type tags. The constructor owns the child process from a
 * successful start until the destructor kills and reaps it. settle() and received() are built only
 * from call().
 */
#include "Fldigi.h"

#include "support/pipewire/PrivatePipeWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace vm::bench {

namespace {

using namespace std::chrono_literals;

// A TCP port nothing holds on loopback now (the benchmark runs in a network namespace of its own,
// so nothing else takes it before the program does); 0 when none can be had.
int freePort() {
    // Binding with sin_port left at zero lets the kernel pick an unused port; getsockname then
    // reads which one it picked, and the socket is closed again so the port is free for the
    // program.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<::sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<::sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

std::string unescaped(std::string value) {
    static const std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    // The entities are replaced in table order, with "&amp;" last, so "&amp;lt;" becomes "&lt;"
    // and not "<". Each search resumes one past the replaced character, so that character is never
    // matched again.
    for (const auto& [entity, c] : entities) {
        for (auto at = value.find(entity); at != std::string::npos;
             at = value.find(entity, at + 1)) {
            value.replace(at, entity.size(), 1, c);
        }
    }
    return value;
}

std::string escaped(const std::string& value) {
    std::string out;
    for (const char c : value) {
        // Only '<', '>' and '&' can break the XML structure inside element text, so quotes are
        // left as they are.
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
        }
    }
    return out;
}

// A <base64> value (the receive pane's text comes so), its line breaks skipped.
std::string fromBase64(const std::string& value) {
    std::string packed;
    for (const char c : value) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            packed += c;
        }
    }
    // Every 4 base64 characters give 3 bytes. For "QQ==", out has 3 bytes, EVP_DecodeBlock returns
    // 3, and the 2 '=' of padding cut that to 1.
    std::string out(packed.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(packed.data()), int(packed.size()));
    // A negative length means the input was not valid base64, and the caller gets an empty string.
    if (length < 0) {
        return {};
    }
    // EVP_DecodeBlock counts the padding's bytes too.
    std::size_t padding = 0;
    for (auto it = packed.rbegin(); it != packed.rend() && *it == '='; ++it) {
        ++padding;
    }
    out.resize(std::size_t(length) - padding);
    return out;
}

}  // namespace

Fldigi::Fldigi(const std::filesystem::path& folder, const std::string& source,
               const std::string& sink)
    : folder_(folder), display_("1024x768x24") {
    if (!display_.started()) {
        failure_ = display_.failure();
        return;
    }
    // The configuration is written even when a port lookup failed, but the check that follows
    // stops before anything is started.
    const auto config = folder_ / "config";
    std::filesystem::create_directories(config);
    port_ = freePort();
    const int arqPort = freePort();
    {
        // Only what differs from its defaults; a configuration that is there is what keeps the
        // first-run wizard away, and with it the XML-RPC server starts.
        std::ofstream defs(config / "fldigi_def.xml");
        defs << "<FLDIGI_DEFS>\n"
             << "<CONFIRMEXIT>0</CONFIRMEXIT>\n"
             << "<MYCALL>W1VEL</MYCALL>\n"
             << "<AUDIOIO>2</AUDIOIO>\n"  // PulseAudio
             << "<PULSESERVER></PULSESERVER>\n"
             << "<XMLRPC_ADDRESS>127.0.0.1</XMLRPC_ADDRESS>\n"
             << "<XMLRPC_PORT>" << port_ << "</XMLRPC_PORT>\n"
             << "<ARQ_ADDRESS>127.0.0.1</ARQ_ADDRESS>\n"
             << "<ARQ_PORT>" << arqPort << "</ARQ_PORT>\n"
             << "</FLDIGI_DEFS>\n";
        if (!defs) {
            failure_ = "the program's configuration cannot be written";
            return;
        }
    }
    if (port_ == 0 || arqPort == 0) {
        failure_ = "no free port for the program's servers";
        return;
    }
    // Its message queues are keyed system-wide: keys of this run's own.
    const unsigned key = 0x56000000u | (unsigned(::getpid()) & 0xffffu) << 4;
    // env sets the display, HOME and the PulseAudio devices for the child alone. PULSE_SINK is
    // left out when sink is empty, so the server's default sink is used.
    std::vector<std::string> command{"env", "DISPLAY=" + display_.display(),
                                     "HOME=" + folder_.string(), "PULSE_SOURCE=" + source};
    if (!sink.empty()) {
        command.push_back("PULSE_SINK=" + sink);
    }
    command.insert(
        command.end(),
        {"fldigi", "--config-dir", config.string() + "/", "--home-dir", folder_.string() + "/",
         "--xmlrpc-server-address", "127.0.0.1", "--xmlrpc-server-port", std::to_string(port_),
         "--arq-server-address", "127.0.0.1", "--arq-server-port", std::to_string(arqPort),
         "--rx-ipc-key", std::to_string(key + 1), "--tx-ipc-key", std::to_string(key + 2)});
    pid_ = test::PrivatePipeWire::startClient(command, (folder_ / "fldigi.log").string());
    if (pid_ <= 0) {
        failure_ = "fldigi cannot be started";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The server is polled every 200 ms until it answers. Reaping with WNOHANG detects a child
    // that has already exited, and pid_ is set to -1 so the destructor does not signal a pid that
    // is no longer ours.
    while (!call("fldigi.version")) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "fldigi ended before its XML-RPC server answered: " + logTail();
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            failure_ = "fldigi's XML-RPC server did not answer within 60 s: " + logTail();
            return;
        }
        std::this_thread::sleep_for(200ms);
    }
}

Fldigi::~Fldigi() {
    // SIGKILL does not wait for the program to exit on its own, and waitpid reaps it so no zombie
    // is left.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string Fldigi::logTail() const {
    std::ifstream file(folder_ / "fldigi.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Only the last 400 bytes are kept, so a failure message stays short.
    return log.size() > 400 ? log.substr(log.size() - 400) : log;
}

std::string Fldigi::text(const std::string& value) {
    return "<string>" + escaped(value) + "</string>";
}

std::string Fldigi::number(int value) { return "<int>" + std::to_string(value) + "</int>"; }

std::string Fldigi::real(double value) { return "<double>" + std::to_string(value) + "</double>"; }

std::string Fldigi::boolean(bool value) {
    return std::string("<boolean>") + (value ? "1" : "0") + "</boolean>";
}

std::optional<std::string> Fldigi::call(const std::string& method,
                                        const std::vector<std::string>& params) {
    std::string body =
        "<?xml version=\"1.0\"?><methodCall><methodName>" + method + "</methodName><params>";
    for (const auto& param : params) {
        body += "<param><value>" + param + "</value></param>";
    }
    body += "</params></methodCall>";
    const auto answer = post(body);
    // A fault answer and a failed post both give nullopt. A well-formed answer with no value gives
    // an empty string, so callers can tell the two apart.
    if (!answer || answer->find("<fault>") != std::string::npos) {
        return std::nullopt;
    }
    const auto from = answer->find("<value>");
    const auto to = answer->rfind("</value>");
    if (from == std::string::npos || to == std::string::npos || to < from) {
        return std::string();
    }
    // The text runs from the first "<value>" (7 characters, hence the +7) to the last "</value>".
    std::string value = answer->substr(from + 7, to - from - 7);
    // A typed value: <string>...</string>, <int>...</int> ...
    if (value.size() > 2 && value.front() == '<' && value[1] != '/') {
        const auto open = value.find('>');
        const auto close = value.rfind("</");
        if (value[open - 1] == '/') {
            return std::string();  // <string/>
        }
        const bool base64 = value.starts_with("<base64>");
        // For "<int>1500</int>", open is 4 and close is 9, so the substring starts at 5 and is
        // 9-4-1 = 4 characters long: "1500". With no closing tag, the substring runs to the end.
        value = value.substr(open + 1, close == std::string::npos ? close : close - open - 1);
        if (base64) {
            // Base64 text is decoded and not unescaped, because the decoded bytes are the
            // program's own text and not XML.
            return fromBase64(value);
        }
    }
    return unescaped(value);
}

bool Fldigi::settle(const std::string& setter, const std::string& param, const std::string& getter,
                    const std::function<bool(const std::string&)>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The setter is sent again on every round and its answer is ignored. Only the getter's
        // answer decides success, checked every 300 ms or so until the 10 s are up.
        call(setter, {param});
        std::this_thread::sleep_for(300ms);
        if (const auto value = call(getter); value && holds(*value)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> Fldigi::received() {
    const auto length = call("text.get_rx_length");
    if (!length) {
        return std::nullopt;
    }
    // A length that is not a number reads as 0 through atoi, which asks for an empty range.
    return call("text.get_rx", {number(0), number(std::atoi(length->c_str()))});
}

std::optional<std::string> Fldigi::post(const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port_));
    std::optional<std::string> answer;
    if (::connect(fd, reinterpret_cast<::sockaddr*>(&address), sizeof address) == 0) {
        const std::string request =
            "POST /RPC2 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: text/xml\r\nConnection: close\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        // MSG_NOSIGNAL makes a peer that has already closed fail the send instead of raising
        // SIGPIPE. A partial send counts as a failure and leaves answer empty.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            std::string read;
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            char buffer[4096];
            while (std::chrono::steady_clock::now() < deadline) {
                pollfd wait{fd, POLLIN, 0};
                // Polling in 100 ms slices lets the 10 s deadline be checked even while no data
                // arrives.
                if (::poll(&wait, 1, 100) <= 0) {
                    continue;
                }
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                // With Connection: close, a read of 0 means the program finished its answer and
                // closed the connection.
                if (got <= 0) {
                    break;
                }
                read.append(buffer, std::size_t(got));
                // The whole answer is in once the body ends.
                if (read.find("</methodResponse>") != std::string::npos) {
                    break;
                }
            }
            // Everything after the blank line that ends the HTTP headers is taken as the XML
            // answer. Without that blank line the result is nullopt.
            if (const auto at = read.find("\r\n\r\n"); at != std::string::npos) {
                answer = read.substr(at + 4);
            }
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace vm::bench
