// The list view's own text sort: collation order without regard to case, stable, by the row text
// or a cell, ascending or descending; rows added or changed while it is on go to their place.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include "platform/automation/TextCollation.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"

using namespace zt;

namespace {

std::vector<Text> rowTexts(const ListView& lv) {
    std::vector<Text> out;
    for (int32_t i = 0; i < lv.rowCount(); ++i) out.push_back(lv.rowText(i));
    return out;
}

// Rows with the given texts; each row's key records its position when added ("#0", "#1", ...).
std::shared_ptr<ListView> listOf(const std::vector<Text>& texts) {
    auto lv = ListView::create();
    for (size_t i = 0; i < texts.size(); ++i)
        lv->listItems()->add(std::nullopt, u"#" + decimalText(static_cast<long long>(i)), texts[i]);
    return lv;
}

std::vector<Text> rowKeys(const ListView& lv) {
    std::vector<Text> out;
    for (int32_t i = 0; i < lv.rowCount(); ++i) out.push_back(lv.rowKey(i));
    return out;
}

// The keys of the rows as the sort must leave them: the current order sorted stably by the
// collation of the row texts (column 0) or of a cell, in the direction asked for.
std::vector<Text> stablySorted(const ListView& lv, int32_t column, bool descending) {
    const auto& coll = TextCollator::instance();
    auto textOf = [&](int32_t row) {
        return column == 0 ? lv.rowText(row) : lv.cellText(row, column);
    };
    std::vector<int32_t> rows(static_cast<size_t>(lv.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
        int c = coll.compare(textOf(a), textOf(b));
        return descending ? c > 0 : c < 0;
    });
    std::vector<Text> keys;
    for (int32_t r : rows) keys.push_back(lv.rowKey(r));
    return keys;
}

// Texts whose sort keys are short, long, equal without being the same text, and share long
// beginnings, so that sorting has to look past the first bytes of the keys.
std::vector<Text> awkwardTexts() {
    const Text stems[] = {u"",
                          u"a",
                          u"A",
                          u"b",
                          u"é",
                          u"e",
                          u"E",
                          u"ё",
                          u"Ё",
                          u"10",
                          u"2",
                          u"aaaaaaaaaaaaaaaa",
                          u"AAAAAAAAAAAAAAAA",
                          u"aaaaaaaaaaaaaaaá",
                          u"Общий длинный префикс",
                          u"общий длинный префикс"};
    const Text ends[] = {u"", u"x", u"X", u"a", u" 1", u"ä"};
    std::vector<Text> out;
    for (const auto& e : ends)
        for (const auto& s : stems) out.push_back(s + e);
    // Same texts again in another order, so equal keys meet rows added far apart.
    for (size_t i = out.size(); i-- > 0;)
        if (i % 3 == 0) out.push_back(out[i]);
    return out;
}

}  // namespace

TEST(OwnSort, MatchesAStableSortByTheComparisonInEitherDirectionAndAfterReversing) {
    auto lv = listOf(awkwardTexts());
    for (bool descending : {false, true, false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        auto expected = stablySorted(*lv, 0, descending);
        lv->setSortOrder(descending ? 1 : 0);
        lv->setSorted(true);
        EXPECT_EQ(rowKeys(*lv), expected);
    }
}

// Reversing a sorted list reuses what the last sort worked out unless the rows changed since;
// each change here must show in the reversed order.
TEST(OwnSort, ReversingAfterAChangeSortsTheRowsAsTheyAreNow) {
    struct Case {
        const char* name;
        std::function<void(ListView&)> change;
        int32_t column = 0;
    };
    const Case cases[] = {
        {"row text changed",
         [](ListView& lv) { lv.listItems()->item(3)->setText(u"zzzzzzzzzz 0"); }},
        {"row added", [](ListView& lv) { lv.listItems()->add(u"aaaaaaaaaaaaaaaaz"); }},
        {"row removed", [](ListView& lv) { lv.listItems()->remove(1); }},
        {"cleared and refilled",
         [](ListView& lv) {
             lv.listItems()->clear();
             for (const char16_t* t : {u"m", u"B", u"b", u"a"}) lv.listItems()->add(t);
         }},
        {"sort column changed", [](ListView& lv) { lv.setSortKey(1); }, 1},
        {"cell of the sort column changed",
         [](ListView& lv) {
             lv.setSortKey(1);
             lv.listItems()->item(2)->listSubItems()->item(1)->setText(u"0000000000 first");
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lv = listOf(awkwardTexts());
        int32_t n = 0;
        for (const auto& t : awkwardTexts())
            lv->listItems()->item(++n)->listSubItems()->add(u"cell " + t);
        lv->setSorted(true);
        c.change(*lv);
        auto expected = stablySorted(*lv, c.column, true);
        lv->setSortOrder(1);
        EXPECT_EQ(rowKeys(*lv), expected);
        expected = stablySorted(*lv, c.column, false);
        lv->setSortOrder(0);
        EXPECT_EQ(rowKeys(*lv), expected);
    }
}

TEST(OwnSort, OrdersRowTextsByCollation) {
    struct Case {
        const char* name;
        std::vector<Text> texts;
        int32_t order;
        std::vector<Text> expected;
    };
    const Case cases[] = {
        {"digits compare as text", {u"10", u"2", u"9"}, 0, {u"10", u"2", u"9"}},
        {"digits descending", {u"10", u"2", u"9"}, 1, {u"9", u"2", u"10"}},
        {"letter case is ignored", {u"b", u"C", u"a"}, 0, {u"a", u"b", u"C"}},
        {"Cyrillic in alphabet order",
         {u"Яблоко", u"арбуз", u"Вишня", u"гриб", u"Ёль", u"ель"},
         0,
         {u"арбуз", u"Вишня", u"гриб", u"ель", u"Ёль", u"Яблоко"}},
        {"accents come after the plain letter",
         {u"été", u"zèbre", u"Eta", u"ete", u"Ábaco", u"abc"},
         0,
         {u"Ábaco", u"abc", u"Eta", u"ete", u"été", u"zèbre"}},
        {"Latin before Cyrillic", {u"Страна", u"Country"}, 0, {u"Country", u"Страна"}},
        {"empty text first", {u"b", u"", u"a"}, 0, {u"", u"a", u"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lv = listOf(c.texts);
        lv->setSortOrder(c.order);
        lv->setSorted(true);
        EXPECT_EQ(rowTexts(*lv), c.expected);
    }
}

TEST(OwnSort, IsStableForTextsThatCollateEqual) {
    auto lv = listOf({u"b", u"B", u"a", u"A", u"b"});
    lv->setSorted(true);
    EXPECT_EQ(rowKeys(*lv), (std::vector<Text>{u"#2", u"#3", u"#0", u"#1", u"#4"}));
    // Reversing keeps equal rows in the order they had.
    lv->setSortOrder(1);
    EXPECT_EQ(rowKeys(*lv), (std::vector<Text>{u"#0", u"#1", u"#4", u"#2", u"#3"}));
}

TEST(OwnSort, SortsByACellAndMissingCellsSortFirst) {
    auto lv = ListView::create();
    auto items = lv->listItems();
    const char16_t* rows[][2] = {
        {u"Canada", u"1234"}, {u"Germany", u"10"}, {u"France", nullptr}, {u"Japan", u"9"}};
    for (auto& r : rows) {
        auto row = items->add(r[0]);
        if (r[1]) row->listSubItems()->add(r[1]);
    }
    lv->setSortKey(1);
    lv->setSorted(true);
    EXPECT_EQ(rowTexts(*lv), (std::vector<Text>{u"France", u"Germany", u"Canada", u"Japan"}));
    lv->setSortKey(0);
    EXPECT_EQ(rowTexts(*lv), (std::vector<Text>{u"Canada", u"France", u"Germany", u"Japan"}));
}

TEST(OwnSort, RowsAddedWhileSortedGoStraightToTheirPlace) {
    auto lv = ListView::create();
    lv->setSorted(true);
    auto items = lv->listItems();
    for (const char16_t* t : {u"m", u"c", u"x", u"C", u"a"}) items->add(t);
    EXPECT_EQ(rowTexts(*lv), (std::vector<Text>{u"a", u"c", u"C", u"m", u"x"}));
    // An explicit position gives way to the sort.
    items->add(1, u"", u"z");
    EXPECT_EQ(lv->rowText(5), u"z");

    // Sorting by a cell: a row is filled after it was added, as a fill does, and still ends up
    // in its place.
    auto byCell = ListView::create();
    byCell->setSortKey(1);
    byCell->setSortOrder(1);
    byCell->setSorted(true);
    for (const char16_t* t : {u"2", u"10", u"9", u"3"}) {
        auto row = byCell->listItems()->add(u"row " + Text(t));
        row->listSubItems()->add(u"NET")->setText(t);
    }
    EXPECT_EQ(rowTexts(*byCell), (std::vector<Text>{u"row 9", u"row 3", u"row 2", u"row 10"}));
}

TEST(OwnSort, ChangedTextMovesTheRowAndHandlesFollowIt) {
    auto lv = listOf({u"b", u"d", u"f"});
    lv->setSorted(true);
    auto d = lv->listItems()->item(Variant(u"#1"));
    d->setText(u"a");
    EXPECT_EQ(rowTexts(*lv), (std::vector<Text>{u"a", u"b", u"f"}));
    EXPECT_EQ(d->index(), 1);
    d->setText(u"z");
    EXPECT_EQ(d->index(), 3);
    EXPECT_EQ(lv->listItems()->item(3)->key(), u"#1");

    // Switched off, the rows stay where they are and new ones are appended.
    lv->setSorted(false);
    lv->listItems()->add(u"a");
    EXPECT_EQ(rowTexts(*lv), (std::vector<Text>{u"b", u"f", u"z", u"a"}));
    d->setText(u"c");
    EXPECT_EQ(d->index(), 3);
}

TEST(OwnSort, RefusesSortSettingsOutOfRange) {
    auto lv = listOf({u"b", u"a"});
    EXPECT_THROW(lv->setSortOrder(2), AutomationError);
    EXPECT_THROW(lv->setSortKey(-1), AutomationError);
    EXPECT_EQ(lv->sortOrder(), 0);
    EXPECT_EQ(lv->sortKey(), 0);
    EXPECT_EQ(rowTexts(*lv), (std::vector<Text>{u"b", u"a"}));
}

TEST(OwnSort, SortKeysOrderAsTheComparison) {
    const auto& c = TextCollator::instance();
    const Text texts[] = {u"10", u"2", u"Страна", u"страна", u"été", u"ete", u""};
    for (const auto& a : texts)
        for (const auto& b : texts) {
            SCOPED_TRACE(toUtf8(a) + " / " + toUtf8(b));
            int byKey = c.sortKey(a) < c.sortKey(b) ? -1 : (c.sortKey(b) < c.sortKey(a) ? 1 : 0);
            EXPECT_EQ(byKey, c.compare(a, b));
        }
}
