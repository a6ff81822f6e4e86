#pragma once
// A setting of the radio or of one of its objects, declared once: the status key that reports it,
// how that value is read, the property it feeds, the command that sets it and the range a control
// offers for it. The status table takes its row from the setting (StatusRow), the object's setter
// writes its command from it (the radio's named setters are RadioSetter members declared with
// their row; a slice's go through Slice::set) and the control that shows it takes its range from
// it, so a new setting is one row:
//
//     inline constexpr Setting<RadioState, Number> rfPower{
//         "rfpower", status::wordInteger, &RadioState::rfPowerLevel, "transmit set rfpower=",
//         CommandForm::integer, {0, 100}};
//
// A setting the radio does not report has an empty key; one whose command is written by its
// object (a slice's "slice set <n> <key>=") has an empty command. A row whose command has another
// shape ("slice tune <n> <MHz>", "filt <n> <lo> <hi>", the keyer's "cw mode 0|1") names a writer
// instead of a command text, which builds the whole command from its owner and the value as its
// form writes it:
//
//     inline constexpr Setting<Slice, Integer> slicePanControl{
//         "audio_pan", status::integer, &Slice::slicePanControl, CommandForm::integer,
//         [](const Slice& slice, std::string_view pan) {
//             return fmt::format("audio client 0 slice {} pan {}", slice.thisSliceNumber(), pan);
//         }};
#include "platform/core/Observable.h"
#include "platform/core/TextValues.h"
#include "radio/CommandText.h"
#include "radio/RadioTypes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

namespace vm {

struct StatusLine;

// How a value is read from a status line: from the cursor, in the kind of the property it feeds
// (StatusValues.h has the common readers).
template <class T>
using StatusReader = T (*)(StatusLine& line);

// How a value is written into its command: a decimal integer (a text gives its leading integer),
// 1 or 0, a text through the command-text cleaning (as it is, or in lower case), or a number with
// 1, 3 or 6 decimals. A missing value writes 0 or the empty text.
enum class CommandForm { integer, flag, text, lowerText, decimals1, decimals3, decimals6 };

// The values a control offers for a setting, both ends included; {0, 0} where the control has no
// range of its own (a check box, a text). A setting that `raisesToMinimum` is never sent below its
// minimum: its setter stores and sends the minimum for a lower or missing value.
struct SettingLimits {
    int minimum = 0;
    int maximum = 0;
    bool raisesToMinimum = false;
};

// Whether a value of kind T can be written in `form`: a text as text or as its leading integer,
// a number as an integer or a flag, a flag as a flag, a fraction with fixed decimals.
template <class T>
constexpr bool writable(CommandForm form) {
    switch (form) {
        case CommandForm::text:
        case CommandForm::lowerText: return std::is_same_v<T, Text>;
        case CommandForm::integer:
            return std::is_same_v<T, Text> || std::is_same_v<T, Number> ||
                   std::is_same_v<T, Integer>;
        case CommandForm::flag:
            return std::is_same_v<T, Number> || std::is_same_v<T, Integer> ||
                   std::is_same_v<T, Flag>;
        case CommandForm::decimals1:
        case CommandForm::decimals3:
        case CommandForm::decimals6: return std::is_same_v<T, Float>;
    }
    return false;
}

// Writes a setting's whole command from its owner (its number, the values stored beside this one)
// and the value as the row's form writes it.
template <class Owner>
using CommandWriter = std::string (*)(const Owner& owner, std::string_view value);

template <class Owner, class T>
struct Setting {
    using Value = T;

    // A row whose form does not suit its kind of value does not compile.
    consteval Setting(std::string_view statusKey, StatusReader<T> reader,
                      Observed<T> Owner::*stored, std::string_view commandText, CommandForm written,
                      SettingLimits range = {})
        : key(statusKey),
          read(reader),
          property(stored),
          command(commandText),
          form(written),
          limits(range) {
        if (!writable<T>(form)) {
            throw "the setting's command form does not suit its value";
        }
    }
    // A row whose command `writer` writes whole.
    consteval Setting(std::string_view statusKey, StatusReader<T> reader,
                      Observed<T> Owner::*stored, CommandForm written, CommandWriter<Owner> writer,
                      SettingLimits range = {})
        : Setting(statusKey, reader, stored, {}, written, range) {
        write = writer;
    }

    std::string_view key;          // the status key that reports the value; empty for none
    StatusReader<T> read;          // how the status line's value is read
    Observed<T> Owner::*property;  // what the status line and the setter store
    std::string_view command;      // the command text before the value
    CommandForm form;
    SettingLimits limits;
    CommandWriter<Owner> write = nullptr;  // the whole command, where it is not the usual one
};

// The value as its command writes it.
template <class T>
std::string commandValue(CommandForm form, const T& value) {
    switch (form) {
        case CommandForm::text:
        case CommandForm::lowerText:
            if constexpr (std::is_same_v<T, Text>) {
                std::string field = commandField(value.value_or(std::string()));
                if (form == CommandForm::lowerText) {
                    std::transform(field.begin(), field.end(), field.begin(), [](unsigned char c) {
                        return static_cast<char>(std::tolower(c));
                    });
                }
                return field;
            }
            break;
        case CommandForm::flag:
            if constexpr (std::is_same_v<T, Flag>) {
                return value.value_or(false) ? "1" : "0";
            } else if constexpr (std::is_same_v<T, Number> || std::is_same_v<T, Integer>) {
                return value.value_or(0) != 0 ? "1" : "0";
            }
            break;
        case CommandForm::integer:
            if constexpr (std::is_same_v<T, Text>) {
                return std::to_string(value ? textIntValue(*value) : 0);
            } else if constexpr (std::is_same_v<T, Number> || std::is_same_v<T, Integer>) {
                return std::to_string(value.value_or(0));
            }
            break;
        case CommandForm::decimals1:
        case CommandForm::decimals3:
        case CommandForm::decimals6:
            if constexpr (std::is_same_v<T, Float>) {
                const double number = value.value_or(0.0f);
                const int decimals = form == CommandForm::decimals1   ? 1
                                     : form == CommandForm::decimals3 ? 3
                                                                      : 6;
                return fmt::format("{:.{}f}", number, decimals);
            }
            break;
    }
    return {};
}

}  // namespace vm
