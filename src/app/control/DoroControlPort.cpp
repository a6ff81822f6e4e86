// The knob's serial port: opened and probed on the knob's queue, read there, and closed again.
#include "app/control/DoroControlController.h"

#include "app/control/DoroControlHost.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/SerialPortChoice.h"
#include "platform/core/Log.h"
#include "platform/core/SerialPort.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace vm {

namespace {

const std::string kDeviceName = "DoroControl";
constexpr auto kProbeWait = std::chrono::milliseconds(250);
constexpr auto kCloseWait = std::chrono::milliseconds(250);
constexpr auto kGreetingStep = std::chrono::milliseconds(500);
constexpr std::size_t kGreetingSize = 128;

}  // namespace

// Returns a shared copy taken under portMutex_, because port_ is set on the knob's queue and read
// on the main thread. The caller keeps the port alive even if setPort clears it a moment later.
std::shared_ptr<SerialPort> DoroControlController::port() const {
    std::lock_guard lock(portMutex_);
    return port_;
}

void DoroControlController::setPort(std::shared_ptr<SerialPort> port) {
    std::lock_guard lock(portMutex_);
    port_ = std::move(port);
}

// Answers -1 while no port is held, whether it was never opened, failed, or has been stopped.
int DoroControlController::doro_control_fd() const {
    const auto open = port();
    return open ? open->fd() : -1;
}

// With no port held the message is dropped without notice. For example, close's lamps-off message
// is lost when the probe has already dropped the port.
void DoroControlController::writeToKnob(std::string_view message) const {
    if (const auto open = port()) {
        open->write(message);
    }
}

// Does nothing while channel_ is set or there is no preferences page. Setting channel_ before the
// queue runs makes a second call return early. The page, the list of virtual ports and the debug
// switch are read here on the main thread; only the blocking open runs on the knob's queue.
void DoroControlController::open() {
    if (channel_ || !page_) {
        return;
    }
    const std::string path = page_->serialPort();
    log("openCloseDoroControl on {}", path);
    const auto listed = virtualSerialPorts();
    // The port is treated as a pseudo-terminal only when its path is one of the listed virtual
    // serial ports. The flag goes into SerialPort::open's options.
    const bool pseudoTerminal = std::find(listed.begin(), listed.end(), path) != listed.end();
    const bool debug = debugEnabled();
    channel_ = true;
    // Each attempt gets a new generation. For example, if attempt 1 fails late after attempt 2 has
    // started, portFailed(1) is ignored.
    const unsigned generation = ++generation_;
    std::weak_ptr<DoroControlController> weak = weak_from_this();
    kbrx_dorocontrol_queue->async([weak, path, pseudoTerminal, debug, generation] {
        if (const auto self = weak.lock()) {
            self->openPort(path, pseudoTerminal, debug, generation);
        }
    });
}

// Runs on the knob's queue at 9600 baud. Results that touch channel_ or the page are sent to the
// main thread through onMain.
void DoroControlController::openPort(const std::string& path, bool pseudoTerminal, bool debug,
                                     unsigned generation) {
    std::shared_ptr<SerialPort> opened =
        SerialPort::open(path, {.baud = 9600, .debug = debug, .pseudoTerminal = pseudoTerminal});
    if (!opened) {
        onMain([path, generation](DoroControlController& self) {
            log("openCloseDoroControl on {} failed", path);
            self.portFailed(generation);
        });
        return;
    }
    // The port is published before the probe so that writeToKnob and stopReadChannel can reach it.
    // startSerialReadChannel clears it again when the probe fails.
    setPort(opened);
    if (!startSerialReadChannel(opened)) {
        onMain([generation](DoroControlController& self) { self.portFailed(generation); });
    }
}

void DoroControlController::portFailed(unsigned generation) {
    if (generation != generation_) {
        return;  // opened again since: the newer port decides
    }
    // Clearing channel_ lets a later open run. The page's switch is turned off to match.
    channel_ = false;
    page_->setDoroControl(false);
}

// Blocks the knob's queue for kProbeWait, then reads at most kGreetingSize bytes once. Reading
// continues only if that greeting passes knob::answersAsKnob and startReading succeeds. reader_ is
// reset so that bytes from an earlier session do not enter the new one.
bool DoroControlController::startSerialReadChannel(const std::shared_ptr<SerialPort>& port) {
    log("startSerialReadChannel DoroControl:serial_fd:[{}]", port->fd());
    reader_ = {};
    std::this_thread::sleep_for(kProbeWait);
    const Bytes greeting = port->readAvailable(kGreetingSize);
    bool recognised = false;
    if (!greeting.empty()) {
        // Logged as text: up to the first zero byte.
        log("doroControl:found:[{}]", std::string_view(greeting.c_str()));
        recognised = knob::answersAsKnob(greeting);
        if (recognised) {
            onMain([](DoroControlController& self) {
                self.page_->setStatus("Reading");
                self.flashDoroControlBulb(self.greenBulb);
            });
        }
        // Runs for any non-empty greeting, recognised or not. Its delayed steps write only while
        // the port is still held somewhere.
        greetKnob(port);
    }
    std::weak_ptr<DoroControlController> weak = weak_from_this();
    // Both callbacks hold only a weak pointer, so reads after the controller is gone are dropped.
    if (recognised && port->startReading(
                          kbrx_dorocontrol_queue,
                          [weak](const Bytes& bytes) {
                              if (const auto self = weak.lock()) {
                                  self->processSerialReadChannel(bytes);
                              }
                          },
                          [weak](int error) {
                              if (const auto self = weak.lock()) {
                                  self->readEnded(error);
                              }
                          })) {
        return true;
    }
    // Nothing answered as a knob: the port is closed completely, so that switching the knob on
    // again opens it anew.
    onMain([](DoroControlController& self) { self.page_->setStatus("Closed"); });
    // Returning false makes openPort report portFailed on the main thread.
    port->close(kDeviceName);
    setPort(nullptr);
    return false;
}

// The greeting's answer: every lamp on, a moment later every lamp off, and then the lamps as
// they were when the knob was last closed. Each write goes to this port only, while it is open.
void DoroControlController::greetKnob(const std::shared_ptr<SerialPort>& port) {
    port->write(knob::kAllLampsOn);
    // The delayed steps hold a weak pointer so they do not keep a closed port alive. Once every
    // owner has released the port, they do nothing.
    std::weak_ptr<SerialPort> greeted = port;
    onMain(
        [greeted](DoroControlController& self) {
            const auto lampsOff = greeted.lock();
            if (!lampsOff) {
                return;
            }
            lampsOff->write(knob::kAllLampsOff);
            // The restore step is scheduled from inside the lamps-off step. This keeps the order
            // on, off, restored, each kGreetingStep apart, about one second in all.
            self.onMain(
                [greeted](DoroControlController& later) {
                    if (const auto restored = greeted.lock()) {
                        // Reads the lamp states that close stored through auxButtons_.save().
                        later.auxButtons_.restore();
                        restored->write(knob::lampMessage(later.auxButtons_.lamps()));
                    }
                },
                kGreetingStep);
        },
        kGreetingStep);
}

// Runs on the knob's queue. The bulb flashes for every non-empty chunk, even one that completes no
// event. Decoded events go to the main thread in one batch, in arrival order.
void DoroControlController::processSerialReadChannel(const Bytes& bytes) {
    if (bytes.empty()) {
        return;
    }
    flashDoroControlBulb(greenBulb);
    std::vector<knob::KnobEvent> events = reader_.receive(bytes);
    if (events.empty()) {
        return;
    }
    onMain([events = std::move(events)](DoroControlController& self) {
        for (const auto& event : events) {
            self.knobEvent(event);
        }
    });
}

void DoroControlController::readEnded(int error) {
    if (error != 0) {
        // An error of 0 means the read ended without a failure.
        log("processSerialReadChannel DoroControl: error:[{}]", std::strerror(error));
    } else {
        logLine("processSerialReadChannel DoroControl: done");
    }
}

// Calls from other threads are re-posted to the main thread. The lamp states are saved before
// lamps-off is written, so what is stored is the buttons' state. The switch stays disabled until
// stopReadChannel's main-thread step enables it again.
void DoroControlController::close(bool quittingAwake) {
    if (!isMainThread()) {
        onMain([quittingAwake](DoroControlController& self) { self.close(quittingAwake); });
        return;
    }
    if (!channel_ || !page_) {
        return;
    }
    channel_ = false;
    auxButtons_.save();
    page_->setStatus("Stopping");
    page_->setDoroControlEnabled(false);
    // Written through the current port on the main thread, before the queue step drops the port.
    writeToKnob(knob::kAllLampsOff);
    const bool debug = debugEnabled();
    std::weak_ptr<DoroControlController> weak = weak_from_this();
    kbrx_dorocontrol_queue->async([weak, quittingAwake, debug] {
        if (const auto self = weak.lock()) {
            self->stopReadChannel(quittingAwake, debug);
        }
    });
}

// Runs on the knob's queue. The port is dropped first, so later writes from the main thread no
// longer reach it.
void DoroControlController::stopReadChannel(bool quittingAwake, bool debug) {
    const std::shared_ptr<SerialPort> closing = port();
    setPort(nullptr);
    if (closing) {
        closing->stopReading();
        log("stopReadChannel: {} stopped.", kDeviceName);
    } else {
        log("stopReadChannel: {} no channel to stop.", kDeviceName);
    }
    // When quitting, the page is not updated and the port is not drained.
    if (quittingAwake) {
        // The program is ending: the port closes without waiting for the lamps' message.
        if (closing) {
            closing->close(kDeviceName);
        }
        return;
    }
    onMain([](DoroControlController& self) {
        self.page_->setDoroControlEnabled(true);
        // If open ran again in the meantime, channel_ is set and the newer attempt keeps the
        // page's state.
        if (!self.channel_) {  // unless opened again since
            self.page_->setDoroControl(false);
            self.page_->setStatus("Stopped");
        }
        logLine("stopSerialReadChannel DoroControl: stopped");
    });
    if (!closing) {
        return;
    }
    // Drain, then kCloseWait, then close. This gives the lamps-off message time to reach the knob
    // before the port shuts.
    closing->drain(kDeviceName, debug);
    std::this_thread::sleep_for(kCloseWait);
    closing->close(kDeviceName);
}

}  // namespace vm
