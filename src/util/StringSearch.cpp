// Searching, counting, lines and ranges.
#include "platform/core/Scanner.h"
#include "util/StringAdditions.h"
#include "util/TextUnits.h"
#include "util/Utf16.h"

#include <algorithm>

namespace vm::strings {

using utf16::fromUtf8;

bool containsString(const std::string& s, const std::string& part, bool ignoringCase) {
    return units::find(fromUtf8(s), fromUtf8(part), 0, ignoringCase) != std::u16string::npos;
}

bool containsString(const std::string& s, const std::string& part) {
    return containsString(s, part, false);
}

// Only a match at index 0 counts; a match further into the text makes find return a larger index.
bool beginsWithString(const std::string& s, const std::string& part, bool ignoringCase) {
    return units::find(fromUtf8(s), fromUtf8(part), 0, ignoringCase) == 0;
}

// This overload ignores case, unlike the two-argument containsString, which is case-sensitive.
unsigned occurencesOfSubstring(const std::string& s, const std::string& part) {
    return occurencesOfSubstring(s, part, true);
}

unsigned occurencesOfSubstring(const std::string& s, const std::string& part, bool ignoringCase) {
    const auto hay = fromUtf8(s);
    const auto needle = fromUtf8(part);
    unsigned count = 0;
    // Each search resumes just past the previous match, so matches never overlap. For example,
    // "aaaa" with "aa" counts 2, not 3.
    for (std::size_t at = units::find(hay, needle, 0, ignoringCase); at != std::u16string::npos;
         at = units::find(hay, needle, at + needle.size(), ignoringCase)) {
        ++count;
    }
    return count;
}

bool containsCharacterFromSet(const std::string& s, const CharacterClass& set) {
    const auto text = fromUtf8(s);
    // The CharacterClass is applied as a predicate to each UTF-16 code unit in turn.
    return std::any_of(text.begin(), text.end(), set);
}

bool matchesWildcard(const std::string& s, const std::string& pattern) {
    // An empty pattern matches nothing, not even an empty text.
    if (pattern.empty()) {
        return false;
    }
    const auto text = fromUtf8(s);
    const auto pat = fromUtf8(pattern);
    // Greedy match that backtracks to the last '*' on a mismatch.
    std::size_t t = 0, p = 0;
    // `star` is the index of the last '*' seen, and `resume` is the text index from which that
    // star's span restarts. Tracing "abc" against "a*c": 'a' matches; the star records p=1 and
    // t=1; 'c' against 'b' fails, so p becomes 2 and t becomes 2; 'c' matches and p reaches 3, the
    // pattern's end, so the result is true.
    std::size_t star = std::u16string::npos, resume = 0;
    while (t < text.size()) {
        // The comparison is exact and case-sensitive on code units.
        if (p < pat.size() && (pat[p] == u'?' || pat[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pat.size() && pat[p] == u'*') {
            star = p++;
            resume = t;
        } else if (star != std::u16string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest of the text.
    while (p < pat.size() && pat[p] == u'*') {
        ++p;
    }
    return p == pat.size();
}

bool hasPrefixCaseInsensitive(const std::string& s, const std::string& prefix) {
    if (s.empty() || prefix.empty()) {
        return false;
    }
    return beginsWithString(s, prefix, true);
}

bool hasSuffixCaseInsensitive(const std::string& s, const std::string& suffix) {
    if (s.empty() || suffix.empty()) {
        return false;
    }
    const auto text = fromUtf8(s);
    const auto tail = fromUtf8(suffix);
    // The size check comes first, so text.size() - tail.size() cannot wrap around below zero.
    return tail.size() <= text.size() &&
           units::equal(text.substr(text.size() - tail.size()), tail, true);
}

// Unlike matchesWildcard, '*' here stands for exactly one code unit, and the pattern is compared
// only against the text's start.
bool hasPrefixWildCard(const std::string& s, const std::string& pattern) {
    const auto text = fromUtf8(s);
    const auto pat = fromUtf8(pattern);
    if (text.empty() || pat.empty() || pat.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pat.size(); ++i) {
        if (pat[i] != u'*' && pat[i] != text[i]) {
            return false;
        }
    }
    return true;
}

std::uint32_t lineCount(const std::string& s) {
    const auto text = fromUtf8(s);
    std::uint32_t count = 0;
    // Each pass counts the line beginning at `start`, so an empty text has 0 lines.
    for (std::size_t start = 0; start < text.size(); start = units::lineEnd(text, start)) {
        ++count;
    }
    return count;
}

Range rangeOfLine(const std::string& s, std::int32_t line) {
    const auto text = fromUtf8(s);
    std::int32_t index = 0;
    // A negative line number, or one past the last line, ends the loop and gives {kNotFound, 0}.
    for (std::size_t start = 0; line >= 0 && start < text.size(); ++index) {
        const std::size_t end = units::lineEnd(text, start);
        if (index == line) {
            return Range{start, end - start};
        }
        start = end;
    }
    return Range{kNotFound, 0};
}

Range whitespaceRangeForRange(const std::string& s, Range range) {
    const auto text = fromUtf8(s);
    const auto blank = chars::whitespaceAndNewline();
    // Location and length are clamped to the text so every index stays valid. The range is then
    // widened in both directions up to the nearest whitespace. For example, "ab cd" with {4,0}
    // gives {3,2}, which is "cd".
    const std::size_t from = std::min(range.location, text.size());
    const std::size_t to = std::min(from + std::min(range.length, text.size()), text.size());
    std::size_t start = from;
    while (start > 0 && !blank(text[start - 1])) {
        --start;
    }
    std::size_t end = to;
    while (end < text.size() && !blank(text[end])) {
        ++end;
    }
    return Range{start, end - start};
}

Ordering compareLength(const std::string& s, const std::string& other) {
    const auto a = fromUtf8(s);
    const auto b = fromUtf8(other);
    // Length decides first, and a code-unit comparison is used only for equal lengths. For
    // example, "zz" against "aaa" gives Ascending.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? Ordering::Ascending : Ordering::Descending;
    }
    const int c = a.compare(b);
    return c < 0 ? Ordering::Ascending : (c > 0 ? Ordering::Descending : Ordering::Same);
}

double doubleValue(const std::string& s) { return leadingDouble(s).value_or(0.0); }

std::optional<double> leadingDouble(const std::string& s) {
    // The whitespace set is built once. The scanner skips leading blanks and newlines before the
    // number, so " 12x" reads 12.
    static const CharacterSet blanks = CharacterSet::whitespaceAndNewline();
    Scanner scanner(s);
    scanner.setCharactersToBeSkipped(blanks);
    double value = 0;
    return scanner.scanDouble(&value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace vm::strings
