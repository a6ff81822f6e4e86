// The remote-audio switch, the Audio tab's actions, the engine's lifetime with the session and
// the volume control that follows the switch.
#include "app/audio/RemoteAudioController.h"

#include "app/audio/RemoteAudioHost.h"
#include "audio/VMRemoteAudioHandler.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "radio/Radio.h"
#include "radio/RadioTransmitSettings.h"
#include "radio/RadioWideSettings.h"
#include "session/ClientSession.h"

#include <fmt/format.h>

namespace vm {

std::shared_ptr<RemoteAudioController> RemoteAudioController::create(
    AudioPrefsPage& page, std::shared_ptr<const ClientSession> session,
    std::string soundFilesFolder, std::weak_ptr<RemoteAudioHost> host) {
    // The constructor is private, so `new` is needed. The object must be owned by this
    // `shared_ptr` before `connectPage`, whose `weak_from_this` would otherwise be empty.
    std::shared_ptr<RemoteAudioController> room(new RemoteAudioController(
        page, std::move(session), std::move(soundFilesFolder), std::move(host)));
    // Called only after ownership exists; from the constructor every lambda's weak pointer would
    // fail to lock.
    room->connectPage();
    // The session's end: remote audio off while the radio can still be told.
    room->sessionEvents_ = room->session_->subscribe(
        {.closing = [weak = std::weak_ptr<RemoteAudioController>(room)](const auto&) {
            if (const auto self = weak.lock()) {
                self->sessionClosing();
            }
        }});
    return room;
}

RemoteAudioController::RemoteAudioController(AudioPrefsPage& page,
                                             std::shared_ptr<const ClientSession> session,
                                             std::string soundFilesFolder,
                                             std::weak_ptr<RemoteAudioHost> host)
    : page_(&page),
      session_(std::move(session)),
      soundFilesFolder_(std::move(soundFilesFolder)),
      host_(std::move(host)),
      audio_system_queue_(DispatchQueue::serial("com.velmorasoftware.vmsdr.audio_system")) {}

RemoteAudioController::~RemoteAudioController() {
    // `backend_` and `listener_` are only set once the sound system answered; before that the lock
    // fails and no listener is removed.
    if (const auto backend = backend_.lock()) {
        backend->removeDevicesChangedListener(listener_);
    }
    // The engine is stopped before the `audioHandler` member releases it with the object.
    if (audioHandler) {
        stopEngine(*audioHandler);
    }
}

void RemoteAudioController::stopEngine(VMRemoteAudioHandler& engine) {
    engine.stopAudioStream();
    engine.micAudioOnOff(false);
}

void RemoteAudioController::connectPage() {
    std::weak_ptr<RemoteAudioController> weak = weak_from_this();
    // Every connection uses the page as context, so Qt drops it with the page. Each lambda locks a
    // weak pointer, so a destroyed controller is skipped.
    QObject::connect(page_, &AudioPrefsPage::audioInputDevicesPopupChanged, page_,
                     [weak](const std::string& title) {
                         if (const auto self = weak.lock()) {
                             self->audioInputDevicesPopupChanged(title);
                         }
                     });
    QObject::connect(page_, &AudioPrefsPage::audioOutputDevicesPopupChanged, page_,
                     [weak](const std::string& title) {
                         if (const auto self = weak.lock()) {
                             self->audioOutputDevicesPopupChanged(title);
                         }
                     });
    QObject::connect(page_, &AudioPrefsPage::shown, page_, [weak] {
        if (const auto self = weak.lock()) {
            self->startAudioSystem();
        }
    });
    QObject::connect(page_, &AudioPrefsPage::remoteAudioCheckBoxChanged, page_, [weak](bool on) {
        if (const auto self = weak.lock()) {
            self->remoteAudioCheckBoxChanged(on);
        }
    });
    QObject::connect(page_, &AudioPrefsPage::recordSoundFile, page_, [weak](bool on) {
        if (const auto self = weak.lock()) {
            self->recordSoundFile(on);
        }
    });
    QObject::connect(page_, &AudioPrefsPage::transmitSoundFile, page_,
                     [weak](const std::string& title) {
                         if (const auto self = weak.lock()) {
                             self->transmitSoundFile(title);
                         }
                     });
}

// False once the page is gone, whatever the preference says.
bool RemoteAudioController::remoteAudioOn() const { return page_ && page_->remoteAudio(); }

std::optional<RemoteMicLevels::MicLevels> RemoteAudioController::remoteMicLevels() const {
    if (!audioHandler) {
        return std::nullopt;
    }
    // Both levels are converted to double; there are no levels without an engine.
    return MicLevels{double(audioHandler->micLevel()), double(audioHandler->micPeakLevel())};
}

void RemoteAudioController::turnRemoteAudioOn(bool on) {
    // Without an open radio nothing happens: no engine, no host call, no radio setting.
    const std::shared_ptr<Radio> radio = session_->radio();
    if (!radio) {
        return;
    }
    log("turnRemoteAudioOn:[{}] micList:[{}]", on ? 1 : 0, fmt::join(radio->micList(), ","));
    if (on) {
        // Starting is a no-op when already asked for. The switch-on is deferred, and
        // `audioSystemAnswered` calls this again if the box is still on. Until then neither the
        // host nor the radio hears anything.
        if (!audioSystemReady()) {
            startAudioSystem();
            log("turnRemoteAudioOn: the sound system has not answered; remote audio starts once "
                "it does");
            waitingForAudioSystem_ = true;
            return;
        }
        if (audioHandler) {
            stopEngine(*audioHandler);  // a second switch-on replaces the running engine
        }
        // The engine gets the controller only weakly, so it never keeps the controller alive.
        audioHandler = VMRemoteAudioHandler::create(radio, weak_from_this());
        // The same object is handed over again through its VoiceFileApplication base, also weakly.
        audioHandler->setVoiceFileApplication(
            std::weak_ptr<VoiceFileApplication>(shared_from_this()));
        audioHandler->loadSoundFiles();
        radio->wideSettings().setRemoteAudio(1);
        radio->transmitSettings().setMicSelection(prefs::read(prefs::macMicSource));
        audioHandler->micAudioOnOff(true);
        // Stored as 0 to 100 and applied as a fraction, e.g. 75 becomes 0.75.
        const int volume = prefs::read(prefs::remoteAudioVolume);
        // The engine plays at the stored volume from its first packet on, not at full volume
        // until the controls are set.
        audioHandler->setOutputVolume(float(volume / 100.0));
        std::weak_ptr<RemoteAudioController> weak = weak_from_this();
        // After 100 ms the volume is shown and applied again. The volume is only set if an engine
        // still exists, since remote audio may have been switched off meanwhile.
        DispatchQueue::main()->after(std::chrono::milliseconds(100), [weak, volume] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (self->page_) {
                self->page_->showRadioSpeakerVolume(volume);
            }
            if (self->audioHandler) {
                self->audioHandler->setOutputVolume(float(volume / 100.0));
            }
        });
    } else {
        // Cancels a switch-on still waiting for the sound system.
        waitingForAudioSystem_ = false;
        radio->wideSettings().setRemoteAudio(0);
        radio->transmitSettings().setMicSelection(prefs::read(prefs::radioMicSource));
        // The engine goes with the switch: its streams removed from the radio, its devices closed.
        if (const auto engine = std::exchange(audioHandler, nullptr)) {
            // The local copy keeps the engine alive until `stopEngine` returns, while
            // `audioHandler` already reads null.
            stopEngine(*engine);
        }
        if (page_) {
            page_->showRadioSpeakerVolume(prefs::read(prefs::localAudioVolume));
        }
    }
    // The host hears the switch before the radio's final remote-audio setting below.
    if (const auto host = host_.lock()) {
        host->remoteAudioSwitched(on, radio);
    }
    // For on this repeats the value sent earlier; for off it repeats 0.
    radio->wideSettings().setRemoteAudio(on ? 1 : 0);
}

void RemoteAudioController::restartRemoteAudio() {
    // Off then on: the old engine is stopped and a new one made, which reads the device choices as
    // the page shows them now.
    turnRemoteAudioOn(false);
    turnRemoteAudioOn(true);
}

void RemoteAudioController::audioInputDevicesPopupChanged(const std::string& title) {
    log("audioInputDevicesPopupChanged:selected:[{}]", title);
    prefs::store(prefs::audioInputDevice, title);
    // When remote audio is off, the new choice is simply read by the next engine made.
    if (remoteAudioOn()) {
        restartRemoteAudio();
    }
}

void RemoteAudioController::audioOutputDevicesPopupChanged(const std::string& title) {
    log("audioOutputDevicesPopupChanged:selected:[{}]", title);
    prefs::store(prefs::audioOutputDevice, title);
    if (remoteAudioOn()) {
        restartRemoteAudio();
    }
}

void RemoteAudioController::remoteAudioCheckBoxChanged(bool on) {
    log("remoteAudioCheckBoxChanged:remoteAudioCheckBox:[{}]", on ? 1 : 0);
    turnRemoteAudioOn(on);
    // Stored even when the switch did nothing for lack of a radio or was deferred, so the next
    // launch restores the box's state.
    prefs::store(prefs::remoteAudio, on);
}

bool RemoteAudioController::remoteAudioSaved() const { return prefs::read(prefs::remoteAudio); }

// Leaves the sound system unstarted when remote audio is saved off, so nothing connects to a sound
// server at launch.
void RemoteAudioController::startAudioSystemForSavedRemoteAudio() {
    if (remoteAudioSaved()) {
        startAudioSystem();
    }
}

void RemoteAudioController::restoreRemoteAudio() {
    if (!remoteAudioSaved() || !page_) {
        return;
    }
    // The box is set first and then read back, so the switch follows what the page actually holds.
    page_->setRemoteAudio(true);
    turnRemoteAudioOn(page_->remoteAudio());
}

void RemoteAudioController::sessionClosing() {
    // Atomic, since the engine reads it on its streams' queues.
    startupComplete_ = false;
    // Neither the check box nor the stored preference changes, so `restoreRemoteAudio` can switch
    // remote audio on again in the next session.
    if (remoteAudioOn() || audioHandler) {
        turnRemoteAudioOn(false);
    }
}

}  // namespace vm
