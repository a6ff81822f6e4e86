/*
 * Reads words, numbers and runs of characters from the front of text_, moving location_ past what
 * it reads. Each scan first skips the characters of skip_, and on failure restores the position
 * from before that skip, so a failed scan leaves the scanner as it was. Literal strings can match
 * regardless of ASCII case. Integers saturate at their type's limits rather than fail. Doubles are
 * checked by hand, then parsed in the C locale.
 */
#include "platform/core/Scanner.h"

#include "platform/core/CharacterSet.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace vm {

namespace {

// Returns -1 for any character that is not a hex digit, which the callers use as the end of the
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The C locale is made once and kept for the process, so "." is always the decimal point whatever
// setlocale did.
double parseDoubleC(const std::string& token) {
    // Independent of the process locale, which a GUI toolkit may have changed.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(token.c_str(), nullptr, cLocale);
}

// Whether letter case can matter in a match of `s`: not for text without ASCII letters (blanks,
// "=", "|", digits), the separators the radio's lines are scanned for.
bool hasLetters(std::string_view s) {
    // Bytes of 0x80 and above count as letters, so text with any non-ASCII byte takes the
    // case-folding path rather than a plain find.
    for (const char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Scanner::skipIgnored() {
    if (!skip_) {
        return;
    }
    while (location_ < text_.size() && skip_->contains(text_[location_])) {
        ++location_;
    }
}

// Looks past the skipped characters without moving location_; with blanks skipped, "12  " at
// position 2 is at its end.
bool Scanner::isAtEnd() const {
    std::size_t pos = location_;
    if (skip_) {
        while (pos < text_.size() && skip_->contains(text_[pos])) {
            ++pos;
        }
    }
    return pos >= text_.size();
}

// Without case, each start position is compared byte by byte after tolower, so the cost grows with
// the text's length times the pattern's.
std::size_t Scanner::find(std::string_view s, std::size_t from) const {
    if (caseSensitive_ || !hasLetters(s)) {
        return text_.find(s, from);
    }
    if (s.empty()) {
        return from;
    }
    for (std::size_t i = from; i + s.size() <= text_.size(); ++i) {
        std::size_t k = 0;
        while (k < s.size() && std::tolower(static_cast<unsigned char>(text_[i + k])) ==
                                   std::tolower(static_cast<unsigned char>(s[k]))) {
            ++k;
        }
        if (k == s.size()) {
            return i;
        }
    }
    return std::string::npos;
}

bool Scanner::matchesAt(std::string_view s, std::size_t at) const {
    // min keeps the subtraction from wrapping when at lies past the end; at 10 in an 8-byte text
    // leaves room 0, and any non-empty s fails.
    if (s.size() > text_.size() - std::min(at, text_.size())) {
        return false;
    }
    if (caseSensitive_ || !hasLetters(s)) {
        return std::string_view(text_).substr(at, s.size()) == s;
    }
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(text_[at + k])) !=
            std::tolower(static_cast<unsigned char>(s[k]))) {
            return false;
        }
    }
    return true;
}

bool Scanner::scanString(std::string_view s, std::string* into) {
    const std::size_t saved = location_;
    skipIgnored();
    // An empty s fails rather than matching nothing; what is stored is the text's own characters,
    // in their own case.
    if (s.empty() || !matchesAt(s, location_)) {
        location_ = saved;
        return false;
    }
    if (into) {
        *into = text_.substr(location_, s.size());
    }
    location_ += s.size();
    return true;
}

// Fails when s stands right at the current position; when s is absent, the rest of the text is
// taken. With "abc=1" and "=", it reads "abc" and stops at "=".
bool Scanner::scanUpToString(std::string_view s, std::string* into) {
    const std::size_t saved = location_;
    skipIgnored();
    std::size_t end = find(s, location_);
    if (end == std::string::npos) {
        end = text_.size();
    }
    if (end == location_) {
        location_ = saved;
        return false;
    }
    if (into) {
        *into = text_.substr(location_, end - location_);
    }
    location_ = end;
    return true;
}

// At least one character of the set is needed for success.
bool Scanner::scanCharactersFromSet(const CharacterSet& set, std::string* into) {
    const std::size_t saved = location_;
    skipIgnored();
    std::size_t end = location_;
    while (end < text_.size() && set.contains(text_[end])) {
        ++end;
    }
    if (end == location_) {
        location_ = saved;
        return false;
    }
    if (into) {
        *into = text_.substr(location_, end - location_);
    }
    location_ = end;
    return true;
}

bool Scanner::scanUpToCharactersFromSet(const CharacterSet& set, std::string* into) {
    return scanCharactersFromSet(set.inverted(), into);
}

// A sign must be followed by a digit, so a lone "-" fails and the position is restored.
bool Scanner::scanSigned(long long* value, long long min, long long max) {
    const std::size_t saved = location_;
    skipIgnored();
    std::size_t pos = location_;
    bool negative = false;
    if (pos < text_.size() && (text_[pos] == '+' || text_[pos] == '-')) {
        negative = text_[pos] == '-';
        ++pos;
    }
    if (pos >= text_.size() || !isAsciiDigit(text_[pos])) {
        location_ = saved;
        return false;
    }
    // Accumulate the magnitude, saturating once it passes what either limit can hold.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(-(min + 1)) + 1
                                              : static_cast<unsigned long long>(max);
    // The negative limit is |min|, computed as -(min + 1) + 1 so that LLONG_MIN's magnitude, 2^63,
    // is formed only as an unsigned value.
    unsigned long long magnitude = 0;
    bool overflow = false;
    while (pos < text_.size() && isAsciiDigit(text_[pos])) {
        const unsigned digit = static_cast<unsigned>(text_[pos] - '0');
        // Tests magnitude * 10 + digit > limit without overflowing. With the INT_MAX limit
        // 2147483647 and magnitude 214748364, digit 8 gives 214748363 < magnitude, so overflow,
        // while digit 7 gives 214748364, so no overflow.
        if (!overflow && (magnitude > (limit - digit) / 10)) {
            overflow = true;
        }
        if (!overflow) {
            magnitude = magnitude * 10 + digit;
        }
        ++pos;
    }
    long long result;
    if (overflow) {
        // An overflowing number still consumes all its digits and succeeds, giving the nearer
        // limit.
        result = negative ? min : max;
    } else if (negative) {
        // Negating magnitude - 1 before subtracting 1 gives LLONG_MIN from 2^63, a magnitude that
        // does not fit in long long.
        result = magnitude == 0 ? 0 : -static_cast<long long>(magnitude - 1) - 1;
    } else {
        result = static_cast<long long>(magnitude);
    }
    if (value) {
        *value = result;
    }
    location_ = pos;
    return true;
}

bool Scanner::scanInt(int* value) {
    long long v = 0;
    // The limits keep the value within int, so the cast does not change it.
    if (!scanSigned(&v, INT_MIN, INT_MAX)) {
        return false;
    }
    if (value) {
        *value = static_cast<int>(v);
    }
    return true;
}

bool Scanner::scanInteger(long* value) {
    long long v = 0;
    if (!scanSigned(&v, LONG_MIN, LONG_MAX)) {
        return false;
    }
    if (value) {
        *value = static_cast<long>(v);
    }
    return true;
}

bool Scanner::scanLongLong(long long* value) { return scanSigned(value, LLONG_MIN, LLONG_MAX); }

// Only "+" is taken as a sign; "-5" fails.
bool Scanner::scanUnsignedLongLong(unsigned long long* value) {
    const std::size_t saved = location_;
    skipIgnored();
    std::size_t pos = location_;
    if (pos < text_.size() && text_[pos] == '+') {
        ++pos;
    }
    if (pos >= text_.size() || !isAsciiDigit(text_[pos])) {
        location_ = saved;
        return false;
    }
    unsigned long long result = 0;
    bool overflow = false;
    while (pos < text_.size() && isAsciiDigit(text_[pos])) {
        const unsigned digit = static_cast<unsigned>(text_[pos] - '0');
        if (!overflow && result > (ULLONG_MAX - digit) / 10) {
            overflow = true;
        }
        if (!overflow) {
            result = result * 10 + digit;
        }
        ++pos;
    }
    if (value) {
        *value = overflow ? ULLONG_MAX : result;
    }
    location_ = pos;
    return true;
}

// Checks the form itself so location_ moves exactly over the number strtod_l will read. It needs a
// digit on either side of the point, so "5." and ".5" succeed while "." and "+" fail.
bool Scanner::scanDouble(double* value) {
    const std::size_t saved = location_;
    skipIgnored();
    std::size_t pos = location_;
    if (pos < text_.size() && (text_[pos] == '+' || text_[pos] == '-')) {
        ++pos;
    }
    std::size_t digits = 0;
    while (pos < text_.size() && isAsciiDigit(text_[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < text_.size() && text_[pos] == '.') {
        std::size_t after = pos + 1;
        while (after < text_.size() && isAsciiDigit(text_[after])) {
            ++after;
            ++digits;
        }
        pos = after;
    }
    if (digits == 0) {
        location_ = saved;
        return false;
    }
    // An exponent is taken only when digits follow: "2e" reads 2 and leaves "e" unread.
    if (pos < text_.size() && (text_[pos] == 'e' || text_[pos] == 'E')) {
        std::size_t exp = pos + 1;
        if (exp < text_.size() && (text_[exp] == '+' || text_[exp] == '-')) {
            ++exp;
        }
        if (exp < text_.size() && isAsciiDigit(text_[exp])) {
            while (exp < text_.size() && isAsciiDigit(text_[exp])) {
                ++exp;
            }
            pos = exp;
        }
    }
    if (value) {
        *value = parseDoubleC(text_.substr(location_, pos - location_));
    }
    location_ = pos;
    return true;
}

bool Scanner::scanFloat(float* value) {
    double v = 0;
    if (!scanDouble(&v)) {
        return false;
    }
    if (value) {
        *value = static_cast<float>(v);
    }
    return true;
}

// "0x" counts as a prefix only when a hex digit follows: in "0xZ" it reads 0 and stops at "x". Too
// many digits give max.
bool Scanner::scanHex(unsigned long long* value, unsigned long long max) {
    const std::size_t saved = location_;
    skipIgnored();
    std::size_t pos = location_;
    if (pos + 2 < text_.size() && text_[pos] == '0' &&
        (text_[pos + 1] == 'x' || text_[pos + 1] == 'X') && hexValue(text_[pos + 2]) >= 0) {
        pos += 2;
    }
    if (pos >= text_.size() || hexValue(text_[pos]) < 0) {
        location_ = saved;
        return false;
    }
    unsigned long long result = 0;
    bool overflow = false;
    while (pos < text_.size() && hexValue(text_[pos]) >= 0) {
        const auto digit = static_cast<unsigned long long>(hexValue(text_[pos]));
        if (!overflow && result > (max - digit) / 16) {
            overflow = true;
        }
        if (!overflow) {
            result = result * 16 + digit;
        }
        ++pos;
    }
    if (value) {
        *value = overflow ? max : result;
    }
    location_ = pos;
    return true;
}

bool Scanner::scanHexInt(unsigned* value) {
    unsigned long long v = 0;
    if (!scanHex(&v, UINT_MAX)) {
        return false;
    }
    if (value) {
        *value = static_cast<unsigned>(v);
    }
    return true;
}

bool Scanner::scanHexLongLong(unsigned long long* value) { return scanHex(value, ULLONG_MAX); }

}  // namespace vm
