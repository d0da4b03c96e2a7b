/*
 * Feeds the text, number, date and collection functions input at or past their limits: megabyte
 * texts, broken surrogates, malformed UTF-8 and dates outside the calendar. Each case expects
 * either a defined result or a specific error number, which errorOf returns as a plain integer, 0
 * when nothing was raised. Cases of one kind sit in tables whose row name goes into SCOPED_TRACE,
 * so a failure tells which row it came from.
 */
#include <gtest/gtest.h>

#include "support/ErrorNumber.h"

#include <cmath>

#include <type_traits>

#include "platform/automation/Collection.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"
#include "platform/automation/ErrorCodes.h"

using namespace zt;

namespace {

using zt::test::errorOf;

// 1 << 20 is 1,048,576 characters. A lower-case letter is used so that upper-casing has to change
// every one of them.
const Text kHuge(1 << 20, u'x');

}  // namespace

// A narrow literal would become a boolean by pointer conversion; it does not compile.
static_assert(!std::is_constructible_v<Variant, const char*>);

TEST(BadInput, EmptyAndHugeTexts) {
    EXPECT_EQ(toUpper(u""), u"");
    EXPECT_EQ(toUpper(kHuge), Text(kHuge.size(), u'X'));
    EXPECT_TRUE(equalsNoCase(kHuge, toUpper(kHuge)));
    EXPECT_EQ(fromUtf8(toUtf8(kHuge)), kHuge);
    EXPECT_EQ(mid(u"", 5, 3), u"");
    EXPECT_EQ(mid(u"abc", 2, 100), u"bc");
    EXPECT_EQ(left(u"abc", 100), u"abc");
    EXPECT_EQ(right(u"abc", 100), u"abc");
    EXPECT_EQ(trim(Text(1000, u' ')), u"");

    EXPECT_FALSE(readsAsNumber(Variant(kHuge)));
    EXPECT_EQ(errorOf([] { toInt32(Variant(kHuge)); }), err::kTypeMismatch);
    EXPECT_EQ(errorOf([] { toDate(Variant(kHuge)); }), err::kTypeMismatch);
    // A year of a million digits is refused as text that is no date, a type mismatch, rather than
    // as a date out of range.
    EXPECT_EQ(errorOf([] { toDate(Variant(Text(1 << 20, u'9') + u"-01-01")); }),
              err::kTypeMismatch);
    // A number with very many digits reads as a number; it is too large for every target.
    const Text manyDigits(100000, u'9');
    EXPECT_TRUE(readsAsNumber(Variant(manyDigits)));
    EXPECT_EQ(errorOf([&] { toInt32(Variant(manyDigits)); }), err::kOverflow);
    EXPECT_EQ(errorOf([&] { toDouble(Variant(manyDigits)); }), err::kOverflow);
    // The largest double is about 1.8e308, so 1e400 overflows. Numbers too close to zero are no
    // error: 1e-400 lies below the smallest double and reads as 0.
    EXPECT_EQ(errorOf([] { toDouble(Variant(u"1e400")); }), err::kOverflow);
    EXPECT_EQ(toDouble(Variant(u"1e-400")), 0.0);
    EXPECT_EQ(toDouble(Variant(u"0." + Text(400, u'0') + u"1")), 0.0);
    EXPECT_EQ(toInt32(Variant(u"0." + Text(400, u'0') + u"1")), 0);

    auto c = Collection::create();
    c->add(Variant(1), kHuge);
    c->add(Variant(2), Text());
    // Keys are found without regard to case even at this length, and the empty text is a key like
    // any other.
    EXPECT_EQ(c->item(Variant(toUpper(kHuge))), Variant(1));
    EXPECT_EQ(c->item(Variant(u"")), Variant(2));

    EXPECT_EQ(formatDate(Date{2.0}, kHuge).size(), kHuge.size());  // every x kept
    EXPECT_EQ(formatDate(Date{2.0}, Text(100000, u'd')).size() > 0, true);
}

// Case mapping leaves an unpaired surrogate as it is and still maps its neighbours. Only the
// conversion to UTF-8 replaces it, with EF BF BD, the encoding of U+FFFD.
TEST(BadInput, LoneSurrogatesStayPutOrBecomeReplacementCharacters) {
    struct Row {
        const char* name;
        Text text;
        Text upper;
        std::string utf8;
    };
    const Row rows[] = {
        {"lone lead", Text{0xD800, u'a'}, Text{0xD800, u'A'},
         "\xEF\xBF\xBD"
         "A"},
        {"lone trail", Text{u'b', 0xDC00}, Text{u'B', 0xDC00}, "B\xEF\xBF\xBD"},
        {"reversed pair", Text{0xDC00, 0xD800}, Text{0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"lead at the end", Text{u'z', 0xDBFF}, Text{u'Z', 0xDBFF}, "Z\xEF\xBF\xBD"},
        // U+10428 DESERET SMALL LETTER LONG I upper-cases to U+10400 by simple mapping.
        {"valid pair", Text{0xD801, 0xDC28}, Text{0xD801, 0xDC00}, "\xF0\x90\x90\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toUpper(row.text), row.upper);
        EXPECT_EQ(toUtf8(toUpper(row.text)), row.utf8);
        EXPECT_TRUE(equalsNoCase(row.text, row.upper));
    }
    EXPECT_EQ(toLower(Text{0xD800, u'Q'}), (Text{0xD800, u'q'}));
}

// The decoder emits one U+FFFD for each byte it cannot use, not one per broken sequence: the
// cut-off E2 82 gives two, and the four bytes of a code point beyond U+10FFFF give four. Good
// bytes next to them survive.
TEST(BadInput, MalformedUtf8BecomesReplacementCharacters) {
    struct Row {
        const char* name;
        std::string bytes;
        Text text;
    };
    const Text r{0xFFFD};
    const Row rows[] = {
        {"overlong", "\xC0\x80", r + r},
        {"truncated at the end", "a\xE2\x82", u"a" + r + r},
        {"encoded surrogate", "\xED\xA0\x80", r + r + r},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"lone continuation", "\x80z", r + u"z"},
        {"invalid byte", "\xFF", r},
        {"nul kept", std::string("a\0b", 3), Text{u'a', 0, u'b'}},
        {"valid four bytes", "\xF0\x9F\x98\x80", Text{0xD83D, 0xDE00}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fromUtf8(row.bytes), row.text);
    }
}

TEST(BadInput, DatesOutOfRangeAndMalformed) {
    EXPECT_EQ(errorOf([] { plainText(Date{1e300}); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { plainText(Variant(Date{-1e300})); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { splitDate(Date{NAN}); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { formatDate(Date{INFINITY}, u"c"); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { toDate(Variant(u"2024-03-05 25:00")); }), err::kTypeMismatch);
    EXPECT_EQ(errorOf([] { toDate(Variant(Text{0xD800, u'1'})); }), err::kTypeMismatch);
    // Year 0 is well formed but out of range, so toDate reports an overflow, whereas hour 25 above
    // is a type mismatch. parseDate raises nothing and returns no date.
    EXPECT_EQ(errorOf([] { toDate(Variant(u"0000-01-01")); }), err::kOverflow);
    EXPECT_FALSE(parseDate(u"0000-01-01"));
}

// The last half second of 9999-12-31 rounds to the next day, which is out of range: no instant
// that is taken may show a year past 9999 (plainText would show it as "0000").
TEST(BadInput, TheLastHalfSecondOf9999IsOutOfRange) {
    // Day 2958465 is 9999-12-31, and 86399.5 / 86400 is the point half a second before its
    // midnight. Doubles of this size lie 2^-31 day apart, about 40 microseconds, so starting two
    // steps above the point and taking 400 steps down covers some 16 milliseconds around it.
    double s = std::nextafter(std::nextafter(2958465.0 + 86399.5 / 86400.0, 1e9), 1e9);
    int taken = 0, refused = 0;
    for (int i = 0; i < 400; ++i, s = std::nextafter(s, 0.0)) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << s);
        const int32_t error = errorOf([&] {
            // splitDate comes first: if it raises, the checks after it are skipped and errorOf
            // hands back the error number. They run only for instants that are accepted.
            const DateParts p = splitDate(Date{s});
            EXPECT_EQ(p.year, 9999);
            EXPECT_EQ(plainText(Date{s}), u"9999-12-31 23:59:59");
            EXPECT_EQ(formatDate(Date{s}, u"yyyy-mm-dd hh:nn:ss"), u"9999-12-31 23:59:59");
        });
        if (error == 0) {
            ++taken;
        } else {
            EXPECT_EQ(error, err::kOverflow);
            // What splitDate refuses the formatting functions must refuse too, even for a pattern
            // that shows only the year.
            EXPECT_EQ(errorOf([&] { plainText(Date{s}); }), err::kOverflow);
            EXPECT_EQ(errorOf([&] { formatDate(Date{s}, u"yyyy"); }), err::kOverflow);
            ++refused;
        }
    }
    // Both counts must be above zero, or the walk never crossed the boundary and proved nothing.
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}
