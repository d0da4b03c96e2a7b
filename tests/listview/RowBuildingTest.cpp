// Building rows through row references (the handle-free path a fill takes) leaves the list
// exactly as the handle methods do, and refuses what they refuse.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewDump.h"
#include "platform/listview/ListViewObserver.h"
#include "support/ErrorNumber.h"

using namespace zt;
using zt::test::errorOf;

namespace {

// The same row built twice, once through handles and once through references.
TEST(RowBuilding, ReferencesLeaveTheSameRowAsHandles) {
    auto byHandle = ListView::create();
    auto byRef = ListView::create();
    for (auto& lv : {byHandle, byRef}) lv->columnHeaders()->add(u"A");

    auto row = byHandle->listItems()->add(u"Canada");
    row->setTag(Variant(u"Canada"));
    row->setKey(u"~1");
    row->setToolTipText(u"tip");
    row->setBold(true);
    auto cells = row->listSubItems();
    cells->add(u"NULL");
    cells->add(u"1234")->setTag(Variant(u"1234"));
    cells->item(1)->setBold(true);

    ListItems& items = *byRef->listItems();
    auto ref = items.addRow(u"Canada");
    items.setRowTagText(ref, u"Canada");
    items.setRowKey(ref, u"~1");
    items.setRowToolTipText(ref, u"tip");
    items.setRowBold(ref, true);
    items.reserveCells(ref, 1);  // fewer than it gets: growing past a reservation is fine
    items.addCell(ref, u"NULL");
    items.addCell(ref, u"1234");
    items.setCellTagText(ref, 2, u"1234");
    items.setCellBold(ref, 1, true);

    EXPECT_EQ(byRef->dump(), byHandle->dump());
    EXPECT_EQ(byRef->listItems()->itemByKey(u"~1")->tag(), Variant(u"Canada"));
}

// A text Tag other than the text (a formatted date's value) read back, changed and replaced
// through either path, as the handle path stores it; a Tag given as a view of the Tag it replaces
// or of another row's Tag is copied before the old one goes.
TEST(RowBuilding, TextTagsApartFromTheTextReadBackAsHandlesStoreThem) {
    auto byHandle = ListView::create();
    auto byRef = ListView::create();
    for (auto& lv : {byHandle, byRef}) lv->columnHeaders()->add(u"A");
    const Text longTag = u"2001-02-03 04:05:06";  // longer than a text kept inline
    for (int i = 0; i < 3; ++i) {
        auto row = byHandle->listItems()->add(u"r" + decimalText(i));
        row->setTag(Variant(longTag + decimalText(i)));
        row->listSubItems()->add(u"3 Feb 2001")->setTag(Variant(u"2001-02-03"));
    }
    ListItems& items = *byRef->listItems();
    for (int i = 0; i < 3; ++i) {
        RowBuilder b = items.buildRow(u"r" + decimalText(i));
        b.setTagText(longTag + decimalText(i));
        b.addCell(u"3 Feb 2001");
        b.setCellTagText(1, u"2001-02-03");
    }
    EXPECT_EQ(byRef->dump(), byHandle->dump());
    EXPECT_EQ(byRef->cellTag(1, 1), Variant(u"2001-02-03"));
    EXPECT_TRUE(byRef->cellView(1, 1).tagIsText);
    EXPECT_EQ(byRef->cellView(1, 1).tag, u"2001-02-03");
    EXPECT_EQ(byRef->cellView(2, 0).tag, longTag + u"2");

    // The text changes, the Tag stays; a Tag of another kind replaces the text Tag, and back.
    for (auto& lv : {byHandle, byRef}) {
        lv->itemAt(0)->setText(u"changed");
        lv->itemAt(0)->listSubItems()->item(1)->setText(u"changed");
        lv->itemAt(1)->setTag(Variant(int32_t{7}));
        lv->itemAt(1)->listSubItems()->item(1)->setTag(Variant(int32_t{8}));
    }
    items.setRowTagText(byRef->listItems()->item(3)->ref(), u"r2");  // the row text: a flag
    byHandle->itemAt(2)->setTag(Variant(u"r2"));
    EXPECT_EQ(byRef->dump(), byHandle->dump());
    EXPECT_EQ(byRef->itemAt(1)->tag(), Variant(int32_t{7}));
    items.setRowTagText(byRef->listItems()->item(2)->ref(), u"back");
    EXPECT_EQ(byRef->itemAt(1)->tag(), Variant(u"back"));

    // A view of the Tag being replaced, and of another row's Tag.
    const RowRef first = byRef->listItems()->item(1)->ref();
    items.setRowTagText(first, byRef->cellView(0, 0).tag);
    EXPECT_EQ(byRef->itemAt(0)->tag(), Variant(longTag + u"0"));
    items.setCellTagText(first, 1, byRef->cellView(0, 1).tag.substr(2));
    EXPECT_EQ(byRef->cellTag(0, 1), Variant(u"01-02-03"));
    items.setRowTagText(first, byRef->cellView(1, 0).tag);
    EXPECT_EQ(byRef->itemAt(0)->tag(), Variant(u"back"));

    // Removing rows gives their Tags' blocks back; rows made after them keep their own.
    byRef->listItems()->remove(Variant(int32_t{1}));
    RowBuilder b = items.buildRow(u"new");
    b.setTagText(longTag + u"new");
    EXPECT_EQ(byRef->itemAt(0)->tag(), Variant(u"back"));
    EXPECT_EQ(byRef->itemAt(2)->tag(), Variant(longTag + u"new"));
}

// A cell appended with its Tag in one call is the cell appended and then given its Tag (or its
// null Tag), in a list sorted on that cell too (the row moves to its place as the cell comes).
TEST(RowBuilding, ACellAppendedWithItsTagIsTheCellThenItsTag) {
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted on the cell" : "unsorted");
        auto inTwo = ListView::create();
        auto inOne = ListView::create();
        for (auto& lv : {inTwo, inOne}) {
            lv->columnHeaders()->add(u"A");
            lv->columnHeaders()->add(u"B");
            lv->setSortKey(1);
            lv->setSorted(sorted);
        }
        const std::vector<std::pair<Text, Text>> cells = {
            {u"5 Mar 2024", u"2024-03-05"}, {u"Oslo", u"Oslo"}, {u"Berlin", u"Berlin"}};
        for (const auto& [text, tag] : cells) {
            RowBuilder two = inTwo->listItems()->buildRow(u"r");
            two.addCell(text);
            two.setCellTagText(1, tag);
            two.addCell(u"NULL");
            two.setCellNullTag(2, u"NULL");
            RowBuilder one = inOne->listItems()->buildRow(u"r");
            EXPECT_EQ(one.addCell(text, tag), 1);
            EXPECT_EQ(one.addNullCell(u"NULL"), 2);
        }
        EXPECT_EQ(inOne->dump(), inTwo->dump());
        for (int32_t r = 0; r < 3; ++r) {
            EXPECT_FALSE(inOne->cellNullTag(r, 1));
            EXPECT_TRUE(inOne->cellNullTag(r, 2));
            EXPECT_EQ(inOne->cellTag(r, 1), inTwo->cellTag(r, 1));
        }
    }
}

TEST(RowBuilding, ReferencesRefuseWhatHandlesRefuse) {
    auto lv = ListView::create();
    ListItems& items = *lv->listItems();
    auto first = items.addRow(u"a");
    items.setRowKey(first, u"~1");
    auto second = items.addRow(u"b");
    items.addCell(second, u"x");

    EXPECT_EQ(errorOf([&] { items.setRowKey(second, u"~1"); }), err::kDuplicateKey);
    EXPECT_EQ(items.item(2)->key(), u"");
    EXPECT_EQ(errorOf([&] { items.setRowSmallIcon(second, u"_1"); }),
              err::kInvalidPropertyValue);  // no image list
    EXPECT_EQ(errorOf([&] { items.setCellText(second, 0, u"y"); }), err::kOutOfRange);
    EXPECT_EQ(errorOf([&] { items.setCellText(second, 2, u"y"); }), err::kOutOfRange);
    items.clear();
    EXPECT_EQ(errorOf([&] { items.setRowText(second, u"c"); }), err::kNoObject);
}

// A RowBuilder is the reference members on one row: the same row, the same refusals.
TEST(RowBuilding, BuilderLeavesTheSameRowAndRefusesTheSame) {
    auto byHandle = ListView::create();
    auto byBuilder = ListView::create();
    for (auto& lv : {byHandle, byBuilder}) lv->columnHeaders()->add(u"A");

    auto row = byHandle->listItems()->add(u"Peru");
    row->setKey(u"~2");
    row->setGhosted(true);
    row->setForeColor(kColorGrayText);
    row->listSubItems()->add(u"7")->setForeColor(kColorGrayText);

    ListItems& items = *byBuilder->listItems();
    RowBuilder b = items.buildRow(u"Peru");
    b.setKey(u"~2");
    b.setGhosted(true);
    b.setForeColor(kColorGrayText);
    EXPECT_EQ(b.addCell(u"7"), 1);
    b.setCellForeColor(1, kColorGrayText);
    EXPECT_EQ(b.cellCount(), 1);
    EXPECT_EQ(byBuilder->dump(), byHandle->dump());

    EXPECT_EQ(errorOf([&] { b.setCellText(2, u"y"); }), err::kOutOfRange);
    EXPECT_EQ(errorOf([&] { items.buildRow(u"x").setKey(u"~2"); }), err::kDuplicateKey);
    items.clear();
    EXPECT_EQ(errorOf([&] { b.setText(u"c"); }), err::kNoObject);
}

// A builder checks its row once, and again after any removal: a builder whose row was removed
// (by another route, or into a reused slot) refuses with error 91; one whose neighbour went keeps
// building its own row.
TEST(RowBuilding, BuilderFindsItsRowGoneAfterARemovalElsewhere) {
    auto lv = ListView::create();
    ListItems& items = *lv->listItems();
    RowBuilder first = items.buildRow(u"a");
    RowBuilder second = items.buildRow(u"b");
    first.setKey(u"~1");
    second.setKey(u"~2");

    items.remove(Variant(u"~1"));
    second.setText(u"b2");
    EXPECT_EQ(items.item(1)->text(), u"b2");
    EXPECT_EQ(errorOf([&] { first.setText(u"a2"); }), err::kNoObject);

    // The freed slot is reused by a new row: the old builder still names no row.
    RowBuilder third = items.buildRow(u"c");
    EXPECT_EQ(third.ref().slot, first.ref().slot);
    EXPECT_EQ(errorOf([&] { first.addCell(u"x"); }), err::kNoObject);
    EXPECT_EQ(third.addCell(u"x"), 1);
    EXPECT_EQ(items.item(2)->subItem(1), u"x");
}

// A text Tag is kept beside its text up to a length the store can note there, and apart from it
// beyond: either way it reads back, and survives a change of the text, whether it was set on a
// cell made before or given with the new cell.
TEST(RowBuilding, TextTagsOfAnyLengthReadBackAndSurviveATextChange) {
    for (const size_t length : {size_t{1}, size_t{65535}, size_t{65536}, size_t{70000}}) {
        SCOPED_TRACE(length);
        auto lv = ListView::create();
        ListItems& items = *lv->listItems();
        const Text tag(length, u't');
        RowBuilder b = items.buildRow(u"row");
        b.addCell(u"first");
        b.setCellTagText(1, tag);
        b.addCell(u"second", tag);
        b.setTagText(tag);
        for (int32_t n = 1; n <= 2; ++n) EXPECT_EQ(lv->cellTag(0, n), Variant(tag));
        EXPECT_EQ(lv->rowTag(0), Variant(tag));
        b.setCellText(1, u"changed");
        b.setCellText(2, u"a text long enough for a block of its own");
        b.setText(u"changed too");
        for (int32_t n = 1; n <= 2; ++n) EXPECT_EQ(lv->cellTag(0, n), Variant(tag));
        EXPECT_EQ(lv->rowTag(0), Variant(tag));
        EXPECT_EQ(lv->cellText(0, 1), u"changed");
        EXPECT_EQ(lv->itemAt(0)->text(), u"changed too");
    }
}

}  // namespace

namespace {

// What ListItems::appendRow stands for: the row made member by member, in the order it names.
void appendByMembers(ListItems& items, const RowDraft& d) {
    const RowRef r = items.addRow(d.text);
    if (d.tagNull)
        items.setRowNullTag(r, d.tag);
    else
        items.setRowTagText(r, d.tag);
    for (size_t i = 0; i < d.cells.size(); ++i) {
        const auto n = static_cast<int32_t>(i + 1);
        items.addCell(r, d.cells[i].text);
        if (d.cells[i].null)
            items.setCellNullTag(r, n, d.cells[i].tag);
        else
            items.setCellTagText(r, n, d.cells[i].tag);
    }
    const auto cells = static_cast<int32_t>(d.cells.size());
    if (d.bold) {
        items.setRowBold(r, true);
        for (int32_t n = 1; n <= cells; ++n) items.setCellBold(r, n, true);
    }
    if (d.ghosted) {
        items.setRowGhosted(r, true);
        items.setRowForeColor(r, kColorGrayText);
        for (int32_t n = 1; n <= cells; ++n) items.setCellForeColor(r, n, kColorGrayText);
    }
    items.setRowKey(r, d.key);
    if (d.selected) items.setRowSelected(r, true);
    items.setRowToolTipText(r, d.toolTip);
    items.setRowChecked(r, d.checked);
}

// Everything a host can read of a list: the dump, and the null marks of every row and cell.
std::string everything(const ListView& lv) {
    std::string s = toUtf8(dumpListView(lv));
    for (int32_t r = 0; r < lv.listItems()->count(); ++r) {
        s += "nulls " + std::to_string(r) + ":";
        const int32_t cells = lv.listItems()->item(r + 1)->listSubItems()->count();
        for (int32_t c = 0; c <= cells; ++c) s += lv.cellNullTag(r, c) ? "1" : "0";
        s += "\n";
    }
    return s;
}

}  // namespace

// Random rows appended in one call leave what the same rows built member by member leave, after
// every row: texts and Tags (the text itself, a Tag apart from it, a null's, the list's shared
// null text, empty ones), keys (duplicates refused at the same point with the row kept as far as
// the key), bold, ghosted, tool tips, check marks, the selection, and the place of a row in a
// sorted list.
TEST(RowBuilding, ARowAppendedInOneCallIsTheRowBuiltMemberByMember) {
    const Text nullText = u"(no value given)";  // long enough to be shared
    const std::vector<Text> texts = {u"",           u"Oslo",      u"Amsterdam", u"3 Feb 2001",
                                     u"2001-02-03", u"Ярославль", nullText,     u"a"};
    struct Setup {
        const char* name;
        bool sorted;
        int32_t sortKey, sortOrder;
        bool multiSelect;
    };
    const Setup setups[] = {{"unsorted", false, 0, 0, false},
                            {"sorted on the row text", true, 0, 0, false},
                            {"sorted on cell 2, descending", true, 2, 1, false},
                            {"several rows selectable", false, 0, 0, true}};
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.name);
        auto inOne = ListView::create();
        auto byMembers = ListView::create();
        for (auto& lv : {inOne, byMembers}) {
            for (const char16_t* h : {u"A", u"B", u"C", u"D"}) lv->columnHeaders()->add(h);
            lv->setMultiSelect(setup.multiSelect);
            lv->setSortKey(setup.sortKey);
            lv->setSortOrder(setup.sortOrder);
            lv->setSorted(setup.sorted);
            lv->listItems()->shareText(nullText);
        }
        std::mt19937 rng(1234);
        auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        auto text = [&] { return TextView(texts[pick(texts.size())]); };
        std::vector<Text> keys;
        for (int i = 0; i < 40; ++i) keys.push_back(u"~" + decimalText(i));
        RowDraft d;
        int failures = 0;
        for (int row = 0; row < 120; ++row) {
            SCOPED_TRACE(row);
            d.clear();
            d.tagNull = pick(5) == 0;
            d.text = d.tagNull ? TextView(nullText) : text();
            d.tag = d.tagNull ? d.text : pick(2) ? d.text : text();
            const size_t cells = pick(5);
            for (size_t c = 0; c < cells; ++c) {
                const bool null = pick(4) == 0;
                const TextView t = null ? TextView(nullText) : text();
                d.cells.push_back({t, null ? t : pick(2) ? t : text(), null});
            }
            d.key = pick(4) == 0 ? TextView() : TextView(keys[pick(keys.size())]);
            d.toolTip = pick(3) == 0 ? text() : TextView();
            d.bold = pick(4) == 0;
            d.ghosted = pick(4) == 0;
            d.checked = pick(2) == 0;
            d.selected = pick(8) == 0;
            const int32_t got = errorOf([&] { inOne->listItems()->appendRow(d); });
            const int32_t want = errorOf([&] { appendByMembers(*byMembers->listItems(), d); });
            ASSERT_EQ(got, want);
            if (got != 0) ++failures;
            ASSERT_EQ(everything(*inOne), everything(*byMembers));
        }
        EXPECT_GT(failures, 0);  // duplicate keys met
        EXPECT_EQ(inOne->listItems()->itemByKey(keys[1])->text(),
                  byMembers->listItems()->itemByKey(keys[1])->text());
    }
}

// Observers hear a row appended in one call once, complete; too many cells change nothing.
TEST(RowBuilding, ARowAppendedInOneCallIsHeardOnceAndRefusedWhole) {
    struct Counter : ListViewObserver {
        const ListView* lv = nullptr;
        std::vector<std::string> heard;
        void rowsInserted(int32_t first, int32_t) override {
            heard.push_back(
                "inserted " + std::to_string(first) + " " +
                toUtf8(lv->listItems()->item(first + 1)->text()) + " cells " +
                std::to_string(lv->listItems()->item(first + 1)->listSubItems()->count()));
        }
        void rowChanged(int32_t row) override { heard.push_back("changed " + std::to_string(row)); }
        void selectionChanged() override { heard.push_back("selection"); }
    };
    auto lv = ListView::create();
    lv->columnHeaders()->add(u"A");
    Counter c;
    c.lv = lv.get();
    lv->addObserver(&c);
    RowDraft d;
    d.text = d.tag = u"first";
    d.cells = {{u"x", u"x", false}, {u"y", u"2001-02-03", false}};
    d.key = u"~1";
    d.selected = true;
    lv->listItems()->appendRow(d);
    EXPECT_EQ(c.heard,
              (std::vector<std::string>{"inserted 0 first cells 2", "changed 0", "selection"}));
    EXPECT_TRUE(lv->listItems()->item(1)->selected());

    d.clear();
    d.text = d.tag = u"too wide";
    d.cells.assign(size_t{65536}, RowDraft::Cell{u"c", u"c", false});
    const std::string before = everything(*lv);
    EXPECT_EQ(errorOf([&] { lv->listItems()->appendRow(d); }), err::kInvalidCall);
    EXPECT_EQ(everything(*lv), before);
    lv->removeObserver(&c);
}
