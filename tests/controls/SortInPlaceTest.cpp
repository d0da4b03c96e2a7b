// Integer and date column sorts move the rows in place where a refill from the snapshot would
// make the same rows: on random lists and random click sequences both paths end with the same
// rows (texts, Tags, keys, pictures, marks, selection), the same events in the same order and
// the same control state; and the rows move only where the list is what the fill made.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

#include "ControlHost.h"
#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListViewInput.h"

namespace zt::test {
namespace {

struct Case {
    HostSetup setup;
    RecordsetRef source;
    std::vector<int32_t> clicks;  // header positions, in order
    // When set, the host's doing after the first click.
    std::function<void(ControlHost&)> afterFirstClick;
};

// A random list: a key (sometimes missing or null), a text, an integer and a date with ties and
// nulls (some texts equal to the NullValue text), a picture column and a tool tip; random
// columns, formats, conditions and selection mode.
Case randomCase(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Column> columns = {{u"Name", u"fName", u""},
                                   {u"Num", u"fNum", u""},
                                   {u"When", u"fWhen", pick(2) ? u"d mmm yyyy" : u""},
                                   {u"Pic", u"fIcon", u"icon"},
                                   {u"Other", u"fNum2", u""}};
    std::shuffle(columns.begin(), columns.end(), rng);
    columns.resize(static_cast<size_t>(2 + pick(4)));
    std::vector<std::pair<Text, Variant>> props;
    const Text nullText = pick(2) ? u"NET" : u"";
    props.push_back({u"NullValue", Variant(nullText)});
    props.push_back({u"KeyFieldName", Variant(pick(4) ? u"KEY" : u"")});
    if (pick(2)) props.push_back({u"ToolTipFieldName", Variant(u"fTip")});
    if (pick(3) == 0) props.push_back({u"BoldCondition", Variant(u"fNum=3")});
    if (pick(3) == 0) props.push_back({u"FilterCondition", Variant(u"fName=b")});
    Case c;
    c.setup = plainSetup(columns, props);
    c.setup.multiSelect = pick(3) == 0;
    c.setup.iconKeys = {u"_1", u"_2", u"_3"};

    const int rows = 1 + pick(12);
    std::vector<int> keys(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) keys[static_cast<size_t>(i)] = (i + 1) * 10;
    std::shuffle(keys.begin(), keys.end(), rng);
    std::vector<Record> records;
    const char16_t* names[] = {u"a", u"b", u"c", u"NET", u""};
    for (int i = 0; i < rows; ++i) {
        Record r;
        r.push_back(pick(8) ? Variant(keys[static_cast<size_t>(i)]) : Variant::null());
        r.push_back(pick(6) ? Variant(Text(names[pick(5)])) : Variant::null());
        r.push_back(pick(5) ? Variant(int32_t(pick(5))) : Variant::null());
        const int32_t extremes[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
        r.push_back(pick(5) ? Variant(extremes[pick(5)]) : Variant::null());
        // Days before day 0 too (negative day counts), with and without a time.
        const int year = pick(3) ? 2000 + pick(3) : 1899 - 10 * pick(2);
        r.push_back(pick(5) ? Variant(makeDate(year, 1 + pick(2), 1, pick(2) * 12))
                            : Variant::null());
        r.push_back(pick(4) ? Variant(int32_t(1 + pick(3))) : Variant::null());
        r.push_back(pick(2) ? Variant(Text(u"tip ") + decimalText(pick(3))) : Variant::null());
        records.push_back(std::move(r));
    }
    c.source = makeSource({{u"KEY", 3},
                           {u"fName", 8},
                           {u"fNum", 3},
                           {u"fNum2", 3},
                           {u"fWhen", 7},
                           {u"fIcon", 3},
                           {u"fTip", 8}},
                          records);
    for (int k = 0, n = 1 + pick(5); k < n; ++k)
        c.clicks.push_back(1 + pick(static_cast<int>(columns.size())));
    return c;
}

struct Outcome {
    std::string rows;
    std::vector<std::string> events;
    std::vector<std::string> captions;
    Text selectedKey;
    int32_t current;
    std::string error;
};

// Binds the case's source (a copy of it), selects a row when asked, then clicks the headers;
// what the host can see after each step.
std::vector<Outcome> run(const Case& c, bool inPlace, int selectRow, int* movedInPlace) {
    ControlHost h(c.setup);
    h.ctl->setSortInPlaceForTesting(inPlace);
    auto source = c.source;
    source->moveFirst();
    std::vector<Outcome> out;
    auto record = [&](std::string error) {
        out.push_back({rows(*h.list), h.events, captions(*h.list), h.ctl->state().selectedKey,
                       h.list->currentRow(), std::move(error)});
        h.clearRecords();
    };
    h.bind(source);
    if (selectRow < h.list->rowCount()) h.list->input().clickRow(selectRow + 1);
    record("");
    for (int32_t column : c.clicks) {
        if (h.list->rowCount() == 0) break;
        auto probe = h.list->itemAt(0);
        std::string error;
        try {
            h.list->input().clickHeader(column);
        } catch (const AutomationError& e) {
            error = u8(e.description());
        }
        // A handle survives only when the rows moved instead of being made again.
        if (h.list->rowCount() > 0 && probe->valid()) ++*movedInPlace;
        record(error);
        if (c.afterFirstClick && out.size() == 2) {
            c.afterFirstClick(h);
            h.clearRecords();
        }
    }
    return out;
}

TEST(SortInPlace, MatchesTheRefillOnRandomLists) {
    std::mt19937 rng(15);
    int moved = 0, refilled = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Case c = randomCase(rng);
        const int selectRow = static_cast<int>(rng() % 6);
        const auto viaRefill = run(c, false, selectRow, &refilled);
        const auto inPlace = run(c, true, selectRow, &moved);
        ASSERT_EQ(viaRefill.size(), inPlace.size());
        for (size_t i = 0; i < inPlace.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(inPlace[i].rows, viaRefill[i].rows);
            EXPECT_EQ(inPlace[i].events, viaRefill[i].events);
            EXPECT_EQ(inPlace[i].captions, viaRefill[i].captions);
            EXPECT_EQ(inPlace[i].selectedKey, viaRefill[i].selectedKey);
            EXPECT_EQ(inPlace[i].current, viaRefill[i].current);
            EXPECT_EQ(inPlace[i].error, viaRefill[i].error);
        }
        if (HasFailure()) return;
    }
    // Text sorts keep their handles on both paths; the in-place path must have moved rows for
    // integer and date sorts as well, well beyond those.
    EXPECT_GT(moved, refilled + 200) << moved << " moved, " << refilled << " kept on the refill";
}

// What one sort found convertible is not taken on trust by the next where the host changed
// something in between: a Tag that no longer converts, a picture taken out of the image list
// (which leaves the rows as they were).
TEST(SortInPlace, WhatTheHostChangesAfterASortIsCheckedAgain) {
    const std::vector<Column> columns = {{u"Name", u"fName", u""},
                                         {u"Num", u"fNum", u""},
                                         {u"Other", u"fNum2", u""},
                                         {u"When", u"fWhen", u""},
                                         {u"Pic", u"fIcon", u"icon"}};
    std::vector<Record> records;
    for (int i = 0; i < 6; ++i)
        records.push_back({Variant(int32_t(10 * (i + 1))), Variant(Text(u"n") + decimalText(i)),
                           Variant(int32_t(i % 3)), Variant(int32_t(5 - i)),
                           Variant(makeDate(2001, 1 + i, 1)), Variant(int32_t(1 + i % 3))});
    const RecordsetRef source = makeSource(
        {{u"KEY", 3}, {u"fName", 8}, {u"fNum", 3}, {u"fNum2", 3}, {u"fWhen", 7}, {u"fIcon", 3}},
        records);
    struct Row {
        const char* name;
        std::function<void(ControlHost&)> change;
    };
    const Row table[] = {
        {"an integer cell's Tag made a word",
         [](ControlHost& h) { h.list->itemAt(2)->listSubItems()->item(2)->setTag(Variant(u"x")); }},
        {"a date cell's Tag made a word",
         [](ControlHost& h) { h.list->itemAt(4)->listSubItems()->item(3)->setTag(Variant(u"x")); }},
        {"a picture taken out of the image list",
         [](ControlHost& h) { h.icons->remove(Variant(u"_2")); }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Case c;
        c.setup = plainSetup(columns, {{u"KeyFieldName", Variant(u"KEY")}});
        c.setup.iconKeys = {u"_1", u"_2", u"_3"};
        c.source = source;
        c.clicks = {2, 2, 4, 3};
        c.afterFirstClick = row.change;
        int moved = 0, refilled = 0;
        const auto viaRefill = run(c, false, 1, &refilled);
        const auto inPlace = run(c, true, 1, &moved);
        EXPECT_GE(moved, 1);  // the first click moved the rows
        ASSERT_EQ(viaRefill.size(), inPlace.size());
        for (size_t i = 0; i < inPlace.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(inPlace[i].rows, viaRefill[i].rows);
            EXPECT_EQ(inPlace[i].events, viaRefill[i].events);
            EXPECT_EQ(inPlace[i].error, viaRefill[i].error);
            EXPECT_EQ(inPlace[i].selectedKey, viaRefill[i].selectedKey);
        }
        // The change had to be noticed: the refill path fails on it.
        EXPECT_NE(viaRefill[2].error, "") << viaRefill[2].rows;
    }
}

TEST(SortInPlace, ARowTheHostChangedSendsTheSortThroughTheRefill) {
    ControlHost h(plainSetup({{u"Country", u"fData", u""}, {u"People", u"fPeople", u""}}));
    h.bind(keyedTrialbedSource());
    auto first = h.list->itemAt(0);
    h.ctl->SortOnColumn(2, true);
    EXPECT_TRUE(first->valid());  // moved
    first->setText(u"Changed");
    h.ctl->SortOnColumn(2, false);
    EXPECT_FALSE(first->valid());  // made again from the snapshot, from the Tags
    for (int32_t r = 0; r < h.list->rowCount(); ++r) EXPECT_NE(h.list->rowText(r), u"Changed");
    // A property the fill reads, changed after it, does the same.
    auto again = h.list->itemAt(0);
    h.ctl->SortOnColumn(2, true);
    EXPECT_TRUE(again->valid());
    h.ctl->setNullValue(u"-");
    h.ctl->SortOnColumn(2, false);
    EXPECT_FALSE(again->valid());
}

}  // namespace
}  // namespace zt::test
