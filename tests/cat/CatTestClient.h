#pragma once
// A program connected to the CAT server (on loopback unless another IPv4 address is given), on
// plain sockets (nothing of src/net): it sends lines and reads what comes back, every wait bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vm::test {

class CatTestClient {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kWait{30};

    explicit CatTestClient(std::uint16_t port, const char* host = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, host, &address.sin_addr);
        address.sin_port = htons(port);
        connected_ =
            ::connect(fd_, reinterpret_cast<const ::sockaddr*>(&address), sizeof address) == 0;
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~CatTestClient() {
        if (fd_ != -1) {
            ::close(fd_);
        }
    }
    CatTestClient(const CatTestClient&) = delete;
    CatTestClient& operator=(const CatTestClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    // Ends the connection with a reset (RST), as a program that crashed on a connection with
    // unread bytes, or its host, does.
    void reset() {
        const linger abort{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(std::exchange(fd_, -1));
    }
    // Ends the connection in order.
    void close() { ::close(std::exchange(fd_, -1)); }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    }
    // The answer to one line: what arrives until `lines` line feeds have come; none when the
    // connection ends or nothing comes in time.
    std::optional<std::string> ask(std::string_view line, int lines = 1) {
        if (!send(std::string(line) + "\n")) {
            return std::nullopt;
        }
        return readLines(lines);
    }
    std::optional<std::string> readLines(int lines) {
        const auto deadline = Clock::now() + kWait;
        while (std::count(buffer_.begin(), buffer_.end(), '\n') < lines) {
            if (!readSome(deadline)) {
                return std::nullopt;
            }
        }
        std::size_t end = 0;
        for (int i = 0; i < lines; ++i) {
            end = buffer_.find('\n', end) + 1;
        }
        std::string answer = buffer_.substr(0, end);
        buffer_.erase(0, end);
        return answer;
    }
    // Reads what has arrived, without waiting, and drops it.
    void dropArrived() {
        while (readSome(Clock::now())) {
        }
        buffer_.clear();
    }
    // The server ended the connection (after whatever it still sent).
    bool endedByServer() {
        const auto deadline = Clock::now() + kWait;
        while (readSome(deadline)) {
        }
        return ended_;
    }

private:
    bool readSome(Clock::time_point deadline) {
        pollfd p{fd_, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&p, 1, int(std::max<std::int64_t>(left.count(), 0))) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(chunk, std::size_t(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool ended_ = false;
    std::string buffer_;
};

}  // namespace vm::test
