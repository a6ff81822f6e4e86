/*
 * A remote audio stream: it decodes the Opus packets of a receive stream, and for a transmit
 * stream it wraps Opus packets in VITA packets bearing the transmit stream's id. attachedRadio
 * decides which role the stream plays, from its stream type.
 */
#include "audio/RemoteAudio.h"

#include "platform/core/Log.h"

namespace vm {

RemoteAudio::RemoteAudio(Private) : AudioStreamDelegate("RemoteAudio") {}

std::shared_ptr<RemoteAudio> RemoteAudio::create() {
    auto stream = std::make_shared<RemoteAudio>(Private{});
    // The Private tag lets only create() build the object, so started() is always handed the
    // shared pointer that owns it.
    stream->started(stream);
    return stream;
}

std::shared_ptr<RemoteAudio> RemoteAudio::create(const std::shared_ptr<RadioLink>& radio,
                                                 const std::string& streamId) {
    auto stream = create();
    stream->radio_ = radio;
    stream->streamIdRX.set(streamId);
    return stream;
}

void RemoteAudio::attachedRadio(const std::shared_ptr<RadioLink>& radio,
                                const std::string& streamId) {
    setRadio(radio);
    // With no stream type, or another one, neither id is set; only the radio and the run queue
    // are.
    const std::string type = streamType().value_or("");
    if (type == "remote_audio_rx") {
        streamIdRX.set(streamId);
        if (debugLogLevel() >= 2) {
            log("attachedRadio:streamType:[{}] streamId RX:[{}]", type, streamId);
        }
    } else if (type == "remote_audio_tx") {
        transmits_.store(true);
        streamIdTX.set(streamId);
        if (debugLogLevel() >= 2) {
            log("attachedRadio:streamType:[{}] streamId TX:[{}]", type, streamId);
        }
    }
    ensureRunQueue("com.velmorasoftware.vmsdr.remoteStreamQueue-" + streamId);
}

void RemoteAudio::streamHandler(const VITA& packet) {
    // Relaxed is enough: the flag orders no other data.
    if (transmits_.load(std::memory_order_relaxed)) {
        // fetch_add returns the count before this packet, so adding 1 gives the total with this
        // one; the log line comes only when droppedLog_ says one is due.
        const std::uint64_t dropped = transmitPacketsDropped_.fetch_add(1) + 1;
        if (droppedLog_.due()) {
            log("RemoteAudio:streamHandler:packets of transmit stream [{}] dropped:[{}]",
                streamIdTX(), dropped);
        }
        return;
    }
    receiveOpusPayload(packet);
}

void RemoteAudio::streamSend(const Bytes& opusPacket) {
    if (opusPacket.empty()) {
        return;
    }
    // The transmit id is read as hex, and the payload is sized to the packet and copied in through
    // the callback.
    sendPacket({3, intFromHexString(streamIdTX()), kInformationClassCode, kPacketClassCode},
               opusPacket.size(),
               [&](char* payload) { std::copy(opusPacket.begin(), opusPacket.end(), payload); });
}

}  // namespace vm
