/*
 * Keeps Secret Service items through libsecret. connect checks the session bus and pings the
 * service before it builds a store. find, add and update then look up or store binary items under
 * three string attributes of one schema. add and update each call find first, so adding an
 * existing item returns kSecretDuplicateItem and updating a missing one returns
 * kSecretItemNotFound, in both cases without writing. GLib errors are logged through the caller's
 * LogLine and then freed.
 */
#include "platform/core/LibsecretStore.h"

#include <libsecret/secret.h>

#include <type_traits>

namespace vm {

namespace {

// The time in milliseconds the Ping call may take before connect gives up and returns null.
constexpr int kPingTimeoutMs = 2000;

// One schema serves every lookup and store and is built on first use. The attribute with a null
// name ends the attribute list.
const SecretSchema& schema() {
    static const SecretSchema s = {"com.velmorasoftware.velmorasdr.Secret",
                                   SECRET_SCHEMA_NONE,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return s;
}

// Logs the step name with GLib's message, or with an empty bracket pair when no error came back.
// It also frees the error, so callers must not use it afterwards.
void logError(LibsecretStore::LogLine logLine, const char* what, GError* error) {
    logLine(std::string("SecretServiceStore:") + what + ":[" + (error ? error->message : "") + "]");
    if (error) {
        g_error_free(error);
    }
}

}  // namespace

LibsecretStore* LibsecretStore::connect(LogLine logLine) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        logError(logLine, "no session bus", error);
        return nullptr;
    }
    // Ping starts the service when the bus can activate it.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Peer",
        "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kPingTimeoutMs, nullptr, &error);
    // The bus is needed only for the Ping, and it is released whether or not the Ping got a reply.
    g_object_unref(bus);
    // No reply means no service answered or could be activated within the timeout; connect returns
    // null without a log line.
    if (!reply) {
        g_error_free(error);
        return nullptr;
    }
    g_variant_unref(reply);
    return new LibsecretStore(logLine);
}

std::optional<Bytes> LibsecretStore::find(const SecretQuery& query) {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(
        &schema(), nullptr, &error, "service", query.service.c_str(), "account",
        query.account.c_str(), "generic", query.generic.c_str(), nullptr);
    // libsecret returns null with no error when no item matches all three attributes, and that
    // case is not logged. Only a failed lookup is logged.
    if (!value) {
        if (error) {
            logError(logLine_, "lookup failed", error);
        }
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Bytes is built from the value's bytes before secret_value_unref releases the value that
    // holds them.
    Bytes data(bytes, length);
    secret_value_unref(value);
    return data;
}

int LibsecretStore::add(const SecretQuery& query, const Bytes& data) {
    // A lookup that fails also reads as absent here, so add goes on to store.
    if (find(query)) {
        return kSecretDuplicateItem;
    }
    return store(query, data);
}

int LibsecretStore::update(const SecretQuery& query, const Bytes& data) {
    // A lookup that fails also answers kSecretItemNotFound.
    if (!find(query)) {
        return kSecretItemNotFound;
    }
    return store(query, data);
}

int LibsecretStore::store(const SecretQuery& query, const Bytes& data) {
    // Storing under the same attributes replaces the item: there is never a duplicate.
    SecretValue* value =
        secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream");
    GError* error = nullptr;
    // The item is labelled with the service string and goes to the default collection.
    const gboolean ok = secret_password_store_binary_sync(
        &schema(), SECRET_COLLECTION_DEFAULT, query.service.c_str(), value, nullptr, &error,
        "service", query.service.c_str(), "account", query.account.c_str(), "generic",
        query.generic.c_str(), nullptr);
    // The value is released before the result is checked, so both paths drop it.
    secret_value_unref(value);
    if (!ok) {
        logError(logLine_, "store failed", error);
        return kSecretServiceFailed;
    }
    return kSecretSuccess;
}

}  // namespace vm

// The C-named entry point the program looks up in the module. It returns the connected
// LibsecretStore as a SecretStore pointer, or null.
extern "C" __attribute__((visibility("default"))) vm::SecretStore* vm_secret_service_connect(
    vm::LibsecretStore::LogLine logLine) {
    return vm::LibsecretStore::connect(logLine);
}

// The name the program looks the entry point up by, and its type, are the header's.
static_assert(std::is_same_v<decltype(&vm_secret_service_connect), vm::ConnectSecretService>);
