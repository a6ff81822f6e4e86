/*
 * Connects the CWX window to the open radio's CW keyer and echoes the sent text on a local Morse
 * side tone. create wires the window's signals through weak references and follows the session,
 * binding the keyer when a radio opens and unbinding it when the radio closes. The keyer's
 * settings reach the fields through the key table, and the operator's edits go back only after the
 * radio has reported them. Sent text joins a mutex-guarded waiting string: in CW mode each
 * charSent report starts one character, otherwise the whole text is keyed back to back on the
 * side-tone queue.
 */
#include "app/cwx/CwxController.h"

#include "app/windows/CwPrefsPage.h"
#include "app/windows/CwxWindow.h"
#include "objects/Slice.h"
#include "platform/audio/AudioOutputChoice.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/ui/Beep.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/TextField.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <cctype>
#include <deque>
#include <thread>

namespace vm {
namespace {

// Backspace in the text field goes to the room first; it passes on what the room leaves.
class BackspaceFilter : public QObject {
public:
    // The filter holds the room weakly because the room owns the filter; a strong reference would
    // keep both alive.
    explicit BackspaceFilter(std::weak_ptr<CwxController> room) : room_(std::move(room)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a Backspace press with no modifier is intercepted; it is swallowed when
        // deleteBackward handled it, and otherwise the field's own deletion runs.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            if (auto room = room_.lock(); room && room->deleteBackward()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::weak_ptr<CwxController> room_;
};

// Live typing: a character sent more than this long after the previous one starts the text field
// afresh.
constexpr auto kLiveRestart = std::chrono::milliseconds(5000);

}  // namespace

std::shared_ptr<CwxController> CwxController::create(CwxWindow& window,
                                                     DispatchQueuePtr sidetoneQueue,
                                                     std::shared_ptr<const ClientSession> session,
                                                     Sources sources) {
    auto room = std::shared_ptr<CwxController>(new CwxController(
        window, std::move(sidetoneQueue), std::move(session), std::move(sources)));
    // Connecting and following happen only once the shared_ptr exists, since both call
    // weak_from_this or shared_from_this, which need an owner.
    room->connectWindow();
    room->followSession();
    return room;
}

CwxController::CwxController(CwxWindow& window, DispatchQueuePtr sidetoneQueue,
                             std::shared_ptr<const ClientSession> session, Sources sources)
    : window_(&window),
      session_(std::move(session)),
      debug_(std::move(sources.debug)),
      cwPage_(sources.cwPage),
      output_(std::move(sources.output)),
      kbrx_sidetone_queue(std::move(sidetoneQueue)) {}

CwxController::~CwxController() {
    // Unbinding first stops the keyer's reports; setting cancelSidetone ends soundBackToBack's
    // wait loop, and the empty sync blocks until every task queued earlier on the side-tone queue
    // has run.
    unbindKeyer();
    sideTone_.cancel();
    cancelSidetone.store(true);
    kbrx_sidetone_queue->sync([] {});
    // window_ is a QPointer, null once the window is destroyed, so the filter is removed only from
    // a live field.
    if (window_ && backspaceFilter_) {
        window_->cwxTextEditField->removeEventFilter(backspaceFilter_.get());
    }
}

void CwxController::connectWindow() {
    CwxWindow& w = *window_;
    const std::weak_ptr<CwxController> weak = weak_from_this();
    // Each handler reaches the room through a weak reference, so a signal after the room is gone
    // does nothing; the window as context drops the connections with it.
    auto on = [weak](auto member) {
        return [weak, member] {
            if (auto room = weak.lock()) {
                member(*room);
            }
        };
    };
    QObject::connect(w.sendButton, &QPushButton::clicked, &w,
                     on([](CwxController& c) { c.sendCWButtonPressed(); }));
    QObject::connect(w.cancelButton, &QPushButton::clicked, &w,
                     on([](CwxController& c) { c.cancelCWX(); }));
    QObject::connect(w.cwxTextEditField, &TextField::action, &w,
                     on([](CwxController& c) { c.sendCWButtonPressed(); }));
    QObject::connect(w.cwxTextEditField, &TextField::textDidChange, &w,
                     on([](CwxController& c) { c.cwxTextDidChange(); }));
    QObject::connect(w.cwxTextSpeedEditField, &TextField::action, &w,
                     on([](CwxController& c) { c.cwxTextSpeedEditFieldChanged(); }));
    QObject::connect(w.cwxTextDelayEditField, &TextField::action, &w,
                     on([](CwxController& c) { c.cwxTextDelayEditFieldChanged(); }));
    QObject::connect(w.cwxLiveCheckBox, &CheckBox::action, &w,
                     on([](CwxController& c) { c.cwxLiveCheckBoxChanged(); }));
    // The actions number macros 1 to 6, while the button and field arrays are indexed from 0.
    for (int n = 1; n <= 6; ++n) {
        QObject::connect(w.macroButtons[n - 1], &QPushButton::clicked, &w,
                         on([n](CwxController& c) { c.cwxMacroButtonPressed(n); }));
        QObject::connect(w.macroFields[n - 1], &TextField::action, &w,
                         on([n](CwxController& c) { c.cwxTextMacroEditFieldChanged(n); }));
    }
    backspaceFilter_ = std::make_unique<BackspaceFilter>(weak);
    w.cwxTextEditField->installEventFilter(backspaceFilter_.get());
}

void CwxController::followSession() {
    clearKeyerFields(false);
    const std::weak_ptr<CwxController> weak = weak_from_this();
    sessionEvents_ = session_->subscribe({
        .opened =
            [weak](const std::shared_ptr<Radio>& radio) {
                if (const auto room = weak.lock()) {
                    room->bindKeyer(facetOf<RadioState>(radio)->cwx());
                }
            },
        .closing = whileAlive(shared_from_this(), &CwxController::unbindKeyer),
    });
    // A radio the session already holds is bound now; bindKeyer unbinds first, so a repeated bind
    // replaces the earlier one.
    if (const auto radio = facetOf<RadioState>(session_->radio())) {
        bindKeyer(radio->cwx());
    }
}

void CwxController::clearKeyerFields(bool reported) {
    if (!window_) {
        return;
    }
    CwxWindow& w = *window_;
    for (TextField* field : w.macroFields) {
        field->setStringValue({});
        field->setEnabled(reported);
    }
    for (TextField* field : {w.cwxTextSpeedEditField, w.cwxTextDelayEditField}) {
        field->setStringValue({});
        field->setEnabled(reported);
    }
    // Resetting to no value makes every next report differ, so even an empty macro is written into
    // its field.
    shownMacros_ = {};
    keyerShown_ = reported;
}

// The keyer's settings and macro saves leave from its run queue, its text, macro sends and erases
// at once: the queue is emptied first, so that a macro saved and then sent goes out with its new
// text, and text typed after a speed change is keyed at the new speed.
std::shared_ptr<Cwx> CwxController::keyer() const {
    const auto radio = facetOf<RadioState>(session_->radio());
    const auto cwx = radio ? radio->cwx() : nullptr;
    if (cwx) {
        cwx->cwxRunQueue()->sync([] {});
    }
    return cwx;
}

std::shared_ptr<Cwx> CwxController::reportedKeyer() const {
    const auto bound = boundKeyer_.lock();
    // Null unless the bound keyer has reported and is still the open radio's keyer, so edits never
    // reach a keyer from an earlier radio; keyer() also drains its run queue.
    return bound && bound->settingsReported() && bound == keyer() ? bound : nullptr;
}

bool CwxController::radioSidetoneOn() const {
    const auto radio = facetOf<RadioState>(session_->radio());
    const Number on = radio ? radio->sidetone() : std::nullopt;
    return on && *on != 0;
}

bool CwxController::debug() const { return debugOn(debug_); }

// --- The window's actions.

void CwxController::openCWXWindow() {
    if (!session_->radio()) {
        beep();
        return;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void CwxController::sendCWButtonPressed() {
    setStatus({});
    sendCwxString(window_->cwxTextEditField->stringValue());
}

void CwxController::sendCwxString(const std::string& text) {
    if (text.empty()) {
        beep();
        return;
    }
    const auto cwx = keyer();
    if (!cwx) {
        return;
    }
    cwx->send(text);
    if (radioSidetoneOn()) {
        // cancelSidetone is cleared before sounding, since a cancel leaves it set and
        // takeNextCharacter would then yield nothing.
        cancelSidetone.store(false);
        sendSideTone(text);
    }
}

void CwxController::cancelCWX() {
    // The keyer's buffer is emptied, the waiting characters dropped and cancelSidetone set, so a
    // running soundBackToBack and later charSent reports take nothing more; then the side tone's
    // own queue is cancelled.
    if (const auto cwx = keyer()) {
        cwx->clearBuffer();
    }
    {
        std::lock_guard lock(strings_);
        sideToneString_.clear();
    }
    cancelSidetone.store(true);
    sideTone_.cancel();
    setStatus({});
    window_->cwxTextEditField->setStringValue({});
}

void CwxController::cwxMacroButtonPressed(int number) {
    // The field's text, not the keyer's stored copy, is what the side tone sounds; the keyer is
    // sent only the 0-based macro index.
    const std::string text = window_->macroFields[std::size_t(number - 1)]->stringValue();
    if (text.empty()) {
        beep();
        return;
    }
    const auto cwx = keyer();
    if (!cwx) {
        return;
    }
    cwx->sendMacro(std::size_t(number - 1));
    if (radioSidetoneOn()) {
        cancelSidetone.store(false);
        setStatus({});
        sendSideTone(text);
    }
}

void CwxController::cwxTextMacroEditFieldChanged(int number) {
    const auto cwx = reportedKeyer();
    if (!cwx) {
        return;
    }
    // The field keeps what was typed; the keyer and the stored macro get one line.
    const std::string text =
        strings::removeLineControls(window_->macroFields[std::size_t(number - 1)]->stringValue());
    log("cwxTextMacro{}EditFieldChanged:[{}]", number, text);
    // The keyer and the stored default get the same cleaned text, the default under the 1-based
    // number.
    cwx->setMacro(std::size_t(number - 1), text);
    Defaults::standard().set(prefs::cwxMacroName(number), text);
}

void CwxController::cwxTextSpeedEditFieldChanged() {
    if (const auto cwx = reportedKeyer()) {
        cwx->setSpeed(window_->cwxTextSpeedEditField->intValue());
    }
}

void CwxController::cwxTextDelayEditFieldChanged() {
    if (const auto cwx = reportedKeyer()) {
        cwx->setDelay(window_->cwxTextDelayEditField->intValue());
    }
}

void CwxController::cwxLiveCheckBoxChanged() {
    prefs::store(prefs::cwxLive, window_->cwxLiveCheckBox->state());
    setStatus({});
}

bool CwxController::deleteBackward() {
    const auto cwx = keyer();
    if (!cwx) {
        return false;
    }
    TextField& field = *window_->cwxTextEditField;
    QString text = field.text();
    if (text.isEmpty()) {
        beep();
    } else {
        text.chop(1);
        field.setText(text);
    }
    cwx->erase(1);
    // Returning true keeps the field from deleting the character a second time.
    return true;
}

void CwxController::cwxTextDidChange() {
    TextField& field = *window_->cwxTextEditField;
    const QString text = field.text();
    if (!window_->cwxLiveCheckBox->state() || text.isEmpty()) {
        return;
    }
    const QString last = text.right(1);
    const auto now = std::chrono::steady_clock::now();
    // Example: characters sent at 0 s and 3 s accumulate in the field; one typed at 9 s is more
    // than 5 s after the 3 s send, so the field is reset to that character and the status cleared.
    if (!liveCWXSendDate || now - *liveCWXSendDate > kLiveRestart) {
        field.setText(last);
        setStatus({});
    }
    sendCwxString(last.toStdString());
    liveCWXSendDate = now;
}

// --- The keyer's settings and events.

const KeyTable<CwxController, Cwx>& CwxController::cwxKeyTable() {
    // Each row pairs a keyer property with the handler that bindKeys calls when that property
    // changes.
    static const KeyTable<CwxController, Cwx> rows = {
        {&Cwx::delay, &CwxController::cwxDelayChanged},
        {&Cwx::macros, &CwxController::cwxMacrosChanged},
        {&Cwx::speed, &CwxController::cwxSpeedChanged},
        {&Cwx::qsk_enabled, &CwxController::cwxQskEnabledChanged},
        {&Cwx::settingsReported, &CwxController::cwxSettingsReportedChanged},
    };
    return rows;
}

void CwxController::remoteAudioSwitched(bool on, const std::shared_ptr<Radio>& radio) {
    if (!radio) {
        return;
    }
    const Number sidetone = facetOf<RadioState>(radio)->sidetone();
    // With the radio's side tone off, a remote audio switch leaves the local side tone as it is.
    if (sidetone && *sidetone != 0) {
        OpenCloseSideTone(on);
    }
}

void CwxController::bindKeyer(const std::shared_ptr<Cwx>& cwx) {
    // Unbinding first drops any earlier keyer's observers and delegates and empties the fields, so
    // only one keyer reports to the room at a time.
    unbindKeyer();
    if (!cwx) {
        return;
    }
    boundKeyer_ = cwx;
    cwxKVOManager = VMKVOManager::create();
    bindKeys(*cwxKVOManager, cwxKeyTable(), cwx, shared_from_this());
    cwx->messageQueuedEventDelegate.set(weak_from_this());
    cwx->charSentEventDelegate.set(weak_from_this());
    cwx->eraseSentEventDelegate.set(weak_from_this());
    log("bindKeyer:CWX Started");
}

void CwxController::unbindKeyer() {
    if (cwxKVOManager) {
        cwxKVOManager->cancelKVO();
        cwxKVOManager.reset();
    }
    if (const auto cwx = boundKeyer_.lock()) {
        cwx->messageQueuedEventDelegate.set({});
        cwx->charSentEventDelegate.set({});
        cwx->eraseSentEventDelegate.set({});
        log("unbindKeyer:CWX Stopped");
    }
    boundKeyer_.reset();
    clearKeyerFields(false);
}

void CwxController::cwxDelayChanged(const std::shared_ptr<Cwx>& cwx, const Change*) {
    if (!cwx) {
        log("cwxDelayChanged:Error");
        return;
    }
    // Before the settings are reported the value is not shown; cwxSettingsReportedChanged shows it
    // with the others.
    if (cwx->settingsReported()) {
        window_->cwxTextDelayEditField->setIntValue(cwx->delay());
    }
    if (debug()) {
        log("cwxDelayChanged: delay:[{}]", cwx->delay());
    }
}

// Each field follows its own macro, an emptied one too: a field left showing a macro the radio
// no longer holds would sound that text on the side tone while the radio keys nothing.
void CwxController::cwxMacrosChanged(const std::shared_ptr<Cwx>& cwx, const Change*) {
    if (!cwx) {
        log("cwxMacrosChanged:Error");
        return;
    }
    if (!cwx->settingsReported()) {
        return;
    }
    const std::vector<std::string> macros = cwx->macros();
    // The loop stops at the shorter of the six fields and the macro list; example: with four
    // macros reported, fields 5 and 6 keep their text.
    for (std::size_t i = 0; i < window_->macroFields.size() && i < macros.size(); ++i) {
        if (shownMacros_[i] != macros[i]) {
            window_->macroFields[i]->setStringValue(macros[i]);
            shownMacros_[i] = macros[i];
        }
    }
}

void CwxController::cwxSpeedChanged(const std::shared_ptr<Cwx>& cwx, const Change*) {
    if (!cwx) {
        log("cwxSpeedChanged:Error");
        return;
    }
    if (cwx->settingsReported()) {
        window_->cwxTextSpeedEditField->setIntValue(cwx->speed());
    }
    if (debug()) {
        log("cwxSpeedChanged: speed:[{}]", cwx->speed());
    }
}

void CwxController::cwxQskEnabledChanged(const std::shared_ptr<Cwx>& cwx, const Change*) {
    if (!cwx) {
        log("cwxQskEnabledChanged:Error");
        return;
    }
    if (debug()) {
        log("cwxQskEnabledChanged:qsk_enabled:[{}]", int(cwx->qsk_enabled()));
    }
}

// The radio's values arrived (they are announced before this): the fields show them and are
// offered for editing.
void CwxController::cwxSettingsReportedChanged(const std::shared_ptr<Cwx>& cwx, const Change*) {
    // keyerShown_ keeps this to once per binding; later changes arrive through the single-property
    // handlers.
    if (!cwx || !cwx->settingsReported() || keyerShown_) {
        return;
    }
    // clearKeyerFields(true) enables the fields and forgets the shown macros, so the call below
    // writes every reported macro.
    clearKeyerFields(true);
    window_->cwxTextSpeedEditField->setIntValue(cwx->speed());
    window_->cwxTextDelayEditField->setIntValue(cwx->delay());
    cwxMacrosChanged(cwx, nullptr);
}

void CwxController::messageQueued(int block, int bufferIndex) {
    if (debug()) {
        log("messageQueuedEventDelegate:block:[{}] bufferIndex:[{}]", block, bufferIndex);
    }
}

void CwxController::charSent(int index) {
    const bool verbose = debug();
    // The debug flag is read here, and the sounding moves to the serial side-tone queue, where
    // each report releases the next waiting character.
    kbrx_sidetone_queue->async([weak = weak_from_this(), index, verbose] {
        if (const auto room = weak.lock()) {
            if (verbose) {
                log("charSentEventDelegate:charSent:[{}]", index);
            }
            room->advanceToNextSidetoneCharacter();
        }
    });
}

void CwxController::eraseSent(int start, int stop) {
    if (debug()) {
        log("eraseSentEventDelegate:start:[{}] stop:[{}]", start, stop);
    }
    // One erase report removes the newest waiting character, whatever its start and stop.
    deleteSidetoneCharacter();
}

// --- The side tone.

void CwxController::OpenCloseSideTone(bool on) {
    {
        // Switching either way drops the characters still waiting and clears the status, so
        // nothing sent before the switch sounds after it.
        std::lock_guard lock(strings_);
        sideToneString_.clear();
    }
    setStatus({});
    if (debug()) {
        log("OpenCloseSideTone:On:[{}]", int(on));
    }
    if (!on) {
        if (sideTone_.isOpen()) {
            log("OpenCloseSideTone:Off");
            sideTone_.close();
        } else if (debug()) {
            log("OpenCloseSideTone:already Off");
        }
        return;
    }
    if (sideTone_.isOpen()) {
        if (debug()) {
            log("OpenCloseSideTone:device:[{}] already On", sideTone_.device());
        }
        return;
    }
    const auto output = output_.lock();
    const auto choice = output ? output->chosenOutput() : std::nullopt;
    // Parameters are taken before opening, so the first character already sounds at the CW tab's
    // pitch, volume and speed.
    changeSidetoneParameters();
    // With no chosen output, kAudioObjectUnknown is handed to open; a false result leaves the side
    // tone closed and is only logged.
    if (!sideTone_.open(choice ? choice->device : kAudioObjectUnknown)) {
        log("OpenCloseSideTone::Off:No Output Devices");
        return;
    }
    log("OpenCloseSideTone:[{}] On", choice ? choice->title : std::to_string(sideTone_.device()));
}

void CwxController::changeSidetoneParameters() {
    if (!cwPage_) {
        return;
    }
    const CwPrefsPage::SideToneSettings settings = cwPage_->sideToneSettings();
    sideTone_.setFrequency(settings.pitch);
    // The gain is divided by 100: a gain of 40 gives a volume of 0.4.
    sideTone_.setVolume(float(settings.gain) / 100.0f);
    // The speed slider never goes below 5 wpm; a zero would stop the clock of every element.
    if (settings.wpm > 0) {
        // A dit lasts 1000 / wpm ms: 20 wpm gives 50 ms, 25 wpm gives 40 ms.
        sideTone_.setDitMs(1000.0 / settings.wpm);
    }
}

void CwxController::sendSideTone(const std::string& text) {
    if (text.empty()) {
        return;
    }
    const auto transmitting = session_->transmitSlice();
    const std::string mode = transmitting ? transmitting->sliceMode().value_or("") : std::string();
    const auto weak = weak_from_this();
    // In CW mode the text waits and one character starts now; each later charSent report starts
    // the next, so the tone follows the radio's keying.
    if (mode == "CW") {
        {
            std::lock_guard lock(strings_);
            sideToneString_ += text;
        }
        kbrx_sidetone_queue->async([weak] {
            if (const auto room = weak.lock()) {
                room->advanceToNextSidetoneCharacter();
            }
        });
        return;
    }
    log("sendSideTone: Radio not in CW Mode: mode:[{}] cw:[{}]", mode, text);
    // Any other mode, or no transmitting slice, keys the whole text on the side tone's own timing.
    kbrx_sidetone_queue->async([weak, text] {
        if (const auto room = weak.lock()) {
            room->soundBackToBack(text);
        }
    });
}

// The whole text is keyed without waiting for the radio; each character reaches the side-tone
// field as its sounding begins.
void CwxController::soundBackToBack(const std::string& text) {
    {
        std::lock_guard lock(strings_);
        sideToneString_ += text;
    }
    // Each queued character is paired with the side tone's queued count taken just before it;
    // example: with 10 characters queued earlier, 'a' gets 10 and is shown as A once
    // charactersStarted exceeds 10.
    std::deque<std::pair<std::uint64_t, char>> sounding;  // character number, character
    auto showStarted = [&] {
        while (!sounding.empty() &&
               (sideTone_.charactersStarted() > sounding.front().first || !sideTone_.isOpen())) {
            appendStatus(char(std::toupper(static_cast<unsigned char>(sounding.front().second))));
            sounding.pop_front();
        }
    };
    char c = 0;
    // All characters are queued first, those already started shown on the way; a cancel ends the
    // taking early.
    while (takeNextCharacter(&c)) {
        const std::uint64_t number = sideTone_.charactersQueued();
        sideTone_.queueCharacter(c);
        sounding.emplace_back(number, c);
        showStarted();
    }
    // Then the task polls every millisecond until each queued character has started or a cancel
    // arrives, keeping the side-tone queue busy meanwhile.
    while (!sounding.empty() && !cancelSidetone.load()) {
        showStarted();
        if (!sounding.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

bool CwxController::takeNextCharacter(char* c) {
    // A cancel holds until the next send clears cancelSidetone, so character reports after a
    // cancel sound nothing.
    if (cancelSidetone.load()) {
        return false;
    }
    {
        std::lock_guard lock(strings_);
        if (sideToneString_.empty()) {
            return false;
        }
        *c = sideToneString_.front();
        sideToneString_.erase(0, 1);
    }
    if (debug()) {
        log("advanceToNextSidetoneCharacter:sounding:[{}]", *c);
    }
    return true;
}

void CwxController::advanceToNextSidetoneCharacter() {
    char c = 0;
    if (!takeNextCharacter(&c)) {
        return;
    }
    // Each character is shown in upper case as it is queued on the side tone.
    appendStatus(char(std::toupper(static_cast<unsigned char>(c))));
    sideTone_.queueCharacter(c);
}

void CwxController::deleteSidetoneCharacter() {
    std::lock_guard lock(strings_);
    if (!sideToneString_.empty()) {
        sideToneString_.pop_back();
    }
}

std::string CwxController::sideToneString() const {
    std::lock_guard lock(strings_);
    return sideToneString_;
}

std::string CwxController::sideToneStatusString() const {
    std::lock_guard lock(strings_);
    return sideToneStatusString_;
}

// Sets the field directly, so it belongs to the main thread; appendStatus, from the side-tone
// queue, posts instead.
void CwxController::setStatus(std::string status) {
    {
        std::lock_guard lock(strings_);
        sideToneStatusString_ = status;
    }
    window_->cwxSideToneCharTexField->setStringValue(status);
}

// From the side-tone queue: the field follows on the main thread.
void CwxController::appendStatus(char c) {
    std::string status;
    {
        std::lock_guard lock(strings_);
        sideToneStatusString_ += c;
        // The status is copied under the lock and the copy posted, so the main thread never reads
        // the shared string.
        status = sideToneStatusString_;
    }
    DispatchQueue::main()->async([weak = weak_from_this(), status = std::move(status)] {
        // The window may be gone by the time the post runs, so window_ is checked again.
        if (const auto room = weak.lock(); room && room->window_) {
            room->window_->cwxSideToneCharTexField->setStringValue(status);
        }
    });
}

}  // namespace vm
