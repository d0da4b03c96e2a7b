// Sort: keys, directions, stability, nulls, dates and texts in collation order, and refusals.

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "RecordsetTestSupport.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/TextCollation.h"
#include "platform/recordset/Recordset.h"

namespace zt {
namespace {

using testing::errorOf;
using testing::readColumn;
using testing::utf8;

// Records (id, n, name, when): ids in the order added; n and names with ties and nulls.
std::shared_ptr<Recordset> sample() {
    // Callers get the source with the fifth record current, because nothing moves it after the
    // last Update.
    auto rs = Recordset::create();
    rs->fields()->append(u"id", fieldtype::kInteger);
    rs->fields()->append(u"n", fieldtype::kInteger);
    rs->fields()->append(u"name", fieldtype::kVarWChar);
    rs->fields()->append(u"when", fieldtype::kDate);
    rs->open();
    // A null pointer stands for a null value. The dates are written as texts and converted when
    // assigned to the date field; two of them differ by one second, so a sort that dropped the
    // time would tie them.
    struct Rec {
        int32_t n;
        const char16_t* name;
        const char16_t* when;
    } recs[] = {
        {10, u"banana", u"2024-03-01"},          // 1
        {2, u"Apple", u"2023-12-31 23:59:59"},   // 2
        {9, nullptr, nullptr},                   // 3
        {2, u"cherry", u"2024-01-01"},           // 4
        {10, u"apple", u"2024-03-01 00:00:01"},  // 5
    };
    // Numbering from 1 in the order of adding lets the expected id lists be read directly as
    // record positions.
    int32_t id = 1;
    for (const auto& r : recs) {
        rs->addNew();
        rs->fields()->item(u"id")->setValue(id++);
        rs->fields()->item(u"n")->setValue(r.n);
        // The null pointer is tested first so that the field receives a null Variant and no text
        // is built from a null pointer.
        rs->fields()->item(u"name")->setValue(r.name ? Variant(r.name) : Variant::null());
        rs->fields()->item(u"when")->setValue(r.when ? Variant(r.when) : Variant::null());
        rs->update();
    }
    return rs;
}

// Makes one comma-separated text of a column, so that a whole order can be compared with a short
// literal.
Text joined(const std::vector<Text>& values) {
    Text out;
    for (const Text& v : values) out += (out.empty() ? u"" : u",") + v;
    return out;
}

struct SortRow {
    const char* name;
    // Also what sort() must return afterwards, character for character, including odd spacing and
    // case.
    const char16_t* expression;
    const char16_t* ids;
};

// Worked example for "[n] DESC, [name]": n is 10 for ids 1 and 5, 9 for id 3, and 2 for ids 2 and
// 4. Within the tens "apple" (5) comes before "banana" (1), within the twos "Apple" (2) before
// "cherry" (4), which gives 5,1,3,2,4. Under "[name] DESC" the tied ids 2 and 5 stay in that
// order: descending does not reverse ties.
const SortRow kSorts[] = {
    {"integer ascending by value, ties stable", u"[n]", u"2,4,3,1,5"},
    {"integer with ASC", u"[n] ASC", u"2,4,3,1,5"},
    {"integer descending, ties stable", u"[n] DESC", u"1,5,3,2,4"},
    {"text ascending ignores case, null first, ties stable", u"[name]", u"3,2,5,1,4"},
    {"text descending, null last", u"[name] DESC", u"4,1,2,5,3"},
    {"dates by value with their times, null first", u"[when]", u"3,2,4,1,5"},
    {"two keys", u"[n] DESC, [name]", u"5,1,3,2,4"},
    {"two keys, second descending", u"[n],[id] DESC", u"4,2,3,5,1"},
    {"names without regard to case and spaces around", u"  [N]   desc ,[NAME]  ", u"5,1,3,2,4"},
    {"a bare name", u"n DESC", u"1,5,3,2,4"},
    {"empty restores the order of adding", u"", u"1,2,3,4,5"},
};

TEST(Sort, OrdersRecordsFromTheFirstRecordOn) {
    for (const auto& row : kSorts) {
        SCOPED_TRACE(row.name);
        auto rs = sample();  // left on its last record: Sort must start reading from the first
        // Puts the records in the order 5,4,3,2,1 first. Ties in the next sort must still follow
        // the order of adding, so "[n]" has to give 2,4 and not 4,2, and the empty expression has
        // a real order to undo.
        rs->setSort(u"[id] DESC");
        rs->setSort(row.expression);
        EXPECT_EQ(rs->sort(), row.expression);
        EXPECT_FALSE(rs->bof());
        // Reads without a MoveFirst before it, so the list is complete only if setting Sort made
        // the first record current.
        EXPECT_EQ(joined(readColumn(*rs, Variant(u"id"))), row.ids);
        rs->moveFirst();
        EXPECT_EQ(joined(readColumn(*rs, Variant(u"id"))), row.ids);
    }
}

TEST(Sort, BadExpressionsFailAndKeepTheOrder) {
    // The row with a good key before an unknown one shows that a valid beginning of an expression
    // is not applied on its own.
    struct Row {
        const char* name;
        const char16_t* expression;
        int32_t number;
    } rows[] = {
        {"unknown field", u"[nope]", err::kProviderError},
        {"unknown field after a good one", u"[n], [nope] DESC", err::kProviderError},
        {"unclosed bracket", u"[n", err::kProviderError},
        {"bad direction", u"[n] UP", err::kProviderError},
        {"empty key", u"[n],,[id]", err::kProviderError},
        {"empty brackets", u"[]", err::kProviderError},
        {"missing comma", u"[n] [id]", err::kProviderError},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto rs = sample();
        rs->setSort(u"[n] DESC");
        // "[n] DESC" orders the ids 1,5,3,2,4, so this step makes id 5 current. It is neither the
        // first nor the last record, so a position reset by the refused Sort would show.
        rs->moveNext();
        AutomationError e = errorOf([&] { rs->setSort(row.expression); });
        EXPECT_EQ(e.number(), row.number);
        EXPECT_EQ(rs->sort(), u"[n] DESC");
        EXPECT_EQ(rs->fields()->item(u"id")->value(), Variant(int32_t{5}));  // position kept
    }
}

TEST(Sort, TextsFollowTheCollationWithCyrillicAndAccents) {
    auto rs = Recordset::create();
    // Append returns the field, which is kept and assigned for each new record; it refers to
    // whichever record is current.
    auto name = rs->fields()->append(u"name", fieldtype::kBSTR);
    rs->open();
    // Added out of order; the collation order is the expected list below.
    for (const char16_t* t : {u"ёж", u"Zebra", u"été", u"Борис", u"ete", u"анна", u"Émile", u"Ете",
                              u"Ёлка", u"zèbre", u"Ярослав", u"ЕЛЬ", u"f"}) {
        rs->addNew();
        name->setValue(t);
    }
    // No Update was called: each AddNew stored the record before it, and setting Sort has to store
    // the last one, "f", for it to appear in the result.
    rs->setSort(u"[name]");
    // Accents and Ё count only after the letters (émile < ete < été; ёж < ёлка < ель); case not
    // at all; Latin before Cyrillic.
    const std::vector<Text> expected = {u"Émile", u"ete",  u"été",    u"f",  u"Zebra",
                                        u"zèbre", u"анна", u"Борис",  u"ёж", u"Ёлка",
                                        u"ЕЛЬ",   u"Ете",  u"Ярослав"};
    std::vector<Text> got = readColumn(*rs, Variant(u"name"));
    EXPECT_EQ(got, expected);
    // The collation the list view uses gives the same order.
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LE(compareText(expected[i - 1], expected[i]), 0) << utf8(expected[i]);
}

TEST(Sort, CollationIgnoresCaseButNotAccents) {
    EXPECT_EQ(compareText(u"abc", u"ABC"), 0);
    EXPECT_LT(compareText(u"e", u"é"), 0);
    // With the line above this places é between e and f, so an accent is a difference within a
    // letter and does not move it behind z, as comparing character codes would.
    EXPECT_LT(compareText(u"é", u"f"), 0);
    EXPECT_EQ(compareText(u"e\u0301", u"\u00e9"), 0);  // decomposed and composed accents
    // Keys are compared with plain <, and case must be removed in them: by character code "B"
    // comes before "a".
    EXPECT_LT(sortKey(u"apple"), sortKey(u"Banana"));
    EXPECT_EQ(sortKey(u"ÉTÉ"), sortKey(u"été"));
}

TEST(Sort, RecordsAddedAfterSortFollowUntilSortIsSetAgain) {
    auto rs = sample();
    rs->setSort(u"[n]");
    // The new record gets n = 1, the smallest value, so it would come first if adding a record
    // sorted again. Moving to the first record stores it without an Update.
    rs->addNew();
    rs->fields()->item(u"id")->setValue(int32_t{6});
    rs->fields()->item(u"n")->setValue(int32_t{1});
    rs->moveFirst();
    EXPECT_EQ(joined(readColumn(*rs, Variant(u"id"))), u"2,4,3,1,5,6");
    // Setting the very same expression must sort anew, so it cannot be skipped as unchanged. The
    // read before left the source at EOF, and this also brings it back to the first record, now id
    // 6.
    rs->setSort(u"[n]");
    EXPECT_EQ(joined(readColumn(*rs, Variant(u"id"))), u"6,2,4,3,1,5");
}

TEST(Sort, SortOnAnEmptySourceLeavesItAtBothEnds) {
    auto rs = Recordset::create();
    rs->fields()->append(u"n", fieldtype::kInteger);
    rs->open();
    // Must not raise, although there is no first record to go to.
    rs->setSort(u"[n] DESC");
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
}

TEST(Sort, ForwardOnlySourcesRefuseSortAndMoveFirst) {
    auto rs = Recordset::create();
    rs->fields()->append(u"n", fieldtype::kInteger);
    rs->open(Variant(), Variant(), cursortype::kForwardOnly);
    rs->addNew();
    rs->fields()->item(0)->setValue(int32_t{1});
    rs->update();
    AutomationError sortError = errorOf([&] { rs->setSort(u"[n]"); });
    EXPECT_EQ(sortError.number(), err::kInvalidCall);
    // The number is shared with other refused calls, so the description is checked for the actual
    // reason.
    EXPECT_NE(sortError.description().find(u"forward-only"), Text::npos);
    EXPECT_EQ(errorOf([&] { rs->moveFirst(); }).number(), err::kInvalidCall);
    EXPECT_EQ(rs->sort(), u"");
    // After both refusals the first record is still current and readable.
    EXPECT_EQ(rs->fields()->item(0)->value(), Variant(int32_t{1}));
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// Random texts with long shared beginnings, accents, case and nulls, and small numbers with many
// ties: the record source's order must be the one a plain stable sort with compareText gives.
TEST(Sort, AgreesWithAStableReferenceSortOnRandomData) {
    // The long piece makes many texts differ only late, beyond a short common prefix. "e" and "E"
    // compare equal while "é" does not, which yields both ties and near ties.
    const char16_t* pieces[] = {
        u"common beginning of a long text ", u"e", u"é", u"E", u"ё", u"Ж", u"z", u"1"};
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto rs = Recordset::create();
    auto text = rs->fields()->append(u"t", fieldtype::kVarWChar);
    auto number = rs->fields()->append(u"n", fieldtype::kDouble);
    auto idField = rs->fields()->append(u"id", fieldtype::kInteger);
    rs->open();
    // Optional keeps a null apart from an empty text, which the loop also produces when it picks
    // zero pieces.
    struct Rec {
        std::optional<Text> t;
        std::optional<double> n;
        int32_t id;
    };
    std::vector<Rec> recs;
    for (int32_t id = 0; id < 3000; ++id) {
        Rec r{std::nullopt, std::nullopt, id};
        if (random() % 10 != 0) {
            Text t;
            for (size_t k = random() % 6; k > 0; --k) t += pieces[random() % 8];
            r.t = t;
        }
        // Gives quarters from -2.5 to 2.5, 21 values over about 2700 records, so ties are
        // plentiful. The cast to int comes before the subtraction because the remainder is
        // unsigned: 3 - 10 would wrap to a huge number.
        if (random() % 10 != 0) r.n = static_cast<double>(static_cast<int>(random() % 21) - 10) / 4;
        rs->addNew();
        text->setValue(r.t ? Variant(*r.t) : Variant::null());
        number->setValue(r.n ? Variant(*r.n) : Variant::null());
        idField->setValue(id);
        recs.push_back(r);
    }
    // Sorts a copy of recs, which is in the order of adding, so ties that remain after both keys
    // end up by ascending id.
    auto reference = [&](bool textFirst, bool descending) {
        std::vector<Rec> sorted = recs;
        auto cmpText = [](const Rec& a, const Rec& b) {
            // Null sorts before any text: with only a set the result is 1, with only b set -1, and
            // with neither 0, which passes the decision to the second key.
            if (!a.t || !b.t) return a.t ? 1 : b.t ? -1 : 0;
            return compareText(*a.t, *b.t);
        };
        auto cmpNumber = [](const Rec& a, const Rec& b) {
            if (!a.n || !b.n) return a.n ? 1 : b.n ? -1 : 0;
            return *a.n < *b.n ? -1 : *b.n < *a.n ? 1 : 0;
        };
        // Descending flips the test on the first key and does not reverse the finished list, which
        // would also turn round the second key and the ties.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Rec& a, const Rec& b) {
            int c = textFirst ? cmpText(a, b) : cmpNumber(a, b);
            if (c != 0) return descending ? c > 0 : c < 0;
            c = textFirst ? cmpNumber(a, b) : cmpText(a, b);  // the second key, ascending
            return c < 0;
        });
        std::vector<int32_t> ids;
        for (const Rec& r : sorted) ids.push_back(r.id);
        return ids;
    };
    struct Row {
        const char16_t* expression;
        bool textFirst, descending;
    } rows[] = {{u"[t], [n]", true, false},
                {u"[t] DESC, [n]", true, true},
                {u"[n], [t]", false, false},
                {u"[n] DESC, [t]", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(utf8(row.expression));
        // The order left by the previous row is not cleared, so agreeing with the reference also
        // shows that it has no influence on ties.
        rs->setSort(row.expression);
        std::vector<int32_t> ids;
        // Starts without a MoveFirst; the row before ended at EOF, and it is setting Sort that
        // returns to the first record.
        for (; !rs->eof(); rs->moveNext()) ids.push_back(idField->value().int32());
        EXPECT_EQ(ids, reference(row.textFirst, row.descending));
    }
}

}  // namespace
}  // namespace zt
