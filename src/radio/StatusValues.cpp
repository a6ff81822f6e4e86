/*
 * Implements the readers that StatusTable rows name. The word readers go through wordAt, which
 * stops before the next blank or line feed and leaves that separator for the table's loop to step
 * over. The integer readers also record the line's last integer. The float and frequency readers
 * never fail outright: a non-finite number sets `refused`, and the table then logs and drops the
 * value.
 */
#include "radio/StatusValues.h"

#include "platform/core/NumberRange.h"
#include "platform/core/TextValues.h"
#include "radio/RadioStreams.h"
#include "util/StringAdditions.h"
#include "util/TextUnits.h"

#include <utility>

namespace vm::status {

namespace {

std::string wordAt(StatusLine& line) {
    static const CharacterSet blankOrNewline = CharacterSet::fromString(" \n");
    std::string text;
    line.scan.scanUpToCharactersFromSet(blankOrNewline, &text);
    return text;
}

// The value read, refused when its number is no finite float.
Float finiteFloat(StatusLine& line, double value) {
    const auto single = static_cast<float>(value);
    // OR-ed so an earlier refusal is not cleared here; StatusTable resets the flag before each
    // value. A value such as 1e39 fits a double but becomes infinity as a float, so it is refused.
    line.refused = line.refused || !finiteNumber(single);
    return single;
}

// The text, refused when it begins with a number that is no finite one.
Text finiteMegahertz(StatusLine& line, Text text) {
    // A text that does not begin with a number passes; only a non-finite leading number refuses
    // it, and the text is returned unchanged either way.
    const std::optional<double> number = text ? strings::leadingDouble(*text) : std::nullopt;
    line.refused = line.refused || (number && !finiteNumber(*number));
    return text;
}

int integerOfWord(StatusLine& line) {
    // Stored before returning so that wordBoolean, wordFlag and iambicMode record it too.
    line.lastInteger = textIntValue(wordAt(line));
    return line.lastInteger;
}

}  // namespace

Text word(StatusLine& line) { return wordAt(line); }

Text wordToBlank(StatusLine& line) {
    std::string text;
    // Stops at a blank only, so a line feed stays inside the value.
    line.scan.scanUpToString(" ", &text);
    return text;
}

Number wordInteger(StatusLine& line) { return integerOfWord(line); }

Number wordBoolean(StatusLine& line) { return integerOfWord(line) != 0 ? 1 : 0; }

Number wordTruth(StatusLine& line) { return textBoolValue(wordAt(line)) ? 1 : 0; }

Flag wordFlag(StatusLine& line) { return integerOfWord(line) != 0; }

Flag wordTruthFlag(StatusLine& line) { return textBoolValue(wordAt(line)); }

Integer wordLong(StatusLine& line) {
    // A scanner of its own over the word keeps the number from running past it; with no skipped
    // characters, a word starting with a blank gives 0.
    Scanner scan(wordAt(line));
    scan.setCharactersToBeSkipped(std::nullopt);
    long long value = 0;
    return scan.scanLongLong(&value) ? value : 0;
}

Text streamIdWord(StatusLine& line) {
    return RadioStreams::wholeStreamId(wordAt(line)).value_or(std::string());
}

Float wordDecimal(StatusLine& line) {
    return finiteFloat(line, strings::doubleValue(wordAt(line)));
}

Text megahertzWord(StatusLine& line) { return finiteMegahertz(line, wordAt(line)); }

Text megahertzToBlank(StatusLine& line) { return finiteMegahertz(line, wordToBlank(line)); }

List list(StatusLine& line) { return strings::units::split(wordAt(line), ','); }

Flag enabled(StatusLine& line) {
    const std::string text = wordAt(line);
    return text == "enabled" || text == "1";
}

Text iambicMode(StatusLine& line) { return wordInteger(line) == 0 ? "A" : "B"; }

Integer integer(StatusLine& line) {
    long long value = 0;
    // The result is not checked: with no number at the cursor the value stays 0.
    line.scan.scanLongLong(&value);
    return value;
}

Flag boolean(StatusLine& line) {
    long long value = 0;
    line.scan.scanLongLong(&value);
    return value != 0;
}

Float decimal(StatusLine& line) {
    double value = 0;
    line.scan.scanDouble(&value);
    return finiteFloat(line, value);
}

}  // namespace vm::status
