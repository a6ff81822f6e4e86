// Voice recordings of the Audio tab: recording the microphone into a file chosen in a save panel,
// sending a recorded file into the transmitter, and the recorder's state shown on the page.
#include "app/audio/RemoteAudioController.h"

#include "audio/VMRemoteAudioHandler.h"
#include "platform/core/Log.h"
#include "platform/ui/SavePanel.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <filesystem>

namespace vm {

void RemoteAudioController::recordSoundFile(bool on) {
    // Stopping without an engine does nothing.
    if (!on) {
        log("recordSoundFile:stop");
        if (audioHandler) {
            audioHandler->stopRecording();
        }
        return;
    }
    log("recordSoundFile:start");
    if (!audioHandler) {
        log("recordSoundFile: remote audio is off, there is no microphone to record");
        // Resets the button, so the page's toggle goes back up.
        setRecordStopButtonTitle("Record");
        return;
    }
    const std::string folder = soundFilesPath();
    // Only the file name of the proposed path goes into the name field; the folder is set
    // separately.
    const std::string proposed = strings::safeFilePath(folder + "/vmsdr_sound_file.m4a");
    SavePanel panel;
    panel.setPrompt("OK");
    panel.setAllowedFileTypes({"m4a"});
    panel.setTitle("Tarvelo Sound Recording");
    panel.setMessage("Record Sound File");
    panel.setNameFieldLabel("Sound File:");
    panel.setNameFieldStringValue(std::filesystem::path(proposed).filename().string());
    panel.setDirectory(folder);
    // Blocks until the panel closes; an empty result means nothing was chosen.
    const auto chosen = panel.runModal();
    // The engine is checked again, as remote audio may have been switched off by the time the
    // panel closes.
    if (!chosen || !audioHandler) {
        setRecordStopButtonTitle("Record");  // a cancelled panel records nothing
        return;
    }
    // Records the microphone into the chosen path, converted to a string.
    audioHandler->recordFile(chosen->string());
}

void RemoteAudioController::transmitSoundFile(const std::string& title) {
    // An empty title or a missing engine sends nothing and logs nothing.
    if (title.empty() || !audioHandler) {
        return;
    }
    // The path joins the folder and the title, e.g. folder "sounds" and title "a.m4a" give
    // "sounds/a.m4a".
    const std::string path = soundFilesPath() + "/" + title;
    log("transmitSoundFile:[{}]", path);
    audioHandler->transmitFile(path);
}

// These page setters each do nothing once the page is gone.
void RemoteAudioController::setRecordStopButtonTitle(const std::string& title) {
    if (page_) {
        page_->setRecordStopButtonTitle(title);
    }
}

void RemoteAudioController::setElapsedSecondsLabelHidden(bool hidden) {
    if (page_) {
        page_->setElapsedSecondsLabelHidden(hidden);
    }
}

void RemoteAudioController::setElapsedSecondsLabel(const std::string& text) {
    if (page_) {
        page_->setElapsedSecondsLabel(text);
    }
}

void RemoteAudioController::setLeftPowerIndicator(double level) {
    if (page_) {
        page_->setLeftPowerIndicator(level);
    }
}

void RemoteAudioController::setRightPowerIndicator(double level) {
    if (page_) {
        page_->setRightPowerIndicator(level);
    }
}

void RemoteAudioController::removeAllRecordedFiles() {
    if (page_) {
        page_->removeAllRecordedFiles();
    }
}

void RemoteAudioController::addRecordedFile(const std::string& title) {
    if (page_) {
        page_->addRecordedFile(title);
    }
}

void RemoteAudioController::selectRecordedFile(const std::string& title) {
    if (page_) {
        page_->selectRecordedFile(title);
    }
}

std::string RemoteAudioController::soundFilesPath() const { return soundFilesFolder_; }

// Null while no radio is open.
std::shared_ptr<Radio> RemoteAudioController::openRadio() const { return session_->radio(); }

}  // namespace vm
