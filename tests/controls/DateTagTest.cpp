// A date cell's Tag is the plain text of its value, however the list keeps it: every reader
// (ListItem / ListSubItem Tag, the list view's Tag reads, its cell and row views, the dump) gets
// that text as a text value; the records given back hold the date it reads as; a date sort
// orders by it; a host's Tag write replaces it and a text write keeps it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/automation/Conversions.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

// A value and the Tag text it must give ("" for a null: the NullValue text, marked as a null).
struct DateValue {
    Variant value;
    const char16_t* plain;
};

const std::vector<DateValue>& dateValues() {
    static const std::vector<DateValue> values = {
        {Variant(makeDate(2024, 3, 5)), u"2024-03-05"},
        {Variant(makeDate(2024, 3, 5, 14, 7, 9)), u"2024-03-05 14:07:09"},
        {Variant(kEmptyDate), u"1900-01-01"},                      // shows ""
        {Variant(Date{kEmptyDate.serial + 1e-9}), u"1900-01-01"},  // the same instant: shows ""
        {Variant(makeDate(100, 1, 1)), u"0100-01-01"},
        {Variant(makeDate(9999, 12, 31, 23, 59, 59)), u"9999-12-31 23:59:59"},
        {Variant(Date{0.0}), u"00:00:00"},  // day 0 is a bare time
        {Variant(Date{0.25}), u"06:00:00"},
        {Variant(Date{-1.5}), u"1899-12-29 12:00:00"},
        {Variant(Date{45000.0 + 86399.9 / 86400.0}), u"2023-03-16"},  // rounds to the next day
        {Variant(makeDate(1987, 3, 18)), u"1987-03-18"},
        {Variant::null(), u""},
    };
    return values;
}

struct Case {
    const char* name;
    const char16_t* nullText;
    const char16_t* rowFormat;   // the row's own column (a date field)
    const char16_t* cellFormat;  // the second column
    // A picture column after them (no image list): the fill builds such rows member by member.
    bool pictureColumn = false;
};

const Case kCases[] = {
    {"formats", u"NULL", u"yyyy", u"d mmm yyyy"},
    {"no formats", u"NULL", u"", u""},
    // Null texts that are a formatted text of a value, or its plain text: shared by the list.
    {"null text is a formatted date", u"5 Mar 2024", u"d mmm yyyy", u"d mmm yyyy"},
    {"null text is a plain date", u"2024-03-05", u"yyyy", u"d mmm yyyy"},
    {"format that is the plain text", u"NULL", u"yyyy-mm-dd", u"yyyy-mm-dd"},
    {"formats, rows built member by member", u"NULL", u"yyyy", u"d mmm yyyy", true},
    {"null text is a formatted date, member by member", u"5 Mar 2024", u"d mmm yyyy",
     u"d mmm yyyy", true},
};

// The date a Tag text reads back as (what the records given back hold).
double readBack(const char16_t* plain) { return toDate(Variant(Text(plain))).serial; }

std::unique_ptr<ControlHost> filled(const Case& c) {
    std::vector<Column> columns = {
        {u"Row", u"fRow", c.rowFormat}, {u"When", u"fWhen", c.cellFormat}, {u"Raw", u"fRaw", u""}};
    if (c.pictureColumn) columns.push_back({u"Pic", u"fPic", u"icon"});
    auto h = std::make_unique<ControlHost>(
        plainSetup(columns, {{u"NullValue", Variant(c.nullText)}}));
    std::vector<Record> records;
    int32_t key = 1;
    for (const DateValue& v : dateValues())
        records.push_back({Variant(key++), v.value, v.value, v.value, Variant(int32_t(1))});
    // (A date field and a time stamp field: both hold dates.)
    h->bind(makeSource({{u"KEY", 3}, {u"fRow", 7}, {u"fWhen", 135}, {u"fRaw", 7}, {u"fPic", 3}},
                       records));
    return h;
}

// Every read of the Tags of list row r (0-based), whose record is dateValues()[i].
void expectTags(const ControlHost& h, int32_t r, size_t i, const Text& nullText) {
    const DateValue& v = dateValues()[i];
    SCOPED_TRACE(u8(v.plain));
    const bool null = v.value.isNull();
    const Variant expected(null ? nullText : Text(v.plain));
    auto item = h.list->listItems()->item(r + 1);
    EXPECT_EQ(item->key(), u"~" + decimalText(static_cast<int64_t>(i + 1)));
    EXPECT_EQ(item->tag(), expected);
    EXPECT_EQ(item->tag().type(), VarType::Text);
    EXPECT_EQ(item->nullTag(), null);
    EXPECT_EQ(h.list->rowTag(r), expected);
    for (int32_t cell = 1; cell <= 2; ++cell) {
        auto sub = item->listSubItems()->item(cell);
        EXPECT_EQ(sub->tag(), expected);
        EXPECT_EQ(sub->tag().type(), VarType::Text);
        EXPECT_EQ(sub->nullTag(), null);
        EXPECT_EQ(h.list->cellTag(r, cell), expected);
    }
    // The views for readers of many rows: a text, or a date whose plain text it is.
    const int32_t cells[] = {0, 1, 2};
    ListView::CellView views[3];
    h.list->readRow(r, cells, views);
    for (int32_t k = 0; k < 3; ++k) {
        for (const ListView::CellView& view : {views[k], h.list->cellView(r, k)}) {
            ASSERT_TRUE(view.tagIsText || view.tagIsDate) << "cell " << k;
            EXPECT_EQ(view.nullMark, null);
            const Text text = view.tagIsText ? Text(view.tag) : plainText(view.tagDate);
            EXPECT_EQ(u8(text), u8(expected.text())) << "cell " << k;
        }
    }
}

}  // namespace

TEST(DateTags, EveryReadGivesThePlainTextOfTheDate) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto h = filled(c);
        const size_t n = dateValues().size();
        ASSERT_EQ(h->list->rowCount(), static_cast<int32_t>(n));
        for (size_t i = 0; i < n; ++i) expectTags(*h, static_cast<int32_t>(i), i, c.nullText);

        // The records given back: the date each Tag text reads as, a null for a null.
        auto rs = h->ctl->recordSource();
        ASSERT_NE(rs, nullptr);
        size_t i = 0;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++i) {
            const DateValue& v = dateValues()[i];
            SCOPED_TRACE(u8(v.plain));
            for (const char16_t* field : {u"fRow", u"fWhen", u"fRaw"}) {
                const Variant got = rs->fields()->item(field)->value();
                if (v.value.isNull()) {
                    EXPECT_TRUE(got.isNull()) << u8(field);
                } else {
                    ASSERT_EQ(got.type(), VarType::Date) << u8(field);
                    EXPECT_EQ(got.date().serial, readBack(v.plain)) << u8(field);
                }
            }
        }
        EXPECT_EQ(i, n);

        // A date sort: by the date each Tag reads as, nulls first ascending and last descending,
        // ties in list order; the rows take their Tags along.
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(ascending ? "ascending" : "descending");
            std::vector<size_t> order(n);
            for (size_t k = 0; k < n; ++k) order[k] = k;
            auto valueOf = [&](size_t k) {
                const DateValue& v = dateValues()[k];
                return v.value.isNull() ? -INFINITY : readBack(v.plain);
            };
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                const bool aNull = dateValues()[a].value.isNull();
                const bool bNull = dateValues()[b].value.isNull();
                if (aNull != bNull) return ascending ? aNull : bNull;
                return ascending ? valueOf(a) < valueOf(b) : valueOf(b) < valueOf(a);
            });
            // Each sort starts from the list the fill made (the record order), rows moved in
            // place or the list filled again from its records.
            for (const bool inPlace : {true, false}) {
                SCOPED_TRACE(inPlace ? "in place" : "refilled");
                auto fresh = filled(c);
                fresh->ctl->setSortInPlaceForTesting(inPlace);
                fresh->ctl->SortOnColumn(2, ascending);
                for (size_t k = 0; k < n; ++k)
                    expectTags(*fresh, static_cast<int32_t>(k), order[k], c.nullText);
            }
        }
    }
}

TEST(DateTags, AHostsTagWriteReplacesTheDateAndATextWriteKeepsIt) {
    auto h = filled(kCases[0]);
    auto items = h->list->listItems();
    auto row = items->item(1);  // 2024-03-05
    auto cell = row->listSubItems()->item(1);
    ASSERT_EQ(cell->text(), u"5 Mar 2024");

    // A new text keeps the Tag, row and cell alike, also a text longer than the old one.
    cell->setText(u"the fifth of March, 2024");
    row->setText(u"");
    EXPECT_EQ(cell->tag(), Variant(u"2024-03-05"));
    EXPECT_EQ(row->tag(), Variant(u"2024-03-05"));
    EXPECT_EQ(cell->text(), u"the fifth of March, 2024");

    // A Tag write replaces it with a value of any kind; a text write after it keeps that one.
    const Variant written[] = {Variant(int32_t(7)), Variant(makeDate(2024, 3, 5)),
                               Variant(u"2024-03-05"), Variant(u"the fifth of March, 2024"),
                               Variant(), Variant::null()};
    for (const Variant& w : written) {
        SCOPED_TRACE(u8(w.typeName()));
        cell->setTag(w);
        row->setTag(w);
        EXPECT_EQ(cell->tag(), w);
        EXPECT_EQ(cell->tag().type(), w.type());
        EXPECT_EQ(row->tag(), w);
        cell->setText(u"5 Mar 2024");
        EXPECT_EQ(cell->tag(), w);
        EXPECT_FALSE(cell->nullTag());
        const ListView::CellView view = h->list->cellView(0, 1);
        EXPECT_FALSE(view.tagIsDate);
    }

    // The other rows keep theirs.
    EXPECT_EQ(items->item(2)->listSubItems()->item(1)->tag(), Variant(u"2024-03-05 14:07:09"));
    EXPECT_EQ(items->item(3)->listSubItems()->item(1)->tag(), Variant(u"1900-01-01"));
    EXPECT_EQ(items->item(3)->listSubItems()->item(1)->text(), u"");
}
