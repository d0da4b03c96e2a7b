#include "platform/automation/DateFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/automation/Calendar.h"
#include "platform/automation/Conversions.h"

namespace zt {

namespace {

const char16_t* const kMonthNames[] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};
const char16_t* const kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};

constexpr char16_t kLongDate[] = u"dddd, mmmm d, yyyy";
constexpr char16_t kMediumDate[] = u"dd-mmm-yy";
constexpr char16_t kShortDate[] = u"yyyy-mm-dd";
constexpr char16_t kLongTime[] = u"hh:nn:ss";
constexpr char16_t kMediumTime[] = u"hh:nn AM/PM";
constexpr char16_t kShortTime[] = u"hh:nn";

using calendar::weekday;
long long dayNumber(long long y, int m, int d) { return calendar::daysFromCivil(y, m, d); }

int firstDay(FirstDayOfWeek fdw) {
    int f = static_cast<int>(fdw);
    return f >= 1 && f <= 7 ? f - 1 : 0;  // 0 = Sunday
}

// The day number on which week 1 of the year starts.
long long weekOneStart(long long year, int fdw0, FirstWeekOfYear fwy) {
    const long long jan1 = dayNumber(year, 1, 1);
    const int offset = (weekday(jan1) - fdw0 + 7) % 7;  // days of the week before 1 January
    const long long weekStart = jan1 - offset;
    switch (fwy) {
        case FirstWeekOfYear::FirstFourDays:
            return offset <= 3 ? weekStart : weekStart + 7;
        case FirstWeekOfYear::FirstFullWeek:
            return offset == 0 ? weekStart : weekStart + 7;
        default:
            return weekStart;
    }
}

int weekOf(long long day, long long year, int fdw0, FirstWeekOfYear fwy) {
    long long start = weekOneStart(year, fdw0, fwy);
    if (day < start)
        start = weekOneStart(year - 1, fdw0, fwy);
    else if (fwy == FirstWeekOfYear::FirstFourDays && day >= weekOneStart(year + 1, fdw0, fwy))
        return 1;
    return static_cast<int>((day - start) / 7 + 1);
}

// A fixed buffer that texts are appended to as to a Text: what does not fit is left out, and
// overflow says so.
struct FixedOut {
    char16_t* at;
    char16_t* end;
    bool overflow = false;

    FixedOut& operator+=(char16_t c) {
        if (at == end)
            overflow = true;
        else
            *at++ = c;
        return *this;
    }
    FixedOut& operator+=(TextView s) {
        if (static_cast<size_t>(end - at) < s.size()) {
            overflow = true;
            at = end;
        } else {
            std::copy(s.begin(), s.end(), at);
            at += s.size();
        }
        return *this;
    }
    FixedOut& operator+=(const Text& s) { return *this += TextView(s); }
    FixedOut& operator+=(const char16_t* s) { return *this += TextView(s); }
};

template <class Out>
void digits(Out& out, int value, int width) {
    char16_t buf[12];
    int n = 0;
    unsigned u = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        buf[n++] = static_cast<char16_t>(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (value < 0) out += u'-';
    for (int k = n; k < width; ++k) out += u'0';
    while (n > 0) out += buf[--n];
}

enum class Tok {
    Literal,
    Day,
    Day2,
    DayAbbr,
    DayName,
    ShortDate,
    LongDate,
    Weekday,
    Week,
    Month,
    Month2,
    MonthAbbr,
    MonthName,
    Quarter,
    DayOfYear,
    Year2,
    Year4,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2,
    LongTime,
    AmPmToken,
    AmPmLocale,
    Combined,
    TimeSep,
    DateSep
};

using Token = DatePattern::Piece;

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool matchesAt(TextView p, size_t i, TextView word) {
    if (p.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (lower(p[i + k]) != word[k]) return false;
    return true;
}

size_t runOf(TextView p, size_t i, char16_t letter) {
    size_t n = 0;
    while (i + n < p.size() && lower(p[i + n]) == letter) ++n;
    return n;
}

std::vector<Token> tokenize(TextView p) {
    std::vector<Token> out;
    auto literal = [&out](TextView t) {
        if (!out.empty() && out.back().kind == static_cast<uint8_t>(Tok::Literal))
            out.back().text += t;
        else
            out.push_back({static_cast<uint8_t>(Tok::Literal), Text(t)});
    };
    size_t i = 0;
    while (i < p.size()) {
        const char16_t c = p[i];
        const char16_t l = lower(c);
        if (c == u'"') {
            size_t end = p.find(u'"', i + 1);
            if (end == TextView::npos) end = p.size();
            literal(p.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == u'\\') {
            literal(p.substr(i + (i + 1 < p.size() ? 1 : 0), 1));
            i += 2;
            continue;
        }
        if (matchesAt(p, i, u"am/pm")) {
            out.push_back({static_cast<uint8_t>(Tok::AmPmToken), Text(p.substr(i, 5))});
            i += 5;
            continue;
        }
        if (matchesAt(p, i, u"ampm")) {
            out.push_back({static_cast<uint8_t>(Tok::AmPmLocale), {}});
            i += 4;
            continue;
        }
        if (matchesAt(p, i, u"a/p")) {
            out.push_back({static_cast<uint8_t>(Tok::AmPmToken), Text(p.substr(i, 3))});
            i += 3;
            continue;
        }
        // Runs of one letter: take the longest token, the rest of the run starts the next one.
        auto take = [&](std::initializer_list<std::pair<size_t, Tok>> choices) {
            const size_t run = runOf(p, i, l);
            for (auto [len, kind] : choices) {
                if (run >= len) {
                    out.push_back({static_cast<uint8_t>(kind), {}});
                    i += len;
                    return;
                }
            }
        };
        switch (l) {
            case u'd':
                take({{6, Tok::LongDate},
                      {5, Tok::ShortDate},
                      {4, Tok::DayName},
                      {3, Tok::DayAbbr},
                      {2, Tok::Day2},
                      {1, Tok::Day}});
                continue;
            case u'w':
                take({{2, Tok::Week}, {1, Tok::Weekday}});
                continue;
            case u'm':
                take({{4, Tok::MonthName}, {3, Tok::MonthAbbr}, {2, Tok::Month2}, {1, Tok::Month}});
                continue;
            case u'q':
                take({{1, Tok::Quarter}});
                continue;
            case u'y':
                take({{4, Tok::Year4}, {2, Tok::Year2}, {1, Tok::DayOfYear}});
                continue;
            case u'h':
                take({{2, Tok::Hour2}, {1, Tok::Hour}});
                continue;
            case u'n':
                take({{2, Tok::Minute2}, {1, Tok::Minute}});
                continue;
            case u's':
                take({{2, Tok::Second2}, {1, Tok::Second}});
                continue;
            case u'c':
                take({{1, Tok::Combined}});
                continue;
            case u't':
                if (runOf(p, i, u't') >= 5) {
                    out.push_back({static_cast<uint8_t>(Tok::LongTime), {}});
                    i += 5;
                    continue;
                }
                break;
            case u':':
                out.push_back({static_cast<uint8_t>(Tok::TimeSep), {}});
                ++i;
                continue;
            case u'/':
                out.push_back({static_cast<uint8_t>(Tok::DateSep), {}});
                ++i;
                continue;
            default:
                break;
        }
        literal(p.substr(i, 1));
        ++i;
    }
    return out;
}

Tok kindOf(const Token& t) { return static_cast<Tok>(t.kind); }

bool isPart(Tok k) { return k != Tok::Literal && k != Tok::TimeSep && k != Tok::DateSep; }

// "m" and "mm" mean minutes when the nearest date or time part before them is an hour, or the
// nearest one after them is seconds.
void resolveMinutes(std::vector<Token>& toks) {
    for (size_t i = 0; i < toks.size(); ++i) {
        if (kindOf(toks[i]) != Tok::Month && kindOf(toks[i]) != Tok::Month2) continue;
        bool minute = false;
        for (size_t j = i; j-- > 0;) {
            if (!isPart(kindOf(toks[j]))) continue;
            minute = kindOf(toks[j]) == Tok::Hour || kindOf(toks[j]) == Tok::Hour2;
            break;
        }
        for (size_t j = i + 1; !minute && j < toks.size(); ++j) {
            if (!isPart(kindOf(toks[j]))) continue;
            minute = kindOf(toks[j]) == Tok::Second || kindOf(toks[j]) == Tok::Second2;
            break;
        }
        if (minute)
            toks[i].kind =
                static_cast<uint8_t>(kindOf(toks[i]) == Tok::Month ? Tok::Minute : Tok::Minute2);
    }
}


// The named patterns that tokens stand for, compiled once.
const DatePattern& compiled(const char16_t* pattern) {
    static const DatePattern shortDate(kShortDate), longDate(kLongDate), longTime(kLongTime);
    if (pattern == kShortDate) return shortDate;
    if (pattern == kLongDate) return longDate;
    return longTime;
}

}  // namespace

struct DatePattern::Context {
    Date date;
    DateParts parts;
    long long day;  // day number since 1970-01-01
    int fdw0;
    FirstWeekOfYear fwy;
};

template <class Out>
void DatePattern::renderCombined(Out& out, const Context& cx) {
    const bool hasTime = cx.parts.hour != 0 || cx.parts.minute != 0 || cx.parts.second != 0;
    const bool bareTime = std::fabs(cx.date.serial) < 1.0 && cx.parts.year == 1899 &&
                          cx.parts.month == 12 && cx.parts.day == 30;
    if (bareTime) {
        compiled(kLongTime).render(out, cx);
        return;
    }
    compiled(kShortDate).render(out, cx);
    if (hasTime) {
        out += u' ';
        compiled(kLongTime).render(out, cx);
    }
}

template <class Out>
void DatePattern::render(Out& out, const Context& cx) const {
    const DateParts& p = cx.parts;
    const bool pm = p.hour >= 12;
    const int hour = twelveHour_ ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    for (const auto& t : pieces_) {
        switch (kindOf(t)) {
            case Tok::Literal:
                out += t.text;
                break;
            case Tok::Day:
                digits(out, p.day, 1);
                break;
            case Tok::Day2:
                digits(out, p.day, 2);
                break;
            case Tok::DayAbbr:
                out += TextView(kDayNames[p.dayOfWeek - 1]).substr(0, 3);
                break;
            case Tok::DayName:
                out += kDayNames[p.dayOfWeek - 1];
                break;
            case Tok::ShortDate:
                compiled(kShortDate).render(out, cx);
                break;
            case Tok::LongDate:
                compiled(kLongDate).render(out, cx);
                break;
            case Tok::Weekday:
                digits(out, (p.dayOfWeek - 1 - cx.fdw0 + 7) % 7 + 1, 1);
                break;
            case Tok::Week:
                digits(out, weekOf(cx.day, p.year, cx.fdw0, cx.fwy), 1);
                break;
            case Tok::Month:
                digits(out, p.month, 1);
                break;
            case Tok::Month2:
                digits(out, p.month, 2);
                break;
            case Tok::MonthAbbr:
                out += TextView(kMonthNames[p.month - 1]).substr(0, 3);
                break;
            case Tok::MonthName:
                out += kMonthNames[p.month - 1];
                break;
            case Tok::Quarter:
                digits(out, (p.month - 1) / 3 + 1, 1);
                break;
            case Tok::DayOfYear:
                digits(out, static_cast<int>(cx.day - dayNumber(p.year, 1, 1) + 1), 1);
                break;
            case Tok::Year2:
                digits(out, p.year % 100, 2);
                break;
            case Tok::Year4:
                digits(out, p.year, 4);
                break;
            case Tok::Hour:
                digits(out, hour, 1);
                break;
            case Tok::Hour2:
                digits(out, hour, 2);
                break;
            case Tok::Minute:
                digits(out, p.minute, 1);
                break;
            case Tok::Minute2:
                digits(out, p.minute, 2);
                break;
            case Tok::Second:
                digits(out, p.second, 1);
                break;
            case Tok::Second2:
                digits(out, p.second, 2);
                break;
            case Tok::LongTime:
                compiled(kLongTime).render(out, cx);
                break;
            case Tok::AmPmToken: {
                // "AM/PM" -> "AM" | "PM"; "A/P" -> "A" | "P": the halves around the slash.
                const size_t slash = t.text.find(u'/');
                out += pm ? TextView(t.text).substr(slash + 1) : TextView(t.text).substr(0, slash);
                break;
            }
            case Tok::AmPmLocale:
                out += pm ? u"PM" : u"AM";
                break;
            case Tok::Combined:
                renderCombined(out, cx);
                break;
            case Tok::TimeSep:
                out += u':';
                break;
            case Tok::DateSep:
                out += u'/';
                break;
        }
    }
}

namespace {

TextView namedFormat(TextView pattern) {
    struct Named {
        const char16_t* name;
        const char16_t* pattern;
    };
    static const Named kNamed[] = {{u"general date", u"c"},       {u"long date", kLongDate},
                                   {u"medium date", kMediumDate}, {u"short date", kShortDate},
                                   {u"long time", kLongTime},     {u"medium time", kMediumTime},
                                   {u"short time", kShortTime}};
    if (pattern.empty()) return u"c";
    for (const auto& n : kNamed)
        if (pattern.size() == TextView(n.name).size() && matchesAt(pattern, 0, n.name))
            return n.pattern;
    return pattern;
}

}  // namespace

DatePattern::DatePattern(TextView pattern, FirstDayOfWeek fdw, FirstWeekOfYear fwy)
    : pieces_(tokenize(namedFormat(pattern))), fdw_(fdw), fwy_(fwy) {
    resolveMinutes(pieces_);
    for (const auto& t : pieces_)
        if (kindOf(t) == Tok::AmPmToken || kindOf(t) == Tok::AmPmLocale) twelveHour_ = true;
}

void DatePattern::formatInto(Date d, Text& out) const {
    Context cx{d, splitDate(d), 0, firstDay(fdw_), fwy_};  // splitDate refuses dates out of range
    cx.day = dayNumber(cx.parts.year, cx.parts.month, cx.parts.day);
    out.clear();
    render(out, cx);
}

size_t DatePattern::formatInto(Date d, char16_t* out, size_t room) const {
    Context cx{d, splitDate(d), 0, firstDay(fdw_), fwy_};  // splitDate refuses dates out of range
    cx.day = dayNumber(cx.parts.year, cx.parts.month, cx.parts.day);
    FixedOut sink{out, out + room};
    render(sink, cx);
    return sink.overflow ? room + 1 : static_cast<size_t>(sink.at - out);
}

Text DatePattern::format(Date d) const {
    Text out;
    formatInto(d, out);
    return out;
}

Text formatDate(Date d, TextView pattern, FirstDayOfWeek fdw, FirstWeekOfYear fwy) {
    return DatePattern(pattern, fdw, fwy).format(d);
}

Text formatDateValue(const Variant& v, TextView pattern, FirstDayOfWeek fdw, FirstWeekOfYear fwy) {
    return formatDate(toDate(v), pattern, fdw, fwy);
}

int weekOfYear(Date d, FirstDayOfWeek fdw, FirstWeekOfYear fwy) {
    const DateParts p = splitDate(d);
    return weekOf(dayNumber(p.year, p.month, p.day), p.year, firstDay(fdw), fwy);
}

}  // namespace zt
