// The connection to the PipeWire server: connecting and trying again, the status, the registry's
// watch for the session manager, and the published devices' list.
#include "platform/audio/PipeWireServer.h"

#include "platform/audio/PipeWireStream.h"
#include "platform/core/Log.h"
#include "platform/core/RealTime.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/support/thread.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace vm {

// Holds what belongs to one connection plus the context and retry timer, which live from the
// constructor to the destructor. connect fills core and registry, and disconnect empties them and
// resets lost, synced, syncSeq and sessionManagerId, so each new connection starts again from the
// registry's first list.
struct PipeWireServer::Connection {
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    spa_source* retryTimer = nullptr;
    bool lost = false;    // the server hung up; the retry timer tears the core down
    int syncSeq = -1;     // the sync that ends the registry's first list
    bool synced = false;  // globals from now on are new ones
    // The registry id of the "default" metadata object last seen. It is SPA_ID_INVALID before any
    // is seen and after that object is removed.
    std::uint32_t sessionManagerId = SPA_ID_INVALID;
};

namespace {

// The delay after a failed connect. A lost connection is instead retried after 1 ms: the timer
// first tears the old core down, then connects.
constexpr int kRetryMilliseconds = 1000;

// The session manager keeps the "default" metadata object: its coming back is the manager's.
bool isSessionManagerMetadata(const char* type, const spa_dict* props) {
    // Anything but a metadata object, or a global without properties, is not the manager's. Only
    // the name key equal to "default" counts.
    if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) != 0 || !props) {
        return false;
    }
    const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
    return name && std::strcmp(name, "default") == 0;
}

}  // namespace

// The handle callers get back from publish. Because it holds the server by shared_ptr, the server
// outlives every device. That is why devices_ can keep raw pointers: each one leaves the list in
// withdraw before its Device is gone.
class PipeWireServer::Device : public SoundDevice {
public:
    Device(std::shared_ptr<PipeWireServer> server, SoundDeviceSpec spec,
           std::shared_ptr<SoundSourceFeed> sourceFeed, std::shared_ptr<SoundSinkFeed> sinkFeed)
        : server_(std::move(server)),
          stream(std::move(spec), std::move(sourceFeed), std::move(sinkFeed)) {}
    // withdraw destroys the stream under the loop lock before the stream member is destructed. The
    // member's own destructor then finds no stream and returns at once.
    ~Device() override { server_->withdraw(this); }
    const SoundDeviceSpec& spec() const override { return stream.spec(); }

    const std::shared_ptr<PipeWireServer> server_;
    PipeWireStream stream;
};

std::shared_ptr<PipeWireServer> PipeWireServer::start(const std::string& clientName) {
    // The constructor is private, so a server only exists inside a shared_ptr, which publish's
    // shared_from_this needs. The loop thread is already running here, so even the first connect
    // holds the lock.
    std::shared_ptr<PipeWireServer> server(new PipeWireServer(clientName));
    pw_thread_loop_lock(server->loop_);
    server->connect();
    pw_thread_loop_unlock(server->loop_);
    // The program's other audio threads get real-time priority as the server's data thread does
    // (module-rt: directly, or through RealtimeKit for a desktop user).
    if (server->connection_->context &&
        pw_context_get_object(server->connection_->context, SPA_TYPE_INTERFACE_ThreadUtils)) {
        // The granter is installed only when the context offers thread utilities. It keeps only a
        // weak pointer, so it never keeps the server alive, and once the server is gone, lock()
        // fails and it answers false.
        realtime::setGranter(server.get(),
                             [weak = std::weak_ptr<PipeWireServer>(server)](int priority) {
                                 const auto self = weak.lock();
                                 return self && self->makeThisThreadRealTime(priority);
                             });
    }
    return server;
}

PipeWireServer::PipeWireServer(const std::string& clientName)
    : clientName_(clientName), connection_(std::make_unique<Connection>()) {
    pw_init(nullptr, nullptr);
    // If pw_context_new fails, the context stays null. connect then reports it and never schedules
    // a retry.
    loop_ = pw_thread_loop_new("velmora-pipewire", nullptr);
    pw_loop* loop = pw_thread_loop_get_loop(loop_);
    // The configuration of clients with real-time processing: its module-rt gives the data
    // thread, where the sources are processed, real-time priority where the system grants it
    // (RLIMIT_RTPRIO, or RealtimeKit on the bus), and goes on without it where it does not.
    connection_->context =
        pw_context_new(loop,
                       pw_properties_new(PW_KEY_APP_NAME, clientName_.c_str(), PW_KEY_CONFIG_NAME,
                                         "client-rt.conf", nullptr),
                       0);
    // The timer fires only when scheduleRetry arms it, once, with no interval. Disconnecting here,
    // rather than in the core's error event, keeps the core from being destroyed inside its own
    // callback.
    connection_->retryTimer = pw_loop_add_timer(
        loop,
        [](void* data, std::uint64_t) {
            auto* self = static_cast<PipeWireServer*>(data);
            if (self->connection_->lost) {
                self->disconnect();
            }
            if (!self->connection_->core) {
                self->connect();
            }
        },
        this);
    // The thread is started last, so the timer callback never sees a half-built object.
    pw_thread_loop_start(loop_);
}

PipeWireServer::~PipeWireServer() {
    // Order matters here. The granter goes first so no thread asks for real-time priority during
    // teardown. The disconnect and the timer's removal hold the lock because the loop thread still
    // runs. The thread is stopped before the context and loop it uses are destroyed.
    realtime::clearGranter(this);
    pw_thread_loop_lock(loop_);
    disconnect();
    pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), connection_->retryTimer);
    pw_thread_loop_unlock(loop_);
    pw_thread_loop_stop(loop_);
    pw_context_destroy(connection_->context);
    pw_thread_loop_destroy(loop_);
}

// Reports the connection as up as soon as the core exists, without waiting for the server's reply.
// Streams for every device already published are made at once.
void PipeWireServer::connect() {
    Connection& c = *connection_;
    if (!c.context) {
        setStatus({false, "the sound server's client library cannot start"});
        return;
    }
    c.core = pw_context_connect(c.context, nullptr, 0);
    if (!c.core) {
        // errno is read at once, because setStatus logs and could overwrite it.
        const int error = errno;
        setStatus({false, fmt::format("no PipeWire server ({})", std::strerror(error))});
        scheduleRetry(kRetryMilliseconds);
        return;
    }
    // The event tables are built once and shared by every server instance; the instance arrives as
    // the data pointer.
    static const pw_core_events coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = [](void* data, std::uint32_t id, int seq) {
            auto* self = static_cast<PipeWireServer*>(data);
            // The reply to the sync sent after the registry was asked for marks the end of the
            // registry's first list. Globals before it already existed, so they only record the
            // manager's id without remaking streams.
            if (id == PW_ID_CORE && seq == self->connection_->syncSeq) {
                self->connection_->synced = true;
            }
        };
        events.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
            auto* self = static_cast<PipeWireServer*>(data);
            // -EPIPE on the core means the server hung up. Other core errors are only logged.
            if (id == PW_ID_CORE && res == -EPIPE) {
                // Torn down from the timer: the core is not destroyed inside its own event.
                self->connection_->lost = true;
                self->setStatus({false, "the PipeWire server went away"});
                self->scheduleRetry(1);
            } else if (id == PW_ID_CORE) {
                log("PipeWireServer:core error:[{} {}]", res, message ? message : "");
            }
        };
        return events;
    }();
    static const pw_registry_events registryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = [](void* data, std::uint32_t id, std::uint32_t, const char* type,
                           std::uint32_t, const spa_dict* props) {
            if (isSessionManagerMetadata(type, props)) {
                static_cast<PipeWireServer*>(data)->sessionManagerAppeared(id);
            }
        };
        events.global_remove = [](void* data, std::uint32_t id) {
            // Called for every removed global; sessionManagerRemoved ignores any id but the
            // manager's.
            static_cast<PipeWireServer*>(data)->sessionManagerRemoved(id);
        };
        return events;
    }();
    pw_core_add_listener(c.core, &c.coreListener, &coreEvents, this);
    c.registry = pw_core_get_registry(c.core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(c.registry, &c.registryListener, &registryEvents, this);
    c.syncSeq = pw_core_sync(c.core, PW_ID_CORE, 0);
    setStatus({true, {}});
    makeStreams();
}

// Streams go first because they were made on this core, and the registry proxy goes before the
// core that owns it. Each step checks for null, so calling this with nothing connected only resets
// the fields.
void PipeWireServer::disconnect() {
    Connection& c = *connection_;
    destroyStreams();
    if (c.registry) {
        spa_hook_remove(&c.registryListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(c.registry));
        c.registry = nullptr;
    }
    if (c.core) {
        spa_hook_remove(&c.coreListener);
        pw_core_disconnect(c.core);
        c.core = nullptr;
    }
    c.lost = false;
    c.synced = false;
    c.syncSeq = -1;
    c.sessionManagerId = SPA_ID_INVALID;
}

void PipeWireServer::scheduleRetry(int milliseconds) {
    // Converts milliseconds to a relative timespec. For example, 1000 gives {1 s, 0 ns} and 1
    // gives {0 s, 1000000 ns}.
    timespec value{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), connection_->retryTimer, &value, nullptr,
                         false);
}

void PipeWireServer::setStatus(SoundServerStatus status) {
    // A repeated status, such as the same errno on each one-second retry, makes neither a log line
    // nor a listener call. The first status always passes because statusKnown_ starts false.
    if (statusKnown_ && status == status_) {
        return;
    }
    statusKnown_ = true;
    status_ = std::move(status);
    if (status_.connected) {
        log("PipeWireServer:connected:[{}]", clientName_);
    } else {
        log("PipeWireServer:not connected:[{}]", status_.reason);
    }
    // The listener runs on whichever thread holds the loop: the loop thread, or a caller under its
    // lock.
    if (listener_) {
        listener_(status_);
    }
}

void PipeWireServer::makeStreams() {
    // Nothing is made while disconnected or while a lost core waits for teardown. make skips a
    // stream that already exists.
    if (!connection_->core || connection_->lost) {
        return;
    }
    for (Device* device : devices_) {
        device->stream.make(connection_->core);
    }
}

void PipeWireServer::destroyStreams() {
    for (Device* device : devices_) {
        device->stream.destroy();
    }
}

void PipeWireServer::sessionManagerAppeared(std::uint32_t id) {
    Connection& c = *connection_;
    // After the first list, a "default" metadata object with a new id means the manager came back,
    // so every stream is made again for it. Example: id 40 is recorded during the first list; its
    // removal sets the field to invalid; a later global 55 differs, so the streams are remade and
    // the count becomes 1. The same id announced twice remakes nothing.
    if (c.synced && id != c.sessionManagerId) {
        ++sessionManagerReturns_;
        log("PipeWireServer:session manager started:making the devices again:[{}]",
            devices_.size());
        destroyStreams();
        makeStreams();
    }
    c.sessionManagerId = id;
}

void PipeWireServer::sessionManagerRemoved(std::uint32_t id) {
    if (id == connection_->sessionManagerId) {
        connection_->sessionManagerId = SPA_ID_INVALID;
        log("PipeWireServer:session manager gone");
    }
}

std::shared_ptr<SoundDevice> PipeWireServer::publishSource(const SoundDeviceSpec& spec,
                                                           std::shared_ptr<SoundSourceFeed> feed) {
    return publish(spec, std::move(feed), nullptr);
}

std::shared_ptr<SoundDevice> PipeWireServer::publishSink(const SoundDeviceSpec& spec,
                                                         std::shared_ptr<SoundSinkFeed> feed) {
    return publish(spec, nullptr, std::move(feed));
}

// The device is built outside the lock and registered under it. Its stream is made now only while
// connected; otherwise makeStreams makes it on the next connect.
std::shared_ptr<SoundDevice> PipeWireServer::publish(const SoundDeviceSpec& spec,
                                                     std::shared_ptr<SoundSourceFeed> sourceFeed,
                                                     std::shared_ptr<SoundSinkFeed> sinkFeed) {
    auto device = std::make_shared<Device>(shared_from_this(), spec, std::move(sourceFeed),
                                           std::move(sinkFeed));
    pw_thread_loop_lock(loop_);
    devices_.push_back(device.get());
    if (connection_->core && !connection_->lost) {
        device->stream.make(connection_->core);
    }
    pw_thread_loop_unlock(loop_);
    return device;
}

void PipeWireServer::withdraw(Device* device) {
    pw_thread_loop_lock(loop_);
    // The stream is destroyed before the pointer leaves devices_, both under the lock the loop
    // thread takes for its own work.
    device->stream.destroy();
    std::erase(devices_, device);
    pw_thread_loop_unlock(loop_);
}

SoundServerStatus PipeWireServer::status() const {
    pw_thread_loop_lock(loop_);
    // Copied under the lock because setStatus writes status_ on the loop thread.
    SoundServerStatus status = status_;
    pw_thread_loop_unlock(loop_);
    return status;
}

void PipeWireServer::setStatusListener(std::function<void(const SoundServerStatus&)> listener) {
    pw_thread_loop_lock(loop_);
    listener_ = std::move(listener);
    // A new listener hears the current status at once, if there is one yet.
    if (listener_ && statusKnown_) {
        listener_(status_);
    }
    pw_thread_loop_unlock(loop_);
}

bool PipeWireServer::makeThisThreadRealTime(int priority) {
    // Reads the context without the loop lock, since it is set in the constructor and lives until
    // the destructor. The result is true only when acquire_rt returns 0 for the calling thread.
    auto* utils = static_cast<spa_thread_utils*>(
        pw_context_get_object(connection_->context, SPA_TYPE_INTERFACE_ThreadUtils));
    return utils && spa_thread_utils_acquire_rt(
                        utils, reinterpret_cast<spa_thread*>(pthread_self()), priority) == 0;
}

int PipeWireServer::sessionManagerReturns() const {
    pw_thread_loop_lock(loop_);
    const int returns = sessionManagerReturns_;
    pw_thread_loop_unlock(loop_);
    return returns;
}

}  // namespace vm
