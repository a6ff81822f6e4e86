/*
 * Sends the CW keyer's commands to the radio and reads back its status lines and command replies.
 * Setting changes (delay, speed, macro save) store and announce the value, then queue the command
 * on the serial run queue. Text, erase, clear and macro-send commands go straight to the radio
 * link, and only while it still exists. Status lines are split into key=value parts once quoted
 * macro texts are protected; settings are stored on the main queue, macros are stored on the
 * status queue, and events go to the weakly held delegates. Every macro edit, from setters or
 * status lines, goes through storeMacro under one mutex.
 */
#include "objects/Cwx.h"

#include "platform/core/Log.h"
#include "platform/core/Scanner.h"
#include "platform/core/TextValues.h"
#include "radio/CommandText.h"
#include "radio/TokenTable.h"
#include "util/TextUnits.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace vm {

namespace {

// Tokens start at 1; any value the lookup gives for a key other than these six reaches the
// switch's default branch and is logged.
enum CwxToken { kBreakInDelay = 1, kErase, kMacro, kSent, kWpm, kQskEnabled };

const TokenTable& cwxTokens() {
    // Built once on first use; a function-local static is initialised thread-safely, so the status
    // queue and other threads may call this concurrently.
    static const TokenTable table{{"break_in_delay", kBreakInDelay},
                                  {"erase", kErase},
                                  {"macro", kMacro},
                                  {"sent", kSent},
                                  {"wpm", kWpm},
                                  {"qsk_enabled", kQskEnabled}};
    return table;
}

// Status texts between double quotes (macros) may hold spaces and "=": the quotes are dropped and,
// inside them, a space becomes 0x7F and "=" becomes "*", so the line splits at spaces and "=".
std::string protectQuoted(std::string_view text) {
    // Example: macro1="CQ DE X=1" wpm=20 becomes macro1=CQ, 0x7F, DE, 0x7F, X*1 wpm=20 with the
    // quotes gone, so the line splits into two parts.
    std::string out;
    out.reserve(text.size());
    bool inside = false;
    for (const char c : text) {
        if (c == '"') {
            inside = !inside;
        } else if (inside && c == ' ') {
            out += '\x7F';
        } else if (inside && c == '=') {
            out += '*';
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes protectQuoted on one value: every 0x7F becomes a space again and every '*' becomes '='.
std::string restoreQuoted(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\x7F', ' ');
    std::replace(out.begin(), out.end(), '*', '=');
    return out;
}

}  // namespace

Cwx::Cwx(Private, std::weak_ptr<RadioLink> radio)
    : radio_(std::move(radio)),
      cwxRunQueue_(DispatchQueue::serial("com.velmorasoftware.vmsdr.cwx")) {}

std::shared_ptr<Cwx> Cwx::create(std::weak_ptr<RadioLink> radio) {
    return std::make_shared<Cwx>(Private{}, std::move(radio));
}

void Cwx::queueCommand(std::string command) {
    // The keyer is passed weakly, so a queued command does not keep it alive; commands leave the
    // run queue in call order.
    queueObjectCommand(cwxRunQueue_, weak_from_this(), radio_, std::move(command));
}

void Cwx::sendNow(const std::string& command) {
    // Sent on the caller's thread; when the radio link has gone, the command is dropped without
    // notice.
    if (const auto radio = radio_.lock()) {
        radio->commandToRadio(command);
    }
}

void Cwx::setDelay(int value) {
    // Clamped before it is stored: setDelay(3000) stores and sends 2000, and setDelay(-5) stores
    // and sends 0.
    value = std::clamp(value, kMinDelay, kMaxDelay);
    delay.set(value);
    queueCommand(fmt::format("cwx delay {}", value));
}

void Cwx::setSpeed(int value) {
    // setSpeed(2) stores 5 and queues "cwx wpm 5"; the status line reports this value under the
    // key "wpm".
    value = std::clamp(value, kMinSpeed, kMaxSpeed);
    speed.set(value);
    queueCommand(fmt::format("cwx wpm {}", value));
}

void Cwx::storeMacro(std::size_t index, std::string text) {
    // The list is copied, changed and stored back under the mutex, so edits of two entries from
    // the status queue and the main thread cannot overwrite each other. Callers must check that
    // the index is below kMacroCount first.
    std::lock_guard lock(macroEditMutex_);
    auto list = macros();
    list[index] = std::move(text);
    macros.store(std::move(list));
}

bool Cwx::setMacro(std::size_t index, const std::string& macro) {
    if (index >= kMacroCount) {
        return false;
    }
    storeMacro(index, macro);
    // Announced on the caller's thread, while macros read from status lines are announced on the
    // main queue.
    macros.announce();
    // Entries are counted from 1 on the radio: setMacro(0, "CQ") saves radio macro 1.
    queueCommand(fmt::format("cwx macro save {} {}", index + 1, quotedCommandField(macro)));
    return true;
}

bool Cwx::getMacro(std::size_t index, std::string* macro) const {
    const bool known = index < kMacroCount;
    // A null pointer only checks the index.
    if (macro) {
        *macro = known ? macros()[index] : std::string();
    }
    return known;
}

std::optional<std::uint32_t> Cwx::sendMacro(std::size_t index) {
    const auto radio = radio_.lock();
    if (index >= kMacroCount || !radio) {
        return std::nullopt;
    }
    // Passing this keyer as the command's delegate makes the reply come back to
    // radioCommandResponse.
    return radio->commandToRadio(fmt::format("cwx macro send {}", index + 1),
                                 std::weak_ptr<RadioDelegate>(weak_from_this()));
}

void Cwx::send(const std::string& text) { sendNow("cwx send " + quotedCommandField(text)); }

void Cwx::send(const std::string& text, int block) {
    sendNow(fmt::format("cwx send {} {}", quotedCommandField(text), block));
}

void Cwx::erase(int count) { sendNow(fmt::format("cwx erase {}", count)); }

void Cwx::clearBuffer() { sendNow("cwx clear"); }

// Only a reply with code 0 counts. Reply codes are hexadecimal, so a code such as "E2000000" is
// an error, not the number 0 that a decimal reading would make of it.
void Cwx::radioCommandResponse(std::uint32_t /*seqNum*/, const std::string& response) {
    // For "R12|0|3,7" the scanner skips "R12" and reads the code "0", and the payload "3,7" gives
    // messageQueued(7, 3): block 7, buffer index 3.
    Scanner scan(response);
    scan.setCaseSensitive(true);
    scan.scanUpToString("|");
    scan.scanString("|");
    std::string code;
    scan.scanUpToString("|", &code);
    scan.scanString("|");
    unsigned codeValue = 0;
    Scanner(code).scanHexInt(&codeValue);
    if (codeValue != 0) {
        return;
    }
    std::string payload;
    scan.scanUpToString("\n", &payload);
    const auto parts = strings::units::split(payload, ',');
    // A payload that does not split into exactly two fields is ignored.
    if (parts.size() != 2) {
        return;
    }
    // With no delegate set, or one already gone, the reply is dropped.
    if (const auto target = messageQueuedEventDelegate().lock()) {
        target->messageQueued(textIntValue(parts[1]), textIntValue(parts[0]));
    }
}

void Cwx::statusParserSelfStatus(Scanner& scan, bool /*selfStatus*/) {
    std::string rest;
    scan.scanUpToString("\n", &rest);
    // Protection comes first, so a macro's spaces and "=" survive the splits at spaces and "="
    // below.
    const std::string text = protectQuoted(rest);
    bool settings = false;  // the line tells a setting or a macro, not only an event
    bool stop = false;
    for (const std::string_view part : strings::units::split(text, ' ')) {
        if (part.empty()) {
            continue;  // a run of spaces
        }
        const auto pieces = strings::units::split(std::string(part), '=');
        const std::string_view key = pieces[0];
        // A part without "=" gets an empty value; anything after a second "=" is dropped.
        const std::string_view value = pieces.size() > 1 ? pieces[1] : std::string_view();
        // Keys macro1 to macro12: "macro3" stores entry 2. A number outside 1 to 12 is skipped and
        // does not mark the line as a setting.
        if (key.size() >= 6 && key.substr(0, 5) == "macro") {
            const int number = textIntValue(key.substr(5));
            if (number >= 1 && number <= static_cast<int>(kMacroCount)) {
                settings = true;
                storeMacro(static_cast<std::size_t>(number - 1), restoreQuoted(value));
                DispatchQueue::main()->async(
                    [self = shared_from_this()] { self->macros.announce(); });
            }
            continue;
        }
        switch (cwxTokens().lookup(key)) {
            case kBreakInDelay:
                settings = true;
                // The value is parsed now and captured by value, and shared_from_this keeps the
                // keyer alive until the main-queue task runs.
                DispatchQueue::main()->async(
                    [self = shared_from_this(), v = textIntValue(value)] { self->delay.set(v); });
                break;
            case kWpm:
                settings = true;
                DispatchQueue::main()->async(
                    [self = shared_from_this(), v = textIntValue(value)] { self->speed.set(v); });
                break;
            case kQskEnabled:
                settings = true;
                DispatchQueue::main()->async([self = shared_from_this(),
                                              v = static_cast<std::uint8_t>(textIntValue(value))] {
                    self->qsk_enabled.set(v);
                });
                break;
            case kSent:
                // Events skip the main queue: the delegate is called on this thread, in the line's
                // order.
                if (const auto target = charSentEventDelegate().lock()) {
                    target->charSent(textIntValue(value));
                }
                break;
            case kErase: {
                // "erase=4,9" gives eraseSent(4, 9).
                const auto range = strings::units::split(std::string(value), ',');
                if (range.size() != 2) {
                    stop = true;  // the rest of the line is not read
                    break;
                }
                if (const auto target = eraseSentEventDelegate().lock()) {
                    target->eraseSent(textIntValue(range[0]), textIntValue(range[1]));
                }
                break;
            }
            default: log("cwx:statusParser:Unrecognized k:[{}] k:[{}]", key, value);
        }
        if (stop) {
            break;
        }
    }
    // Announced after the line's values, which reach the main queue before it.
    if (settings) {
        DispatchQueue::main()->async(
            [self = shared_from_this()] { self->settingsReported.set(true); });
    }
}

}  // namespace vm
