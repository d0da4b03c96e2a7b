#include "platform/automation/Conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Calendar.h"
#include "platform/automation/ErrorCodes.h"

namespace zt {

namespace {

const Text kSource = u"Conversion";

// Because it does not return, the switches below need no break after calling it.
[[noreturn]] void fail(int32_t number, Text description = {}) {
    raiseError(number, kSource, std::move(description));
}

using calendar::daysFromCivil;
using calendar::daysInMonth;
constexpr long long kDay0 = calendar::kDateDay0;
constexpr double kMinSerial = -657434.0;                      // 100-01-01
constexpr double kMaxSerial = 2958465.0 + 86399.0 / 86400.0;  // 9999-12-31 23:59:59

// A negative serial moves away from zero as its day goes on: -657434.75 is 18:00 on 100-01-01. The
// lower bound therefore lies almost a whole day below kMinSerial. The upper one allows half a
// second more, which splitDate rounds down or refuses.
void checkSerial(double s) {
    if (!std::isfinite(s) || s < kMinSerial - 1 + 1e-9 || s > kMaxSerial + 0.5 / 86400.0)
        fail(err::kOverflow, u"Date out of range");
}

// Widens each char by itself, which is right for ASCII input only.
Text ascii(const std::string& s) { return Text(s.begin(), s.end()); }

// Takes the last two decimal digits, so fourDigits(1899) joins "18" and "99".
Text twoDigits(int v) {
    Text t;
    t.push_back(static_cast<char16_t>(u'0' + v / 10 % 10));
    t.push_back(static_cast<char16_t>(u'0' + v % 10));
    return t;
}

Text fourDigits(int v) {
    Text t = twoDigits(v / 100);
    t += twoDigits(v % 100);
    return t;
}

}  // namespace

DateParts splitDate(Date date) {
    checkSerial(date.serial);  // also keeps the casts below defined
    DateParts p;
    // The day, and the time of day rounded to the second (half a second up, as llround), which
    // may carry into the next day. The time of a negative serial counts from its day the same
    // way.
    int32_t day = static_cast<int32_t>(date.serial);  // towards zero
    // For -1.25 the day is -1 and the rest is 0.25 * 86400 = 21600 seconds, so 06:00 on
    // 1899-12-29.
    const double seconds = std::fabs(date.serial - day) * 86400.0;
    int32_t secs = static_cast<int32_t>(seconds);
    if (seconds - secs >= 0.5) ++secs;  // (exact: the fraction of a double is one)
    // A serial of 0.999999 has 86399.9136 seconds, which round up to 86400 and become midnight of
    // day 1.
    if (secs >= 86400) {
        secs -= 86400;
        day += 1;
        // The last half second of 9999-12-31 would round into the year 10000.
        if (day > static_cast<int32_t>(kMaxSerial)) fail(err::kOverflow, u"Date out of range");
    }
    const int32_t dayNumber = day + static_cast<int32_t>(kDay0);
    calendar::civilFromDaysOnward(dayNumber, p.year, p.month, p.day);
    p.hour = secs / 3600;
    p.minute = secs / 60 % 60;
    p.second = secs % 60;
    // 1970-01-01, day 719468 counted from 0000-03-01, was a Thursday.
    p.dayOfWeek = static_cast<int>((static_cast<uint32_t>(dayNumber + 719468) + 3) % 7) + 1;
    return p;
}

namespace {
// The date of calendar parts already checked.
Date serialOf(int year, int month, int day, int hour, int minute, int second) {
    const long long days = daysFromCivil(year, month, day) - kDay0;
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day 0 the time is subtracted: 1899-12-29 06:00 has days -1 and time 0.25 and gives
    // -1.25, the form that splitDate reads back.
    return Date{days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time};
}
}  // namespace

Date makeDate(int year, int month, int day, int hour, int minute, int second) {
    // The year comes first, so that a date outside the range is an overflow, while a wrong month,
    // day or time is an invalid call.
    if (year < 100 || year > 9999) fail(err::kOverflow, u"Date out of range");
    // The month is tested before daysInMonth is asked about it.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        fail(err::kInvalidCall, u"Invalid date or time");
    return serialOf(year, month, day, hour, minute, second);
}

namespace {
// The plain text of a whole day of the range but day 0 (whose plain text is the bare time
// "00:00:00") into buf[0, 10): its date alone, with no time to round. False for any other date.
bool wholeDayText(double s, char16_t* buf) {
    // The range test stands first so that the cast to int32_t is defined; it refuses NaN as well,
    // for which the comparisons are false.
    if (!(s >= kMinSerial && s <= kMaxSerial && s != 0) ||
        static_cast<double>(static_cast<int32_t>(s)) != s)
        return false;
    int y, m, dd;
    calendar::civilFromDaysOnward(static_cast<int32_t>(s) + static_cast<int32_t>(kDay0), y, m, dd);
    const auto digit = [](int v) { return static_cast<char16_t>(u'0' + v); };
    buf[0] = digit(y / 1000);
    buf[1] = digit(y / 100 % 10);
    buf[2] = digit(y / 10 % 10);
    buf[3] = digit(y % 10);
    buf[4] = u'-';
    buf[5] = digit(m / 10);
    buf[6] = digit(m % 10);
    buf[7] = u'-';
    buf[8] = digit(dd / 10);
    buf[9] = digit(dd % 10);
    return true;
}
}  // namespace

Text plainText(Date d) {
    if (char16_t buf[10]; wholeDayText(d.serial, buf)) return Text(buf, std::size(buf));
    DateParts p = splitDate(d);
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    Text time = twoDigits(p.hour) + u":" + twoDigits(p.minute) + u":" + twoDigits(p.second);
    // A serial between -1 and 1 is a time alone: 0.5 gives "12:00:00". If rounding carried it into
    // the next day, the test on the parts fails and the date is written: 0.999999 gives
    // "1899-12-31".
    if (std::trunc(d.serial) == 0.0 && std::fabs(d.serial) < 1.0 &&
        !(p.year != 1899 || p.month != 12 || p.day != 30))
        return time;
    Text date = fourDigits(p.year) + u"-" + twoDigits(p.month) + u"-" + twoDigits(p.day);
    return hasTime ? date + u" " + time : date;
}

// The longest text, yyyy-mm-dd hh:mm:ss, has 10 + 1 + 8 = 19 characters and fills buf exactly,
// without a terminating zero. The view points into buf and lasts no longer than buf does.
TextView plainTextInto(Date d, char16_t (&buf)[19]) {
    if (wholeDayText(d.serial, buf)) return TextView(buf, 10);
    const Text t = plainText(d);
    std::copy(t.begin(), t.end(), buf);
    return TextView(buf, t.size());
}

Text plainText(double d) {
    // Catches negative zero too, which to_chars would write as "-0".
    if (d == 0.0) return u"0";
    if (std::isnan(d)) return u"NaN";
    if (std::isinf(d)) return d > 0 ? u"Infinity" : u"-Infinity";
    char buf[64];
    // Fifteen significant digits hide the small errors of binary fractions: 0.1 + 0.2 gives "0.3".
    // Among large numbers the exponent form starts at 1e15, written "1E+15".
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    for (auto& c : s)
        if (c == 'e') c = 'E';
    return ascii(s);
}

Text plainText(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty:
            return Text();
        case VarType::Null:
            fail(err::kInvalidUseOfNull);
        case VarType::Int16:
            return decimalText(v.int16());
        case VarType::Int32:
            return decimalText(v.int32());
        case VarType::Int64:
            return decimalText(v.int64());
        case VarType::Double:
            return plainText(v.dbl());
        case VarType::Date:
            return plainText(v.date());
        case VarType::Bool:
            return v.boolean() ? u"True" : u"False";
        case VarType::Text:
            return v.text();
        case VarType::Object:
            fail(err::kTypeMismatch, u"An object has no plain text");
    }
    return Text();
}

namespace {
// The power of ten of the first significant digit of a plain decimal text ("123" 3, "0.05" -1,
// "1e400" 401), saturated far beyond what a double holds.
long long decimalMagnitude(const std::string& a) {
    const size_t ePos = a.find('e');
    const std::string mantissa = a.substr(0, ePos);
    long long exponent = 0;
    if (ePos != std::string::npos) {
        size_t k = ePos + 1;
        const bool negative = k < a.size() && a[k] == '-';
        if (k < a.size() && (a[k] == '-' || a[k] == '+')) ++k;
        // The cap of 1,000,000,000 keeps an exponent of any length from overflowing.
        for (; k < a.size(); ++k) exponent = std::min(exponent * 10 + (a[k] - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    // Without a point, min turns npos into the size, as if the point stood at the end.
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return std::numeric_limits<long long>::min();  // zero
    // Digits before the point count up and zeros behind it count down: for "0.05" point is 1 and
    // first is 3, which gives -(3 - 1 - 1) = -1.
    const long long position = first < point ? static_cast<long long>(point - first)
                                             : -static_cast<long long>(first - point - 1);
    return position + exponent;
}
}  // namespace

// The form is checked by hand while the text is copied to ASCII, because from_chars alone would
// also accept "inf" and "nan" and would stop quietly before trailing characters.
std::optional<double> parseNumber(TextView s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    if (b == e) return std::nullopt;
    std::string a;
    a.reserve(e - b);
    size_t i = b;
    bool negative = false;
    // The sign is kept apart because from_chars accepts no leading plus.
    if (s[i] == u'+' || s[i] == u'-') {
        negative = s[i] == u'-';
        ++i;
    }
    size_t digits = 0;
    while (i < e && s[i] >= u'0' && s[i] <= u'9') {
        a.push_back(static_cast<char>(s[i++]));
        ++digits;
    }
    if (i < e && s[i] == u'.') {
        a.push_back('.');
        ++i;
        while (i < e && s[i] >= u'0' && s[i] <= u'9') {
            a.push_back(static_cast<char>(s[i++]));
            ++digits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digits == 0) return std::nullopt;
    if (i < e && (s[i] == u'e' || s[i] == u'E')) {
        a.push_back('e');
        ++i;
        if (i < e && (s[i] == u'+' || s[i] == u'-')) a.push_back(static_cast<char>(s[i++]));
        size_t ed = 0;
        while (i < e && s[i] >= u'0' && s[i] <= u'9') {
            a.push_back(static_cast<char>(s[i++]));
            ++ed;
        }
        if (ed == 0) return std::nullopt;
    }
    if (i != e) return std::nullopt;
    double value = 0;
    auto r = std::from_chars(a.data(), a.data() + a.size(), value);
    if (r.ptr != a.data() + a.size()) return std::nullopt;
    // from_chars reports too large and too small with this one code and leaves value unchanged, so
    // decimalMagnitude tells them apart: "1e400" has 401, "1e-400" has -399.
    if (r.ec == std::errc::result_out_of_range) {
        // A well-formed number beyond the range of a double: infinite when it is too large
        // (callers refuse that as an overflow), zero when it is too small to tell from zero.
        value = decimalMagnitude(a) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

bool readsAsNumber(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Int16:
        case VarType::Int32:
        case VarType::Int64:
        case VarType::Double:
        case VarType::Bool:
            return true;
        case VarType::Text:
            return parseNumber(v.text()).has_value();
        default:
            return false;
    }
}

double toDouble(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::Null:
            fail(err::kInvalidUseOfNull);
        case VarType::Int16:
            return v.int16();
        case VarType::Int32:
            return v.int32();
        case VarType::Int64:
            return static_cast<double>(v.int64());
        case VarType::Double:
            return v.dbl();
        case VarType::Date:
            return v.date().serial;
        case VarType::Bool:
            // True is -1, not 1, and the whole-number conversions inherit that.
            return v.boolean() ? -1.0 : 0.0;
        case VarType::Text: {
            auto n = parseNumber(v.text());
            if (!n) fail(err::kTypeMismatch, u"The text is no number");
            if (std::isinf(*n)) fail(err::kOverflow, u"The number is too large");
            return *n;
        }
        case VarType::Object:
            fail(err::kTypeMismatch, u"An object is no number");
    }
    return 0.0;
}

namespace {
template <class T>
T toWhole(const Variant& v) {
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    switch (v.type()) {
        case VarType::Int16:
            return static_cast<T>(v.int16());
        case VarType::Int32:
            if (v.int32() < lo || v.int32() > hi) fail(err::kOverflow);
            return static_cast<T>(v.int32());
        case VarType::Int64:
            if (static_cast<double>(v.int64()) < lo || static_cast<double>(v.int64()) > hi)
                fail(err::kOverflow);
            // Returned without a detour through double, which holds whole numbers exactly only up
            // to 2^53.
            if constexpr (sizeof(T) == 8) return v.int64();
            return static_cast<T>(v.int64());
        default:
            break;
    }
    double d = std::nearbyint(toDouble(v));  // round half to even
    // Rounding comes before this test, so 32767.4 fits an int16_t and 32767.5 does not. For 64
    // bits hi is 2^63, because the largest value, 2^63 - 1, rounds up to it as a double; d equal
    // to hi would not fit, hence the extra test.
    if (!std::isfinite(d) || d < lo || d > hi || (sizeof(T) == 8 && d >= hi)) fail(err::kOverflow);
    return static_cast<T>(d);
}
}  // namespace

int32_t toInt32(const Variant& v) { return toWhole<int32_t>(v); }
int16_t toInt16(const Variant& v) { return toWhole<int16_t>(v); }
int64_t toInt64(const Variant& v) { return toWhole<int64_t>(v); }

bool toBool(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty:
            return false;
        case VarType::Null:
            fail(err::kInvalidUseOfNull);
        case VarType::Bool:
            return v.boolean();
        case VarType::Text: {
            if (equalsNoCase(trim(v.text()), u"True")) return true;
            if (equalsNoCase(trim(v.text()), u"False")) return false;
            // Any other text has to be a number: "0" is false, "-1" and "0.5" are true, and an
            // empty text is a type mismatch.
            auto n = parseNumber(v.text());
            if (!n) fail(err::kTypeMismatch, u"The text is no boolean");
            return *n != 0.0;
        }
        case VarType::Object:
            fail(err::kTypeMismatch, u"An object is no boolean");
        default:
            return toDouble(v) != 0.0;
    }
}

namespace {

enum class DateRead { Ok, Malformed, OutOfRange };

// Reads the plain-text forms of a date-time. A text of the right shape whose year lies outside
// 100..9999 is OutOfRange; any other text that is no valid date or time is Malformed.
DateRead readDate(TextView in, Date& out) {
    Text s = trim(in);
    size_t i = 0;
    // Reads digits at i and moves i past them; false when fewer than minDigits stand there. It
    // stops after maxDigits, so a longer run fails at the next separator: "2024-123-01" leaves a 3
    // where a dash is expected. The limit of 5 digits also keeps the value within int.
    auto number = [&](size_t minDigits, size_t maxDigits, int& value) {
        size_t start = i;
        long long v = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && i - start < maxDigits)
            v = v * 10 + (s[i++] - u'0');
        if (i - start < minDigits) return false;
        value = static_cast<int>(v);
        return true;
    };
    // The defaults are the date of day 0, so a time alone passes the calendar check further down.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, se = 0;
    bool hasDate = false;
    // Date part: yyyy-mm-dd (the year may have 1 to 5 digits, so that years just outside the
    // range are told apart from texts that are no date).
    const size_t dash = s.find(u'-');
    if (s.size() >= 5 && dash != Text::npos && dash >= 1) {
        if (!number(1, 5, y) || i >= s.size() || s[i++] != u'-' || !number(1, 2, mo) ||
            i >= s.size() || s[i++] != u'-' || !number(1, 2, d))
            return DateRead::Malformed;
        hasDate = true;
        if (i < s.size()) {
            if (s[i] != u' ' && s[i] != u'T') return DateRead::Malformed;
            ++i;
            while (i < s.size() && s[i] == u' ') ++i;
        }
    }
    bool hasTime = false;
    if (i < s.size()) {
        if (!number(1, 2, h) || i >= s.size() || s[i++] != u':' || !number(2, 2, mi))
            return DateRead::Malformed;
        if (i < s.size() && s[i] == u':') {
            ++i;
            if (!number(2, 2, se)) return DateRead::Malformed;
            if (i < s.size() && s[i] == u'.') {
                ++i;
                // A fraction of a second needs at least one digit but is then dropped:
                // "12:00:00.9" reads as 12:00:00.
                size_t fs = i;
                while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
                if (i == fs) return DateRead::Malformed;
            }
        }
        // A closing Z is accepted and does not shift the time.
        if (i < s.size() && s[i] == u'Z') ++i;
        hasTime = true;
    }
    if (i != s.size() || (!hasDate && !hasTime)) return DateRead::Malformed;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59)
        return DateRead::Malformed;
    // Stands after the plain month and day ranges and before daysInMonth: "10000-01-01" is
    // OutOfRange, while "10000-13-01" is Malformed.
    if (hasDate && (y < 100 || y > 9999)) return DateRead::OutOfRange;
    if (d > daysInMonth(y, mo)) return DateRead::Malformed;
    // A time alone becomes a fraction of a day: "06:00" gives 0.25.
    out = hasDate ? makeDate(y, mo, d, h, mi, se) : Date{(h * 3600.0 + mi * 60.0 + se) / 86400.0};
    return DateRead::Ok;
}

}  // namespace

// Both kinds of failure give no value here; toDate reports them as different errors.
std::optional<Date> parseDate(TextView in) {
    Date d;
    if (readDate(in, d) != DateRead::Ok) return std::nullopt;
    return d;
}

Date toDate(const Variant& v) {
    switch (v.type()) {
        case VarType::Date:
            // A stored date is checked too, since a Date can be built from a number without any
            // check.
            checkSerial(v.date().serial);
            return v.date();
        case VarType::Null:
            fail(err::kInvalidUseOfNull);
        case VarType::Text: {
            Date d;
            switch (readDate(v.text(), d)) {
                case DateRead::Ok:
                    return d;
                case DateRead::OutOfRange:
                    fail(err::kOverflow, u"Date out of range");
                case DateRead::Malformed:
                    break;
            }
            fail(err::kTypeMismatch, u"The text is no date");
        }
        case VarType::Object:
            fail(err::kTypeMismatch, u"An object is no date");
        default: {
            // Numbers are taken as serials: Empty gives day 0, 1899-12-30, and True gives -1,
            // 1899-12-29.
            double s = toDouble(v);
            checkSerial(s);
            return Date{s};
        }
    }
}

bool sameInstant(Date a, Date b) {
    // Counts whole milliseconds, so tiny floating-point differences do not matter. The fraction is
    // added on negative days too, since the time runs forward from its day: -1.25 gives -86400000
    // + 21600000 = -64800000. By the same rule 0.25 and -0.25 are one instant.
    auto ms = [](Date d) {
        double whole = std::trunc(d.serial);
        double frac = std::fabs(d.serial - whole);
        return static_cast<long long>(whole) * 86400000LL + std::llround(frac * 86400000.0);
    };
    return ms(a) == ms(b);
}

std::optional<Date> canonicalDate(TextView t) {
    // Takes just the two lengths that plainText gives a date, with no trimming and no short
    // fields. The length is tested first so that the fixed positions below exist.
    if (t.size() != 10 && t.size() != 19) return std::nullopt;
    auto num = [&](size_t at, size_t len) -> int {
        int v = 0;
        for (size_t k = at; k < at + len; ++k) {
            // The range tests at the end refuse -1 for each of the six fields, so a character that
            // is no digit needs no check of its own.
            if (t[k] < u'0' || t[k] > u'9') return -1;
            v = v * 10 + (t[k] - u'0');
        }
        return v;
    };
    if (t[4] != u'-' || t[7] != u'-') return std::nullopt;
    const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    int h = 0, n = 0, sec = 0;
    if (t.size() == 19) {
        if (t[10] != u' ' || t[13] != u':' || t[16] != u':') return std::nullopt;
        h = num(11, 2), n = num(14, 2), sec = num(17, 2);
    }
    // Four digits cannot exceed 9999, so the year needs only its lower limit.
    if (y < 100 || m < 1 || m > 12 || d < 1 || d > calendar::daysInMonth(y, m) || h < 0 || h > 23 ||
        n < 0 || n > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    return serialOf(y, m, d, h, n, sec);
}

}  // namespace zt
