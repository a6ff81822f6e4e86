#pragma once
// The Secret Service's items through libsecret, inside the secrets module (velmorasdr-secrets.so,
// SecretServiceStore.h): libsecret brings GLib's object and I/O libraries and libgcrypt, which a
// start that never reaches the Secret Service does without.
#include "platform/core/SecretStore.h"

#include <string>

namespace vm {

class LibsecretStore : public SecretStore {
public:
    // Where the module's lines go: the program's log.
    using LogLine = void (*)(const std::string& line);

    // A store when a Secret Service answers on the session bus within a short time, else null.
    static LibsecretStore* connect(LogLine logLine);

    std::optional<Bytes> find(const SecretQuery& query) override;
    int add(const SecretQuery& query, const Bytes& data) override;
    int update(const SecretQuery& query, const Bytes& data) override;

private:
    explicit LibsecretStore(LogLine logLine) : logLine_(logLine) {}
    int store(const SecretQuery& query, const Bytes& data);

    const LogLine logLine_;
};

// The module's one entry point, found by this name: the store it connected, handed over, or null.
inline constexpr char kConnectSecretService[] = "vm_secret_service_connect";
using ConnectSecretService = SecretStore* (*)(LibsecretStore::LogLine logLine);

}  // namespace vm
