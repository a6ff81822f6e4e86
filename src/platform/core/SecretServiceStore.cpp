/*
 * Connects to the desktop's Secret Service through a module loaded at run time, only when a
 * session bus looks reachable. It forwards find, add and update to the store that module returns.
 * Any step that fails yields a null store rather than an error.
 */
#include "platform/core/SecretServiceStore.h"

#include "platform/core/LibsecretStore.h"
#include "platform/core/LoadableModule.h"
#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>

namespace vm {

namespace {

// A bus counts as named when its address is set or the usual session bus socket exists in the
// runtime folder.
bool sessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

void logFromModule(const std::string& line) { logLine(line); }

}  // namespace

std::shared_ptr<SecretServiceStore> SecretServiceStore::connect() {
    if (!sessionBusNamed()) {
        return nullptr;
    }
    // The module is loaded on the first call and kept until the process ends.
    static const LoadableModule module("velmorasdr-secrets.so", {kConnectSecretService});
    const auto connectService = module.entryPoint<ConnectSecretService>(0);
    if (!connectService) {
        return nullptr;
    }
    // The module's log lines go to the program's log through logFromModule, and the store it
    // returns is owned from here on.
    std::unique_ptr<SecretStore> service(connectService(logFromModule));
    if (!service) {
        return nullptr;
    }
    return std::shared_ptr<SecretServiceStore>(new SecretServiceStore(std::move(service)));
}

std::optional<Bytes> SecretServiceStore::find(const SecretQuery& query) {
    return service_->find(query);
}

int SecretServiceStore::add(const SecretQuery& query, const Bytes& data) {
    return service_->add(query, data);
}

int SecretServiceStore::update(const SecretQuery& query, const Bytes& data) {
    return service_->update(query, data);
}

}  // namespace vm
