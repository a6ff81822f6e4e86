#pragma once
// The CAT commands served on a loopback port of the system's choosing, on plain sockets and a
// thread of its own, so that a real CAT program can talk to them: one connection at a time, each
// with commands of its own over the shared station, as the CAT server gives each program. Every
// line received is kept, in order, for the test to read.
#include "cat/CatCommands.h"
#include "cat/CatLineReader.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vm::test {

class CatLoopbackServer {
public:
    explicit CatLoopbackServer(std::shared_ptr<CatStation> station) : station_(std::move(station)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CatLoopbackServer() {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listener_);
    }
    CatLoopbackServer(const CatLoopbackServer&) = delete;
    CatLoopbackServer& operator=(const CatLoopbackServer&) = delete;

    // 0 when it could not listen.
    std::uint16_t port() const { return port_; }

    // The lines received since the last call.
    std::vector<std::string> lines() {
        const std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    void serve() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd == -1) {
                return;  // shut down
            }
            converse(fd);
            ::close(fd);
        }
    }
    void converse(int fd) {
        cat::CatCommands commands(station_);
        cat::CatLineReader reader;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            for (const cat::CatLine& line : reader.read({buffer, std::size_t(n)})) {
                {
                    const std::lock_guard lock(mutex_);
                    lines_.push_back(line.text);
                }
                const cat::CatReply reply = commands.answer(line);
                if (::send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL) < 0 ||
                    reply.close) {
                    return;
                }
            }
        }
    }

    std::shared_ptr<CatStation> station_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace vm::test
