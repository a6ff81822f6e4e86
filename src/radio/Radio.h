#pragma once
// The session with one radio: who it is (the radio's record, the program's name, the log level,
// the delegate, the session's queue), its observable state (RadioState), and its facets, each an
// object of its own:
//
//     commands()      the numbered commands, the routing of their replies, and the writers of
//                     the state (RadioCommandChannel)
//     connection()    the TCP command connection and the connection state (RadioConnection)
//     keepAlive()     the once-a-second ping (RadioKeepAlive)
//     lines()         the dispatch of every received line, the status routes (RadioLines)
//     status()        the readers of the radio-wide status types and records (RadioStatus)
//     streams()       the stream manager, the stream tables, DAX and remote-audio streams,
//                     stream ids (RadioStreams)
//     startup()       the start-up, subscriptions, DoroLink validation and ports (RadioStartup)
//     profiles()      global, transmit and microphone profiles (RadioProfileCommands)
//     clients()       GUI client binding, naming the radio and the station (RadioClientCommands)
//     panSlices()     panadapter and slice commands (RadioPanSliceCommands)
//     xvtrTnf()       transverter and notch filter commands (RadioXvtrTnfCommands)
//     transmitSettings(), interlockAtu(), wideSettings()
//                     the setters of the transmit, interlock/mixer/ATU and radio-wide settings
//
// The app controller creates it, keeps it as its open radio and calls close() when the session
// ends. The Radio makes its facets and hands each what it reads: the state, the facets it works
// with, and the Radio itself weakly (what a facet leaves waiting on a queue holds the Radio, so a
// released session does nothing more). A facet lives as long as its Radio; a room that keeps one
// keeps it through the Radio's own pointer: std::shared_ptr<RadioProfileCommands>(radio,
// &radio->profiles()), or its weak form.
//
// Threads: socket callbacks, line parsing, keep-alive ticks and reply callbacks run on
// `radioRunQueue`; commands may be sent from any thread; the delegate hears of state changes on
// the main queue.
//
// The radio's objects (slices, meters, the CW keyer and the later ones) live in their own
// libraries: they send through RadioLink, and their attach step, given to create(), routes their
// status lines and stream tables here before the first line is read.
//
// Each facet is declared in its own header (radio/Radio<Facet>.h); this one names them only, so a
// file that uses a facet includes its header, and one that reads the state includes none.
#include "radio/ConnectionState.h"
#include "radio/RadioDelegate.h"
#include "radio/RadioEvents.h"
#include "radio/RadioLink.h"
#include "radio/RadioState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vm {

class RadioClientCommands;
class RadioCommandChannel;
class RadioConnection;
class RadioInterlockAtuCommands;
class RadioKeepAlive;
class RadioLines;
class RadioPanSliceCommands;
class RadioProfileCommands;
class RadioStartup;
class RadioStatus;
class RadioStreams;
class RadioTransmitSettings;
class RadioWideSettings;
class RadioXvtrTnfCommands;

class Radio : public RadioState, public RadioLink, public std::enable_shared_from_this<Radio> {
public:
    // What the session's objects add to it before it reads its first line: their status routes
    // (RadioLines::routeStatus), stream tables (RadioStreams::streamTables) and closing steps.
    // The attach library has one for all of them (attachRadioObjects); without it the session
    // reads only the radio-wide status types.
    using Attach = void (*)(Radio& radio);

    // Builds the session, attaches the objects and starts connecting to `ip`:`port`; nullptr when
    // the connection attempt cannot be started (logged; the delegate is not told).
    static std::shared_ptr<Radio> create(std::shared_ptr<RadioInstance> record,
                                         const std::string& ip, std::uint16_t port,
                                         std::weak_ptr<RadioDelegate> owner,
                                         std::string programName, int logLevel,
                                         Attach attach = nullptr);
    // A session that does not connect: its lines come from lines().parseRadioStream() alone (the
    // parser's tests, fuzzing and benchmarks).
    static std::shared_ptr<Radio> createDetached(std::shared_ptr<RadioInstance> record,
                                                 std::weak_ptr<RadioDelegate> owner,
                                                 std::string programName, int logLevel,
                                                 Attach attach = nullptr);
    ~Radio() override;

    // Ends the session: stops the keep-alive, empties the slice slots, lets the socket finish its
    // writes and disconnect without reporting back, and tells the delegate state 0. The teardown
    // runs on `radioRunQueue`, after any line being parsed. `keepUntilDisconnected` is held until
    // the connection has been closed (its writes done) and let go then, on `radioRunQueue`; the
    // system's sleep waits on it this way.
    void close(std::shared_ptr<void> keepUntilDisconnected = nullptr);
    // A step of an object's attach: runs on the session's queue in close(), before the slice
    // slots are emptied.
    using ClosingStep = void (*)(Radio& radio);
    void whenClosing(ClosingStep step);

    // --- Who the session is.
    std::shared_ptr<RadioInstance> radioRecord() const override { return radioInstance(); }
    // The session's record replaced by an edited copy: whoever holds the old one, on any queue,
    // keeps reading it unchanged. Nothing happens without a record.
    void editRecord(const RadioRecordEdit& edit);
    int logLevel() const override { return debugLogLevel(); }

    // --- What the session's objects ask of it (RadioLink); its facets do the work.
    void commandToRadio(const std::string& command) override;
    std::optional<std::uint32_t> commandToRadio(const std::string& command,
                                                std::weak_ptr<RadioDelegate> notify) override;
    bool txStreamPacket(const Bytes& packet) override;
    std::shared_ptr<Slice> sliceAt(int number) const override;
    void cmdNewAudioStream(int daxChannel) override;
    void cmdNewAudioStreamV3(int daxChannel) override;
    void cmdRemoveAudioStreamHandler(const std::shared_ptr<DAXAudio>& stream) override;

    // --- What the session tells as it happens (its own events and its objects').
    RadioEvents& events() { return events_; }

    // --- The session's facets.
    RadioCommandChannel& commands() { return *commands_; }
    RadioConnection& connection() { return *connection_; }
    const RadioConnection& connection() const { return *connection_; }
    RadioKeepAlive& keepAlive() { return *keepAlive_; }
    RadioLines& lines() { return *lines_; }
    RadioStatus& status() { return *status_; }
    RadioStreams& streams() { return *streams_; }
    RadioStartup& startup() { return *startup_; }
    RadioProfileCommands& profiles() { return *profiles_; }
    RadioClientCommands& clients() { return *clients_; }
    const RadioClientCommands& clients() const { return *clients_; }
    RadioPanSliceCommands& panSlices() { return *panSlices_; }
    RadioXvtrTnfCommands& xvtrTnf() { return *xvtrTnf_; }
    const RadioXvtrTnfCommands& xvtrTnf() const { return *xvtrTnf_; }
    RadioTransmitSettings& transmitSettings() { return *transmitSettings_; }
    RadioInterlockAtuCommands& interlockAtu() { return *interlockAtu_; }
    RadioWideSettings& wideSettings() { return *wideSettings_; }

private:
    struct Private {};

public:
    Radio(Private, std::shared_ptr<RadioInstance> record, std::weak_ptr<RadioDelegate> owner,
          std::string programName, int logLevel);

private:
    std::shared_ptr<RadioState> sharedState() const override { return self_.lock(); }

    // The Radio itself, weakly, as its facets hold it: set once it exists, before the attach step.
    std::weak_ptr<Radio> self_;
    // Set before the first line is read (the attach step), then only read.
    std::vector<ClosingStep> closingSteps_;
    RadioEvents events_;

    // The facets, made in this order (each after those it is handed) by the constructor.
    const std::unique_ptr<RadioConnection> connection_;
    const std::unique_ptr<RadioCommandChannel> commands_;
    const std::unique_ptr<RadioKeepAlive> keepAlive_;
    const std::unique_ptr<RadioStreams> streams_;
    const std::unique_ptr<RadioStartup> startup_;
    const std::unique_ptr<RadioXvtrTnfCommands> xvtrTnf_;
    const std::unique_ptr<RadioStatus> status_;
    const std::unique_ptr<RadioLines> lines_;
    const std::unique_ptr<RadioProfileCommands> profiles_;
    const std::unique_ptr<RadioClientCommands> clients_;
    const std::unique_ptr<RadioPanSliceCommands> panSlices_;
    const std::unique_ptr<RadioTransmitSettings> transmitSettings_;
    const std::unique_ptr<RadioInterlockAtuCommands> interlockAtu_;
    const std::unique_ptr<RadioWideSettings> wideSettings_;
};

}  // namespace vm
