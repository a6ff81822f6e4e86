// The start-up chain after the GUI bind: the radio's saved global, microphone and transmit
// profiles are loaded in turn, each once the radio has confirmed the previous one (or the wait for
// it has given up), then the program subscribes to panadapters and clients and names its station.
// The chain is a sequence of main-queue steps: no thread waits while the radio answers.
#include "session/SessionController.h"

#include "platform/core/ConditionWait.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioInstance.h"
#include "radio/RadioStartup.h"
#include "session/ClientSession.h"

#include <array>

namespace vm {

namespace {

using namespace std::chrono_literals;

constexpr auto kFinishDelay = 100ms;

// One load of the chain: what is logged and the radio's current name that the success line
// shows.
struct ProfileLoad {
    const char* title;  // "Global", "Mic", "Tx"
    Observed<Text> RadioState::*current;
};

constexpr std::array<ProfileLoad, 3> kLoads{{
    {"Global", &RadioState::currentGlobalProfile},
    {"Mic", &RadioState::currentMicProfile},
    {"Tx", &RadioState::currentTxProfile},
}};

}  // namespace

void SessionController::startupRadio(const std::shared_ptr<Radio>& radio) {
    const auto instance = radio ? radio->radioInstance() : nullptr;
    const auto host = host_.lock();
    const auto started = DispatchClock::now();
    if (!session_->radio() || !instance || !host) {
        return;
    }
    if (startupsStopped_) {
        log("startupRadio:quitting: not started");
        return;
    }
    log("startupRadio:radio firmware version:[{:g}]", instance->fversion);
    std::array<std::string, kLoads.size()> names;
    for (std::size_t i = 0; i < kLoads.size(); ++i) {
        names[i] = host->startupProfileName(radio, int(i));
    }

    std::weak_ptr<SessionController> weak = weak_from_this();
    std::weak_ptr<Radio> chainRadio = radio;
    runChain(
        kLoads.size(),
        [weak, chainRadio, names](std::size_t i, std::function<void()> next) {
            auto self = weak.lock();
            auto current = chainRadio.lock();
            auto loader = self ? self->host_.lock() : nullptr;
            if (!loader || !current || current != self->session_->radio() ||
                self->startupsStopped_) {
                return;  // the session has ended, or the program is quitting: so has its chain
            }
            const ProfileLoad& load = kLoads[i];
            const std::string& name = names[i];
            if (i == 0) {
                log("startupRadio:Loading savedProfileName:[{}]", name);
            } else {
                log("startupRadio:{} Profile:[{}]", load.title, name);
            }
            loader->loadStartupProfile(
                current, int(i), name, [chainRadio, name, &load, next](bool loaded) {
                    const auto answered = chainRadio.lock();
                    if (loaded && answered) {
                        log("startupRadio:{} Profile:[{}] loaded", load.title,
                            ((*answered).*load.current)().value_or(""));
                    } else {
                        log("startupRadio:{} Profile:[{}] failed", load.title, name);
                    }
                    next();
                });
        },
        [weak, chainRadio, started] {
            auto self = weak.lock();
            const auto current = chainRadio.lock();
            const auto owner = self ? self->host_.lock() : nullptr;
            if (!owner || !current || current != self->session_->radio() ||
                self->startupsStopped_) {
                return;  // the session ended during the last wait: it never completed
            }
            log("startupRadio:radioStartupComplete in {:0.3f} sec {}",
                std::chrono::duration<double>(DispatchClock::now() - started).count(),
                std::string(42, '-'));
            owner->startupChainComplete(current);
            DispatchQueue::main()->after(kFinishDelay, [weak, chainRadio] {
                auto again = weak.lock();
                auto finished = chainRadio.lock();
                if (again && finished) {
                    again->finishStartup(finished);
                }
            });
        });
}

// The chain's last step, once the profiles are in.
void SessionController::finishStartup(const std::shared_ptr<Radio>& radio) {
    const auto host = host_.lock();
    if (!host || radio != session_->radio() || startupsStopped_) {
        return;
    }
    host->startupFinished(radio);
    const auto instance = radio->radioInstance();
    radio->startup().subscribe("pan all");
    if (instance && instance->supportsV3_API) {
        radio->startup().subscribe("client all");
        const std::string station = prefs::read(prefs::stationName);
        log("startupRadio:ourPreferedStationName:[{}]", station);
        radio->clients().cmdSetStationName(station);
    }
}

}  // namespace vm
