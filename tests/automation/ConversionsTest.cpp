/*
 * Checks the conversions between variants, plain text, numbers and dates, mostly with tables that
 * pair a value with the result or error number it must give. A date is a count of days with day 0
 * at 1899-12-30, and its fraction is the time of day, counted forward from midnight on negative
 * days too. Dates are also tested by round trip, from serial to plain text and back. Sweeps across
 * the range 0100-01-01 to 9999-12-31 compare the quick readers and splitDate with other ways to
 * the same result.
 */
#include <gtest/gtest.h>

#include "support/ErrorNumber.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Calendar.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"
#include "platform/automation/ErrorCodes.h"

using namespace zt;

namespace {

using zt::test::errorOf;

}  // namespace

// A whole day gives the date alone and day 0 the time alone. 1.0 - 1e-9 is 86399.9999 seconds into
// day 0, which rounds to 86400 and so becomes day 1, 1899-12-31. For -1.5 the day is -1 and the
// time is 0.5 without its sign, hence noon on 1899-12-29.
TEST(PlainText, OfValuesOfEveryKind) {
    struct Row {
        const char* name;
        Variant value;
        Text expected;
    };
    // The sum 0.1 + 0.2 is held as 0.30000000000000004, which 15 significant digits show as 0.3. A
    // negative zero loses its sign.
    const Row rows[] = {
        {"fraction", 1.5, u"1.5"},
        {"sum shown with 15 digits", 0.1 + 0.2, u"0.3"},
        {"large double", 1e16, u"1E+16"},
        {"negative zero", -0.0, u"0"},
        {"int32", int32_t{-42}, u"-42"},
        {"int16", int16_t{7}, u"7"},
        {"true", true, u"True"},
        {"false", false, u"False"},
        {"empty", Variant(), u""},
        {"text stays", Variant(u" x "), u" x "},
        {"date 2.0", Date{2.0}, u"1900-01-01"},
        {"date with a time", makeDate(2024, 3, 5, 14, 7, 9), u"2024-03-05 14:07:09"},
        {"bare time", Date{0.75}, u"18:00:00"},
        {"midnight of day 0", Date{0.0}, u"00:00:00"},
        {"negative serial with time", Date{-1.5}, u"1899-12-29 12:00:00"},
        {"time that rounds to the next day", Date{1.0 - 1e-9}, u"1899-12-31"},
        {"early year padded", makeDate(100, 1, 1), u"0100-01-01"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plainText(row.value), row.expected);
    }
}

TEST(PlainText, NullAndObjectHaveNone) {
    EXPECT_EQ(errorOf([] { plainText(Variant::null()); }), err::kInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { plainText(Variant::nothing()); }), err::kTypeMismatch);
}

// The kind matters as well as the content: an empty variant reads as a number while an empty text
// does not, and a date is refused although it holds a number. Spaces may stand around the digits
// but not between them, and an exponent needs a digit.
TEST(ReadsAsNumber, TextsAndKinds) {
    struct Row {
        const char* name;
        Variant value;
        bool expected;
    };
    const Row rows[] = {
        {"spaces around", Variant(u" 12 "), true},
        {"negative fraction", Variant(u"-3.5"), true},
        {"exponent", Variant(u"1e3"), true},
        {"plain text of a large double", Variant(u"1E+16"), true},
        {"leading point", Variant(u".5"), true},
        {"empty text", Variant(u""), false},
        {"trailing letter", Variant(u"12a"), false},
        {"letters", Variant(u"abc"), false},
        {"sign only", Variant(u"-"), false},
        {"point only", Variant(u"."), false},
        {"exponent without digits", Variant(u"1e"), false},
        {"inner space", Variant(u"1 2"), false},
        {"boolean", true, true},
        {"empty value", Variant(), true},
        {"null", Variant::null(), false},
        {"date", Date{2.0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readsAsNumber(row.value), row.expected);
    }
    EXPECT_EQ(parseNumber(u"1e3"), 1000.0);
    EXPECT_EQ(parseNumber(u" -3.5 "), -3.5);
}

// A tie goes to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and the text 41.5 gives 42. At the
// limits 2147483647 fits and 2147483648 is an overflow. Infinity and NAN count as overflow too,
// not as a type mismatch.
TEST(WholeNumbers, RoundHalfToEvenAndRefuseWhatDoesNotFit) {
    struct Row {
        const char* name;
        Variant value;
        int32_t expected;  // when error is 0
        int32_t error;
    };
    const Row rows[] = {
        {"2.5 to even", 2.5, 2, 0},
        {"3.5 to even", 3.5, 4, 0},
        {"-2.5 to even", -2.5, -2, 0},
        {"2.6 rounds up", 2.6, 3, 0},
        {"text number", Variant(u" 41.5 "), 42, 0},
        {"true is -1", true, -1, 0},
        {"empty is 0", Variant(), 0, 0},
        {"largest", Variant(u"2147483647"), 2147483647, 0},
        {"smallest", Variant(u"-2147483648"), INT32_MIN, 0},
        {"one past the largest", Variant(u"2147483648"), 0, err::kOverflow},
        {"one below the smallest", -2147483649.0, 0, err::kOverflow},
        {"int64 too large", int64_t{1} << 40, 0, err::kOverflow},
        {"infinity", INFINITY, 0, err::kOverflow},
        {"not a number", NAN, 0, err::kOverflow},
        {"null", Variant::null(), 0, err::kInvalidUseOfNull},
        {"text that is no number", Variant(u"12a"), 0, err::kTypeMismatch},
        {"object", Variant::nothing(), 0, err::kTypeMismatch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.error == 0)
            EXPECT_EQ(toInt32(row.value), row.expected);
        else
            EXPECT_EQ(errorOf([&] { toInt32(row.value); }), row.error);
    }
    EXPECT_EQ(errorOf([] { toInt16(Variant(32768)); }), err::kOverflow);
    EXPECT_EQ(toInt16(Variant(-32768)), -32768);
    // 9.3e18 lies just above the largest 64-bit integer, about 9.22e18. It has to be refused
    // before any cast, because converting such a double to an integer is undefined in C++.
    EXPECT_EQ(errorOf([] { toInt64(9.3e18); }), err::kOverflow);
}

TEST(DateConversion, FromTextsNumbersAndDates) {
    struct Row {
        const char* name;
        Variant value;
        Date expected;
    };
    const Row rows[] = {
        {"date text", Variant(u"2024-03-05"), makeDate(2024, 3, 5)},
        {"date and time", Variant(u"2024-03-05 14:07:09"), makeDate(2024, 3, 5, 14, 7, 9)},
        {"T separator, no seconds", Variant(u"2024-03-05T14:07"), makeDate(2024, 3, 5, 14, 7, 0)},
        {"fraction of a second", Variant(u"2024-03-05T14:07:09.250"),
         makeDate(2024, 3, 5, 14, 7, 9)},
        {"bare time", Variant(u"18:00:00"), Date{0.75}},
        {"number is a day count", 2.0, Date{2.0}},
        {"date stays", Date{45356.5}, Date{45356.5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(sameInstant(toDate(row.value), row.expected));
    }
}

TEST(DateConversion, PlainTextReadsBackToTheSameInstant) {
    // A sweep over the whole range, with times, negative serials among them, in steps that are
    // no multiple of a day so that every time of day and weekday turns up.
    int checked = 0;
    for (double s = -657434.0; s <= 2958465.0; s += 997.123456789) {
        Date d{s};
        Text text = plainText(d);
        auto back = parseDate(text);
        ASSERT_TRUE(back.has_value()) << toUtf8(text);
        // The plain text holds whole seconds; the instant it names is d rounded to the second.
        DateParts p = splitDate(d);
        ASSERT_TRUE(
            sameInstant(*back, makeDate(p.year, p.month, p.day, p.hour, p.minute, p.second)))
            << toUtf8(text);
        ASSERT_EQ(plainText(*back), text);
        ++checked;
    }
    // 3615899 days in steps of about 997 give some 3600 dates. The bound guards against a changed
    // range or step that would let the loop pass with little or nothing checked.
    EXPECT_GT(checked, 3000);
    // Whole seconds at the ends of the range and around day 0.
    for (Date d :
         {Date{-657434.0}, Date{-657434.0 - 86399.0 / 86400}, Date{2958465.0 + 86399.0 / 86400},
          Date{-0.5}, Date{0.0}, Date{-1.25}, Date{1.0 / 86400}}) {
        SCOPED_TRACE(toUtf8(plainText(d)));
        EXPECT_TRUE(sameInstant(toDate(Variant(plainText(d))), d));
    }
}

// The plain text of a whole day is its date alone, the same "yyyy-mm-dd" as the date pattern
// makes, on every day of a whole calendar cycle (it repeats every 400 years) and at the ends of
// the range; day 0 is the bare time, and a date with a time keeps it.
TEST(DateConversion, PlainTextOfEveryWholeDay) {
    const DatePattern iso(u"yyyy-mm-dd");
    // The second span is a little longer than one 400-year cycle, so it meets leap centuries such
    // as 1600 and common ones such as 1700. The others take 400 days at each end of the range and
    // on either side of day 0.
    const std::pair<double, double> spans[] = {
        {-657434.0, -657034.0},
        {makeDate(1599, 12, 1).serial, makeDate(2000, 3, 31).serial},
        {2958065.0, 2958465.0},
        {-400.0, 400.0}};
    for (const auto& [from, to] : spans) {
        for (double s = from; s <= to; ++s) {
            if (s == 0) continue;
            const Text text = plainText(Date{s});
            // The plain comparison comes first so that texts are converted to UTF-8 just for a day
            // that differs; the spans hold more than 146,000 days.
            if (text != iso.formatByTokens(Date{s})) {
                ASSERT_EQ(toUtf8(text), toUtf8(iso.formatByTokens(Date{s}))) << s;
            }
        }
    }
    EXPECT_EQ(plainText(Date{0.0}), u"00:00:00");
    EXPECT_EQ(plainText(Date{-0.0}), u"00:00:00");
    EXPECT_EQ(plainText(Date{-1.0}), u"1899-12-29");
    EXPECT_EQ(plainText(Date{-657434.0}), u"0100-01-01");
    EXPECT_EQ(plainText(Date{2958465.0}), u"9999-12-31");
    EXPECT_EQ(plainText(Date{45356.5}), u"2024-03-05 12:00:00");
    EXPECT_EQ(errorOf([] { plainText(Date{-657435.0}); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { plainText(Date{2958466.0}); }), err::kOverflow);
}

// The calendar parts of an instant, computed the plain way (the day towards zero, the time of
// day rounded half up with llround and carried into the next day, the 64-bit civil date), are the
// parts splitDate gives: on whole days, on times that round up or down at half a second, on
// either side of day 0 and at the ends of the range.
TEST(DateConversion, SplitDateGivesTheCalendarPartsOfTheInstant) {
    // A plain way to the parts that does without splitDate. For -1.9999999 the day is -1, the time
    // 0.9999999 * 86400 rounds to 86400 seconds, and the carry gives day 0 at midnight: on
    // negative serials too it goes to the later day.
    auto expected = [](double s) {
        DateParts p;
        const double whole = std::trunc(s);
        long long secs = std::llround(std::fabs(s - whole) * 86400.0);
        long long day = static_cast<long long>(whole);
        if (secs >= 86400) {
            secs -= 86400;
            day += 1;
        }
        calendar::civilFromDays(day + calendar::kDateDay0, p.year, p.month, p.day);
        p.hour = static_cast<int>(secs / 3600);
        p.minute = static_cast<int>(secs / 60 % 60);
        p.second = static_cast<int>(secs % 60);
        p.dayOfWeek = calendar::weekday(day + calendar::kDateDay0) + 1;
        return p;
    };
    std::vector<double> serials;
    for (double s = -657434.0; s <= 2958465.0; s += 97.3312)
        for (double t : {0.0, 0.25, 0.999994, 0.9999999}) serials.push_back(s + t);
    for (const double day : {-657434.0, -1.0, 0.0, 1.0, 45356.0, 2958465.0}) {
        for (int k = 0; k < 86400; k += 997) {
            // Just below, at and above half a second past each second.
            const double half = (k + 0.5) / 86400.0;
            // The neighbouring doubles try the rounding right at its edge on day 0. On a large day
            // the sum has fewer digits left for the time, so the three may become the same serial.
            for (double t : {std::nextafter(half, 0.0), half, std::nextafter(half, 1.0)}) {
                if (day + t <= 2958465.0 + 86399.0 / 86400.0) serials.push_back(day + t);
                // Mirrors the serial below zero with its time still counted away from zero. Those
                // made from day 2958465 fall before the range and are skipped in the loop below.
                if (day > -657434.0) serials.push_back(-(std::fabs(day) + t));
            }
        }
    }
    for (const double s : serials) {
        DateParts got;
        if (errorOf([&] { got = splitDate(Date{s}); }) != 0) continue;  // out of the range
        const DateParts want = expected(s);
        ASSERT_EQ(std::vector<int>({got.year, got.month, got.day, got.hour, got.minute, got.second,
                                    got.dayOfWeek}),
                  std::vector<int>({want.year, want.month, want.day, want.hour, want.minute,
                                    want.second, want.dayOfWeek}))
            << s;
    }
}

TEST(CanonicalReaders, ReadWhatTheConversionsReadOrDecline) {
    // Texts the quick readers take (and must read exactly as toInt32 / toDate) and texts they
    // must leave to the conversions.
    struct Row {
        const char16_t* text;
        bool whole, date;
    };
    // A declined text is not a wrong one: 1234567890 fits an int32 but has ten digits, and nine is
    // the longest number taken here. Nine digits cannot overflow, as 999999999 is below
    // 2147483647.
    const Row rows[] = {
        {u"0", true, false},
        {u"-0", true, false},
        {u"007", true, false},
        {u"999999999", true, false},
        {u"-999999999", true, false},
        {u"1234567890", false, false},
        {u"", false, false},
        {u"-", false, false},
        {u" 1", false, false},
        {u"+1", false, false},
        {u"1.0", false, false},
        {u"1e3", false, false},
        {u"2024-02-29", false, true},
        {u"1900-01-01", false, true},
        {u"0100-01-01", false, true},
        {u"9999-12-31 23:59:59", false, true},
        {u"2024-02-29 00:00:01", false, true},
        {u"2023-02-29", false, false},
        {u"1900-02-29", false, false},
        {u"0099-12-31", false, false},
        {u"2024-00-10", false, false},
        {u"2024-04-31", false, false},
        {u"2024-01-01 24:00:00", false, false},
        {u"2024-01-01 12:60:00", false, false},
        {u"2024-01-01T12:00:00", false, false},
        {u"2024-1-01", false, false},
        {u"12:00:00", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toUtf8(row.text));
        const auto whole = canonicalWhole(row.text);
        ASSERT_EQ(whole.has_value(), row.whole);
        if (whole) {
            EXPECT_EQ(*whole, toInt32(Variant(row.text)));
        }
        const auto date = canonicalDate(row.text);
        ASSERT_EQ(date.has_value(), row.date);
        if (date) {
            // The serials are compared exactly and not with sameInstant, because the quick reader
            // must be interchangeable with toDate.
            EXPECT_EQ(date->serial, toDate(Variant(row.text)).serial);
        }
    }
    // Every plain text of a whole date or a date with a time reads back to the same day count.
    for (double s = -657434.0; s <= 2958465.0; s += 997.123456789) {
        const Text text = plainText(Date{s});
        const auto date = canonicalDate(text);
        // Eight units are the bare time of day 0; a date alone has ten and a date with a time
        // nineteen.
        ASSERT_EQ(date.has_value(), text.size() != 8) << toUtf8(text);  // "hh:nn:ss" declined
        if (date) {
            ASSERT_EQ(date->serial, toDate(Variant(text)).serial) << toUtf8(text);
        }
    }
}

TEST(DateConversion, SameInstantIgnoresLessThanAMillisecond) {
    Date a = makeDate(2024, 3, 5, 14, 7, 9);
    EXPECT_TRUE(sameInstant(a, Date{a.serial + 1e-10}));
    EXPECT_FALSE(sameInstant(a, Date{a.serial + 1.0 / 86400}));
    // On either side of day 0 the time counts the same way.
    EXPECT_TRUE(sameInstant(Date{-0.5}, Date{0.5}));
    // The pair above names noon on day 0 twice, since the time ignores the sign. Here -1.5 is noon
    // on the day before, so the two are a whole day apart.
    EXPECT_FALSE(sameInstant(Date{-1.5}, Date{-0.5}));
}

TEST(DateConversion, OutOfRangeIsOverflowMalformedIsMismatch) {
    struct Row {
        const char* name;
        Variant value;
        int32_t error;
    };
    // A date or day count outside the years 100 to 9999 is an overflow, while a text that names no
    // date, 29 February 2023 included, is a type mismatch. Callers that act on the number depend
    // on this difference.
    const Row rows[] = {
        {"serial far too large", 1e300, err::kOverflow},
        {"serial one day past the end", 2958466.0, err::kOverflow},
        {"serial one day before the start", -657435.0, err::kOverflow},
        {"date value out of range", Date{-1e9}, err::kOverflow},
        {"not a number", NAN, err::kOverflow},
        {"year before 100", Variant(u"0099-12-31"), err::kOverflow},
        {"year after 9999", Variant(u"10000-01-01"), err::kOverflow},
        {"no such day", Variant(u"2023-02-29"), err::kTypeMismatch},
        {"month 13", Variant(u"2024-13-01"), err::kTypeMismatch},
        {"hour 24", Variant(u"24:00:00"), err::kTypeMismatch},
        {"one-digit minutes", Variant(u"12:5"), err::kTypeMismatch},
        {"trailing text", Variant(u"2024-03-05x"), err::kTypeMismatch},
        {"words", Variant(u"yesterday"), err::kTypeMismatch},
        {"empty text", Variant(u""), err::kTypeMismatch},
        {"null", Variant::null(), err::kInvalidUseOfNull},
        {"object", Variant::nothing(), err::kTypeMismatch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorOf([&] { toDate(row.value); }), row.error);
    }
    // Parts that name no day are an invalid call in makeDate, whereas the text 2023-02-29 above is
    // a type mismatch.
    EXPECT_EQ(errorOf([] { makeDate(2024, 2, 30); }), err::kInvalidCall);
    EXPECT_EQ(errorOf([] { makeDate(99, 1, 1); }), err::kOverflow);
}
