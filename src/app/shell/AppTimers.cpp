/*
 * Drives the shell's periodic work from three repeating dispatch timers and the session's ping
 * replies. The heartbeat runs the per-second steps and the VOX blink, then either the steps that
 * need a connected radio with an active slice or a yellow blink of the activity light, and 0.33 s
 * later tells the pan views. The minute timer runs the per-minute steps, and the maintenance timer
 * checks the debug log's size off the main queue. Every tick and every delayed task reaches the
 * object through a weak pointer, so it does nothing once the object has been destroyed. start must
 * be called on an object owned by a shared_ptr, which create provides.
 */
#include "app/shell/AppTimers.h"

#include "app/panels/TransmitState.h"
#include "app/shell/PanViewsHeartBeat.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/UserNotice.h"
#include "session/ClientSession.h"

#include <fmt/format.h>

#include <chrono>
#include <system_error>

namespace vm {

using namespace std::chrono_literals;

namespace {

// A log larger than this many bytes gives a notice; a log of exactly this size gives none.
constexpr std::uintmax_t kDebugLogLimit = 10'000'000;

}  // namespace

std::shared_ptr<AppTimers> AppTimers::create(ImageButton& pollButton, ImageButton& transmitButton,
                                             Bulbs bulbs, std::filesystem::path debugLogFilePath,
                                             DispatchQueuePtr vmsdr_maintenance_queue,
                                             std::shared_ptr<const ClientSession> session,
                                             std::weak_ptr<const TransmitState> transmit,
                                             std::weak_ptr<PanViewsHeartBeat> pans,
                                             std::weak_ptr<UserNotice> notice) {
    // Built with new because the constructor is private. start and repeat depend on shared
    // ownership through shared_from_this and weak_from_this.
    return std::shared_ptr<AppTimers>(
        new AppTimers(pollButton, transmitButton, std::move(bulbs), std::move(debugLogFilePath),
                      std::move(vmsdr_maintenance_queue), std::move(session), std::move(transmit),
                      std::move(pans), std::move(notice)));
}

AppTimers::AppTimers(ImageButton& pollButton, ImageButton& transmitButton, Bulbs bulbs,
                     std::filesystem::path debugLogFilePath, DispatchQueuePtr queue,
                     std::shared_ptr<const ClientSession> session,
                     std::weak_ptr<const TransmitState> transmit,
                     std::weak_ptr<PanViewsHeartBeat> pans, std::weak_ptr<UserNotice> notice)
    : pollButton_(&pollButton),
      transmitButton_(&transmitButton),
      bulbs_(std::move(bulbs)),
      debugLogFilePath_(std::move(debugLogFilePath)),
      vmsdr_maintenance_queue(std::move(queue)),
      session_(std::move(session)),
      transmit_(std::move(transmit)),
      pans_(std::move(pans)),
      notice_(std::move(notice)) {}

AppTimers::~AppTimers() {
    // Any timer can still be null when start was never called, so each one is checked before it is
    // cancelled.
    for (const auto& timer : {heart_beat_timer, one_minute_timer, vmsdr_maintenance_timer}) {
        if (timer) {
            timer->cancel();
        }
    }
}

DispatchSourcePtr AppTimers::repeat(const DispatchQueuePtr& queue, DispatchClock::duration start,
                                    DispatchClock::duration interval,
                                    DispatchClock::duration leeway, void (AppTimers::*tick)()) {
    DispatchSourcePtr timer = DispatchSource::makeTimer(queue);
    // The handler holds only a weak pointer and calls the member through the pointer-to-member
    // `tick`, so a tick that fires after destruction does nothing.
    timer->setEventHandler([weak = weak_from_this(), tick] {
        if (const auto self = weak.lock()) {
            ((*self).*tick)();
        }
    });
    // The first fire comes after `start`, then one every `interval`, with the dispatcher free to
    // delay each fire by up to `leeway`. For the heartbeat that means fires at 0 s, 1 s, 2 s, each
    // up to 100 ms late.
    timer->setTimer(start, interval, leeway);
    timer->resume();
    return timer;
}

void AppTimers::start() {
    // The heartbeat timer doubles as the marker that start has already run.
    if (heart_beat_timer) {
        return;
    }
    heart_beat_timer = repeat(DispatchQueue::main(), 0s, 1s, 100ms, &AppTimers::heartBeatTimer);
    one_minute_timer = repeat(DispatchQueue::main(), 6s, 60s, 6s, &AppTimers::oneMinuteTimer);
    // The first check comes 900 s after start and then one every 7200 s on the maintenance queue,
    // so checkDebugLogSize must post to the main queue anything that touches the UI.
    vmsdr_maintenance_timer =
        repeat(vmsdr_maintenance_queue, 900s, 7200s, 720s, &AppTimers::checkDebugLogSize);
    // The subscription is kept in pinged_ so that ping replies keep reaching radioPinged for as
    // long as this object lives.
    pinged_ = session_->subscribe(
        {.pingAnswered = whileAlive(shared_from_this(), &AppTimers::radioPinged)});
}

// Steps are only ever appended, and each tick runs them in the order they were handed over.
void AppTimers::onTick(Tick tick, std::function<void()> step) {
    switch (tick) {
        case Tick::eachSecond: secondSteps_.push_back(std::move(step)); break;
        case Tick::eachSecondWhileFollowing: followingSteps_.push_back(std::move(step)); break;
        case Tick::eachMinute: minuteSteps_.push_back(std::move(step)); break;
    }
}

void AppTimers::run(const std::vector<std::function<void()>>& steps) {
    for (const auto& step : steps) {
        step();
    }
}

void AppTimers::heartBeatTimer() {
    run(secondSteps_);
    blinkVox();
    // Read once per tick, so the following steps and the pan views' heartbeat scheduled below both
    // see the same state.
    const bool connected = session_->connectedAsGui();
    if (connected && session_->activeSlice()) {
        run(followingSteps_);
    } else {
        flashBulb(bulbs_.yellow);
    }
    // Runs 330 ms after the tick on the main queue. The pan views are held weakly, and the
    // connection state is the one read at this tick.
    DispatchQueue::main()->after(330ms, [weak = pans_, connected] {
        if (const auto pans = weak.lock()) {
            pans->panViewsHeartBeat(connected);
        }
    });
}

// Looked at every two seconds: the second heartbeat after a look is due (at two seconds, not
// after them), so the button blinks with a two-second period.
void AppTimers::blinkVox() {
    const DispatchClock::time_point now = DispatchClock::now();
    if (lastVoxCheck && now - *lastVoxCheck < 2s) {
        return;
    }
    // Recorded before the VOX test, so the two-second rhythm holds even while VOX is off.
    lastVoxCheck = now;
    if (!session_->voxEnabled() || !transmitButton_) {
        return;
    }
    transmitButton_->setText(QStringLiteral("VOX"));
    // The QPointer captured here turns null if the button is deleted during the second, and the
    // reset is then skipped.
    DispatchQueue::main()->after(1s, [button = transmitButton_] {
        if (button) {
            button->setText(QStringLiteral("MOX"));
        }
    });
}

void AppTimers::oneMinuteTimer() { run(minuteSteps_); }

std::optional<AppTimers::Notice> AppTimers::debugLogSizeNotice(std::uintmax_t bytes) {
    // For example, 12,345,678 bytes gives the log line "12345 kb", because the division is integer
    // division, and the text "12.35 MB".
    if (bytes <= kDebugLogLimit) {
        return std::nullopt;
    }
    return Notice{
        fmt::format("checkDebugLogSize:debug log file {} kb", bytes / 1000), "Debug Log",
        fmt::format("The Debug Log has grown larger than {:0.2f} MB", double(bytes) / 1'000'000.0)};
}

void AppTimers::checkDebugLogSize() {
    std::error_code error;
    // The error_code overload means a missing or unreadable log just skips this check instead of
    // throwing.
    const std::uintmax_t bytes = std::filesystem::file_size(debugLogFilePath_, error);
    if (error) {
        return;
    }
    std::optional<Notice> notice = debugLogSizeNotice(bytes);
    if (!notice) {
        return;
    }
    log("{}", notice->logLine);
    // The notice is moved into the task and shown on the main queue, and only if the UserNotice
    // still exists then.
    DispatchQueue::main()->async([weak = notice_, notice = std::move(*notice)] {
        if (const auto user = weak.lock()) {
            user->show(notice.title, notice.text);
        }
    });
}

void AppTimers::flashBulb(const QImage& image) {
    std::weak_ptr<AppTimers> weak = weak_from_this();
    // Every image change happens on the main queue, which is why flashBulb can be called from any
    // thread.
    DispatchQueue::main()->async([weak, image] {
        const auto self = weak.lock();
        if (!self || !self->pollButton_) {
            return;
        }
        self->pollButton_->setImage(image);
        // Locked again after 250 ms, since the object or the button may have gone in the meantime.
        DispatchQueue::main()->after(250ms, [weak] {
            const auto later = weak.lock();
            if (later && later->pollButton_) {
                later->pollButton_->setImage(later->bulbs_.grey);
            }
        });
    });
}

void AppTimers::radioPinged() {
    const auto transmit = transmit_.lock();
    // Red while the transmit state reports transmitting; green otherwise, including when the
    // transmit state no longer exists.
    flashBulb(transmit && transmit->inTransmit() ? bulbs_.red : bulbs_.green);
}

}  // namespace vm
