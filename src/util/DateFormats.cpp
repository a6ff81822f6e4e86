// Dates as text.
#include "platform/core/Mutex.h"
#include "util/Dates.h"
#include "util/IcuCalendar.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <mutex>

namespace vm::dates {

namespace {

// Appends the UTF-16 text, converted to UTF-8, into an empty string, so the result holds only this
// text.
std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// One of the six fixed formats: created once, UTC, "en_US_POSIX"; formatting is serialised.
class FixedFormat {
public:
    // The "en_US_POSIX" locale keeps digits and field text the same whatever the user's locale is,
    // so these outputs can be written to files and parsed back.
    explicit FixedFormat(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        format_ = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern),
                                                          icu::Locale("en_US_POSIX"), status);
        // adoptTimeZone takes ownership of the zone it is given, and getGMT returns a zone owned
        // by ICU, so a clone is handed over instead.
        format_->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    }
    std::string operator()(Date d) {
        // Each public formatter below holds one shared instance, and one SimpleDateFormat must not
        // format on two threads at once; the lock makes every caller take turns.
        std::lock_guard lock(mutex_);
        icu::UnicodeString text;
        format_->format(icu_calendar::toUDate(d), text);
        return toUtf8(text);
    }

private:
    Mutex mutex_;
    std::unique_ptr<icu::SimpleDateFormat> format_;
};

// DateStyle::None maps to kNone, and an ICU date-time instance with kNone for one side formats
// only the other side.
icu::DateFormat::EStyle icuStyle(DateStyle style) {
    switch (style) {
        case DateStyle::Short: return icu::DateFormat::kShort;
        case DateStyle::Medium: return icu::DateFormat::kMedium;
        case DateStyle::Long: return icu::DateFormat::kLong;
        case DateStyle::None: break;
    }
    return icu::DateFormat::kNone;
}

// Takes ownership of `format`, so the caller must not free it. A null pointer from a failed
// creation gives an empty string. Each call adopts a fresh host time zone, so a change of the host
// zone shows up on the next call.
std::string formatInHostZone(icu::DateFormat* format, Date d) {
    if (!format) {
        return {};
    }
    std::unique_ptr<icu::DateFormat> owned(format);
    owned->adoptTimeZone(icu_calendar::hostTimeZone().release());
    icu::UnicodeString text;
    owned->format(icu_calendar::toUDate(d), text);
    return toUtf8(text);
}

}  // namespace

std::string adifDate(Date d) {
    // The function-local static is built on the first call, and C++ makes that first build
    // thread-safe. Every later call reuses it, which is why FixedFormat serialises formatting.
    static FixedFormat format("yyyyMMdd");
    return format(d);
}

std::string adifDateNoSeconds(Date d) {
    static FixedFormat format("yyyy-MM-dd HH:mm");
    return format(d);
}

std::string adifDateSeconds(Date d) {
    static FixedFormat format("yyyy-MM-dd HH:mm:ss");
    return format(d);
}

std::string adifDateHourMinute(Date d) {
    static FixedFormat format("HH:mm");
    return format(d);
}

std::string clusterTime(Date d) {
    static FixedFormat format("HHmm");
    return format(d);
}

std::string adifDateHourMinuteSeconds(Date d) {
    static FixedFormat format("HH:mm:ss");
    return format(d);
}

// A new formatter is built for each call in the current default locale. When the pattern fails to
// parse, it is deleted here because formatInHostZone never received it.
std::string stringWithFormat(Date d, const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto* format = new icu::SimpleDateFormat(icu::UnicodeString::fromUTF8(pattern),
                                             icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) {
        delete format;
        return {};
    }
    return formatInHostZone(format, d);
}

std::string stringWithDateStyle(Date d, DateStyle dateStyle, DateStyle timeStyle) {
    // With both styles None, the empty string is returned without creating an ICU instance.
    if (dateStyle == DateStyle::None && timeStyle == DateStyle::None) {
        return {};
    }
    return formatInHostZone(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle),
                                                icu::Locale::getDefault()),
        d);
}

std::string shortString(Date d) {
    return stringWithDateStyle(d, DateStyle::Short, DateStyle::Short);
}
std::string shortTimeString(Date d) {
    return stringWithDateStyle(d, DateStyle::None, DateStyle::Short);
}
std::string shortDateString(Date d) {
    return stringWithDateStyle(d, DateStyle::Short, DateStyle::None);
}
std::string mediumString(Date d) {
    return stringWithDateStyle(d, DateStyle::Medium, DateStyle::Medium);
}
std::string mediumTimeString(Date d) {
    return stringWithDateStyle(d, DateStyle::None, DateStyle::Medium);
}
std::string mediumDateString(Date d) {
    return stringWithDateStyle(d, DateStyle::Medium, DateStyle::None);
}
std::string longString(Date d) { return stringWithDateStyle(d, DateStyle::Long, DateStyle::Long); }
std::string longTimeString(Date d) {
    return stringWithDateStyle(d, DateStyle::None, DateStyle::Long);
}
std::string longDateString(Date d) {
    return stringWithDateStyle(d, DateStyle::Long, DateStyle::None);
}

// The Unix epoch is Julian date 2440587.5, and a day is 86400 s. For example, unixTime 86400 gives
// 1 + 2440587.5 = 2440588.5.
double fractionalJulianDate(Date d) { return d.unixTime() / 86400.0 + 2440587.5; }

}  // namespace vm::dates
