// The knob's page and what the knob's messages do: the page's actions, the tasks, the auxiliary
// buttons and the activity lamp.
#include "app/control/DoroControlController.h"

#include "app/control/DoroControlHost.h"
#include "app/control/MasterVolumeHost.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/StatusImages.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/SerialPort.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/KeyModifiers.h"
#include "prefs/PreferenceValues.h"
#include "session/ClientSession.h"

#include <chrono>

namespace vm {

namespace {}  // namespace

// The controller is built inside a shared_ptr before connectPage(), because weak_from_this() needs
// an owner. The lamp starts grey; no port is opened here.
std::shared_ptr<DoroControlController> DoroControlController::create(
    KnobPrefsPage& page, DispatchQueuePtr kbrx_dorocontrol_queue,
    std::shared_ptr<const ClientSession> session, Reach reach,
    std::weak_ptr<DoroControlHost> host) {
    std::shared_ptr<DoroControlController> controller(
        new DoroControlController(page, std::move(kbrx_dorocontrol_queue), std::move(session),
                                  std::move(reach), std::move(host)));
    controller->connectPage();
    page.setLightImage(controller->greyBulb);
    return controller;
}

DoroControlController::DoroControlController(KnobPrefsPage& page, DispatchQueuePtr queue,
                                             std::shared_ptr<const ClientSession> session,
                                             Reach reach, std::weak_ptr<DoroControlHost> host)
    : page_(&page),
      kbrx_dorocontrol_queue(std::move(queue)),
      session_(std::move(session)),
      debug_(std::move(reach.debug)),
      volume_(std::move(reach.volume)),
      transmitButton_(reach.transmitButton),
      host_(std::move(host)),
      greenBulb(statusImageNamed("green_ball")),
      greyBulb(statusImageNamed("gray_ball")) {}

DoroControlController::~DoroControlController() = default;

// The task holds the controller weakly and runs only while both it and the page live. A positive
// delay uses after(); zero or less queues it at once.
void DoroControlController::onMain(Work work, DispatchClock::duration delay) {
    std::weak_ptr<DoroControlController> weak = weak_from_this();
    DispatchTask task = [weak, work = std::move(work)] {
        const auto self = weak.lock();
        if (self && self->page_) {
            work(*self);
        }
    };
    if (delay > DispatchClock::duration::zero()) {
        DispatchQueue::main()->after(delay, std::move(task));
    } else {
        DispatchQueue::main()->async(std::move(task));
    }
}

void DoroControlController::connectPage() {
    std::weak_ptr<DoroControlController> weak = weak_from_this();
    // Each action of the page reaches the controller while it lives.
    const auto route = [weak](auto action) {
        return [weak, action](auto&&... arguments) {
            if (const auto self = weak.lock()) {
                ((*self).*action)(arguments...);
            }
        };
    };
    // The page is the context object, so the connections end with it.
    KnobPrefsPage* page = page_.data();
    QObject::connect(page, &KnobPrefsPage::doroControlCheckBoxChanged, page,
                     route(&DoroControlController::doroControlCheckBoxChanged));
    QObject::connect(page, &KnobPrefsPage::doroPortPopupChanged, page,
                     route(&DoroControlController::doroPortPopupChanged));
    QObject::connect(page, &KnobPrefsPage::doroControlTaskPopupChanged, page,
                     route(&DoroControlController::doroControlTaskPopupChanged));
    QObject::connect(page, &KnobPrefsPage::doroControlAuxPopupChanged, page,
                     route(&DoroControlController::doroControlAuxPopupChanged));
}

void DoroControlController::doroControlTaskPopupChanged(const std::string& title) {
    prefs::store(prefs::doroControlTask, title);
}

void DoroControlController::doroControlAuxPopupChanged(int button, const std::string& title) {
    // Buttons 1 to 3 map to stored entries 0 to 2; any other number is ignored.
    if (button >= 1 && button <= 3) {
        prefs::store(prefs::doroControlAux[std::size_t(button - 1)], title);
    }
}

void DoroControlController::doroControlCheckBoxChanged(bool on) {
    prefs::store(prefs::doroControl, on);
    openCloseDoroControl(on);
}

void DoroControlController::doroPortPopupChanged(const std::string& title) {
    // Closing comes first so the old port is not left open; the new port is only stored, not
    // opened.
    if (channel_) {
        close();
    }
    prefs::store(prefs::doroControlPort, title);
}

void DoroControlController::openCloseDoroControl(bool on) {
    if (on) {
        open();
    } else {
        close();
    }
}

bool DoroControlController::debugEnabled() const { return debugOn(debug_); }

void DoroControlController::switchTasks(int task, double step) {
    const auto h = host();
    const auto volume = volume_.lock();
    // A rotation is dropped while the host or the master volume is gone.
    if (h && volume) {
        vm::switchTasks(*session_, {*h, *volume, getFrequencyKeyModifier()}, task, step);
    }
}

void DoroControlController::knobEvent(const knob::KnobEvent& event) {
    switch (event.kind) {
        case knob::KnobEvent::Kind::rotation:
            // The task comes from the button state, given the main task chosen on the page and the
            // three auxiliary buttons' tasks.
            switchTasks(auxButtons_.selectedTask(page_->taskIndex(),
                                                 {page_->auxTaskIndex(1), page_->auxTaskIndex(2),
                                                  page_->auxTaskIndex(3)}),
                        event.value);
            break;
        case knob::KnobEvent::Kind::press:
            if (const auto h = host()) {
                h->bringUsFront();
            }
            break;
        case knob::KnobEvent::Kind::auxButton: toggleDoroAuxButton(event.value); break;
    }
}

void DoroControlController::toggleDoroAuxButton(int n) {
    // The lamps go dark at once from the queue handling the event. On the main queue the button is
    // then toggled, its task run, and the new lamp state written.
    writeToKnob(knob::kAllLampsOff);
    onMain([n](DoroControlController& self) {
        self.auxButtons_.toggle(n);
        self.buttonTask(n);
        self.writeToKnob(knob::lampMessage(self.auxButtons_.lamps()));
        // The heads-up title changes only while the knob is switched on.
        if (self.page_->doroControl()) {
            if (const auto h = self.host()) {
                h->adjustHudTitle();
            }
        }
    });
}

void DoroControlController::buttonTask(int n) {
    // The last argument tells whether this button's task is MOX, which is done by pressing the
    // transmit button.
    vm::buttonTask([this](bool on) { pressTransmitButton(on); }, auxButtons_, n,
                   page_ && page_->auxTaskIndex(n) == int(KnobTask::mox));
}

void DoroControlController::pressTransmitButton(bool on) {
    // The QPointer is null once the button is gone, and then nothing is pressed.
    if (transmitButton_) {
        transmitButton_->setState(on);
        transmitButton_->sendAction();
    }
}

void DoroControlController::flashDoroControlBulb(const QImage& image) {
    // Both steps go through onMain(), so neither touches a page that is gone; the grey lamp
    // returns 125 ms later.
    onMain([image](DoroControlController& self) {
        self.page_->setLightImage(image);
        self.onMain(
            [](DoroControlController& later) { later.page_->setLightImage(later.greyBulb); },
            std::chrono::milliseconds(125));
    });
}

std::string DoroControlController::hudKnobText() const {
    // The text is empty while the page is gone or the knob is switched off.
    return page_ && page_->doroControl() ? auxButtons_.hudText() : std::string();
}

}  // namespace vm
