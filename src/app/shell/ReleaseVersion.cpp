/*
 * Turns version strings into numbers rounded to hundredths, so the running build and a published
 * release compare as plain numbers, and builds the window title. A test build, one whose build
 * version holds 'b', counts 0.01 below its short version.
 */
#include "app/shell/ReleaseVersion.h"

#include "platform/core/CharacterSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vm {

namespace {

// The decimal number at the start of the text (digits, at most one point); 0 without one.
double leadingNumber(std::string_view text) {
    std::size_t end = 0;
    bool point = false;
    // Only the first point is taken: "2.30.1" stops at the second point, so the number read is
    // 2.30.
    while (end < text.size() && (isAsciiDigit(text[end]) || (text[end] == '.' && !point))) {
        point = point || text[end] == '.';
        ++end;
    }
    const double value = std::strtod(std::string(text.substr(0, end)).c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

}  // namespace

double roundedToHundredths(double v) { return std::round(v * 100) / 100; }

bool isTestBuild(std::string_view buildVersion) {
    return buildVersion.find('b') != std::string_view::npos;
}

double runningReleaseVersion(std::string_view shortVersion, std::string_view buildVersion) {
    double version = leadingNumber(shortVersion);
    if (isTestBuild(buildVersion)) {
        // For short "2.30" with build "2.30.1b4": 2.30 - 0.01, rounded, gives 2.29.
        version -= 0.01;
    }
    return roundedToHundredths(version);
}

std::string versionTitleString(std::string_view shortVersion, std::string_view buildVersion) {
    return "velmoraSDR v" + std::string(isTestBuild(buildVersion) ? buildVersion : shortVersion);
}

std::string_view digitsTrimmed(std::string_view text) {
    const auto first = std::find_if(text.begin(), text.end(), isAsciiDigit);
    const auto last = std::find_if(text.rbegin(), text.rend(), isAsciiDigit).base();
    // With no digit at all, first is end() and last is rend().base(), that is begin(), so first >=
    // last.
    if (first >= last) {
        return {};
    }
    return text.substr(std::size_t(first - text.begin()), std::size_t(last - first));
}

double latestReleaseVersion(std::string_view text) {
    return roundedToHundredths(leadingNumber(digitsTrimmed(text)));
}

}  // namespace vm
