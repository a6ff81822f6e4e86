#pragma once
// A network namespace of its own for the simulated radio, joined to the test's by a veth pair, so
// that the radio has its own address and ports as a radio on the network does: it can bind the
// stream port the client binds too, and what the client sends to the radio reaches the radio,
// never the client itself.
//
// The test must already run in a network namespace of its own (tests/audio/
// private_jack_namespace.sh puts it in one): both ends of the link, and their addresses, exist
// only inside namespaces the test made. The radio's namespace is held by a child process
// (`unshare --net`) that ends when this object goes. Interfaces are made with `ip`; a program is
// started inside with `nsenter`.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vm::sim {

class RadioNamespace {
public:
    // Addresses of a documentation range, on a link that exists only between the two namespaces.
    static constexpr const char* kRadioAddress = "198.51.100.2";
    static constexpr const char* kClientAddress = "198.51.100.1";
    // A second address of the radio's side: another host, or the radio at a new address.
    static constexpr const char* kOtherRadioAddress = "198.51.100.3";

    // The namespace and the link, up and passing packets; nullptr with the reason in `whyNot`
    // when it cannot be made here (no namespaces, no `ip`, not in a namespace of the test's own).
    static std::unique_ptr<RadioNamespace> make(std::string* whyNot);
    ~RadioNamespace();
    RadioNamespace(const RadioNamespace&) = delete;
    RadioNamespace& operator=(const RadioNamespace&) = delete;

    // Runs `task` on a thread of its own inside the radio's namespace and waits for it: sockets
    // made there, and threads started there, stay there.
    void inside(const std::function<void()>& task) const;
    // Removes the link between the two namespaces at once, as a host unplugged: neither side hears
    // from the other again, and no FIN or RST is sent on the connections across it.
    bool cut(std::string* whyNot);
    // The words that start a program inside the radio's namespace ("nsenter", "--net=...").
    std::vector<std::string> enterCommand() const;

private:
    RadioNamespace() = default;
    pid_t holder_ = -1;
    int holderInput_ = -1;  // closing it ends the holder
    std::string clientInterface_;
};

}  // namespace vm::sim
