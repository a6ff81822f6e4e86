// Voice recording from the microphone, the list of recorded sound files, and transmitting a sound
// file in place of the microphone.
#include "audio/VMRemoteAudioHandler.h"

#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "radio/RadioFacets.h"
#include "radio/RadioTransmitSettings.h"
#include "util/SharedFunctions.h"

#include <algorithm>
#include <filesystem>

namespace vm {

namespace {

// Defaults key for the file name last recorded, selected again when the list is refilled.
constexpr const char* kLastSoundFile = "last_sound_file_played";

}  // namespace

void VMRemoteAudioHandler::setVoiceFileApplication(std::weak_ptr<VoiceFileApplication> app) {
    files_ = std::move(app);
}

// A failed start puts the button back to Record and stops any meter timer, leaving the previous
// file name in place.
void VMRemoteAudioHandler::recordFile(const std::string& path) {
    const auto app = files_.lock();
    Error error;
    if (!voiceRecorder_->record(path, &error)) {
        log("recordStopPressed:error:[{}]", error.description);
        if (app) {
            app->setRecordStopButtonTitle("Record");
        }
        if (recordingMetersTimer_) {
            recordingMetersTimer_->cancel();
            recordingMetersTimer_.reset();
        }
        return;
    }
    // Only the file name is kept, to select it in the list when recording stops.
    voiceFileName_ = std::filesystem::path(path).filename().string();
    log("recordFile:[{}] [{}]", path, voiceFileName_);
    if (app) {
        app->setRecordStopButtonTitle("Stop");
        app->setElapsedSecondsLabelHidden(false);
    }
    // A running timer is cancelled before it is replaced, so only one updates the meters.
    if (recordingMetersTimer_) {
        recordingMetersTimer_->cancel();
    }
    // Fires on the main queue every 100 ms (100'000'000 ns); it holds the engine weakly, so a tick
    // after teardown does nothing.
    recordingMetersTimer_ = vm_create_dispatch_timer(100'000'000, 10'000'000, DispatchQueue::main(),
                                                     [weak = weak_from_this()] {
                                                         if (const auto self = weak.lock()) {
                                                             self->recordingMetersTimer();
                                                         }
                                                     });
}

void VMRemoteAudioHandler::recordingMetersTimer() {
    // Ticks after the recorder stopped change nothing.
    if (!voiceRecorder_->isRecording()) {
        return;
    }
    voiceRecorder_->updateMeters();
    const auto app = files_.lock();
    if (!app) {
        return;
    }
    app->setLeftPowerIndicator(
        VoiceRecorder::powerIndicatorLevel(voiceRecorder_->averagePowerForChannel(0)));
    app->setRightPowerIndicator(
        VoiceRecorder::powerIndicatorLevel(voiceRecorder_->averagePowerForChannel(1)));
    app->setElapsedSecondsLabel(VoiceRecorder::elapsedText(voiceRecorder_->currentTime()));
}

void VMRemoteAudioHandler::stopRecording() {
    voiceRecorder_->stop();
    if (const auto app = files_.lock()) {
        app->setElapsedSecondsLabelHidden(true);
        app->setRecordStopButtonTitle("Record");
        app->setLeftPowerIndicator(0);
        app->setRightPowerIndicator(0);
    }
    if (recordingMetersTimer_) {
        recordingMetersTimer_->cancel();
        recordingMetersTimer_.reset();
    }
    // The list is refilled so the new recording appears before it is selected and remembered.
    loadSoundFiles();
    // Empty until a recording has started.
    if (voiceFileName_.empty()) {
        return;
    }
    if (const auto app = files_.lock()) {
        app->selectRecordedFile(voiceFileName_);
    }
    Defaults::standard().set(kLastSoundFile, voiceFileName_);
}

// The folder's visible entries, without what lies in its sub-folders, sorted by name so that the
// list keeps its order from one refill to the next.
void VMRemoteAudioHandler::loadSoundFiles() {
    const auto app = files_.lock();
    if (!app) {
        return;
    }
    // The list is cleared first, so a failed listing leaves it empty.
    app->removeAllRecordedFiles();
    std::vector<std::string> titles;
    std::error_code error;
    // The error_code overloads end the listing on failure instead of throwing; a missing folder
    // leaves the list empty.
    for (std::filesystem::directory_iterator it(app->soundFilesPath(), error), end;
         !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Names starting with a dot are hidden entries and are skipped.
        if (!name.empty() && name.front() != '.') {
            titles.push_back(std::move(name));
        }
    }
    std::sort(titles.begin(), titles.end());
    for (const auto& title : titles) {
        app->addRecordedFile(title);
    }
    if (const auto last = Defaults::standard().stringForKey(kLastSoundFile)) {
        app->selectRecordedFile(*last);
    }
}

void VMRemoteAudioHandler::transmitFile(const std::string& path) {
    log("transmitFile:[{}]", path);
    Error error;
    const auto next = SoundFileTransmission::open(path, &error);
    if (!next) {
        log("transmitFile:error:[{}]", error.description);
        return;
    }
    // Replacing a transmission skips the keying below, so micWasFetching_ and keyedRadio_ keep the
    // first file's values.
    if (fileTransmission_) {
        // Another file is on the air: this one follows it at once, still keyed.
        fileTransmission_->cutShort();
    } else {
        const auto mic = microphone();
        // Remembered so the microphone resumes after the file only if it was capturing.
        micWasFetching_ = mic && mic->audioUnit() && mic->audioUnit()->isRunning();
        if (mic) {
            mic->stopFetchingAudio();
        } else {
            // Without a microphone the encoder is made here, for the file's packets.
            transmitter_->setSourceFormat(RemoteAudioTransmitter::transmitFormat());
        }
        transmitter_->clear();
        const auto app = files_.lock();
        const auto radio = app ? app->openRadio() : radio_.lock();
        // The keyed radio is kept, so the same radio is un-keyed even if the open radio changes.
        keyedRadio_ = radio;
        if (const auto transmit = facetOf<RadioTransmitSettings>(radio)) {
            transmit->setTxState(1);
        }
    }
    fileTransmission_ = next;
    // The engine cuts the transmission short (waiting for a packet being sent) before its
    // transmitter goes, so the sending queue never holds the engine itself.
    next->start(
        fileTransmitQueue_,
        [transmitter = transmitter_.get()](const AudioBufferList* pcm) {
            transmitter->sendTransmitFrames(pcm);
        },
        [weak = weak_from_this(), current = next.get()] {
            const auto self = weak.lock();
            if (self && self->fileTransmission_.get() == current) {
                log("transmitFile:done");
                self->endFileTransmit(true);
            }
        });
}

void VMRemoteAudioHandler::endFileTransmit(bool restartMicrophone) {
    // The transmission is dropped before un-keying, so transmittingFile() already answers false.
    fileTransmission_.reset();
    if (const auto transmit = facetOf<RadioTransmitSettings>(keyedRadio_.lock())) {
        transmit->setTxState(0);
    }
    keyedRadio_.reset();
    const auto mic = microphone();
    // The microphone restarts only when asked, when it was capturing before and when it still
    // exists; the transmitter restarts first.
    if (restartMicrophone && micWasFetching_ && mic) {
        transmitter_->restart();
        mic->startFetchingAudio();
    }
    micWasFetching_ = false;
}

void VMRemoteAudioHandler::stopFiles() {
    // Stopping also refills the file list and remembers the last file, as a user's stop would.
    if (recordingMetersTimer_ || voiceRecorder_->isRecording()) {
        stopRecording();
    }
    if (fileTransmission_) {
        fileTransmission_->cutShort();
        // During teardown the microphone is not restarted.
        endFileTransmit(false);
    }
}

}  // namespace vm
