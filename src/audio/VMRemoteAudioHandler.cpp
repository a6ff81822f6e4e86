// The engine's creation, the adoption of the radio's streams, stopping and teardown.
#include "audio/VMRemoteAudioHandler.h"

#include "audio/OpusAudio.h"
#include "audio/RemoteAudio.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"
#include "radio/RadioStreams.h"

#include <strings.h>

namespace vm {

namespace {

// The notification's "sender" entry as a string, or empty when it is absent or holds another type.
std::string sender(const Notification& notification) {
    const auto found = notification.userInfo.find("sender");
    if (found == notification.userInfo.end()) {
        return {};
    }
    const auto* text = std::any_cast<std::string>(&found->second);
    return text ? *text : std::string();
}

}  // namespace

// Copies the radio's current mic selection and remote-audio setting.
VMRemoteAudioHandler::VMRemoteAudioHandler(Private, const std::shared_ptr<Radio>& radio,
                                           std::weak_ptr<RemoteAudioApplication> app)
    : radio_(radio),
      app_(std::move(app)),
      originalMicSource_(radio->micSelection()),
      originalRemoteAudio_(radio->remoteAudio()),
      uncompressedAudioQueue_(
          DispatchQueue::serial("com.velmorasoftware.vmsdr_uncompressed_audio_queue")) {}

std::shared_ptr<VMRemoteAudioHandler> VMRemoteAudioHandler::create(
    const std::shared_ptr<Radio>& radio, std::weak_ptr<RemoteAudioApplication> app) {
    if (!radio) {
        return nullptr;
    }
    auto handler = std::make_shared<VMRemoteAudioHandler>(Private{}, radio, std::move(app));
    // start() runs only after make_shared, since observe() needs weak_from_this() and the stream
    // handlers need shared_from_this(), both empty inside the constructor.
    handler->start();
    return handler;
}

void VMRemoteAudioHandler::start() {
    {
        // The route learns the interface version under its own mutex, since the transmitter's send
        // runs on another thread.
        std::lock_guard lock(route_->mutex);
        route_->v3 = radioSupportsV3();
    }
    transmitter_ = std::make_unique<RemoteAudioTransmitter>(
        [route = route_](const Bytes& packet) { route->send(packet); });
    const auto radio = radio_.lock();
    if (radioSupportsV3()) {
        observe("com.velmorasoftware.doro.remote_audio_stream_created",
                &VMRemoteAudioHandler::remoteAudioStreamCreateNotification);
        // Asks for an Opus receive stream and a transmit stream; they arrive later through the
        // observed notification.
        radio->streams().cmdNewRemoteAudioRxStream("opus");
        radio->streams().cmdNewRemoteAudioTxStream();
        return;
    }
    // An older radio has one Opus stream per client, announced already.
    std::vector<std::shared_ptr<OpusAudio>> streams;
    radio->opusAudioStreamHandlers()->with([&](const auto& byId) {
        for (const auto& [id, stream] : byId) {
            streams.push_back(stream);
        }
    });
    // A single stream is adopted at once; with none or several, nothing is adopted now and only
    // the count is logged.
    if (streams.size() == 1) {
        opusStreamCreateNotification(
            {"com.velmorasoftware.doro.opus_stream_created",
             streams.front(),
             {{"sender", std::string("VMRemoteAudioHandle:initWithRadio")}}});
    } else {
        log("VMRemoteAudioHandler:initWithRadio:opusAudioStreamHandlers count = {}",
            streams.size());
    }
    // Observed in either case, so a stream announced later is adopted by the same handler.
    observe("com.velmorasoftware.doro.opus_stream_created",
            &VMRemoteAudioHandler::opusStreamCreateNotification);
}

void VMRemoteAudioHandler::observe(const char* name,
                                   void (VMRemoteAudioHandler::*handler)(const Notification&)) {
    // The observer holds the engine weakly, so the notification center never keeps it alive, and
    // the token is kept for removal in the destructor.
    observers_.push_back(NotificationCenter::defaultCenter().addObserver(
        name, [weak = weak_from_this(), handler](const Notification& notification) {
            if (const auto self = weak.lock()) {
                ((*self).*handler)(notification);
            }
        }));
}

// Files stop first, so the recorder stops and a keyed radio is un-keyed. Observers are removed
// before the output and microphone stop, so no announcement restarts them.
VMRemoteAudioHandler::~VMRemoteAudioHandler() {
    log("AudioHandler dealloc");
    stopFiles();
    for (const auto token : observers_) {
        NotificationCenter::defaultCenter().removeObserver(token);
    }
    if (output_) {
        output_->stopPlayback();
    }
    if (microphone_) {
        microphone_->stopFetchingAudio();
    }
}

// False when the radio or its instance record is gone.
bool VMRemoteAudioHandler::radioSupportsV3() const {
    const auto radio = radio_.lock();
    const auto record = radio ? radio->radioInstance() : nullptr;
    return record && record->supportsV3_API;
}

void VMRemoteAudioHandler::opusStreamCreateNotification(const Notification& notification) {
    log("opusStreamCreateNotification:userInfo:sender:[{}]", sender(notification));
    // An existing microphone marks the Opus stream as already adopted, so a repeated announcement
    // is ignored.
    if (microphone()) {
        log("opusStreamCreateNotification:microphone Already initialized");
        return;
    }
    // static_pointer_cast does not check the type: the object must be an OpusAudio.
    const auto stream = std::static_pointer_cast<OpusAudio>(notification.object);
    if (!stream) {
        log("opusStreamCreateNotification:Stream is nill");
        return;
    }
    {
        // The stream is recorded twice: under the engine's mutex for the accessors, and in the
        // route for the transmit thread.
        std::lock_guard lock(mutex_);
        opusStream_ = stream;
    }
    {
        std::lock_guard lock(route_->mutex);
        route_->opusStream = stream;
    }
    stream->setDelegate(std::weak_ptr<OpusStreamHandler>(shared_from_this()));
    setupMicrophone();
    // Microphone before output; the Opus path always decodes compressed audio.
    setupOutput(true);
    log("opusStreamCreateNotification:call startPlayback");
    if (const auto out = output()) {
        out->startPlayback();
    }
}

// Every announced stream of a matching type is adopted: a later receive stream replaces the
// output, the decoder and the ring.
void VMRemoteAudioHandler::remoteAudioStreamCreateNotification(const Notification& notification) {
    const auto stream = std::static_pointer_cast<RemoteAudio>(notification.object);
    // A missing type or compression reads as empty, which matches neither stream type.
    const std::string type = stream ? stream->streamType().value_or("") : "";
    const std::string compression = stream ? stream->compression().value_or("") : "";
    log("remoteAudioStreamCreateNotification:userInfo:sender:[{}] streamType:[{}] compression:[{}]",
        sender(notification), type, compression);
    if (!stream) {
        log("remoteAudioStreamCreateNotification:Stream is nill");
        return;
    }
    if (type == "remote_audio_rx") {
        {
            std::lock_guard lock(mutex_);
            remoteAudioRxStream_ = stream;
        }
        stream->setDelegate(std::weak_ptr<RemoteAudioHandler>(shared_from_this()));
        // Any compression but NONE, in any letter case, counts as compressed, so an absent value
        // does too.
        setupOutput(strcasecmp(compression.c_str(), "NONE") != 0);
        log("remoteAudioStreamCreateNotification:streamIdRX: {} call startPlayback",
            stream->streamIdRX());
        if (const auto out = output()) {
            out->startPlayback();
        }
    } else if (type == "remote_audio_tx") {
        {
            std::lock_guard lock(mutex_);
            remoteAudioTxStream_ = stream;
        }
        {
            std::lock_guard lock(route_->mutex);
            route_->txStream = stream;
        }
        stream->setDelegate(std::weak_ptr<RemoteAudioHandler>(shared_from_this()));
        // The transmit stream makes a microphone only if none exists yet.
        if (!microphone()) {
            log("remoteAudioStreamCreateNotification:streamIdTX: {} call setupMicrophone",
                stream->streamIdTX());
            setupMicrophone();
        }
    } else {
        log("remoteAudioStreamCreateNotification:streamType:[{}]", type);
    }
}

void VMRemoteAudioHandler::stopAudioStream() {
    log("stopAudioStream");
    stopFiles();
    const auto radio = radio_.lock();
    // Only V3 streams are removed from the radio; an older radio's Opus stream is left, and only
    // playback stops.
    if (radio && radioSupportsV3()) {
        const auto rx = remoteAudioRxStream();
        log("stopAudioStreamRX:[{}]", rx ? rx->streamIdRX() : "");
        if (rx) {
            radio->streams().cmdRemoveRemoteAudioStream(rx->streamIdRX());
        }
        const auto tx = remoteAudioTxStream();
        log("stopAudioStreamTX:[{}]", tx ? tx->streamIdTX() : "");
        if (tx) {
            radio->streams().cmdRemoveRemoteAudioStream(tx->streamIdTX());
        }
    }
    if (const auto out = output()) {
        out->stopPlayback();
    }
}

// Each accessor copies the pointer under mutex_, so the caller keeps the object alive after the
// lock is released.
std::shared_ptr<AudioOutput> VMRemoteAudioHandler::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::shared_ptr<Microphone> VMRemoteAudioHandler::microphone() const {
    std::lock_guard lock(mutex_);
    return microphone_;
}

std::shared_ptr<RemoteAudioPlayback> VMRemoteAudioHandler::playback() const {
    std::lock_guard lock(mutex_);
    return playback_;
}

bool VMRemoteAudioHandler::compressedRx() const {
    // Without a playback, this and overRuns() answer false and 0.
    const auto current = playback();
    return current && current->compressed();
}

std::uint64_t VMRemoteAudioHandler::overRuns() const {
    const auto current = playback();
    return current ? current->overRuns() : 0;
}

// Empty once the stream is gone, since only a weak pointer is kept.
std::shared_ptr<OpusAudio> VMRemoteAudioHandler::opusStream() const {
    std::lock_guard lock(mutex_);
    return opusStream_.lock();
}

std::shared_ptr<RemoteAudio> VMRemoteAudioHandler::remoteAudioRxStream() const {
    std::lock_guard lock(mutex_);
    return remoteAudioRxStream_.lock();
}

std::shared_ptr<RemoteAudio> VMRemoteAudioHandler::remoteAudioTxStream() const {
    std::lock_guard lock(mutex_);
    return remoteAudioTxStream_.lock();
}

}  // namespace vm
