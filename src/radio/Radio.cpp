// Creation, the session's record, the slice slots the objects ask for, and the end of a session.
#include "radio/Radio.h"

#include "platform/core/Log.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioConnection.h"
#include "radio/RadioFacets.h"
#include "radio/RadioInterlockAtuCommands.h"
#include "radio/RadioKeepAlive.h"
#include "radio/RadioLines.h"
#include "radio/RadioPanSliceCommands.h"
#include "radio/RadioProfileCommands.h"
#include "radio/RadioStartup.h"
#include "radio/RadioStatus.h"
#include "radio/RadioStreams.h"
#include "radio/RadioTransmitSettings.h"
#include "radio/RadioWideSettings.h"
#include "radio/RadioXvtrTnfCommands.h"

#include <type_traits>
#include <utility>

namespace vm {

namespace {

// Picks the receive antenna ports by exact model text; any other model, including the empty text
// that a missing record gives, gets the four-port list. For example, "DORO-6300" gives ANT1, ANT2
// and XVTR, with no RX ports.
TextList rxAntennasForModel(const Text& model) {
    if (model == "DORO-6700") {
        return {"ANT1", "ANT2", "RX_A", "RX_B", "XVTR"};
    }
    if (model == "DORO-6300") {
        return {"ANT1", "ANT2", "XVTR"};
    }
    return {"ANT1", "ANT2", "RX_A", "XVTR"};
}

}  // namespace

// The connection's steps: a remote session validates its handle before anything else goes out;
// the start-up follows; every line read goes to the dispatch.
Radio::Radio(Private, std::shared_ptr<RadioInstance> record, std::weak_ptr<RadioDelegate> owner,
             std::string programName, int logLevel)
    : connection_(std::make_unique<RadioConnection>(
          *this, self_,
          RadioConnection::Steps{
              .secured =
                  [this] {
                      // The record is read when the secured step runs, not when it is built, so an
                      // edited record's handle is the one sent. Without a record the validation
                      // goes out with an empty handle.
                      const auto instance = radioInstance();
                      startup_->cmdWanValidateByHandle(instance ? instance->wanHandle : Text{});
                  },
              .started = [this] { startup_->initializeRadio(); },
              .lineRead = [this](const std::string& line) { lines_->parseRadioStream(line); }})),
      commands_(std::make_unique<RadioCommandChannel>(*this, *connection_, self_)),
      // The state is handed whole to read, and as the part a facet alone writes.
      keepAlive_(
          std::make_unique<RadioKeepAlive>(*this, *this, *commands_, *connection_, events_, self_)),
      streams_(std::make_unique<RadioStreams>(*this, *this, *commands_, events_, self_)),
      startup_(std::make_unique<RadioStartup>(*this, *this, *commands_, *keepAlive_, *streams_)),
      xvtrTnf_(std::make_unique<RadioXvtrTnfCommands>(*this, *commands_)),
      status_(std::make_unique<RadioStatus>(*this, *commands_, *xvtrTnf_, events_)),
      lines_(std::make_unique<RadioLines>(*this, *this, *commands_, *status_, *streams_, self_)),
      profiles_(
          std::make_unique<RadioProfileCommands>(*this, *commands_, *connection_, events_, self_)),
      clients_(std::make_unique<RadioClientCommands>(*this, *commands_, *connection_, self_)),
      panSlices_(std::make_unique<RadioPanSliceCommands>(*this, *commands_, self_)),
      transmitSettings_(std::make_unique<RadioTransmitSettings>(*commands_)),
      interlockAtu_(std::make_unique<RadioInterlockAtuCommands>(*this, *commands_)),
      wideSettings_(std::make_unique<RadioWideSettings>(*this, *commands_)) {
    // The queue, the word tables, the filter table and the collections are built with RadioState.
    debugLogLevel.store(logLevel);
    // This has to come before the record is moved into radioInstance on the next line, because the
    // move leaves `record` empty. A null record gets the default port list.
    rxAntennaPorts.store(rxAntennasForModel(record ? record->model : Text{}));
    radioInstance.store(std::move(record));
    apiProgramName.store(std::move(programName));
    delegate.store(std::move(owner));
    // Every session starts in the connecting state, including a detached one that never opens a
    // socket.
    connection_->storeConnectionState(kStateConnecting);
}

// Replaces the pointer rather than changing the record in place, so any holder of the old
// shared_ptr keeps reading it unchanged.
void Radio::editRecord(const RadioRecordEdit& edit) {
    if (const auto held = radioInstance()) {
        radioInstance.store(editedCopy(*held, edit));
    }
}

// The Private tag is a private type, so outside code can build a Radio only through this method
// and create(). This guarantees that `self_` is set before anything uses the session.
std::shared_ptr<Radio> Radio::createDetached(std::shared_ptr<RadioInstance> record,
                                             std::weak_ptr<RadioDelegate> owner,
                                             std::string programName, int logLevel, Attach attach) {
    // A null record becomes a default-constructed RadioInstance, so the session built here always
    // holds a record.
    if (!record) {
        record = std::make_shared<RadioInstance>();
    }
    auto radio = std::make_shared<Radio>(Private{}, std::move(record), std::move(owner),
                                         std::move(programName), logLevel);
    // The facets were given a reference to `self_` in the constructor, so they see this
    // assignment. It has to come before the attach step, which may leave work that locks the
    // session.
    radio->self_ = radio;
    if (attach) {
        attach(*radio);
    }
    return radio;
}

// Builds the session the same way createDetached() does, then starts the connection. It only gets
// as far as starting it: the outcome reaches the delegate later as connection states.
std::shared_ptr<Radio> Radio::create(std::shared_ptr<RadioInstance> record, const std::string& ip,
                                     std::uint16_t port, std::weak_ptr<RadioDelegate> owner,
                                     std::string programName, int logLevel, Attach attach) {
    // This has to happen before the log line below, which reads the record's name and WAN flag.
    if (!record) {
        record = std::make_shared<RadioInstance>();
    }
    log("Radio:initWithRadioInstanceAndDelegate:[{}] wan:[{}] ip:[{}], port:[{}] "
        "apiProgramName:[{}]",
        record->name.value_or(""), record->wanRadio.value_or(false) ? 1 : 0, ip, port, programName);
    auto radio = createDetached(std::move(record), std::move(owner), std::move(programName),
                                logLevel, attach);
    // When the connection attempt cannot be started, the only returned pointer is dropped. The
    // session then lives only as long as something else the attach step gave it holds it.
    return radio->connection().startConnecting(ip, port) ? radio : nullptr;
}

// Steps run in close() in the order they were added. A step added twice runs twice.
void Radio::whenClosing(ClosingStep step) { closingSteps_.push_back(step); }

Radio::~Radio() {
    // Only an existing ping timer is cancelled, so a session that never started pinging is torn
    // down quietly.
    if (const DispatchSourcePtr timer = pingTimer()) {
        timer->cancel();
    }
    log("Radio:dealloc completed");
}

void Radio::commandToRadio(const std::string& command) { commands_->commandToRadio(command); }

std::optional<std::uint32_t> Radio::commandToRadio(const std::string& command,
                                                   std::weak_ptr<RadioDelegate> notify) {
    return commands_->commandToRadio(command, std::move(notify));
}

bool Radio::txStreamPacket(const Bytes& packet) { return streams_->txStreamPacket(packet); }

void Radio::cmdNewAudioStream(int daxChannel) { streams_->cmdNewAudioStream(daxChannel); }

void Radio::cmdNewAudioStreamV3(int daxChannel) { streams_->cmdNewAudioStreamV3(daxChannel); }

void Radio::cmdRemoveAudioStreamHandler(const std::shared_ptr<DAXAudio>& stream) {
    streams_->cmdRemoveAudioStreamHandler(stream);
}

// Numbers outside 0 to kSliceSlots−1 give nullptr, for example −1 or kSliceSlots itself. Otherwise
// the slot is read under the slots' lock and may itself be null.
std::shared_ptr<Slice> Radio::sliceAt(int number) const {
    if (number < 0 || number >= static_cast<int>(kSliceSlots)) {
        return nullptr;
    }
    return slices()->with(
        [&](const auto& slots) { return slots[static_cast<std::size_t>(number)]; });
}

void Radio::close(std::shared_ptr<void> keepUntilDisconnected) {
    log("Radio close");
    // The lambda captures `keepUntilDisconnected` by reference. That is valid only because sync()
    // runs it before returning, after any line already being parsed on that queue.
    radioRunQueue()->sync([this, &keepUntilDisconnected] {
        // The ping stops first, so no keep-alive tick runs against a session that is being torn
        // down.
        keepAlive_->stopPingTimer();
        // The closing steps run before the slots are emptied, so an object's step can still find
        // its slices.
        for (const ClosingStep step : closingSteps_) {
            step(*this);
        }
        slices()->with([](auto& slots) { slots.fill(nullptr); });
        connection_->disconnect(std::move(keepUntilDisconnected));
        connection_->storeConnectionState(kStateDisconnected);
    });
    // The delegate is told outside the queue block, once the disconnected state has been stored.
    // Only after that is UDP streaming stopped.
    connection_->tellDelegate();
    streams_->stopUdp();
}

// Gives out a facet as a shared_ptr that shares ownership of the whole Radio, so holding a facet
// keeps its session alive. A null Radio gives nullptr.
template <class Facet>
std::shared_ptr<Facet> facetOf(const std::shared_ptr<Radio>& radio) {
    if (!radio) {
        return nullptr;
    }
    Radio& r = *radio;
    Facet* facet = nullptr;
    // The branch is chosen at compile time, so each instantiation holds just one accessor call.
    if constexpr (std::is_same_v<Facet, RadioState>) {
        facet = &r;
    } else if constexpr (std::is_same_v<Facet, RadioEvents>) {
        facet = &r.events();
    } else if constexpr (std::is_same_v<Facet, RadioCommandChannel>) {
        facet = &r.commands();
    } else if constexpr (std::is_same_v<Facet, RadioConnection>) {
        facet = &r.connection();
    } else if constexpr (std::is_same_v<Facet, RadioKeepAlive>) {
        facet = &r.keepAlive();
    } else if constexpr (std::is_same_v<Facet, RadioLines>) {
        facet = &r.lines();
    } else if constexpr (std::is_same_v<Facet, RadioStatus>) {
        facet = &r.status();
    } else if constexpr (std::is_same_v<Facet, RadioStreams>) {
        facet = &r.streams();
    } else if constexpr (std::is_same_v<Facet, RadioStartup>) {
        facet = &r.startup();
    } else if constexpr (std::is_same_v<Facet, RadioProfileCommands>) {
        facet = &r.profiles();
    } else if constexpr (std::is_same_v<Facet, RadioClientCommands>) {
        facet = &r.clients();
    } else if constexpr (std::is_same_v<Facet, RadioPanSliceCommands>) {
        facet = &r.panSlices();
    } else if constexpr (std::is_same_v<Facet, RadioXvtrTnfCommands>) {
        facet = &r.xvtrTnf();
    } else if constexpr (std::is_same_v<Facet, RadioTransmitSettings>) {
        facet = &r.transmitSettings();
    } else if constexpr (std::is_same_v<Facet, RadioInterlockAtuCommands>) {
        facet = &r.interlockAtu();
    } else {
        // Any Facet type not listed in the branches above fails to compile here, instead of
        // falling through to the radio-wide settings.
        static_assert(std::is_same_v<Facet, RadioWideSettings>);
        facet = &r.wideSettings();
    }
    // This uses shared_ptr's aliasing constructor: it shares the Radio's reference count but
    // points at the facet.
    return std::shared_ptr<Facet>(radio, facet);
}

// The template is defined only in this file, so other files link against these explicit
// instantiations. A new facet needs both a branch above and a line here.
template std::shared_ptr<RadioState> facetOf<RadioState>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioEvents> facetOf<RadioEvents>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioCommandChannel> facetOf<RadioCommandChannel>(
    const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioConnection> facetOf<RadioConnection>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioKeepAlive> facetOf<RadioKeepAlive>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioLines> facetOf<RadioLines>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioStatus> facetOf<RadioStatus>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioStreams> facetOf<RadioStreams>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioStartup> facetOf<RadioStartup>(const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioProfileCommands> facetOf<RadioProfileCommands>(
    const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioClientCommands> facetOf<RadioClientCommands>(
    const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioPanSliceCommands> facetOf<RadioPanSliceCommands>(
    const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioXvtrTnfCommands> facetOf<RadioXvtrTnfCommands>(
    const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioTransmitSettings> facetOf<RadioTransmitSettings>(
    const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioInterlockAtuCommands> facetOf<RadioInterlockAtuCommands>(
    const std::shared_ptr<Radio>&);
template std::shared_ptr<RadioWideSettings> facetOf<RadioWideSettings>(
    const std::shared_ptr<Radio>&);

}  // namespace vm
