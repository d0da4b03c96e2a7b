/*
 * Checks how a date becomes text under a pattern, a named format or the default one, and how the
 * weeks of a year are numbered. A DatePattern holds a pattern with its first day and first week
 * settings: format returns the text, formatInto writes it into the caller's buffer and returns the
 * length it needs, and formatByTokens serves as the reference for both. Tables fix exact texts
 * first, then long sweeps over the date range check that these ways agree, refusals included.
 */
#include <gtest/gtest.h>

#include "support/ErrorNumber.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"
#include "platform/automation/ErrorCodes.h"

using namespace zt;

namespace {

// Its parts differ from one another, so a token that takes the wrong part shows up: m is 3 as the
// month but 7 as minutes.
const Date kTuesday = makeDate(2024, 3, 5, 14, 7, 9);

using zt::test::errorOf;

}  // namespace

TEST(DateFormatter, PatternTokens) {
    struct Row {
        const char* name;
        Date date;
        Text pattern;
        Text expected;
    };
    // Midnight with one-digit parts: hour 0 must show as 12 on a 12-hour clock, and a lone y gives
    // the day of the year, here 9.
    const Date morning = makeDate(2024, 1, 9, 0, 5, 3);
    // The meaning of m and mm depends on the neighbours: minutes after an hour or before seconds,
    // otherwise the month. A quoted literal in between does not break the link to the hour, and
    // mmm stays a month name. Seven d are read as six and one, the long date followed by the day,
    // which is why that text ends in 20245.
    const Row rows[] = {
        {"day month year hour minute", kTuesday, u"dd.mm.yyyy hh:nn", u"05.03.2024 14:07"},
        {"names", kTuesday, u"dddd d mmmm yyyy", u"Tuesday 5 March 2024"},
        {"abbreviations", kTuesday, u"ddd, d mmm yy", u"Tue, 5 Mar 24"},
        {"letters in upper case", kTuesday, u"DD.MM.YYYY HH:NN:SS", u"05.03.2024 14:07:09"},
        {"m after an hour is minutes", kTuesday, u"h:m", u"14:7"},
        {"mm after hh across a literal is minutes", kTuesday, u"hh\"h\"mm", u"14h07"},
        {"mm before seconds is minutes", kTuesday, u"mm:ss", u"07:09"},
        {"mm after a day is the month", kTuesday, u"dd mm", u"05 03"},
        {"mmm after an hour stays the month", kTuesday, u"hh mmm", u"14 Mar"},
        {"no leading zeros", morning, u"d/m/y h:n:s", u"9/1/9 0:5:3"},
        {"quarter and day of year", kTuesday, u"q y", u"1 65"},
        {"weekday, Sunday first", kTuesday, u"w", u"3"},
        {"12-hour clock AM/PM", kTuesday, u"h:nn AM/PM", u"2:07 PM"},
        {"12-hour clock am/pm", morning, u"hh:nn am/pm", u"12:05 am"},
        {"A/P keeps its spelling", kTuesday, u"hA/P", u"2P"},
        {"a/p in the morning", morning, u"h a/p", u"12 a"},
        {"AMPM", morning, u"h AMPM", u"12 AM"},
        {"quoted literal", kTuesday, u"\"Day \"d\" of \"mmmm", u"Day 5 of March"},
        {"backslash literal", kTuesday, u"\\d\\a\\y d", u"day 5"},
        {"unknown letters kept", kTuesday, u"x d e", u"x 5 e"},
        {"lone t and a kept", kTuesday, u"t a", u"t a"},
        {"unterminated quote runs to the end", kTuesday, u"d \"mm", u"5 mm"},
        {"separators", kTuesday, u"yyyy/mm/dd", u"2024/03/05"},
        {"ddddd and ttttt", kTuesday, u"ddddd ttttt", u"2024-03-05 14:07:09"},
        {"dddddd", kTuesday, u"dddddd", u"Tuesday, March 5, 2024"},
        {"c with date and time", kTuesday, u"c", u"2024-03-05 14:07:09"},
        {"c with a date only", makeDate(2024, 3, 5), u"c", u"2024-03-05"},
        {"c with a bare time", Date{0.75}, u"c", u"18:00:00"},
        {"longer runs split", kTuesday, u"ddddddd", u"Tuesday, March 5, 20245"},
        {"empty pattern is General Date", kTuesday, u"", u"2024-03-05 14:07:09"},
        {"year 100 padded", makeDate(100, 1, 1), u"yyyy yy", u"0100 00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatDate(row.date, row.pattern), row.expected);
    }
}

TEST(DateFormatter, NamedFormats) {
    struct Row {
        const char* name;
        Text expected;
    };
    const Row rows[] = {
        {"General Date", u"2024-03-05 14:07:09"},
        {"long date", u"Tuesday, March 5, 2024"},
        {"Medium Date", u"05-Mar-24"},
        {"SHORT DATE", u"2024-03-05"},
        {"Long Time", u"14:07:09"},
        {"Medium Time", u"02:07 PM"},
        {"Short Time", u"14:07"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatDate(kTuesday, fromUtf8(row.name)), row.expected);
    }
    // A name inside a longer pattern is no named format: its letters are tokens or literals.
    EXPECT_EQ(formatDate(kTuesday, u"Short Date!"), u"914ort 5ate!");
}

TEST(DateFormatter, WeekOfYearAtTheTurnOfAYear) {
    // 2022-01-01 is a Saturday, 2021-12-31 a Friday; 2024-12-29 a Sunday, 2025-01-01 a Wednesday.
    struct Row {
        const char* name;
        Date date;
        FirstDayOfWeek fdw;
        FirstWeekOfYear fwy;
        int week;
    };
    using D = FirstDayOfWeek;
    using W = FirstWeekOfYear;
    // Counted from 1 January, 2000 needs 54 weeks: Saturday 1 January stands alone, 52 full weeks
    // follow, and Sunday 31 December opens the last. Under the four-day rule 1 and 2 January 2022
    // are just two days of their week, so they stay in week 52 of 2021, while the week of 30
    // December 2024 has five days in January and is week 1 of 2025.
    const Row rows[] = {
        {"1 January is always week 1", makeDate(2022, 1, 1), D::Sunday, W::Jan1, 1},
        {"the next Sunday starts week 2", makeDate(2022, 1, 2), D::Sunday, W::Jan1, 2},
        {"31 December of a year starting Friday", makeDate(2021, 12, 31), D::Sunday, W::Jan1, 53},
        {"54 weeks: leap year starting Saturday", makeDate(2000, 12, 31), D::Sunday, W::Jan1, 54},
        {"system settings are Sunday and 1 January", makeDate(2022, 1, 2), D::System, W::System, 2},
        {"Monday first", makeDate(2022, 1, 2), D::Monday, W::Jan1, 1},
        {"Monday first, next day", makeDate(2022, 1, 3), D::Monday, W::Jan1, 2},
        {"four days: 1 January in the last week of 2021", makeDate(2022, 1, 1), D::Monday,
         W::FirstFourDays, 52},
        {"four days: week 1 starts on Monday 3 January", makeDate(2022, 1, 3), D::Monday,
         W::FirstFourDays, 1},
        {"four days: 30 December 2024 is week 1 of 2025", makeDate(2024, 12, 30), D::Monday,
         W::FirstFourDays, 1},
        {"four days: 29 December 2024 still week 52", makeDate(2024, 12, 29), D::Monday,
         W::FirstFourDays, 52},
        {"full week: 1 January 2025 in the last week of 2024", makeDate(2025, 1, 1), D::Sunday,
         W::FirstFullWeek, 52},
        {"full week: Sunday 5 January 2025 starts week 1", makeDate(2025, 1, 5), D::Sunday,
         W::FirstFullWeek, 1},
        {"first year of the range", makeDate(100, 1, 1), D::Monday, W::FirstFullWeek, 52},
        {"last day of the range", makeDate(9999, 12, 31), D::Monday, W::FirstFourDays, 52},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The last two rows make the calculation look past the range of dates: 0100-01-01 is a
        // Friday and belongs to the last week of year 99, and 9999-12-31 has to be weighed against
        // week 1 of year 10000. It must not fail because those years cannot be dates themselves.
        EXPECT_EQ(weekOfYear(row.date, row.fdw, row.fwy), row.week);
        EXPECT_EQ(formatDate(row.date, u"ww", row.fdw, row.fwy), decimalText(row.week));
    }
    // With Monday first, Monday 4 March is day 1 and Sunday 3 March day 7; with Sunday first they
    // would be 2 and 1.
    EXPECT_EQ(formatDate(makeDate(2024, 3, 4), u"w", FirstDayOfWeek::Monday), u"1");
    EXPECT_EQ(formatDate(makeDate(2024, 3, 3), u"w", FirstDayOfWeek::Monday), u"7");
}

TEST(DateFormatter, RefusesWhatIsNoDateInRange) {
    EXPECT_EQ(errorOf([] { formatDate(Date{1e12}, u"dd"); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { formatDate(Date{NAN}, u"dd"); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { formatDateValue(Variant::null(), u"dd"); }), err::kInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { formatDateValue(Variant(u"soon"), u"dd"); }), err::kTypeMismatch);
    EXPECT_EQ(formatDateValue(Variant(u"2024-03-05 14:07:09"), u"dd.mm.yyyy hh:nn"),
              u"05.03.2024 14:07");
    // Dates on either side of day 0 and at the ends of the range format without fault.
    EXPECT_EQ(formatDate(Date{-1.5}, u"yyyy-mm-dd hh:nn dddd"), u"1899-12-29 12:00 Friday");
    EXPECT_EQ(formatDate(Date{2958465.999988}, u"c"), u"9999-12-31 23:59:59");
}

// The text written into a fixed buffer is the text format makes, for every kind of token and
// instants across the range; one that does not fit says so; what format refuses it refuses.
TEST(DateFormatter, TheBufferFormIsTheTextFormMakes) {
    const Text patterns[] = {u"d mmm yyyy",
                             u"dddd, mmmm d, yyyy",
                             u"dd/mm/yy \"at\" hh:nn:ss AM/PM",
                             u"c",
                             u"ddddd ttttt",
                             u"q w ww y h:n:s a/p",
                             u"long date",
                             u""};
    const double first = makeDate(100, 1, 1).serial, last = makeDate(9999, 12, 31).serial;
    // Text(buf, n) below reads n units whatever was written, so the buffer must hold the longest
    // text these patterns make. A longer pattern needs a larger buffer.
    char16_t buf[64];
    for (const Text& text : patterns) {
        const DatePattern pattern(text);
        SCOPED_TRACE(toUtf8(text));
        for (double s = first; s <= last; s += 997.37) {
            // Whole days, day 0 and instants with a time are all tried, because c and the empty
            // pattern change their form with them: date, time or both.
            for (const double serial : {s, std::floor(s), -0.25, 0.0, 0.5}) {
                const Date d{serial};
                const Text expected = pattern.format(d);
                const size_t n = pattern.formatInto(d, buf, std::size(buf));
                ASSERT_EQ(Text(buf, n), expected) << serial;
                // For an empty text, size() - 1 would wrap round to a huge size_t. With one unit
                // too few, the return value is still the full length needed, so a caller finds out
                // by comparing it with the room it gave.
                if (!expected.empty()) {
                    EXPECT_EQ(pattern.formatInto(d, buf, expected.size() - 1), expected.size());
                }
            }
        }
    }
    // The date has to be checked before the buffer matters: with no room and a null pointer the
    // answer is still the overflow, not a length.
    EXPECT_EQ(errorOf([] { DatePattern(u"dd").formatInto(Date{1e12}, nullptr, 0); }),
              err::kOverflow);
}

// Patterns of date parts are written by a faster road than token by token; both make the same
// texts for every kind of token, first day and first week, across the whole range, at the turns of
// months and years, on negative serials, with times and rounding, and both refuse the same dates.
// The buffer form says when a text does not fit, as before.
TEST(DateFormatter, TheFasterRoadMakesTheTextOfTheTokens) {
    using D = FirstDayOfWeek;
    using W = FirstWeekOfYear;
    struct Row {
        Text pattern;
        D fdw = D::Sunday;
        W fwy = W::Jan1;
    };
    const Text longLiteral(300, u'x');
    const Row rows[] = {
        {u"d mmm yyyy"},
        {u"d dd ddd dddd"},
        {u"ddddd|dddddd|ddddddd"},
        {u"w ww", D::Monday, W::FirstFourDays},
        {u"w ww", D::Saturday, W::FirstFullWeek},
        {u"W WW", D::System, W::System},
        {u"m mm mmm mmmm mmmmm"},
        {u"q y yy yyyy yyy"},
        {u"h hh n nn s ss"},
        {u"h:m m:s hh\"h\"mm"},
        {u"ttttt tttt"},
        {u"h:nn AM/PM ttttt"},
        {u"hh am/pm A/P a/p"},
        {u"hh AMPM"},
        {u"dd/mm/yy \"at\" hh:nn:ss"},
        {u"\\d\\a\\y d e x é"},
        {u"d \"" + longLiteral + u"\" yyyy"},
        {u"long date"},
        {u"Medium Date"},
        {u"medium time"},
        {u"c"},
        {u""},
    };
    const double first = makeDate(100, 1, 1).serial, last = makeDate(9999, 12, 31).serial;
    std::vector<double> serials;
    for (const int year : {100, 101, 1600, 1899, 1900, 1970, 2000, 2023, 2024, 2100, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            const double start = makeDate(year, month, 1).serial;
            // Takes the last day of the month before, the 1st, the 28th and the day after it. In
            // February that is the 29th in 2024 but 1 March in 2023, 1900 and 2100. The day before
            // 0100-01-01 is out of range and is left out.
            for (double s : {start - 1, start, start + 27, start + 28})
                if (s >= first && s <= last) serials.push_back(s);
        }
    }
    for (double s = first; s <= last; s += 1997.37) {
        serials.push_back(s);
        serials.push_back(std::floor(s));
        // Turning the sign and dividing by 7 keeps late dates inside the range, as -2958465 / 7 is
        // about -422638, and leaves sevenths of a day as times.
        serials.push_back(-std::floor(s) / 7);
    }
    // Day 0 and its neighbours, times that round into the next day (on either side of day 0),
    // the ends of the range and what lies past them.
    const double edges[] = {0.0,
                            -0.0,
                            0.5,
                            -0.25,
                            -1.0,
                            -1.5,
                            1.0,
                            2.0,
                            0.999994,
                            0.9999999,
                            -0.9999999,
                            -1.9999999,
                            1.9999999,
                            45357.5,
                            45357.999988,
                            -657434.5,
                            -657434.9999999,
                            2958465.999988,
                            2958465.9999999,
                            -657435.0,
                            2958466.0,
                            1e12,
                            -1e12,
                            NAN,
                            INFINITY};
    serials.insert(serials.end(), std::begin(edges), std::end(edges));
    // The last instant the range takes rounds to the second after 9999-12-31 23:59:59.
    serials.push_back(2958465.0 + 86399.0 / 86400.0 + 0.5 / 86400.0);

    char16_t buf[512];
    for (const Row& row : rows) {
        const DatePattern pattern(row.pattern, row.fdw, row.fwy);
        SCOPED_TRACE(toUtf8(row.pattern.substr(0, 40)));
        for (size_t k = 0; k < serials.size(); ++k) {
            const double serial = serials[k];
            const Date d{serial};
            Text expected;
            // The reference runs first. A non-zero number means it refused the date and left no
            // text to compare, so the other two must refuse with that same number.
            if (const int32_t refused = errorOf([&] { expected = pattern.formatByTokens(d); })) {
                EXPECT_EQ(errorOf([&] { pattern.format(d); }), refused) << serial;
                EXPECT_EQ(errorOf([&] { pattern.formatInto(d, buf, std::size(buf)); }), refused);
                continue;
            }
            ASSERT_EQ(pattern.format(d), expected) << serial;
            size_t n = pattern.formatInto(d, buf, std::size(buf));
            ASSERT_EQ(Text(buf, n), expected) << serial;
            // Just room enough and more: nothing is written past the room given (on every
            // fourth date).
            for (size_t room = expected.size();
                 k % 4 == 0 && room <= expected.size() + 24 && room + 8 <= std::size(buf); ++room) {
                // The marks cover the room and eight units beyond it, so a write just past the
                // room changes one of them. std::min below keeps a wrong length from reading
                // beyond the room.
                std::fill(buf, buf + room + 8, u'#');
                n = pattern.formatInto(d, buf, room);
                ASSERT_EQ(Text(buf, std::min(n, room)), expected) << serial << " in " << room;
                ASSERT_EQ(Text(buf + room, 8), Text(8, u'#')) << serial << " in " << room;
            }
            // One unit too little.
            if (!expected.empty()) {
                EXPECT_EQ(pattern.formatInto(d, buf, expected.size() - 1), expected.size());
            }
        }
    }
    // Every day of a whole cycle of the calendar (it repeats every 400 years) and of the first
    // and last years of the range, in a pattern of each part a day has.
    const DatePattern everyPart(u"yyyy-mm-dd ddd y w ww", D::Monday, W::FirstFourDays);
    const std::pair<double, double> spans[] = {
        {first, first + 400},
        {makeDate(1599, 12, 1).serial, makeDate(2000, 3, 31).serial},
        {last - 400, last}};
    for (const auto& [from, to] : spans) {
        for (double s = from; s <= to; ++s) {
            const size_t n = everyPart.formatInto(Date{s}, buf, std::size(buf));
            const Text expected = everyPart.formatByTokens(Date{s});
            // A plain comparison comes first and ASSERT_EQ runs just to report a difference, which
            // keeps the loop over some 147,000 days cheap.
            if (TextView(buf, n) != expected) {
                ASSERT_EQ(Text(buf, n), expected) << s;
            }
        }
    }
}
