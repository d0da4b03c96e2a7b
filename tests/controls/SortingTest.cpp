// Sorting and order arrows: column clicks and SortOnColumn, text columns by the list view's own
// sort and integer and date columns by value through a snapshot and a refill, picture and text
// arrows, the remembered order applied again on every fill, and its recovery when it no longer
// fits the new record source.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListViewInput.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

using I = int32_t;
using Texts = std::vector<std::string>;
const char* kUp = "[/\\] ";
const char* kDown = "[\\/] ";

std::vector<Text> pictureKeys() {
    std::vector<Text> keys;
    for (int i = 1; i <= 8; ++i) keys.push_back(u"_" + decimalText(i));
    return keys;
}

std::vector<std::string> icons(const ListView& lv) {
    std::vector<std::string> out;
    auto h = lv.columnHeaders();
    for (int32_t i = 1; i <= h->count(); ++i) out.push_back(u8(h->item(i)->icon()));
    return out;
}

// Texts of cell n (0: the row text) in list order.
Texts column(const ListView& lv, int32_t n) {
    Texts out;
    for (int32_t r = 0; r < lv.rowCount(); ++r)
        out.push_back(u8(n == 0 ? lv.rowText(r) : lv.cellText(r, n)));
    return out;
}

HostSetup keyedColumns(std::vector<std::pair<Text, Variant>> props = {}) {
    return plainSetup(
        {{u"Icon", u"fIcon", u""}, {u"Country", u"fData", u""}, {u"People", u"fPeople", u""}},
        std::move(props));
}

}  // namespace

// The record source's Sort and the list view's own sort put texts in one order, tricky ones
// included; both are stable, so texts that collate alike keep the order they came in.
TEST(Sorting, RecordSourceSortAndOwnSortOrderTextsAlike) {
    // clang-format off
    const Text texts[] = {
        u"b",
        u"a\u0301\u0323", u"A", u"a\u0323\u0301",          // combining marks in both orders
        u"\u00e1", u"a\u0301", u"\u1ea1\u0301", u"a\u0301\u0323",  // precomposed, decomposed
        u"", u"B", u"\u00e4", u"a",                          // empty, case pairs, accents
        u"\u0430\u0431", u"\u0410\u0411", u"\u0451", u"\u0435\u0308", u"\u0436",  // Cyrillic
        u"item10", u"item2", u"Item1", u"ITEM10",             // digits inside texts
        u"\u00c9t\u00e9", u"e\u0301te\u0301", u"\u00df", u"ss", u"Zz", u"zZ", u"1a", u" a"};
    // clang-format on
    std::vector<Record> records;
    auto lv = ListView::create();
    lv->columnHeaders()->add(u"T", u"f");
    int32_t id = 0;
    for (const Text& t : texts) {
        records.push_back({I(id), Variant(t)});
        lv->listItems()->add(t)->setTag(Variant(I(id)));
        ++id;
    }
    auto rs = makeSource({{u"id", 3}, {u"f", 8}}, records);
    rs->setSort(u"[f] ASC");
    std::vector<int32_t> bySource, byList;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        bySource.push_back(toInt32(rs->fields()->item(u"id")->value()));
    lv->setSorted(true);
    for (int32_t r = 0; r < lv->rowCount(); ++r) byList.push_back(toInt32(lv->itemAt(r)->tag()));
    EXPECT_EQ(byList, bySource);
    // The four spellings of "a" with an acute and a dot below are ties: they keep their order.
    const auto first = std::find(byList.begin(), byList.end(), 1);
    ASSERT_GE(byList.end() - first, 4);
    EXPECT_EQ(std::vector<int32_t>(first, first + 4), (std::vector<int32_t>{1, 3, 6, 7}));
}

TEST(Sorting, ClicksAlternateTheDirectionAndAnotherColumnStartsAscending) {
    ControlHost h(keyedColumns());
    h.bind(keyedTrialbedSource());
    struct Click {
        int32_t column;
        Texts captions;
        Texts firstColumn;
        bool ascending;
    };
    const std::vector<Click> clicks = {
        {1, {std::string(kUp) + "Icon", "Country", "People"}, {"1", "2", "3", "4"}, true},
        {1, {std::string(kDown) + "Icon", "Country", "People"}, {"4", "3", "2", "1"}, false},
        {1, {std::string(kUp) + "Icon", "Country", "People"}, {"1", "2", "3", "4"}, true},
        {2, {"Icon", std::string(kUp) + "Country", "People"}, {"1", "3", "2", "4"}, true},
        {2, {"Icon", std::string(kDown) + "Country", "People"}, {"4", "2", "3", "1"}, false},
        // Stable: equal people keep the order the list had (Japan before Canada).
        {3, {"Icon", "Country", std::string(kUp) + "People"}, {"4", "1", "2", "3"}, true},
    };
    for (size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        h.list->input().clickHeader(clicks[i].column);
        EXPECT_EQ(captions(*h.list), clicks[i].captions);
        EXPECT_EQ(column(*h.list, 0), clicks[i].firstColumn);
        auto st = h.ctl->state();
        EXPECT_EQ(st.sortAscending, clicks[i].ascending);
        EXPECT_EQ(st.sortColumnKey, h.list->columnHeaders()->item(clicks[i].column)->key());
        EXPECT_FALSE(st.resorting);
    }
}

TEST(Sorting, ClickingAColumnOfAnEmptyListOnlyRemovesTheArrows) {
    ControlHost h(keyedColumns());
    h.bind(keyedTrialbedSource());
    h.ctl->SortOnColumn(2, false);
    h.list->listItems()->clear();
    h.list->input().clickHeader(1);
    EXPECT_EQ(captions(*h.list), (Texts{"Icon", "Country", "People"}));
    auto st = h.ctl->state();
    EXPECT_EQ(st.sortColumnKey, u"fData");
    EXPECT_FALSE(st.sortAscending);
    // A click on a column whose field has no item is ignored altogether, arrows included.
    ControlHost g(plainSetup({{u"Country", u"fData", u""}, {u"X", u"nothing", u""}}));
    g.bind(keyedTrialbedSource());
    g.ctl->SortOnColumn(1, true);
    g.list->input().clickHeader(2);
    EXPECT_EQ(captions(*g.list), (Texts{std::string(kUp) + "Country", "X"}));
}

TEST(Sorting, TextArrowsKeepIconAndAlignment) {
    ControlHost h(keyedColumns());
    auto headerIcons = ImageList::create();
    headerIcons->add(smallPicture(), u"H");
    h.list->setColumnHeaderIcons(headerIcons);
    auto header = h.list->columnHeaders()->item(2);
    header->setIcon(u"H");
    header->setAlignment(kAlignCenter);
    h.bind(keyedTrialbedSource());
    for (bool ascending : {true, false, true}) {
        h.ctl->SortOnColumn(2, ascending);
        EXPECT_EQ(u8(header->text()), std::string(ascending ? kUp : kDown) + "Country");
        EXPECT_EQ(header->text().size(), 5u + 7u);
        EXPECT_EQ(header->icon(), u"H");
        EXPECT_EQ(header->alignment(), kAlignCenter);
    }
    h.ctl->SortOnColumn(1, true);
    EXPECT_EQ(header->text(), u"Country");
    EXPECT_EQ(header->icon(), u"H");
    EXPECT_EQ(header->alignment(), kAlignCenter);
}

TEST(Sorting, CaptionsThatCarryTheMarksThemselvesLoseTheirPrefix) {
    ControlHost h(plainSetup(
        {{u"X/\\YZWord", u"fIcon", u""}, {u"[\\/", u"fData", u""}, {u"a/\\", u"", u""}}));
    h.bind(keyedTrialbedSource());  // every fill clears arrows
    EXPECT_EQ(captions(*h.list), (Texts{"Word", "", ""}));
}

TEST(Sorting, SwitchingTheArrowModeLeavesArrowsAlreadyShown) {
    ControlHost h(keyedColumns());
    h.bind(keyedTrialbedSource());
    h.ctl->SortOnColumn(2, true);
    h.ctl->setUseGraphicOrderArrow(true);
    h.ctl->SortOnColumn(1, false);
    EXPECT_EQ(captions(*h.list), (Texts{"Icon", std::string(kUp) + "Country", "People"}));
    EXPECT_EQ(icons(*h.list), (Texts{"DESK", "", ""}));
    EXPECT_EQ(h.list->columnHeaderIcons(), h.ctl->imageList1());
    h.ctl->SortOnColumn(1, true);
    EXPECT_EQ(icons(*h.list), (Texts{"ASK", "", ""}));
    h.ctl->setUseGraphicOrderArrow(false);
    h.ctl->SortOnColumn(3, true);
    EXPECT_EQ(icons(*h.list), (Texts{"ASK", "", ""}));
    EXPECT_EQ(captions(*h.list), (Texts{"Icon", "Country", std::string(kUp) + "People"}));
}

TEST(Sorting, IntegersByValueAndTextsByTheListView) {
    struct Case {
        const char* name;
        int32_t type;
        Texts ascending;
        Texts descending;
    };
    const std::vector<Case> cases = {
        {"integers", 3, {"2", "9", "10"}, {"10", "9", "2"}},
        {"texts", 8, {"10", "2", "9"}, {"9", "2", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlHost h(plainSetup({{u"Name", u"fName", u""}, {u"N", u"fN", u""}}));
        auto v = [&](int n) { return c.type == 3 ? Variant(I(n)) : Variant(decimalText(n)); };
        h.bind(makeSource(
            {{u"fName", 8}, {u"fN", c.type}},
            {{Variant(u"two"), v(2)}, {Variant(u"ten"), v(10)}, {Variant(u"nine"), v(9)}}));
        h.ctl->SortOnColumn(2, true);
        EXPECT_EQ(column(*h.list, 1), c.ascending);
        EXPECT_EQ(h.list->sorted(), c.type == 8);
        h.ctl->SortOnColumn(2, false);
        EXPECT_EQ(column(*h.list, 1), c.descending);
    }
}

TEST(Sorting, APictureAndTextColumnSortsOnItsPictureField) {
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "picture arrows" : "text arrows");
        ControlHost h(trialbedSetup());
        h.ctl->setUseGraphicOrderArrow(pictures);
        h.bind(trialbedSource());
        h.list->input().clickHeader(1);
        EXPECT_EQ(column(*h.list, 0), (Texts{"Canada", "Germany", "France", "Japan"}));
        EXPECT_EQ(captions(*h.list)[0], pictures ? "Страна" : std::string(kUp) + "Страна");
        EXPECT_EQ(icons(*h.list)[0], pictures ? "ASK" : "");
        h.list->input().clickHeader(1);
        EXPECT_EQ(column(*h.list, 0), (Texts{"Japan", "France", "Germany", "Canada"}));
        EXPECT_EQ(captions(*h.list)[0], pictures ? "Страна" : std::string(kDown) + "Страна");
        EXPECT_EQ(icons(*h.list)[0], pictures ? "DESK" : "");
        // The refill keeps pictures, tool tips and cells.
        EXPECT_EQ(rows(*h.list).substr(0, rows(*h.list).find('\n')),
                  "Japan tag=Japan icon=_4 tip=Japan | 1234 tag=1234 icon=_8");
        EXPECT_EQ(h.sink, kPlacementTraces);
    }
}

TEST(Sorting, AValueSortKeepsTheSelectedRowAndReportsItAgain) {
    ControlHost h(keyedColumns());
    h.bind(keyedTrialbedSource());
    h.list->input().clickRow(3);  // France, key 30
    h.clearRecords();
    h.ctl->SortOnColumn(1, false);
    EXPECT_EQ(column(*h.list, 1), (Texts{"Japan", "France", "Germany", "Canada"}));
    EXPECT_EQ(rows(*h.list),
              "4 tag=4 key=~40 | Japan tag=Japan | 1234 tag=1234\n"
              "3 tag=3 key=~30 +sel | France tag=France | 7890 tag=7890\n"
              "2 tag=2 key=~20 | Germany tag=Germany | 4567 tag=4567\n"
              "1 tag=1 key=~10 | Canada tag=Canada | 1234 tag=1234\n");
    EXPECT_EQ(h.events, (Texts{"SelectItem(30)"}));
    EXPECT_EQ(h.ctl->state().selectedKey, u"30");
    // A text sort leaves the selection alone and raises nothing.
    h.clearRecords();
    h.ctl->SortOnColumn(2, true);
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.ctl->selectedItem(), u"30");
    // With no row selected the refill selects its first row, as after a new binding.
    h.list->input().clickEmptySpace();
    h.ctl->SortOnColumn(3, true);
    EXPECT_EQ(h.ctl->selectedItem(), u"10");
    EXPECT_EQ(column(*h.list, 2), (Texts{"1234", "1234", "4567", "7890"}));
}

TEST(Sorting, ConditionMarksSurviveAValueSort) {
    for (const char16_t* bold : {u"fFlag=0", u"fFlag=1", u"fFlag=NULL"}) {
        SCOPED_TRACE(u8(bold));
        ControlHost h(keyedColumns(
            {{u"BoldCondition", Variant(bold)}, {u"FilterCondition", Variant(u"fFlag=0")}}));
        h.bind(
            makeSource({{u"KEY", 3}, {u"fIcon", 3}, {u"fData", 8}, {u"fPeople", 3}, {u"fFlag", 3}},
                       {{I(1), I(3), Variant(u"a"), I(1), I(0)},
                        {I(2), I(1), Variant(u"b"), I(2), I(1)},
                        {I(3), I(2), Variant(u"c"), I(3), Variant::null()}}));
        auto marks = [&] {
            std::map<std::string, std::pair<bool, bool>> m;
            for (int32_t r = 0; r < h.list->rowCount(); ++r)
                m[u8(h.list->cellText(r, 1))] = {h.list->rowFlags(r).bold,
                                                 h.list->rowFlags(r).ghosted};
            return m;
        };
        const auto before = marks();
        h.ctl->SortOnColumn(1, true);
        ASSERT_EQ(column(*h.list, 1), (Texts{"b", "c", "a"}));
        EXPECT_EQ(marks(), before);
        h.ctl->SortOnColumn(1, false);
        EXPECT_EQ(marks(), before);
    }
}

TEST(Sorting, ADateColumnSortsByValueNotByItsFormattedText) {
    ControlHost h(plainSetup({{u"Name", u"fName", u""}, {u"When", u"fWhen", u"d mmm yyyy"}}));
    h.bind(makeSource({{u"fName", 8}, {u"fWhen", 7}},
                      {{Variant(u"a"), Variant(makeDate(2024, 1, 5))},
                       {Variant(u"b"), Variant(makeDate(2023, 12, 25))},
                       {Variant(u"c"), Variant(makeDate(2024, 2, 1))},
                       {Variant(u"d"), Variant(makeDate(2024, 1, 5, 8, 30))}}));
    h.ctl->SortOnColumn(2, true);
    EXPECT_EQ(column(*h.list, 1), (Texts{"25 Dec 2023", "5 Jan 2024", "5 Jan 2024", "1 Feb 2024"}));
    EXPECT_EQ(column(*h.list, 0), (Texts{"b", "a", "d", "c"}));
    h.ctl->SortOnColumn(2, false);
    EXPECT_EQ(column(*h.list, 0), (Texts{"c", "d", "a", "b"}));
}

TEST(Sorting, ColumnsWithNullsSortThroughTheSnapshot) {
    ControlHost h(plainSetup({{u"Name", u"fName", u""}, {u"N", u"fN", u""}},
                             {{u"NullValue", Variant(u"-")}}));
    h.bind(makeSource(
        {{u"fName", 8}, {u"fN", 3}},
        {{Variant(u"a"), I(5)}, {Variant(u"b"), Variant::null()}, {Variant(u"c"), I(1)}}));
    h.ctl->SortOnColumn(2, true);
    EXPECT_EQ(column(*h.list, 0), (Texts{"b", "c", "a"}));
    EXPECT_EQ(column(*h.list, 1), (Texts{"-", "1", "5"}));
    EXPECT_EQ(h.sink, kPlacementTraces);
}

TEST(Sorting, ReBindingAppliesTheRememberedOrder) {
    struct Case {
        const char* name;
        int32_t cursorType;
    };
    for (const Case& c : {Case{"static", -1}, Case{"forward-only", 0}}) {
        SCOPED_TRACE(c.name);
        ControlHost h(keyedColumns());
        h.bind(keyedTrialbedSource());
        h.ctl->SortOnColumn(1, false);
        h.clearRecords();
        RecordsetRef hosts = keyedTrialbedSource(c.cursorType);
        RecordsetRef passed = hosts;
        h.ctl->setRecordSource(passed);
        EXPECT_EQ(column(*h.list, 0), (Texts{"4", "3", "2", "1"}));
        EXPECT_EQ(captions(*h.list)[0], std::string(kDown) + "Icon");
        EXPECT_TRUE(h.sink.empty()) << h.sink.front();
        EXPECT_EQ(h.events, (Texts{"SelectItem(40)"}));
        if (c.cursorType == 0) {
            EXPECT_EQ(hosts->sort(), u"");  // the host's source stays unsorted
            ASSERT_NE(passed, hosts);       // its reference now holds the sorted copy
            EXPECT_EQ(passed->sort(), u"[fIcon] DESC");
        } else {
            EXPECT_EQ(hosts->sort(), u"[fIcon] DESC");
            EXPECT_EQ(passed, hosts);
        }
        // A remembered text column is applied by the list view's own sort.
        h.ctl->SortOnColumn(2, true);
        h.bind(keyedTrialbedSource(c.cursorType));
        EXPECT_EQ(column(*h.list, 1), (Texts{"Canada", "France", "Germany", "Japan"}));
        EXPECT_TRUE(h.list->sorted());
        EXPECT_EQ(captions(*h.list)[1], std::string(kUp) + "Country");
    }
}

TEST(Sorting, ARememberedColumnMissingFromTheNewSourceIsForgotten) {
    for (int32_t cursorType : {0, -1}) {
        SCOPED_TRACE(cursorType);
        ControlHost h(keyedColumns());
        h.bind(keyedTrialbedSource());
        h.ctl->SortOnColumn(3, false);  // fPeople
        h.clearRecords();
        h.bind(makeSource({{u"KEY", 3}, {u"fIcon", 3}, {u"fData", 8}},
                          {{I(1), I(2), Variant(u"b")}, {I(2), I(1), Variant(u"a")}}, cursorType));
        EXPECT_EQ(column(*h.list, 0), (Texts{"2", "1"}));
        EXPECT_EQ(captions(*h.list), (Texts{"Icon", "Country", "People"}));
        EXPECT_EQ(h.ctl->state().sortColumnKey, u"");
        EXPECT_TRUE(h.sink.empty()) << h.sink.front();
        h.list->input().clickHeader(1);
        EXPECT_EQ(column(*h.list, 0), (Texts{"1", "2"}));
        EXPECT_TRUE(h.ctl->state().sortAscending);
    }
}

TEST(Sorting, ARememberedHeaderThatIsGoneIsForgotten) {
    ControlHost h(keyedColumns());
    h.bind(keyedTrialbedSource());
    h.ctl->SortOnColumn(3, false);
    h.list->columnHeaders()->remove(Variant(int32_t(3)));
    h.clearRecords();
    h.bind(keyedTrialbedSource());
    EXPECT_EQ(column(*h.list, 0), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(h.ctl->state().sortColumnKey, u"");
    EXPECT_TRUE(h.sink.empty()) << h.sink.front();
}

TEST(Sorting, AForwardOnlyCopyKeepsRolesGivenByPosition) {
    ControlHost h(
        plainSetup({{u"Icon", u"fIcon", u""}, {u"Country", u"fData", u""}},
                   {{u"KeyFieldName", Variant(u"0")}, {u"ToolTipFieldName", Variant(u"3")}}));
    h.bind(keyedTrialbedSource());
    h.ctl->SortOnColumn(1, false);
    const std::string sorted = rows(*h.list);
    ASSERT_EQ(sorted.substr(0, sorted.find('\n')), "4 tag=4 key=~40 tip=Japan | Japan tag=Japan");
    // The snapshot of the sort rewrote the roles to its own positions; the new source has KEY at
    // 0 and fData at 3, and the forward-only copy must carry their values.
    h.ctl->setKeyFieldName(u"0");
    h.ctl->setToolTipFieldName(u"3");
    h.bind(keyedTrialbedSource(0));
    // The same rows; a new binding selects its first row.
    auto unselected = [](std::string t) {
        for (size_t at; (at = t.find(" +sel")) != std::string::npos;) t.erase(at, 5);
        return t;
    };
    EXPECT_EQ(unselected(rows(*h.list)), unselected(sorted));
    EXPECT_TRUE(h.list->itemAt(0)->selected());
    EXPECT_EQ(h.ctl->keyFieldName(), u"2");  // the copy's positions: fIcon, fData, KEY, TOOLTIP
    EXPECT_EQ(h.ctl->toolTipFieldName(), u"3");
}

TEST(Sorting, FailuresReachTheHostAndLeaveNoRefillPending) {
    ControlHost h(keyedColumns());
    h.bind(keyedTrialbedSource());
    EXPECT_THROW(h.ctl->SortOnColumn(9, true), AutomationError);
    EXPECT_FALSE(h.ctl->state().resorting);

    // A refill that fails: a picture the host took out of its image list after the fill.
    HostSetup s = plainSetup({{u"Icon", u"fIcon", u"icon"}, {u"Country", u"fData", u""}});
    s.iconKeys = pictureKeys();
    ControlHost p(std::move(s));
    p.bind(keyedTrialbedSource());
    p.ctl->SortOnColumn(2, true);
    p.icons->remove(Variant(u"_3"));
    EXPECT_THROW(p.ctl->SortOnColumn(1, false), AutomationError);
    EXPECT_FALSE(p.ctl->state().resorting);
    EXPECT_EQ(p.list->rowCount(), 2);  // the refill's rows so far stay
    // The next fill applies the remembered order again (the direction was taken before the
    // refill failed, the column is still the last completed one).
    p.icons->add(smallPicture(), u"_3");
    p.bind(keyedTrialbedSource());
    EXPECT_EQ(column(*p.list, 1), (Texts{"Japan", "Germany", "France", "Canada"}));
    EXPECT_EQ(captions(*p.list)[1], std::string(kDown) + "Country");
}

TEST(Sorting, SortOnColumnWithoutAFieldSwitchesTheOwnSortOff) {
    ControlHost h(plainSetup({{u"Country", u"fData", u""}, {u"X", u"nothing", u""}}));
    h.bind(keyedTrialbedSource());
    h.ctl->SortOnColumn(1, false);
    ASSERT_TRUE(h.list->sorted());
    h.ctl->SortOnColumn(2, true);
    EXPECT_FALSE(h.list->sorted());
    EXPECT_EQ(captions(*h.list), (Texts{"Country", "X"}));
    EXPECT_EQ(h.ctl->state().sortColumnKey, u"nothing");
}

TEST(Sorting, AForwardOnlyCopyOfAShownKeyColumnGivenByPosition) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}, {u"K", u"KEY", u""}, {u"I", u"fIcon", u""}},
                             {{u"KeyFieldName", Variant(u"0")}}));
    auto source = [](int32_t cursor) {
        return makeSource({{u"KEY", 3}, {u"fData", 8}, {u"fIcon", 3}},
                          {{I(10), Variant(u"Canada"), I(1)}, {I(20), Variant(u"Japan"), I(2)}},
                          cursor);
    };
    h.bind(source(-1));
    h.ctl->SortOnColumn(3, false);
    h.ctl->setKeyFieldName(u"0");
    h.clearRecords();
    h.bind(source(0));
    EXPECT_TRUE(h.sink.empty()) << h.sink.front();
    EXPECT_EQ(rows(*h.list),
              "Japan tag=Japan key=~20 +sel | 20 tag=20 | 2 tag=2\nCanada tag=Canada key=~10 | 10 "
              "tag=10 | 1 tag=1\n");
}

TEST(Sorting, AForwardOnlyCopyOfABooleanKeyShownInAColumn) {
    // The key field is a Boolean that a column shows as "True" and "False"; the copy that sorts
    // a forward-only source must keep the keys (-1, 0) that the static source gives.
    auto source = [](int32_t cursor) {
        return makeSource(
            {{u"fData", 8}, {u"KEY", 11}, {u"fIcon", 3}},
            {{Variant(u"a"), Variant(true), I(2)}, {Variant(u"b"), Variant(false), I(1)}}, cursor);
    };
    for (int32_t cursorType : {-1, 0}) {
        SCOPED_TRACE(cursorType);
        ControlHost h(
            plainSetup({{u"C", u"fData", u""}, {u"K", u"KEY", u""}, {u"I", u"fIcon", u""}}));
        h.bind(source(-1));
        h.ctl->SortOnColumn(3, true);
        h.clearRecords();
        h.bind(source(cursorType));
        EXPECT_TRUE(h.sink.empty()) << h.sink.front();
        EXPECT_EQ(rows(*h.list),
                  "b tag=b key=~0 +sel | False tag=False | 1 tag=1\n"
                  "a tag=a key=~-1 | True tag=True | 2 tag=2\n");
        EXPECT_EQ(h.events, (Texts{"SelectItem(0)"}));
    }
}

TEST(Sorting, ACheckFieldShownInAColumnKeepsItsValues) {
    ControlHost h(plainSetup({{u"Country", u"fData", u""}, {u"People", u"fPeople", u""}},
                             {{u"CheckFieldName", Variant(u"fPeople")}}));
    h.bind(
        makeSource({{u"KEY", 3}, {u"fData", 8}, {u"fPeople", 3}}, {{I(1), Variant(u"b"), I(1234)},
                                                                   {I(2), Variant(u"a"), I(0)},
                                                                   {I(3), Variant(u"c"), I(-5)}}));
    h.ctl->SortOnColumn(2, true);  // by value, through the snapshot
    EXPECT_EQ(rows(*h.list),
              "c tag=c key=~3 +chk | -5 tag=-5\n"
              "a tag=a key=~2 | 0 tag=0\n"
              "b tag=b key=~1 +sel +chk | 1234 tag=1234\n");
}

// A null is known from the mark the fill keeps with its cell, never from its text: a real value
// whose text is the NullValue text stays that value through the snapshot and a value sort.
TEST(Sorting, AValueWithTheNullTextStaysAValue) {
    struct Case {
        const char* name;
        const char16_t* nullValue;
        int32_t type;
        std::vector<Variant> values;
        Texts sortedCells;     // column 1 after an ascending value sort
        Texts snapshotValues;  // the field in the snapshot, in that order
    };
    const Variant kNull = Variant::null();
    const std::vector<Case> cases = {
        {"integer 0", u"0", 3, {I(-5), I(0), I(3)}, {"-5", "0", "3"}, {"-5", "0", "3"}},
        {"integer 0 beside a null",
         u"0",
         3,
         {I(0), kNull, I(3)},
         {"0", "0", "3"},
         {"#null", "0", "3"}},
        {"the empty date",
         u"1900-01-01",
         7,
         {Variant(kEmptyDate), kNull, Variant(makeDate(2024, 1, 2))},
         {"1900-01-01", "", "2024-01-02"},
         {"#null", "1900-01-01", "2024-01-02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlHost h(plainSetup({{u"Name", u"fName", u""}, {u"V", u"fV", u""}},
                                 {{u"NullValue", Variant(c.nullValue)}}));
        h.bind(makeSource({{u"fName", 8}, {u"fV", c.type}}, {{Variant(u"a"), c.values[0]},
                                                             {Variant(u"b"), c.values[1]},
                                                             {Variant(u"c"), c.values[2]}}));
        for (int round = 0; round < 2; ++round) {  // the second sort starts from a refilled list
            h.ctl->SortOnColumn(2, true);
            EXPECT_EQ(column(*h.list, 1), c.sortedCells);
            auto rs = h.ctl->recordSource();
            ASSERT_TRUE(rs);
            Texts got;
            rs->moveFirst();
            for (; !rs->eof(); rs->moveNext()) {
                Variant v = rs->fields()->item(u"fV")->value();
                got.push_back(v.isNull() ? "#null" : u8(plainText(v)));
            }
            EXPECT_EQ(got, c.snapshotValues);
        }
        EXPECT_EQ(h.sink, kPlacementTraces);
    }
}

// An icon entry whose value is null shows no picture; the Tag beside it is the text field's
// value, which must not become a picture key at the refill.
TEST(Sorting, ANullPictureFieldKeepsEveryRowThroughAValueSort) {
    HostSetup s = plainSetup({{u"Country", u"fPic+fData", u"icon"}, {u"N", u"fN", u""}});
    s.iconKeys = pictureKeys();
    ControlHost h(std::move(s));
    h.bind(makeSource({{u"fPic", 8}, {u"fData", 8}, {u"fN", 3}},
                      {{Variant(u"1"), Variant(u"Canada"), I(3)},
                       {Variant::null(), Variant(u"Germany"), I(1)},
                       {Variant(u"3"), Variant(u"France"), I(2)}}));
    h.ctl->SortOnColumn(2, true);
    EXPECT_EQ(rows(*h.list),
              "Germany tag=Germany | 1 tag=1\n"
              "France tag=France icon=_3 | 2 tag=2\n"
              "Canada tag=Canada icon=_1 | 3 tag=3\n");
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    rs->moveFirst();
    EXPECT_TRUE(rs->fields()->item(u"fPic")->value().isNull());
    EXPECT_EQ(h.sink, kPlacementTraces);
}

// A check field that a column also shows: a value sort keeps every row with its column value and
// its check mark, a mark the user toggled included, whatever the field's type.
TEST(Sorting, ACheckFieldShownInAColumnKeepsRowsAndToggledMarks) {
    struct Case {
        const char* name;
        int32_t type;
        std::vector<Variant> checks;
        Texts before;  // the check column, in the bound order
        Texts after;   // after row 1 is toggled and the list sorted descending by fN
    };
    const std::vector<Case> cases = {
        {"Boolean",
         11,
         {Variant(true), Variant(false), Variant(true)},
         {"True", "False", "True"},
         {"True", "True", "True"}},
        {"integer", 3, {I(5), I(0), I(-1)}, {"5", "0", "-1"}, {"-1", "1", "5"}},
        // A date checks its row by its day count: day 0 leaves it unchecked, day 1 checks it.
        {"date",
         7,
         {Variant(Date{45000.0}), Variant(Date{0.0}), Variant(Date{45001.0})},
         {"2023-03-15", "00:00:00", "2023-03-16"},
         {"2023-03-16", "1899-12-31", "2023-03-15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlHost h(plainSetup(
            {{u"Name", u"fName", u""}, {u"Check", u"CHECKBOX", u""}, {u"N", u"fN", u""}}));
        h.bind(makeSource({{u"KEY", 3}, {u"fName", 8}, {u"CHECKBOX", c.type}, {u"fN", 3}},
                          {{I(1), Variant(u"a"), c.checks[0], I(1)},
                           {I(2), Variant(u"b"), c.checks[1], I(2)},
                           {I(3), Variant(u"c"), c.checks[2], I(3)}}));
        ASSERT_EQ(column(*h.list, 1), c.before);
        h.list->input().clickCheckBox(2);  // "b" is checked by the user
        ASSERT_TRUE(h.list->rowFlags(1).checked);
        h.ctl->SortOnColumn(3, false);
        ASSERT_EQ(h.list->rowCount(), 3) << (h.sink.empty() ? "" : h.sink.back());
        EXPECT_EQ(column(*h.list, 0), (Texts{"c", "b", "a"}));
        EXPECT_EQ(column(*h.list, 1), c.after);
        for (int32_t r = 0; r < 3; ++r) EXPECT_TRUE(h.list->rowFlags(r).checked) << r;
        h.ctl->SortOnColumn(3, true);
        EXPECT_EQ(column(*h.list, 0), (Texts{"a", "b", "c"}));
        for (int32_t r = 0; r < 3; ++r) EXPECT_TRUE(h.list->rowFlags(r).checked) << r;
        EXPECT_EQ(h.sink, kPlacementTraces);
    }
}

// A header keyed "" takes no column ordinal, so the clicked header's position is not its cell:
// the click sorts by the clicked column's own cell, as the remembered order does.
TEST(Sorting, AHeaderClickSortsTheClickedColumnBehindAKeylessHeader) {
    ControlHost h(plainSetup(
        {{u"Blank", u"", u""}, {u"Country", u"fData", u""}, {u"People", u"fPeople", u""}}));
    h.bind(makeSource({{u"fData", 8}, {u"fPeople", 3}},
                      {{Variant(u"b"), I(1)}, {Variant(u"c"), I(2)}, {Variant(u"a"), I(3)}}));
    h.list->input().clickHeader(2);
    EXPECT_EQ(column(*h.list, 0), (Texts{"a", "b", "c"}));
    EXPECT_EQ(captions(*h.list), (Texts{"Blank", std::string(kUp) + "Country", "People"}));
    // Binding the same records again gives the same order.
    h.bind(makeSource({{u"fData", 8}, {u"fPeople", 3}},
                      {{Variant(u"b"), I(1)}, {Variant(u"c"), I(2)}, {Variant(u"a"), I(3)}}));
    EXPECT_EQ(column(*h.list, 0), (Texts{"a", "b", "c"}));
    h.list->input().clickHeader(2);
    EXPECT_EQ(column(*h.list, 0), (Texts{"c", "b", "a"}));
}
