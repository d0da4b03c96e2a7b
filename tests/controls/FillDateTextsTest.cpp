// The fill's date texts: a plain text, and a formatted text that fits, is written into the
// caller's spare text each time; longer formatted ones come from the table, where a date met
// again gives the text kept for it, kept texts stay where they are while the table grows, and
// past its bound texts are made into the spare text, still right, while the kept ones are still
// found.

#include <gtest/gtest.h>

#include "controls/detail/FillDateTexts.h"

namespace zt {
namespace {

// A pattern whose texts are longer than a spare's room, so that they are kept in the table.
const Text kLong = u"dddd, mmmm d, yyyy \"and once more\" dddd, mmmm d, yyyy \"as a check\"";

TEST(FillDateTexts, KeepsTextsUpToItsBoundAndMakesTheRestEachTime) {
    const DatePattern pattern(kLong);
    FillDateTexts table(8);
    Text spare;
    auto day = [](int i) { return Date{makeDate(2000, 1, 1).serial + i}; };
    // Eight dates with a long formatted text fill the table; plain texts are never kept.
    std::vector<TextView> kept;
    for (int i = 0; i < 8; ++i) {
        kept.push_back(table.formatted(day(i), 3, pattern, spare));
        EXPECT_NE(kept.back().data(), spare.data());
        const TextView plain = table.plain(day(i), spare);
        EXPECT_EQ(plain.data(), spare.data());
        EXPECT_EQ(Text(plain), plainText(day(i)));
    }
    EXPECT_EQ(Text(kept[0]), pattern.format(day(0)));
    EXPECT_GT(kept[0].size(), FillDateTexts::kRoom);
    EXPECT_EQ(Text(table.plain(day(3), spare)), u"2000-01-04");
    // Past the bound every text is made anew into the spare text, and is right.
    for (int i = 8; i < 40; ++i) {
        const TextView t = table.formatted(day(i), 3, pattern, spare);
        EXPECT_EQ(t.data(), spare.data());
        EXPECT_EQ(Text(t), pattern.format(day(i)));
    }
    // The kept texts are still found, where they were, and the header position tells two
    // formats of one date apart.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(table.formatted(day(i), 3, pattern, spare).data(), kept[i].data());
    const DatePattern other(u"yyyy");
    EXPECT_EQ(Text(table.formatted(day(0), 4, other, spare)), u"2000");
}

// Whole days near the first one, days far from it, days before day 0, times of day, zero and
// negative zero, and header positions past the direct table: each gets its own text, a long
// formatted one the kept one again when met again.
TEST(FillDateTexts, EveryKindOfInstantGetsItsOwnTextAndKeepsIt) {
    const DatePattern pattern(u"d mmm yyyy hh:nn"), longer(kLong);
    FillDateTexts table;
    Text spare;
    const double first = makeDate(2000, 1, 1).serial;
    const std::vector<double> instants = {first,     first + 1,   first - 30000, first + 40000,
                                          -650000.0, first + 0.5, -600000.0,     0.0,
                                          -0.0,      -1.0,        2958000.0,     first + 0.25};
    const std::vector<int32_t> positions = {-1, 1, 2, 63, 64, 200};
    std::vector<TextView> kept;
    for (int round = 0; round < 2; ++round) {
        size_t k = 0;
        for (double serial : instants) {
            for (int32_t p : positions) {
                const Date d{serial};
                if (p < 0) {
                    // A plain text is written into the spare text, anew each time.
                    const TextView t = table.plain(d, spare);
                    EXPECT_EQ(Text(t), plainText(d)) << serial;
                    EXPECT_EQ(t.data(), spare.data());
                    continue;
                }
                // A short formatted text is written into the spare text, anew each time.
                const TextView shortText = table.formatted(d, p, pattern, spare);
                EXPECT_EQ(Text(shortText), pattern.format(d)) << serial << " " << p;
                EXPECT_EQ(shortText.data(), spare.data());
                const TextView t = table.formatted(d, p, longer, spare);
                EXPECT_EQ(Text(t), longer.format(d)) << serial << " " << p;
                if (round == 0)
                    kept.push_back(t);
                else
                    EXPECT_EQ(t.data(), kept[k].data()) << serial << " " << p;
                ++k;
            }
        }
    }
}

TEST(FillDateTexts, KeptTextsStayValidAsTheTableGrows) {
    const DatePattern pattern(kLong);
    FillDateTexts table;
    Text spare;
    const Date first = makeDate(1900, 1, 1);
    const TextView early = table.formatted(first, 1, pattern, spare);
    for (int i = 1; i < 50000; ++i)
        (void)table.formatted(Date{first.serial + i}, 1, pattern, spare);
    EXPECT_EQ(Text(early), pattern.format(first));
    EXPECT_EQ(table.formatted(first, 1, pattern, spare).data(), early.data());
}

}  // namespace
}  // namespace zt
