/*
 * Hands out one secret store shared by the process, chosen on the first request under a lock;
 * setStandard replaces it, and passing nullptr makes the next request choose again.
 */
#include "platform/core/SecretStore.h"

#include "platform/core/FileSecretStore.h"
#include "platform/core/Mutex.h"
#include "platform/core/SecretServiceStore.h"

#include <mutex>

namespace vm {

namespace {

Mutex& storeMutex() {
    static Mutex m;
    return m;
}

std::shared_ptr<SecretStore>& current() {
    static std::shared_ptr<SecretStore> store;
    return store;
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::standard() {
    std::lock_guard lock(storeMutex());
    auto& store = current();
    if (!store) {
        // Connecting may wait on the session bus; the lock holds other callers until a store is
        // chosen.
        store = SecretServiceStore::connect();
        if (!store) {
            store = std::make_shared<FileSecretStore>(FileSecretStore::defaultPath());
        }
    }
    return store;
}

void SecretStore::setStandard(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(storeMutex());
    current() = std::move(store);
}

}  // namespace vm
