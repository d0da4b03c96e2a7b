#include "platform/automation/DateFormat.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/automation/Calendar.h"
#include "platform/automation/Conversions.h"

namespace zt {

namespace {

constexpr const char16_t* kMonthNames[] = {u"January",   u"February", u"March",    u"April",
                                           u"May",       u"June",     u"July",     u"August",
                                           u"September", u"October",  u"November", u"December"};
constexpr const char16_t* kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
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

// The faster road. A pattern's tokens are turned once into steps that write their units
// straight into the caller's buffer, with the calendar parts of a whole day found without the
// rounding of a time and the day of the week found only when a step shows it.
enum class Op : uint8_t {
    Unit,       // one literal unit: arg
    Literal,    // length units of literals_ from arg
    AmLiteral,  // a literal shown only before noon
    PmLiteral,  // and one shown only from noon
    Day,
    Day2,
    DayAbbr,
    DayName,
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
    Hour12,
    Hour12x2,
    Hour24,
    Hour24x2,
    Minute,
    Minute2,
    Second,
    Second2
};

struct TwoDigits {
    char16_t at[101][2];
    constexpr TwoDigits() : at() {
        for (int v = 0; v < 100; ++v) {
            at[v][0] = static_cast<char16_t>(u'0' + v / 10);
            at[v][1] = static_cast<char16_t>(u'0' + v % 10);
        }
        at[100][0] = at[100][1] = u'0';  // read past by the one-digit form of 9
    }
};
constexpr TwoDigits kTwoDigits;

// 0..99 with two digits.
inline char16_t* put2(char16_t* o, unsigned v) {
    std::memcpy(o, kTwoDigits.at[v], 2 * sizeof(char16_t));
    return o + 2;
}
// 0..99 without a leading zero: both units are written, the second counted only for 10 and up.
inline char16_t* put1(char16_t* o, unsigned v) {
    const unsigned small = v < 10;
    std::memcpy(o, &kTwoDigits.at[v][small], 2 * sizeof(char16_t));
    return o + 2 - small;
}

// A short literal, unit by unit (a call to copy it would cost more than the copy).
inline char16_t* copyUnits(char16_t* o, const char16_t* from, size_t n) {
    for (size_t k = 0; k < n; ++k) o[k] = from[k];
    return o + n;
}

// Names padded to nine units, so that each is copied as one fixed block.
struct Names {
    char16_t units[12][9];
    uint8_t length[12];
    template <size_t N>
    constexpr Names(const char16_t* const (&names)[N]) : units(), length() {
        for (size_t i = 0; i < N; ++i) {
            size_t n = 0;
            for (; names[i][n]; ++n) units[i][n] = names[i][n];
            length[i] = static_cast<uint8_t>(n);
        }
    }
};
constexpr Names kMonths(kMonthNames), kDays(kDayNames);

inline char16_t* putName(char16_t* o, const Names& names, int i) {
    std::memcpy(o, names.units[i], sizeof names.units[i]);
    return o + names.length[i];
}
inline char16_t* putAbbr(char16_t* o, const Names& names, int i) {
    std::memcpy(o, names.units[i], 3 * sizeof(char16_t));
    return o + 3;
}

// The longest text a step writes (a step may write units past its text, never past this).
size_t maxLengthOf(Op s, size_t literal) {
    switch (s) {
        case Op::Unit:
        case Op::Weekday:
        case Op::Quarter:
            return 1;
        case Op::Literal:
        case Op::AmLiteral:
        case Op::PmLiteral:
            return literal;
        case Op::DayAbbr:
        case Op::MonthAbbr:
        case Op::DayOfYear:
            return 3;
        case Op::DayName:
        case Op::MonthName:
            return 9;
        case Op::Year4:
            return 4;
        default:
            return 2;
    }
}

// The whole days of the date range, 100-01-01 and 9999-12-31.
constexpr double kFirstWholeDay = -657434.0, kLastWholeDay = 2958465.0;

// The one step of a token that writes a part of the date.
Op stepOf(Tok k, bool twelve) {
    switch (k) {
        case Tok::Day:
            return Op::Day;
        case Tok::Day2:
            return Op::Day2;
        case Tok::DayAbbr:
            return Op::DayAbbr;
        case Tok::DayName:
            return Op::DayName;
        case Tok::Weekday:
            return Op::Weekday;
        case Tok::Week:
            return Op::Week;
        case Tok::Month:
            return Op::Month;
        case Tok::Month2:
            return Op::Month2;
        case Tok::MonthAbbr:
            return Op::MonthAbbr;
        case Tok::MonthName:
            return Op::MonthName;
        case Tok::Quarter:
            return Op::Quarter;
        case Tok::DayOfYear:
            return Op::DayOfYear;
        case Tok::Year2:
            return Op::Year2;
        case Tok::Year4:
            return Op::Year4;
        case Tok::Hour:
            return twelve ? Op::Hour12 : Op::Hour24;
        case Tok::Hour2:
            return twelve ? Op::Hour12x2 : Op::Hour24x2;
        case Tok::Minute:
            return Op::Minute;
        case Tok::Minute2:
            return Op::Minute2;
        case Tok::Second:
            return Op::Second;
        case Tok::Second2:
            return Op::Second2;
        default:
            assert(false && "a token of more than one step");
            return Op::Unit;
    }
}

// A whole day of the range as a serial day: the day, or false.
[[gnu::always_inline]] inline bool wholeDayOf(double s, int32_t& day) {
    if (!(s >= kFirstWholeDay && s <= kLastWholeDay)) return false;  // (and not a number)
    day = static_cast<int32_t>(s);
    return s == static_cast<double>(day);
}

}  // namespace

// The calendar parts the steps show. dayOfWeek: 0 = Sunday.
struct DatePattern::Parts {
    int year, month, day, hour, minute, second, dayOfWeek;
    long long dayNumber;  // days since 1970-01-01
};

void DatePattern::compileSteps() {
    stepped_ = true;
    auto add = [this](Op s, uint16_t arg = 0, uint8_t length = 0) {
        steps_.push_back({static_cast<uint8_t>(s), length, arg, {}, 0});
    };
    // A literal: one unit in the step itself, longer ones in literals_ (in pieces of at most
    // 255 units).
    auto literal = [&](TextView t, Op kind) {
        if (t.size() == 1 && kind == Op::Literal) return add(Op::Unit, t[0]);
        while (!t.empty()) {
            const size_t n = std::min<size_t>(t.size(), 255);
            if (literals_.size() + n > 0xFFFF) {
                stepped_ = false;
                return;
            }
            add(kind, static_cast<uint16_t>(literals_.size()), static_cast<uint8_t>(n));
            literals_ += t.substr(0, n);
            t.remove_prefix(n);
        }
    };
    // The tokens of a pattern; the named patterns that tokens stand for are stepped in place,
    // their hours by their own clock (always 24 hours).
    auto steps = [&](auto& self, const std::vector<Piece>& pieces, bool twelve) -> void {
        for (const Piece& t : pieces) {
            switch (kindOf(t)) {
                case Tok::Literal:
                    literal(t.text, Op::Literal);
                    break;
                case Tok::ShortDate:
                    self(self, compiled(kShortDate).pieces_, false);
                    break;
                case Tok::LongDate:
                    self(self, compiled(kLongDate).pieces_, false);
                    break;
                case Tok::LongTime:
                    self(self, compiled(kLongTime).pieces_, false);
                    break;
                case Tok::AmPmToken: {
                    const size_t slash = t.text.find(u'/');
                    literal(TextView(t.text).substr(0, slash), Op::AmLiteral);
                    literal(TextView(t.text).substr(slash + 1), Op::PmLiteral);
                    break;
                }
                case Tok::AmPmLocale:
                    literal(u"AM", Op::AmLiteral);
                    literal(u"PM", Op::PmLiteral);
                    break;
                case Tok::Combined:  // among other tokens (alone, it is stepped as its parts)
                    stepped_ = false;
                    break;
                case Tok::TimeSep:
                    add(Op::Unit, u':');
                    break;
                case Tok::DateSep:
                    add(Op::Unit, u'/');
                    break;
                default:
                    add(stepOf(kindOf(t), twelve));
                    break;
            }
        }
    };
    // "c" alone (General Date, the empty pattern) is stepped as the short date, a space and the
    // long time, of which a date shows the part renderCombined shows; "c" among other tokens
    // takes the token road.
    combinedOnly_ = pieces_.size() == 1 && kindOf(pieces_[0]) == Tok::Combined;
    size_t spaceAt = 0;  // the space's place among the steps before they are fused
    if (combinedOnly_) {
        steps(steps, compiled(kShortDate).pieces_, false);
        spaceAt = steps_.size();
        add(Op::Unit, u' ');
        steps(steps, compiled(kLongTime).pieces_, false);
    } else {
        steps(steps, pieces_, twelveHour_);
    }
    // A literal of one or two units after a step that is shown whatever the time of day becomes
    // that step's tail: one step fewer to take ("d mmm yyyy" is three steps).
    // (The space of "c" stays a step of its own: the short date may be shown without it.)
    std::vector<Step> fused;
    for (size_t i = 0; i < steps_.size(); ++i) {
        const Step& s = steps_[i];
        const auto k = static_cast<Op>(s.kind);
        const bool shortLiteral = k == Op::Unit || (k == Op::Literal && s.length <= 2);
        if (combinedOnly_ && i == spaceAt) combinedDateEnd_ = static_cast<uint16_t>(fused.size());
        if (combinedOnly_ && i == spaceAt + 1)
            combinedTimeBegin_ = static_cast<uint16_t>(fused.size());
        if (shortLiteral && !(combinedOnly_ && i == spaceAt) && !fused.empty() &&
            fused.back().tailLength == 0 && static_cast<Op>(fused.back().kind) != Op::AmLiteral &&
            static_cast<Op>(fused.back().kind) != Op::PmLiteral) {
            Step& back = fused.back();
            if (k == Op::Unit) {
                back.tail[0] = static_cast<char16_t>(s.arg);
                back.tailLength = 1;
            } else {
                std::copy_n(literals_.data() + s.arg, s.length, back.tail);
                back.tailLength = s.length;
            }
            continue;
        }
        fused.push_back(s);
    }
    steps_ = std::move(fused);
    // Each step writes its tail's two units whatever its length: room for the last one's.
    maxLength_ = 2;
    for (const Step& s : steps_)
        maxLength_ += maxLengthOf(static_cast<Op>(s.kind), s.length) + s.tailLength;
    for (const Step& s : steps_) {
        const auto k = static_cast<Op>(s.kind);
        if (k == Op::DayAbbr || k == Op::DayName || k == Op::Weekday) needsWeekday_ = true;
        if (k == Op::Week || k == Op::DayOfYear) callingSteps_ = true;
    }
    if (!stepped_) {
        steps_.clear();
        literals_.clear();
        maxLength_ = 0;
    }
    leanRoom_ = stepped_ && !callingSteps_ && !combinedOnly_ ? maxLength_ : SIZE_MAX;
}

// Calls: whether the steps may include those that call out (week, day of the year); a pattern
// without them is written by a loop that calls nothing.
template <bool Calls>
[[gnu::always_inline]] inline char16_t* DatePattern::renderSteps(char16_t* o, const Parts& p,
                                                                 const Step* first,
                                                                 const Step* last) const {
    const bool pm = p.hour >= 12;
    const char16_t* lit = literals_.data();
    for (const Step* at = first; at != last; ++at) {
        const Step& s = *at;
        switch (static_cast<Op>(s.kind)) {
            case Op::Unit:
                *o++ = static_cast<char16_t>(s.arg);
                break;
            case Op::AmLiteral:
                if (pm) break;
                o = copyUnits(o, lit + s.arg, s.length);
                break;
            case Op::PmLiteral:
                if (!pm) break;
                o = copyUnits(o, lit + s.arg, s.length);
                break;
            case Op::Literal:
                o = copyUnits(o, lit + s.arg, s.length);
                break;
            case Op::Day:
                o = put1(o, static_cast<unsigned>(p.day));
                break;
            case Op::Day2:
                o = put2(o, static_cast<unsigned>(p.day));
                break;
            case Op::DayAbbr:
                o = putAbbr(o, kDays, p.dayOfWeek);
                break;
            case Op::DayName:
                o = putName(o, kDays, p.dayOfWeek);
                break;
            case Op::Weekday:
                *o++ = static_cast<char16_t>(u'1' + (p.dayOfWeek - firstDay(fdw_) + 7) % 7);
                break;
            case Op::Week:
                if constexpr (Calls)
                    o = put1(o, static_cast<unsigned>(
                                    weekOf(p.dayNumber, p.year, firstDay(fdw_), fwy_)));
                break;
            case Op::Month:
                o = put1(o, static_cast<unsigned>(p.month));
                break;
            case Op::Month2:
                o = put2(o, static_cast<unsigned>(p.month));
                break;
            case Op::MonthAbbr:
                o = putAbbr(o, kMonths, p.month - 1);
                break;
            case Op::MonthName:
                o = putName(o, kMonths, p.month - 1);
                break;
            case Op::Quarter:
                *o++ = static_cast<char16_t>(u'1' + (p.month - 1) / 3);
                break;
            case Op::DayOfYear: {
                if constexpr (!Calls) break;
                const auto v = static_cast<unsigned>(p.dayNumber - dayNumber(p.year, 1, 1) + 1);
                if (v >= 100) {
                    *o++ = static_cast<char16_t>(u'0' + v / 100);
                    o = put2(o, v % 100);
                } else {
                    o = put1(o, v);
                }
                break;
            }
            case Op::Year2:
                o = put2(o, static_cast<unsigned>(p.year % 100));
                break;
            case Op::Year4:
                o = put2(o, static_cast<unsigned>(p.year / 100));
                o = put2(o, static_cast<unsigned>(p.year % 100));
                break;
            case Op::Hour12:
                o = put1(o, static_cast<unsigned>(p.hour % 12 == 0 ? 12 : p.hour % 12));
                break;
            case Op::Hour12x2:
                o = put2(o, static_cast<unsigned>(p.hour % 12 == 0 ? 12 : p.hour % 12));
                break;
            case Op::Hour24:
                o = put1(o, static_cast<unsigned>(p.hour));
                break;
            case Op::Hour24x2:
                o = put2(o, static_cast<unsigned>(p.hour));
                break;
            case Op::Minute:
                o = put1(o, static_cast<unsigned>(p.minute));
                break;
            case Op::Minute2:
                o = put2(o, static_cast<unsigned>(p.minute));
                break;
            case Op::Second:
                o = put1(o, static_cast<unsigned>(p.second));
                break;
            case Op::Second2:
                o = put2(o, static_cast<unsigned>(p.second));
                break;
            default:  // (every step is one of the above)
                __builtin_unreachable();
        }
        std::memcpy(o, s.tail, sizeof s.tail);
        o += s.tailLength;
    }
    return o;
}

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
    compileSteps();
}

// The parts of a whole day of the range: no time to round. The day of the week only when a step
// shows it.
[[gnu::always_inline]] inline void DatePattern::dayParts(int32_t serialDay, bool weekday,
                                                         Parts& p) {
    const int32_t day = serialDay + static_cast<int32_t>(calendar::kDateDay0);
    calendar::civilFromDaysOnward(day, p.year, p.month, p.day);
    p.hour = p.minute = p.second = 0;
    p.dayNumber = day;
    // 1970-01-01, day 719468 counted from 0000-03-01, was a Thursday.
    p.dayOfWeek = weekday ? static_cast<int>((static_cast<uint32_t>(day + 719468) + 3) % 7) : 0;
}

// Every date but a whole day that steps calling nothing write unchecked: a whole day with steps
// that call, or by "c" alone; an instant with a time, its parts rounded as
// splitDate rounds them; and by the token-by-token road with a check per unit, a text the steps may
// not fit. Refuses what splitDate refuses.
size_t DatePattern::formatOtherInto(Date d, char16_t* out, size_t room) const {
    const Step* first = steps_.data();
    const Step* last = first + steps_.size();
    int32_t day;
    if (stepped_ && maxLength_ <= room && wholeDayOf(d.serial, day)) {  // steps that call, or "c"
        Parts p;
        dayParts(day, needsWeekday_, p);
        if (combinedOnly_) {
            // A whole day: day 0 is a bare time, any other day its date.
            if (day == 0)
                first += combinedTimeBegin_;
            else
                last = first + combinedDateEnd_;
        }
        return static_cast<size_t>(renderSteps<true>(out, p, first, last) - out);
    }
    const DateParts parts = splitDate(d);
    if (stepped_ && maxLength_ <= room) {
        const Parts p{
            parts.year,          parts.month,
            parts.day,           parts.hour,
            parts.minute,        parts.second,
            parts.dayOfWeek - 1, callingSteps_ ? dayNumber(parts.year, parts.month, parts.day) : 0};
        if (combinedOnly_) {
            // As renderCombined decides.
            const bool hasTime = parts.hour != 0 || parts.minute != 0 || parts.second != 0;
            const bool bareTime = std::fabs(d.serial) < 1.0 && parts.year == 1899 &&
                                  parts.month == 12 && parts.day == 30;
            if (bareTime)
                first += combinedTimeBegin_;
            else if (!hasTime)
                last = first + combinedDateEnd_;
        }
        return static_cast<size_t>(renderSteps<true>(out, p, first, last) - out);
    }
    const Context cx{d, parts, dayNumber(parts.year, parts.month, parts.day), firstDay(fdw_), fwy_};
    FixedOut sink{out, out + room};
    render(sink, cx);
    return sink.overflow ? room + 1 : static_cast<size_t>(sink.at - out);
}

size_t DatePattern::formatInto(Date d, char16_t* out, size_t room) const {
    int32_t day;
    if (room >= leanRoom_ && wholeDayOf(d.serial, day)) {
        Parts p;
        dayParts(day, needsWeekday_, p);
        return static_cast<size_t>(
            renderSteps<false>(out, p, steps_.data(), steps_.data() + steps_.size()) - out);
    }
    return formatOtherInto(d, out, room);
}

void DatePattern::formatInto(Date d, Text& out) const {
    if (stepped_) {
        // (Refused before out changes; a date the steps cannot show may not fit the buffer.)
        char16_t buf[64];
        const size_t n = formatInto(d, buf, std::size(buf));
        if (n <= std::size(buf)) {
            out.assign(buf, n);
            return;
        }
    }
    const DateParts parts = splitDate(d);  // refuses dates out of range
    const Context cx{d, parts, dayNumber(parts.year, parts.month, parts.day), firstDay(fdw_), fwy_};
    out.clear();
    render(out, cx);
}

Text DatePattern::format(Date d) const {
    Text out;
    formatInto(d, out);
    return out;
}

Text DatePattern::formatByTokens(Date d) const {
    const DateParts parts = splitDate(d);  // refuses dates out of range
    const Context cx{d, parts, dayNumber(parts.year, parts.month, parts.day), firstDay(fdw_), fwy_};
    Text out;
    render(out, cx);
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
