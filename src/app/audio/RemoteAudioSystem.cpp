// The sound system seen from the application: started when first needed (remote audio switched
// on, the Audio tab shown), off the main thread with a time limit, its reports read on its own
// thread and handed to the main queue, and the two device pop-ups filled from what it reported
// last.
#include "app/audio/RemoteAudioController.h"

#include "platform/core/Log.h"

#include <utility>

namespace vm {

void RemoteAudioController::startAudioSystem(std::chrono::milliseconds limit) {
    // `std::exchange` sets the flag and returns its old value, so any later call returns here.
    // This holds even if the first start never answered; there is no retry.
    if (std::exchange(audioSystemStarted_, true)) {
        return;
    }
    // Every closure holds the controller weakly, so a stuck start or a late report never keeps it
    // alive.
    std::weak_ptr<RemoteAudioController> weak = weak_from_this();
    audio_system_queue_->async([weak] {
        // Making the backend starts the sound system: this is the call that may not come back.
        const std::shared_ptr<AudioBackend> backend = AudioBackend::shared();
        // The listener holds the backend weakly: the backend keeps its listener, and a strong
        // pointer would make a cycle.
        std::weak_ptr<AudioBackend> weakBackend = backend;
        // A report arrives on the sound system's thread: it is read there, and only the result
        // goes to the main queue.
        const std::uint64_t listener = backend->addDevicesChangedListener([weak, weakBackend] {
            const auto reporting = weakBackend.lock();
            if (!reporting) {
                return;
            }
            // The state is read on the reporting thread and captured by value, so only the copy
            // crosses to the main queue.
            DispatchQueue::main()->async([weak, now = AudioSystemState::read(*reporting)] {
                if (const auto self = weak.lock()) {
                    self->audioSystemReported(now);
                }
            });
        });
        // The first state is read after the listener is registered, so a change after this read
        // still produces a report. Reports posted before this answer are dropped by
        // `audioSystemReported`.
        DispatchQueue::main()->async(
            [weak, weakBackend, listener, state = AudioSystemState::read(*backend)] {
                const auto self = weak.lock();
                if (!self) {
                    // When the controller is gone, the listener is unregistered so the backend
                    // stops calling it; the backend may itself be gone.
                    if (const auto gone = weakBackend.lock()) {
                        gone->removeDevicesChangedListener(listener);
                    }
                    return;
                }
                // These are set only here and read by the destructor to unregister.
                self->backend_ = weakBackend;
                self->listener_ = listener;
                self->audioSystemAnswered(state);
            });
    });
    // Runs on the main queue independently of the start and never cancels it. A late answer still
    // arrives, and `loadAudioDevicePopups` then replaces this status (with an empty one when
    // devices exist).
    DispatchQueue::main()->after(limit, [weak, limit] {
        const auto self = weak.lock();
        if (self && !self->audioSystemReady()) {
            log("startAudioSystem: the sound system has not answered within {} ms; audio waits "
                "for it",
                limit.count());
            if (self->page_) {
                self->page_->showAudioSystemStatus(
                    "No sound server has answered: the computer's microphones and speakers "
                    "cannot be listed, and remote audio waits for one.");
            }
        }
    });
}

void RemoteAudioController::audioSystemAnswered(const AudioSystemState& state) {
    log("startAudioSystem: the sound system answered with {} devices", state.devices.size());
    // Set before the pop-ups are loaded and before a deferred switch-on: both check that the sound
    // system has answered.
    state_ = state;
    loadAudioDevicePopups(true);
    // The flag is cleared either way. A switch-on asked for before the answer proceeds only if the
    // box is still on.
    if (std::exchange(waitingForAudioSystem_, false) && remoteAudioOn()) {
        turnRemoteAudioOn(true);
    }
}

void RemoteAudioController::audioSystemReported(const AudioSystemState& now) {
    // Nothing to compare against until the first answer has set `state_`.
    if (!state_) {
        return;  // the first answer is still on its way and carries at least this much
    }
    // Stores the new state and keeps the old one for the three comparisons below.
    const AudioSystemState before = std::exchange(*state_, now);
    if (now.input != before.input) {
        inputDeviceChanged();
    }
    if (now.output != before.output) {
        outputDeviceChanged();
    }
    // The device list counts as changed only when its uid lists differ; the pop-ups are then
    // refilled.
    if (now.uids() != before.uids()) {
        log("audioDeviceListChangedCallbackFunction: Output Device List Changed");
        audioDeviceListChanged();
    }
}

// A new default input device means a new engine while remote audio is on.
void RemoteAudioController::inputDeviceChanged() {
    log("default inputDeviceChanged");
    if (remoteAudioOn()) {
        restartRemoteAudio();
    }
}

void RemoteAudioController::outputDeviceChanged() {
    log("default outputDeviceChanged");
    if (remoteAudioOn()) {
        restartRemoteAudio();
    }
}

void RemoteAudioController::audioDeviceListChanged() {
    log("Audio Device List Changed");
    loadAudioDevicePopups(true);
}

void RemoteAudioController::loadAudioDevicePopups(bool verbose) {
    if (!page_ || !state_) {
        log("loadAudioDevicePopups: the sound system has not answered yet");
        return;
    }
    // One row per pop-up, so a single loop fills both and logs each with its own texts.
    struct Side {
        const char* heading;
        const char* itemLine;
        const char* summary;
        AudioPrefsPage::Side side;
        std::vector<AudioDevice> devices;
    };
    Side sides[] = {
        {"loadAudioDevicePopups:Input Devices", "loadAudioDevicePopups:Input: {}",
         "loadAudioDevicePopups: {} input_devices, {} selected", AudioPrefsPage::Side::input,
         state_->devicesFor(AudioDirection::Input)},
        {"loadAudioDevicePopups:Output Devices", "loadAudioDevicePopups:Output: {}",
         "loadAudioDevicePopups: {} output_devices, {} selected", AudioPrefsPage::Side::output,
         state_->devicesFor(AudioDirection::Output)},
    };
    for (auto& side : sides) {
        if (verbose) {
            logLine(side.heading);
        }
        std::vector<AudioPrefsPage::Device> entries;
        // A "System" entry with an empty uid comes first only when that side has devices. For
        // example, two inputs give three entries, and no inputs give an empty pop-up.
        if (!side.devices.empty()) {
            entries.push_back({"System", ""});
        }
        for (const auto& device : side.devices) {
            entries.push_back({device.name(), device.uid()});
            if (verbose) {
                log(fmt::runtime(side.itemLine), device.name());
            }
        }
        page_->setAudioDevices(side.side, entries);
        // The summary is logged even when not verbose, with the title the page now shows as
        // selected.
        log(fmt::runtime(side.summary), side.devices.size(), page_->audioDevice(side.side));
    }
    // The status is cleared when either side has a device; otherwise the message depends on
    // whether a sound server runs.
    const bool none = sides[0].devices.empty() && sides[1].devices.empty();
    page_->showAudioSystemStatus(!none ? ""
                                 : state_->soundServerRuns
                                     ? "The sound server offers no microphone or speaker to this "
                                       "program."
                                     : "No sound server runs on this computer: start PipeWire or "
                                       "PulseAudio, then velmoraSDR again, to list the "
                                       "microphones and speakers.");
}

// None when the page is gone, the sound system has not answered, or nothing is selected. An empty
// uid, or one no longer reported, gives the title with no device, which means the default.
std::optional<AudioDeviceChoice> RemoteAudioController::choice(AudioPrefsPage::Side side) const {
    if (!page_ || !state_) {
        return std::nullopt;
    }
    const std::string title = page_->audioDevice(side);
    if (title.empty()) {
        return std::nullopt;
    }
    const std::string uid = page_->audioDeviceUid(side);
    if (uid.empty()) {
        return AudioDeviceChoice{title, std::nullopt};  // "System": the default device
    }
    const auto device = state_->deviceWithUid(uid);
    if (!device) {
        return AudioDeviceChoice{title, std::nullopt};  // gone since: the default device
    }
    return AudioDeviceChoice{title, device};
}

std::optional<AudioDeviceChoice> RemoteAudioController::outputDeviceChoice() const {
    return choice(AudioPrefsPage::Side::output);
}

std::optional<AudioDeviceChoice> RemoteAudioController::inputDeviceChoice() const {
    return choice(AudioPrefsPage::Side::input);
}

// Shows the engine's device on the page, doing nothing once the page is gone.
void RemoteAudioController::showOutputDevice(const std::string& name) {
    if (page_) {
        page_->showAudioDevice(AudioPrefsPage::Side::output, name);
    }
}

void RemoteAudioController::showInputDevice(const std::string& name) {
    if (page_) {
        page_->showAudioDevice(AudioPrefsPage::Side::input, name);
    }
}

}  // namespace vm
