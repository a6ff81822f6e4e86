/*
 * Reads an int or a truth value from the start of a text: leading blanks and one sign are skipped,
 * and reading stops at the first character that does not fit, so "  42abc" gives 42.
 */
#include "platform/core/TextValues.h"

#include "platform/core/CharacterSet.h"

#include <climits>
#include <cstddef>

namespace vm {

namespace {

std::size_t afterBlanks(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                                 text[pos] == '\r' || text[pos] == '\v' || text[pos] == '\f')) {
        ++pos;
    }
    return pos;
}

}  // namespace

int textIntValue(std::string_view text) {
    std::size_t pos = afterBlanks(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && isAsciiDigit(text[pos]); ++pos) {
        // Once past INT_MAX + 1 the value stops growing, so a long run of digits cannot overflow;
        // the clamps below then give INT_MAX or INT_MIN, and "-2147483648" lands exactly on
        // INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[pos] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

bool textBoolValue(std::string_view text) {
    std::size_t pos = afterBlanks(text);
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    // Leading zeros are skipped, so "007" is true and "000" or "-0" false; the first other
    // character decides.
    while (pos < text.size() && text[pos] == '0') {
        ++pos;
    }
    if (pos >= text.size()) {
        return false;
    }
    const char c = text[pos];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

}  // namespace vm
