// The DAX and remote-audio stream commands and their replies. A DAX stream the radio creates is
// filed by the audio streams' attach step; what the radio changes of the remote-audio streams
// comes back as status lines. Texts go in through the command-text cleaning.
#include "platform/core/Log.h"
#include "radio/CommandText.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioEvents.h"
#include "radio/RadioStreams.h"
#include "radio/ReplyLine.h"

#include <fmt/format.h>

namespace vm {

void RadioStreams::cmdNewAudioStream(int daxChannel) {
    commands_.commandToRadio(fmt::format("stream create dax={}", daxChannel),
                             replyTo<&RadioStreams::audioStreamCreateCallback>(*this));
}

void RadioStreams::cmdNewAudioStreamV3(int daxChannel) {
    commands_.commandToRadio(fmt::format("stream create type=dax_rx dax_channel={}", daxChannel),
                             replyTo<&RadioStreams::audioStreamCreateCallback>(*this));
}

// A stream that the radio already took away ("in_use=0", announced then) is not announced or
// removed a second time: only the entry that still holds this very stream is removed.
void RadioStreams::cmdRemoveAudioStreamHandler(const std::shared_ptr<DAXAudio>& stream) {
    std::string streamId;
    state_.daxAudioStreamToStreamHandler()->with([&](auto& byId) {
        for (auto it = byId.begin(); it != byId.end(); ++it) {
            if (it->second == stream) {
                streamId = it->first;
                byId.erase(it);
                return;
            }
        }
    });
    if (streamId.empty()) {
        return;
    }
    streamTables_->daxAudioStreamToStreamHandler.erase(intFromHexString(streamId));
    events_.daxStreamDeleted.tell(stream);
    commands_.commandToRadio("stream remove " + streamId);
}

// The reply to a DAX stream request carries the new stream's id; the audio streams' attach step
// files the stream under it.
void RadioStreams::audioStreamCreateCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (!replySucceeded(reply) || !daxStreamMaker_) {
        return;
    }
    const std::optional<std::string> id = wholeStreamId(reply.data);
    if (!id) {
        log("audioStreamCreateCallback:not a stream id:[{}]", reply.data);
        return;
    }
    if (const auto radio = session_.lock()) {
        daxStreamMaker_(*radio, *id);
    }
}

void RadioStreams::cmdNewRemoteAudioRxStream(const std::string& compression) {
    commands_.commandToRadio(
        "stream create type=remote_audio_rx compression=" + commandField(compression),
        replyTo<&RadioStreams::newRemoteAudioStreamCallback>(*this));
}

void RadioStreams::cmdNewRemoteAudioTxStream() {
    commands_.commandToRadio("stream create type=remote_audio_tx",
                             replyTo<&RadioStreams::newRemoteAudioStreamCallback>(*this));
}

void RadioStreams::cmdRemoveRemoteAudioStream(const std::string& streamId) {
    commands_.commandToRadio("stream remove " + commandField(streamId),
                             replyTo<&RadioStreams::removeRemoteAudioStreamCallback>(*this));
}

void RadioStreams::newRemoteAudioStreamCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (!replySucceeded(reply)) {
        log("newRemoteAudioStreamCallback:errorNumAsString:[{}]", reply.code);
    }
}

void RadioStreams::removeRemoteAudioStreamCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (!replySucceeded(reply)) {
        log("removeRemoteAudioStreamCallback:errorNumAsString:[{}]", reply.code);
    }
}

}  // namespace vm
