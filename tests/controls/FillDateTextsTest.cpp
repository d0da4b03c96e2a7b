// The fill's table of date texts: a date met again gives the text kept for it, kept texts stay
// where they are while the table grows, and past its bound texts are made into the caller's
// spare text, still right, while the kept ones are still found.

#include <gtest/gtest.h>

#include "controls/detail/FillDateTexts.h"

namespace zt {
namespace {

TEST(FillDateTexts, KeepsTextsUpToItsBoundAndMakesTheRestEachTime) {
    const DatePattern pattern(u"d mmm yyyy");
    FillDateTexts table(8);
    Text spare;
    auto day = [](int i) { return Date{makeDate(2000, 1, 1).serial + i}; };
    // Four dates with a plain and a formatted text each fill the table.
    std::vector<TextView> kept;
    for (int i = 0; i < 4; ++i) {
        kept.push_back(table.formatted(day(i), 3, pattern, spare));
        kept.push_back(table.plain(day(i), spare));
        EXPECT_NE(kept.back().data(), spare.data());
    }
    EXPECT_EQ(Text(kept[0]), u"1 Jan 2000");
    EXPECT_EQ(Text(kept[7]), u"2000-01-04");
    // Past the bound every text is made anew into the spare text, and is right.
    for (int i = 4; i < 40; ++i) {
        const TextView t = table.formatted(day(i), 3, pattern, spare);
        EXPECT_EQ(t.data(), spare.data());
        EXPECT_EQ(Text(t), pattern.format(day(i)));
        EXPECT_EQ(Text(table.plain(day(i), spare)), plainText(day(i)));
    }
    // The kept texts are still found, where they were, and the header position tells two
    // formats of one date apart.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.formatted(day(i), 3, pattern, spare).data(), kept[2 * i].data());
        EXPECT_EQ(table.plain(day(i), spare).data(), kept[2 * i + 1].data());
    }
    const DatePattern other(u"yyyy");
    EXPECT_EQ(Text(table.formatted(day(0), 4, other, spare)), u"2000");
}

TEST(FillDateTexts, KeptTextsStayValidAsTheTableGrows) {
    const DatePattern pattern(u"dddd, mmmm d, yyyy");
    FillDateTexts table;
    Text spare;
    const Date first = makeDate(1900, 1, 1);
    const TextView early = table.formatted(first, 1, pattern, spare);
    for (int i = 1; i < 50000; ++i) (void)table.formatted(Date{first.serial + i}, 1, pattern, spare);
    EXPECT_EQ(Text(early), u"Monday, January 1, 1900");
    EXPECT_EQ(table.formatted(first, 1, pattern, spare).data(), early.data());
}

}  // namespace
}  // namespace zt
