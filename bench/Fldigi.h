#pragma once
// The digital-mode program fldigi (Debian's package) as a receiver of the benchmark's: run on an X
// server of its own, its configuration written into a folder of the benchmark's home before it
// starts (so no first-run wizard: PulseAudio capture from the given source, its XML-RPC and ARQ
// servers on ports free in the benchmark's network namespace, message queue keys of its own), and
// driven over XML-RPC with plain HTTP POSTs on a socket.
#include "support/XvfbServer.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vm::bench {

class Fldigi {
public:
    // Starts it, capturing from `source` and playing into `sink` (the server's default sink when
    // empty), and waits (up to 60 s) until its XML-RPC server answers; failure() says why not.
    Fldigi(const std::filesystem::path& folder, const std::string& source,
           const std::string& sink = {});
    ~Fldigi();
    Fldigi(const Fldigi&) = delete;
    Fldigi& operator=(const Fldigi&) = delete;

    const std::string& failure() const { return failure_; }

    // An XML-RPC parameter, already typed: "<string>BPSK31</string>", "<int>1500</int>",
    // "<double>10</double>" ...
    static std::string text(const std::string& value);
    static std::string number(int value);
    static std::string real(double value);
    static std::string boolean(bool value);

    // The method's answer (the value inside <param>, its type tags stripped); none on a fault or
    // when the program does not answer within 10 s.
    std::optional<std::string> call(const std::string& method,
                                    const std::vector<std::string>& params = {});
    // Calls `setter` with `param` until `getter` answers what `holds` accepts (the program applies
    // some settings on its own thread a while later, and a new mode brings its own squelch level);
    // false when it does not within 10 s.
    bool settle(const std::string& setter, const std::string& param, const std::string& getter,
                const std::function<bool(const std::string&)>& holds);
    // What its receive pane holds.
    std::optional<std::string> received();

private:
    std::optional<std::string> post(const std::string& body);
    // The end of what the program printed, for a failure.
    std::string logTail() const;

    std::filesystem::path folder_;
    test::XvfbServer display_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string failure_;
};

}  // namespace vm::bench
