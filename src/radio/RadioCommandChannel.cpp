// The command channel: numbered command lines out, replies routed to whoever waits for them.
#include "radio/RadioCommandChannel.h"

#include "platform/core/Log.h"
#include "platform/core/Mutex.h"
#include "radio/RadioConnection.h"

#include <fmt/format.h>

#include <mutex>
#include <utility>

namespace vm {

namespace {

// The sequence counter of the process: never reset, so numbering runs on across sessions. The
// lock is held from taking a number until its line is queued on the socket, so lines go out in
// the order of their numbers.
Mutex seqMutex;
std::uint32_t nextSeqNum = 0;

bool injectsLine(std::string_view command) {
    // The view is built with an explicit length of 3 so that the NUL is part of the set; a plain
    // "\r\n\0" literal would stop at its NUL and check only CR and LF.
    return command.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Spells out CR, LF and NUL so that a refused command is logged on one line and its control
// characters can be seen.
std::string escapedForLog(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\0': out += "\\0"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::uint32_t> RadioCommandChannel::send(const std::string& command,
                                                       const std::weak_ptr<RadioDelegate>* notify,
                                                       ResponseCallback notifySel) {
    if (injectsLine(command)) {
        log("Radio:commandToRadio:Refused command containing CR, LF or NUL:[{}]",
            escapedForLog(command));
        return std::nullopt;
    }
    const TcpSocketPtr sock = connection_.socket();
    // The socket is fetched before the lock is taken, so the sequence lock is never held while the
    // connection's socket lock is acquired.
    std::lock_guard lock(seqMutex);
    // The counter is unsigned, so after its maximum it wraps to 0 and numbering goes on from
    // there.
    const std::uint32_t seq = nextSeqNum++;
    std::string line = fmt::format("c{}{}|{}\n", "", seq, command);
    if (notify || notifySel) {
        // The key is the decimal text of the number (seq 42 gives "42"), the same key
        // radioCommandResponse builds from the reply's number.
        const std::string key = std::to_string(seq);
        // The facets' replies come back here, to the channel, while the Radio lives.
        state_.notifyList()->with([&](auto& table) {
            // A given delegate wins. With only a callback, the channel itself is filed as the
            // delegate, so the reply comes back to radioCommandResponse, which looks up the
            // callback.
            table[key] = notify ? *notify
                                : std::weak_ptr<RadioDelegate>(
                                      std::shared_ptr<RadioCommandChannel>(session_.lock(), this));
        });
        if (notifySel) {
            state_.responseCallbacks()->with([&](auto& table) { table[key] = notifySel; });
        }
    }
    // The logged text drops the trailing line feed that every line ends with.
    if (state_.debugLogLevel() >= 2 && command != "ping") {
        log("Radio:->{}", std::string_view(line).substr(0, line.size() - 1));
    }
    // Without a socket the number is still used and any waiter is still filed, but nothing is
    // written.
    if (sock) {
        // The sequence number is the write's tag.
        sock->writeData(std::move(line), -1, static_cast<long>(seq));
    }
    return seq;
}

void RadioCommandChannel::commandToRadio(const std::string& command) {
    send(command, nullptr, nullptr);
}

std::optional<std::uint32_t> RadioCommandChannel::commandToRadio(
    const std::string& command, std::weak_ptr<RadioDelegate> notify) {
    return send(command, &notify, nullptr);
}

std::optional<std::uint32_t> RadioCommandChannel::commandToRadio(const std::string& command,
                                                                 ResponseCallback notifySel) {
    return send(command, nullptr, notifySel);
}

void RadioCommandChannel::radioCommandResponse(std::uint32_t seqNum, const std::string& response) {
    const std::string key = std::to_string(seqNum);
    // The callback is taken out and erased while the table is held, and is called only after that
    // block ends. A second reply with the same number finds nothing.
    ResponseCallback callback = nullptr;
    state_.responseCallbacks()->with([&](auto& table) {
        if (const auto found = table.find(key); found != table.end()) {
            callback = found->second;
            table.erase(found);
        }
    });
    if (callback) {
        callback(response);
        return;
    }
    // With no callback filed, every key still waiting in both tables is logged, to show which
    // replies are outstanding.
    log("Radio:radioCommandResponse: selector NULL - seqNum = {}  key = {}", seqNum, key);
    state_.notifyList()->with([](const auto& table) {
        for (const auto& entry : table) {
            log("Radio:  Waiting key: {}", entry.first);
        }
    });
    state_.responseCallbacks()->with([](const auto& table) {
        for (const auto& entry : table) {
            log("Radio:  Callback key: {}", entry.first);
        }
    });
}

void RadioCommandChannel::queueCommand(std::string command, ResponseCallback callback) {
    state_.radioRunQueue()->async(
        [session = session_, this, command = std::move(command), callback = std::move(callback)] {
            if (const auto alive = session.lock()) {
                commandToRadio(command, callback);
            }
        });
}

}  // namespace vm
