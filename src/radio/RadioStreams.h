#pragma once
// The session's streams: the stream manager it starts (VitaManager, the session's `vitaManager`),
// the tables by which the manager routes each stream to its owner, the DAX and remote-audio stream
// commands, and the stream ids in their canonical "0x%08X" form.
#include "platform/core/Bytes.h"
#include "radio/RadioState.h"
#include "radio/VitaStreamTables.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vm {

class DAXAudio;
class Radio;
class RadioCommandChannel;
struct RadioEvents;

class RadioStreams {
public:
    // Files the DAX stream the radio created for a create command (the stream id of the reply);
    // set by the audio streams' attach step. Without it such a reply files nothing.
    using DaxStreamMaker = void (*)(Radio& radio, const std::string& streamId);

    // `session`: the Radio, weakly, set once it exists; the stream manager is given it, and the
    // DAX stream maker is handed it.
    // `own`: the part of the state it alone writes (the stream manager).
    RadioStreams(const RadioState& state, RadioStreamsState& own, RadioCommandChannel& commands,
                 RadioEvents& events, const std::weak_ptr<Radio>& session)
        : state_(state), own_(own), commands_(commands), events_(events), session_(session) {}

    // The stream router's tables, where the objects file the owners of streams by number; handed
    // to the stream manager when the session starts its streams.
    VitaStreamTables& streamTables() { return *streamTables_; }
    void makeDaxStreamsWith(DaxStreamMaker maker) { daxStreamMaker_ = maker; }
    // The address the stream socket binds (every interface when none). Set it in the attach step:
    // the start-up reads it.
    void setStreamInterface(std::optional<std::string> address);

    // Creates and starts the stream manager; without a free port the session has no streams.
    void startUdp();
    // The session ends: the manager's pings stop and the session lets it go.
    void stopUdp();
    // A DoroLink radio's stream registration, once the handle is known.
    void registerRemoteUdp(const std::string& clientHandle);
    // One encoded stream packet to the radio's stream port (nothing without a stream manager).
    bool txStreamPacket(const Bytes& packet);

    // --- DAX and remote-audio stream commands (RadioAudioStreams.cpp). Sent at once from the
    // calling thread; texts are inserted as given.
    void cmdNewAudioStream(int daxChannel);    // "stream create dax=<n>"
    void cmdNewAudioStreamV3(int daxChannel);  // "stream create type=dax_rx dax_channel=<n>"
    // Takes the DAX stream out of the session's table, tells `daxStreamDeleted` and asks the
    // radio to remove it; nothing when the table no longer holds that stream.
    void cmdRemoveAudioStreamHandler(const std::shared_ptr<DAXAudio>& stream);
    void audioStreamCreateCallback(const std::string& response);
    void cmdNewRemoteAudioRxStream(const std::string& compression);
    void cmdNewRemoteAudioTxStream();
    void cmdRemoveRemoteAudioStream(const std::string& streamId);
    void newRemoteAudioStreamCallback(const std::string& response);
    void removeRemoteAudioStreamCallback(const std::string& response);

    // --- Stream ids and their canonical key "0x%08X" (RadioStreamIds.cpp). reformatStreamId
    // takes any written form (what a lenient reader of a stream id makes of it); what the radio
    // writes is read with wholeStreamId, which refuses what names no stream.
    static std::uint32_t intFromHexString(std::string_view text);
    static std::string hexStringFormatFromInt(std::uint32_t value);
    static std::string reformatStreamId(std::string_view text);
    // The key of a stream id the radio wrote: "0x" (optional) and one to eight hexadecimal
    // digits, nothing before or after; nullopt for any other text, which names no stream.
    static std::optional<std::string> wholeStreamId(std::string_view text);

private:
    const RadioState& state_;
    RadioStreamsState& own_;
    RadioCommandChannel& commands_;
    RadioEvents& events_;
    const std::weak_ptr<Radio>& session_;
    const std::shared_ptr<VitaStreamTables> streamTables_ = std::make_shared<VitaStreamTables>();
    std::optional<std::string> streamInterface_;
    DaxStreamMaker daxStreamMaker_ = nullptr;
};

}  // namespace vm
