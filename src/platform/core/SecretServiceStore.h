#pragma once
// Secrets in the Secret Service (org.freedesktop.secrets) on the session bus, through libsecret.
// Items go to the default collection, labelled with their service and found by their attributes.
// libsecret and the libraries it brings live in the secrets module (velmorasdr-secrets.so,
// LibsecretStore.h), loaded with the first connection where a session bus is named.
#include "platform/core/SecretStore.h"

namespace vm {

class SecretServiceStore : public SecretStore {
public:
    // A store when a Secret Service answers on the session bus within a short time, else nullptr.
    // Nothing is tried when the environment names no session bus; a module that cannot be loaded
    // is logged and gives nullptr.
    static std::shared_ptr<SecretServiceStore> connect();

    std::optional<Bytes> find(const SecretQuery& query) override;
    int add(const SecretQuery& query, const Bytes& data) override;
    int update(const SecretQuery& query, const Bytes& data) override;

private:
    explicit SecretServiceStore(std::unique_ptr<SecretStore> service)
        : service_(std::move(service)) {}

    const std::unique_ptr<SecretStore> service_;  // the module's
};

}  // namespace vm
