// List filling: row and cell texts, Tags, pictures, keys, tool tips, check marks, null values,
// dates and column formats, bold and grey rows, padding of missing cells, the end-of-fill
// selection, what a failing fill leaves, and the same list from forward-only, static and SQLite
// record sources.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListViewDump.h"
#include "support/TempFolder.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

using I = int32_t;
const Variant kNull = Variant::null();

std::vector<Text> pictureKeys(int n) {
    std::vector<Text> keys;
    for (int i = 1; i <= n; ++i) keys.push_back(u"_" + decimalText(i));
    return keys;
}

const std::vector<Column> kTrialbedColumns = {{u"Country", u"fIcon+fData", u"icon"},
                                              {u"People", u"fPIcon+fPeople", u"icon"}};

}  // namespace

TEST(Filling, TheTestProgramsRows) {
    ControlHost h(trialbedSetup());
    h.bind(trialbedSource());
    EXPECT_EQ(rows(*h.list),
              "Canada tag=Canada icon=_1 tip=Canada | 1234 tag=1234 icon=_5\n"
              "Germany tag=Germany icon=_2 tip=Germany | 4567 tag=4567 icon=_6\n"
              "France tag=France icon=_3 tip=France | 7890 tag=7890 icon=_7\n"
              "Japan tag=Japan icon=_4 tip=Japan | 1234 tag=1234 icon=_8\n");
    EXPECT_FALSE(h.list->checkboxes());
    EXPECT_EQ(h.list->selectedItem(), nullptr);
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.sink, kPlacementTraces);
}

TEST(Filling, PicturesOnlyWithASmallIconImageList) {
    struct Case {
        const char* name;
        std::vector<Column> columns;
        bool images;
        std::string firstRow;
    };
    const std::vector<Case> cases = {
        {"test program's columns, no image list", kTrialbedColumns, false,
         "Canada tag=Canada | 1234 tag=1234"},
        {"an iconic first entry alone, with pictures",
         {{u"I", u"fIcon", u"icon"}},
         true,
         " tag=1 icon=_1"},
        {"an iconic first entry alone, without pictures",
         {{u"I", u"fIcon", u"icon"}},
         false,
         "1 tag=1"},
        {"an iconic cell without pictures keeps its padding text",
         {{u"C", u"fData", u""}, {u"P", u"fPIcon", u"icon"}},
         false,
         "Canada tag=Canada | NULL tag=5"},
        {"an iconic cell with pictures has no text",
         {{u"C", u"fData", u""}, {u"P", u"fPIcon", u"icon"}},
         true,
         "Canada tag=Canada |  tag=5 icon=_5"},
        {"a text column shows the picture field's number",
         {{u"C", u"fData", u""}, {u"P", u"fPIcon", u""}},
         true,
         "Canada tag=Canada | 5 tag=5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostSetup s = plainSetup(c.columns);
        if (c.images) s.iconKeys = pictureKeys(8);
        ControlHost h(std::move(s));
        h.bind(trialbedSource());
        std::string all = rows(*h.list);
        EXPECT_EQ(all.substr(0, all.find('\n')), c.firstRow);
        EXPECT_EQ(h.list->rowCount(), 4);
    }
}

TEST(Filling, AKeyFieldGivesRowKeysAndSelectsTheFirstRow) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}}));
    h.bind(makeSource(
        {{u"KEY", 3}, {u"fData", 8}},
        {{I(123), Variant(u"a")}, {Variant(7.0), Variant(u"b")}, {I(-5), Variant(u"c")}}));
    EXPECT_EQ(rows(*h.list),
              "a tag=a key=~123 +sel\n"
              "b tag=b key=~7\n"
              "c tag=c key=~-5\n");
    EXPECT_EQ(h.events, (std::vector<std::string>{"SelectItem(123)"}));
    auto st = h.ctl->state();
    EXPECT_EQ(st.selectedKey, u"123");
    EXPECT_EQ(st.selectedItem, u"123");
    EXPECT_EQ(st.clickState, 1);
    EXPECT_FALSE(h.list->hideSelection());
}

// Every kind of stored value shows its plain text and keeps it as its Tag; whole numbers at their
// limits and around each change in their number of digits, as the key's text too.
TEST(Filling, ValuesOfEveryKindShowTheirPlainText) {
    using L = int64_t;
    struct Case {
        const char* name;
        int32_t type;
        std::vector<Variant> values;
    };
    std::vector<Case> cases = {
        {"tiny", fieldtype::kTinyInt, {int16_t{-128}, int16_t{127}}},
        {"unsigned tiny", fieldtype::kUnsignedTinyInt, {int16_t{0}, int16_t{255}}},
        {"small", fieldtype::kSmallInt, {int16_t{-32768}, int16_t{32767}}},
        {"integer",
         fieldtype::kInteger,
         {I(INT32_MIN), I(-10), I(-9), I(0), I(9), I(10), I(99), I(100), I(101), I(1000000),
          I(INT32_MAX)}},
        {"big",
         fieldtype::kBigInt,
         {L(INT64_MIN), L(-4294967296), L(-4294967295), L(-1), L(4294967295), L(4294967296),
          L(1000000000000), L(INT64_MAX)}},
        {"double", fieldtype::kDouble, {Variant(-1.5), Variant(1e300)}},
        {"single", fieldtype::kSingle, {Variant(0.25)}},
        {"currency", fieldtype::kCurrency, {Variant(12.3456)}},
        {"boolean", fieldtype::kBoolean, {Variant(true), Variant(false)}},
        {"text", fieldtype::kBSTR, {Variant(u"x"), Variant(u"Łódź")}},
    };
    // Every number of digits: each power of ten and the number before it, both signs.
    Case digits{"every length", fieldtype::kBigInt, {}};
    for (L p = 10;; p *= 10) {
        for (const L v : {p - 1, p}) {
            digits.values.push_back(Variant(v));
            digits.values.push_back(Variant(-v));
        }
        if (p > INT64_MAX / 10) break;
    }
    cases.push_back(digits);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Record> records;
        for (const auto& v : c.values) records.push_back({v});
        RecordsetRef src = makeSource({{u"f", c.type}}, records);
        std::string expected;
        for (src->moveFirst(); !src->eof(); src->moveNext()) {
            const std::string text = toUtf8(plainText(src->fields()->item(0)->value()));
            expected += text + " tag=" + text + "\n";
        }
        src->moveFirst();
        ControlHost h(plainSetup({{u"C", u"f", u""}}));
        h.bind(src);
        EXPECT_EQ(rows(*h.list), expected);
    }
    // Row keys of whole numbers of every size.
    ControlHost h(plainSetup({{u"C", u"fData", u""}}));
    h.bind(makeSource({{u"KEY", fieldtype::kInteger}, {u"fData", fieldtype::kBSTR}},
                      {{I(INT32_MIN), Variant(u"a")},
                       {I(0), Variant(u"b")},
                       {I(99), Variant(u"c")},
                       {I(INT32_MAX), Variant(u"d")}}));
    EXPECT_EQ(rows(*h.list),
              "a tag=a key=~-2147483648 +sel\nb tag=b key=~0\nc tag=c key=~99\n"
              "d tag=d key=~2147483647\n");
    // A 64-bit key field and check field whose values fit 32 bits (as from a BIGINT column).
    ControlHost b(plainSetup({{u"C", u"fData", u""}}, {{u"CheckFieldName", Variant(u"fCheck")}}));
    b.bind(makeSource({{u"KEY", fieldtype::kBigInt},
                       {u"fData", fieldtype::kBSTR},
                       {u"fCheck", fieldtype::kBigInt}},
                      {{L(INT32_MIN), Variant(u"a"), L(-1)},
                       {L(0), Variant(u"b"), L(0)},
                       {L(INT32_MAX), Variant(u"c"), L(INT32_MAX)}}));
    EXPECT_EQ(rows(*b.list),
              "a tag=a key=~-2147483648 +sel +chk\nb tag=b key=~0\n"
              "c tag=c key=~2147483647 +chk\n");
}

TEST(Filling, DatesEmptyDatesAndColumnFormats) {
    ControlHost h(plainSetup(
        {{u"Year", u"fWhen", u"yyyy"}, {u"When", u"fWhen2", u"d mmm yyyy"}, {u"Raw", u"fRaw", u""}},
        {{u"FilterCondition", Variant(u"fRaw=2024-03-05 14:07:09")}}));
    const Variant d1(makeDate(2024, 3, 5)), d2(makeDate(2024, 3, 5, 14, 7, 9)), empty(kEmptyDate);
    h.bind(makeSource({{u"fWhen", 7}, {u"fWhen2", 135}, {u"fRaw", 7}},
                      {{d1, d1, d2}, {empty, empty, empty}, {d2, kNull, d1}}));
    EXPECT_EQ(rows(*h.list),
              "2024 tag=2024-03-05 +ghost +grey | 5 Mar 2024 tag=2024-03-05 +grey | "
              "2024-03-05 14:07:09 tag=2024-03-05 14:07:09 +grey\n"
              " tag=1900-01-01 |  tag=1900-01-01 |  tag=1900-01-01\n"
              "2024 tag=2024-03-05 14:07:09 | NULL tag=NULL | 2024-03-05 tag=2024-03-05\n");
    EXPECT_EQ(h.sink, kPlacementTraces);
}

TEST(Filling, ColumnFormatsCountWeeksFromSundayAndTheWeekOfTheFirstOfJanuary) {
    ControlHost h(plainSetup({{u"Name", u"fName", u""}, {u"Week", u"fWhen", u"ddd w ww"}}));
    h.bind(makeSource({{u"fName", 8}, {u"fWhen", 7}},
                      {{Variant(u"sat"), Variant(makeDate(2024, 1, 6))},
                       {Variant(u"sun"), Variant(makeDate(2024, 1, 7))},
                       {Variant(u"new year"), Variant(makeDate(2023, 1, 1))}}));
    std::vector<std::string> cells;
    for (int32_t r = 0; r < h.list->rowCount(); ++r) cells.push_back(u8(h.list->cellText(r, 1)));
    EXPECT_EQ(cells, (std::vector<std::string>{"Sat 7 1", "Sun 1 2", "Sun 1 1"}));
}

TEST(Filling, NullsShowTheNullTextAndEveryRecordStays) {
    HostSetup s = plainSetup(
        {{u"Country", u"fIcon+fData", u"icon"}, {u"P", u"fPIcon", u"icon"}, {u"T", u"fText", u""}},
        {{u"ToolTipFieldName", Variant(u"fTip")},
         {u"CheckFieldName", Variant(u"fCheck")},
         {u"NullValue", Variant(u"NET")},
         {u"BoldCondition", Variant(u"fText=NET")}});
    s.iconKeys = pictureKeys(8);
    ControlHost h(std::move(s));
    h.bind(makeSource({{u"KEY", 3},
                       {u"fIcon", 3},
                       {u"fData", 8},
                       {u"fTip", 8},
                       {u"fCheck", 3},
                       {u"fPIcon", 3},
                       {u"fText", 8}},
                      {{I(1), I(1), Variant(u"a"), Variant(u"tipA"), I(-1), I(5), Variant(u"x")},
                       {kNull, kNull, kNull, kNull, kNull, kNull, kNull},
                       {I(3), I(3), Variant(u"c"), Variant(u"tipC"), I(0), I(7), Variant(u"z")}}));
    EXPECT_EQ(rows(*h.list),
              "a tag=a icon=_1 key=~1 tip=tipA +sel +chk |  tag=5 icon=_5 | x tag=x\n"
              "NET tag=NET +bold | NET tag=NET +bold | NET tag=NET +bold\n"
              "c tag=c icon=_3 key=~3 tip=tipC |  tag=7 icon=_7 | z tag=z\n");
    EXPECT_EQ(h.events, (std::vector<std::string>{"SelectItem(1)"}));
    EXPECT_EQ(h.sink, kPlacementTraces);

    // A null in a row-text field that is not iconic.
    ControlHost t(plainSetup({{u"C", u"fData", u""}}));
    t.bind(makeSource({{u"fData", 8}}, {{Variant(u"a")}, {kNull}, {Variant(u"c")}}));
    EXPECT_EQ(rows(*t.list), "a tag=a\nNULL tag=NULL\nc tag=c\n");
}

TEST(Filling, CheckValues) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}}, {{u"CheckFieldName", Variant(u"fCheck")}}));
    h.bind(makeSource({{u"fData", 8}, {u"fCheck", 3}}, {{Variant(u"minus one"), I(-1)},
                                                        {Variant(u"one"), I(1)},
                                                        {Variant(u"zero"), I(0)},
                                                        {Variant(u"null"), kNull}}));
    EXPECT_TRUE(h.list->checkboxes());
    EXPECT_EQ(rows(*h.list),
              "minus one tag=minus one +chk\none tag=one +chk\nzero tag=zero\nnull tag=null\n");
}

TEST(Filling, MissingCellsArePaddedWithTheNullText) {
    ControlHost h(plainSetup({{u"C", u"fData", u""},
                              {u"X", u"nothing", u""},
                              {u"Y", u"", u""},
                              {u"Z", u"still nothing", u""},
                              {u"P", u"fPeople", u""}},
                             {{u"NullValue", Variant(u"-")}}));
    h.bind(trialbedSource());
    // "Y" has no key and takes no ordinal: fPeople is cell 3.
    EXPECT_EQ(rows(*h.list).substr(0, rows(*h.list).find('\n')),
              "Canada tag=Canada | - | - | 1234 tag=1234");
}

TEST(Filling, BoldAndGreyRowsMarkEveryCell) {
    struct Case {
        const char* name;
        const char16_t* bold;
        const char16_t* filter;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bold on a cell field, grey on the row-text field", u"fPeople=1234", u"fData=Germany",
         "Canada tag=Canada +bold | 1234 tag=1234 +bold\n"
         "Germany tag=Germany +ghost +grey | 4567 tag=4567 +grey\n"
         "France tag=France | 7890 tag=7890\n"
         "Japan tag=Japan +bold | 1234 tag=1234 +bold\n"},
        {"bold and grey at once", u"fPeople=1234", u"fData=Japan",
         "Canada tag=Canada +bold | 1234 tag=1234 +bold\n"
         "Germany tag=Germany | 4567 tag=4567\n"
         "France tag=France | 7890 tag=7890\n"
         "Japan tag=Japan +bold +ghost +grey | 1234 tag=1234 +bold +grey\n"},
        {"conditions on fields no column shows", u"fToolTip=France", u"fPIcon=5",
         "Canada tag=Canada +ghost +grey | 1234 tag=1234 +grey\n"
         "Germany tag=Germany | 4567 tag=4567\n"
         "France tag=France +bold | 7890 tag=7890 +bold\n"
         "Japan tag=Japan | 1234 tag=1234\n"},
        {"text is compared exactly", u"fData=canada", u"fPeople=1234.0",
         "Canada tag=Canada | 1234 tag=1234\n"
         "Germany tag=Germany | 4567 tag=4567\n"
         "France tag=France | 7890 tag=7890\n"
         "Japan tag=Japan | 1234 tag=1234\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlHost h(plainSetup(
            {{u"C", u"fData", u""}, {u"P", u"fPeople", u""}},
            {{u"BoldCondition", Variant(c.bold)}, {u"FilterCondition", Variant(c.filter)}}));
        h.bind(trialbedSource());
        EXPECT_EQ(rows(*h.list), c.expected);
    }
}

TEST(Filling, EmptyMapOrNoRecordsTouchNothingMore) {
    // A map left empty (no header names a field): the fill does not run at all.
    ControlHost e(plainSetup({{u"C", u"nothing", u""}}));
    e.list->setSorted(true);
    e.bind(trialbedSource());
    EXPECT_EQ(e.list->rowCount(), 0);
    EXPECT_TRUE(e.list->sorted());
    EXPECT_EQ(e.sink, kPlacementTraces);

    // No records: empty list, own sort off, nothing selected or raised.
    ControlHost h(plainSetup({{u"C", u"fData", u""}}));
    h.bind(keyedTrialbedSource());
    h.list->setSorted(true);
    h.clearRecords();
    h.bind(makeSource({{u"KEY", 3}, {u"fData", 8}}, {}));
    EXPECT_EQ(h.list->rowCount(), 0);
    EXPECT_FALSE(h.list->sorted());
    EXPECT_EQ(h.list->selectedItem(), nullptr);
    EXPECT_TRUE(h.events.empty());
    EXPECT_TRUE(h.sink.empty());
}

TEST(Filling, AFailureKeepsTheRowsAddedAndSkipsTheSelection) {
    using L = int64_t;
    struct Case {
        const char* name;
        std::vector<FieldSpec> fields;
        std::vector<Record> records;
        std::vector<std::pair<Text, Variant>> props;
        int32_t rowsLeft;
        std::string sink;  // the error's own source first, then its description
    };
    const std::vector<Case> cases = {
        {"a duplicate row key",
         {{u"KEY", 3}, {u"fIcon", 3}},
         {{I(1), I(1)}, {I(2), I(2)}, {I(1), I(3)}, {I(4), I(4)}},
         {},
         3,
         "MSComctlLib.ListView The key \"~1\" is already used by a row"},
        // (The first record's key is looked up and read on its own, the others' with the record.)
        {"a row without a key, then the first row's key again",
         {{u"KEY", 3}, {u"fIcon", 3}},
         {{I(1), I(1)}, {kNull, I(2)}, {I(1), I(3)}, {I(4), I(4)}},
         {},
         3,
         "MSComctlLib.ListView The key \"~1\" is already used by a row"},
        {"a 64-bit key beyond 32 bits",
         {{u"KEY", fieldtype::kBigInt}, {u"fIcon", 3}},
         {{L(1), I(1)}, {L(2), I(2)}, {L(2147483648), I(3)}, {L(4), I(4)}},
         {},
         3,
         "Conversion Overflow"},
        {"a 64-bit check value beyond 32 bits",
         {{u"KEY", 3}, {u"fIcon", 3}, {u"fCheck", fieldtype::kBigInt}},
         {{I(1), I(1), L(1)}, {I(2), I(2), L(-2147483649)}, {I(3), I(3), L(0)}},
         {{u"CheckFieldName", Variant(u"fCheck")}},
         2,
         "Conversion Overflow"},
        {"a key that is no whole number",
         {{u"fKey", 8}, {u"fIcon", 3}},
         {{Variant(u"1"), I(1)}, {Variant(u"x"), I(2)}, {Variant(u"3"), I(3)}},
         {{u"KeyFieldName", Variant(u"fKey")}},
         2,
         "Conversion The text is no number"},
        {"a picture key the image list lacks",
         {{u"KEY", 3}, {u"fIcon", 3}},
         {{I(1), I(1)}, {I(2), I(9)}, {I(3), I(3)}},
         {},
         2,
         "MSComctlLib.ListView Picture key \"_9\" refused: the SmallIcons image list does not hold "
         "it"},
    };
    for (const auto& c : cases)
        for (int32_t cursorType : {-1, 0}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(cursorType == 0 ? "forward-only" : "static");
            HostSetup s = plainSetup({{u"I", u"fIcon", u"icon"}}, c.props);
            s.iconKeys = pictureKeys(8);
            ControlHost h(std::move(s));
            h.clearRecords();
            // A forward-only fill ends at its first failure too: no second row for one record.
            h.bind(makeSource(c.fields, c.records, cursorType));
            EXPECT_EQ(h.list->rowCount(), c.rowsLeft);
            EXPECT_EQ(h.sink, (std::vector<std::string>{c.sink}));
            EXPECT_TRUE(h.events.empty());
            EXPECT_EQ(h.list->selectedItem(), nullptr);
        }
}

TEST(Filling, ForwardOnlyGivesTheSameListAsStatic) {
    // The test program's source leaves its last record pending.
    using Make = std::function<RecordsetRef(int32_t)>;
    for (const Make& source : {Make(&trialbedSource), Make(&keyedTrialbedSource)}) {
        ControlHost a(trialbedSetup()), b(trialbedSetup());
        a.bind(source(-1));
        auto fwd = source(0);
        ASSERT_EQ(fwd->cursorType(), 0);
        b.bind(fwd);
        EXPECT_EQ(rows(*a.list), rows(*b.list));
        EXPECT_EQ(a.list->rowCount(), 4);
        EXPECT_EQ(b.sink, a.sink);
        EXPECT_TRUE(fwd->eof());
    }
}

namespace {

// A new SQLite database file made by running `sql`, and a query of it opened with a cursor type.
void makeDatabase(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}
RecordsetRef openQuery(const std::filesystem::path& path, const Text& sql, int32_t cursorType) {
    auto rs = Recordset::create();
    rs->open(Variant(sql), Variant(u"Data Source=" + fromUtf8(path.string())), cursorType);
    return rs;
}

}  // namespace

TEST(Filling, ASqliteStreamingCursorGivesTheSameListAsMemory) {
    const TempFolder dir("zt-controls-fill");
    const auto path = dir / "fill.db";
    makeDatabase(path,
                 "CREATE TABLE t(KEY INTEGER, fData TEXT, fPeople INTEGER, fBorn DATE);"
                 "INSERT INTO t VALUES(10,'Canada',1234,'1867-07-01');"
                 "INSERT INTO t VALUES(20,'Germany',NULL,'1990-10-03');"
                 "INSERT INTO t VALUES(30,NULL,7890,NULL);");

    const std::vector<Column> cols = {
        {u"C", u"fData", u""}, {u"P", u"fPeople", u""}, {u"B", u"fBorn", u"d mmm yyyy"}};
    ControlHost q(plainSetup(cols)), m(plainSetup(cols));
    auto rs = openQuery(path, u"SELECT KEY, fData, fPeople, fBorn FROM t ORDER BY KEY", 0);
    ASSERT_EQ(rs->recordCount(), -1);  // streaming
    q.bind(rs);
    m.bind(makeSource({{u"KEY", 3}, {u"fData", 202}, {u"fPeople", 3}, {u"fBorn", 7}},
                      {{I(10), Variant(u"Canada"), I(1234), Variant(makeDate(1867, 7, 1))},
                       {I(20), Variant(u"Germany"), kNull, Variant(makeDate(1990, 10, 3))},
                       {I(30), kNull, I(7890), kNull}}));
    EXPECT_EQ(rows(*q.list), rows(*m.list));
    EXPECT_EQ(rows(*q.list),
              "Canada tag=Canada key=~10 +sel | 1234 tag=1234 | 1 Jul 1867 tag=1867-07-01\n"
              "Germany tag=Germany key=~20 | NULL tag=NULL | 3 Oct 1990 tag=1990-10-03\n"
              "NULL tag=NULL key=~30 | 7890 tag=7890 | NULL tag=NULL\n");
    EXPECT_EQ(q.events, m.events);
    EXPECT_EQ(q.sink, m.sink);
}

// A stream that fails part way (a stored value its field cannot take, met while the stream reads
// ahead) ends the fill on that record: the rows before it stay, no selection is made.
TEST(Filling, AFailingSqliteStreamKeepsTheRowsBeforeTheFailure) {
    const TempFolder dir("zt-controls-fill-fail");
    const auto path = dir / "fail.db";
    makeDatabase(path,
                 "CREATE TABLE t(KEY INTEGER, fData TEXT);"
                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300)"
                 " INSERT INTO t SELECT x, 'r' || x FROM c;"
                 "UPDATE t SET KEY = 5000000000 WHERE KEY = 200;");
    ControlHost h(plainSetup({{u"C", u"fData", u""}}));
    h.clearRecords();
    auto rs = openQuery(path, u"SELECT KEY, fData FROM t ORDER BY rowid", 0);
    h.bind(rs);
    EXPECT_EQ(h.list->rowCount(), 199);
    EXPECT_EQ(toUtf8(h.list->listItems()->item(199)->text()), "r199");
    EXPECT_EQ(h.sink, (std::vector<std::string>{"ADODB.Recordset The value 5000000000 in row 200 of "
                                                "field \"KEY\" does not fit its type Integer"}));
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.list->selectedItem(), nullptr);
    EXPECT_TRUE(rs->eof());
}

// A stream read in blocks gives the list a static query gives, over several blocks with texts
// of every length and nulls: filled in source order, and filled again under a remembered
// value order (the forward-only copy reads the whole stream), and as a snapshot.
TEST(Filling, ASqliteStreamOverManyBlocksGivesTheListAStaticQueryGives) {
    const TempFolder dir("zt-controls-fill-blocks");
    const auto path = dir / "blocks.db";
    std::mt19937 random(7);
    std::vector<int> keys(700);
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<int>(i) * 3 - 1000;
    std::shuffle(keys.begin(), keys.end(), random);
    std::string insert = "CREATE TABLE t(KEY INTEGER, fData TEXT, fN INTEGER, fR REAL);BEGIN;";
    for (int key : keys) {
        const int len = static_cast<int>(random() % 41);
        std::string text =
            random() % 9 == 0 ? "NULL" : "'" + std::string(len, 'a' + key % 26) + "'";
        const std::string n = random() % 7 == 0 ? "NULL" : std::to_string(random() % 50);
        insert += "INSERT INTO t VALUES(" + std::to_string(key) + "," + text + "," + n + "," +
                  std::to_string(key) + ".5);";
    }
    insert += "COMMIT;";
    makeDatabase(path, insert);

    auto query = [&](int32_t cursorType) {
        return openQuery(path, u"SELECT KEY, fData, fN, fR FROM t ORDER BY rowid", cursorType);
    };
    const std::vector<Column> cols = {
        {u"D", u"fData", u""}, {u"N", u"fN", u""}, {u"R", u"fR", u""}};
    ControlHost s(plainSetup(cols)), f(plainSetup(cols));
    s.bind(query(3));
    f.bind(query(0));
    ASSERT_EQ(s.list->rowCount(), 700);
    EXPECT_EQ(rows(*f.list), rows(*s.list));
    EXPECT_EQ(f.events, s.events);
    EXPECT_EQ(f.sink, s.sink);

    // Remembered: descending by fN, through the list's snapshot; then a new binding of each.
    for (ControlHost* h : {&s, &f}) {
        h->ctl->SortOnColumn(2, false);
        h->clearRecords();
    }
    s.bind(query(3));
    f.bind(query(0));
    EXPECT_EQ(captions(*f.list)[1], captions(*s.list)[1]);
    EXPECT_EQ(rows(*f.list), rows(*s.list));
    EXPECT_EQ(f.events, s.events);
    EXPECT_EQ(f.sink, s.sink);
    auto snapshotText = [](ControlHost& h) {
        auto rs = h.ctl->recordSource();
        std::string out;
        rs->moveFirst();
        for (; !rs->eof(); rs->moveNext())
            for (int32_t i = 0; i < rs->fields()->count(); ++i) {
                const Variant v = rs->fields()->item(i)->value();
                out += v.isNull() ? "#null" : u8(plainText(v));
                out += i + 1 < rs->fields()->count() ? "|" : "\n";
            }
        return out;
    };
    EXPECT_EQ(snapshotText(f), snapshotText(s));
}

// A forward-only in-memory source whose last record is still pending: a plain read loop sees every
// record once, in order (asking EOF stores the pending record).
TEST(PlatformRecordset, ForwardOnlyPendingRecordIsReadOnce) {
    auto rs = makeSource({{u"f", 8}}, {{Variant(u"a")}, {Variant(u"b")}}, 0, /*lastPending=*/true);
    std::vector<Text> seen;
    while (!rs->eof()) {
        seen.push_back(rs->fields()->item(0)->value().text());
        rs->moveNext();
    }
    EXPECT_EQ(seen, (std::vector<Text>{u"a", u"b"}));
}

// A long NullValue is kept once for the whole list, yet every null cell still reads as its own:
// each shows the text and gives it back as Text and Tag with the null mark, a real value with
// the same text stays a value (no mark), the snapshot and a value sort keep the nulls, and
// changing one cell's text (even to another text of the same length) changes no other cell.
TEST(Filling, ALongNullTextReadsAsEachNullCellsOwn) {
    const Text nullText = u"nothing recorded here, " + Text(400, u'n');
    ControlHost h(plainSetup({{u"Name", u"fName", u""}, {u"Count", u"fCount", u""}},
                             {{u"NullValue", Variant(nullText)}}));
    h.bind(
        makeSource({{u"KEY", 3}, {u"fName", 8}, {u"fCount", 3}}, {{I(1), Variant(u"a"), kNull},
                                                                  {I(2), kNull, I(5)},
                                                                  {I(3), Variant(nullText), kNull},
                                                                  {I(4), kNull, kNull}}));
    auto items = h.list->listItems();
    ASSERT_EQ(items->count(), 4);
    struct Expected {
        bool nameNull, countNull;
    };
    const Expected expected[] = {{false, true}, {true, false}, {false, true}, {true, true}};
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int32_t i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            auto row = items->item(i);
            const Expected& e = expected[row->key()[1] - u'1'];  // keys "~1" to "~4"
            EXPECT_EQ(row->nullTag(), e.nameNull);
            if (e.nameNull || row->key() == u"~3") {
                EXPECT_EQ(row->text(), nullText);
                EXPECT_EQ(row->tag(), Variant(nullText));
            }
            auto cell = row->listSubItems()->item(1);
            EXPECT_EQ(cell->text(), e.countNull ? nullText : Text(u"5"));
            EXPECT_EQ(h.list->cellNullTag(i - 1, 1), e.countNull);
        }
        auto rs = h.ctl->recordSource();
        ASSERT_NE(rs, nullptr);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const int32_t key = toInt32(rs->fields()->item(u"KEY")->value());
            const Expected& e = expected[key - 1];
            // (A text field gives back the text a null was shown with, an integer field null.)
            const Variant name = rs->fields()->item(u"fName")->value();
            if (e.nameNull || key == 3) {
                EXPECT_EQ(name, Variant(nullText)) << "key " << key;
            }
            EXPECT_EQ(rs->fields()->item(u"fCount")->value().isNull(), e.countNull)
                << "key " << key;
        }
    };
    check("filled");
    h.ctl->SortOnColumn(2, false);
    check("sorted by value");

    // One null cell changed, to a text of the same length and to a short one: no other changes.
    Text sameLength = nullText;
    sameLength[0] = u'N';
    auto first = items->itemByKey(u"~1");
    first->listSubItems()->item(1)->setText(sameLength);
    items->itemByKey(u"~4")->setText(u"x");
    EXPECT_EQ(first->listSubItems()->item(1)->text(), sameLength);
    EXPECT_EQ(first->listSubItems()->item(1)->tag(), Variant(nullText));  // the Tag stays
    EXPECT_EQ(items->itemByKey(u"~4")->text(), u"x");
    EXPECT_TRUE(items->itemByKey(u"~4")->nullTag());
    EXPECT_EQ(items->itemByKey(u"~2")->text(), nullText);
    EXPECT_EQ(items->itemByKey(u"~3")->listSubItems()->item(1)->text(), nullText);
    EXPECT_EQ(items->itemByKey(u"~4")->listSubItems()->item(1)->text(), nullText);
}

namespace {

// Each row of a list as the dump has it, without its position and its selection, and with the
// null marks of the row and its cells: what a row holds of its own.
std::vector<std::string> rowsOnTheirOwn(const ListView& lv) {
    std::vector<std::string> out;
    std::istringstream in(toUtf8(dumpListView(lv)));
    std::string line;
    auto withoutSelection = [](std::string part) {
        const size_t at = part.find(" flags=");
        if (at == std::string::npos) return part;
        const size_t from = at + 7, to = part.find(' ', from);
        std::stringstream flags(part.substr(from, to - from));
        std::string flag, kept;
        while (std::getline(flags, flag, ','))
            if (flag != "selected" && flag != "current" && flag != "-")
                kept += (kept.empty() ? "" : ",") + flag;
        return part.substr(0, from) + (kept.empty() ? "-" : kept) +
               (to == std::string::npos ? "" : part.substr(to));
    };
    while (std::getline(in, line)) {
        if (line.rfind("row ", 0) == 0)
            out.push_back(withoutSelection(line.substr(line.find(' ', 4))));
        else if (line.rfind("cell ", 0) == 0 && !out.empty())
            out.back() += " |" + withoutSelection(line.substr(line.find(' ', 5)));
    }
    for (size_t r = 0; r < out.size(); ++r) {
        out[r] += " nulls=";
        const auto row = static_cast<int32_t>(r);
        for (int32_t c = 0; c <= lv.itemAt(row)->listSubItems()->count(); ++c)
            out[r] += lv.cellNullTag(row, c) ? '1' : '0';
    }
    return out;
}

}  // namespace

// From the second record on a fill appends each row in one call; the first record's row, and
// a row whose value fails to convert, are built member by member. Either way a row is the row
// its record gives as the only record of a fill: texts, Tags and their kinds, null marks, the
// shared null text, keys, tool tips, check marks, bold and grey. A fill that fails keeps the rows
// before and the failing row as far as it got: made without its key (a duplicate key, a key
// that is no whole number), or without its check mark (a check value that is no boolean).
TEST(Filling, EveryRowIsTheRowItsRecordGivesAlone) {
    const std::vector<FieldSpec> fields = {{u"KEY", 8},    {u"fName", 8}, {u"fCity", 8},
                                           {u"fCount", 3}, {u"fWhen", 7}, {u"fTip", 8},
                                           {u"fCheck", 8}};
    enum { kKey, kName, kCity, kCount, kWhen, kTip, kCheck };
    const Text nullText = u"(nothing here)";  // long enough to be kept once for the list
    auto setup = [&] {
        return plainSetup({{u"Name", u"fName", u""},
                           {u"City", u"fCity", u""},
                           {u"Count", u"fCount", u""},
                           {u"When", u"fWhen", u"d mmm yyyy"}},
                          {{u"ToolTipFieldName", Variant(u"fTip")},
                           {u"CheckFieldName", Variant(u"fCheck")},
                           {u"NullValue", Variant(nullText)},
                           {u"BoldCondition", Variant(u"fCity=Oslo")},
                           {u"FilterCondition", Variant(u"fCount=7")}});
    };
    std::mt19937 rng(77);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const std::vector<Variant> names = {Variant(u"Ann"), Variant(u"Bartholomew"), Variant(nullText),
                                        Variant(u""), kNull};
    const std::vector<Variant> cities = {Variant(u"Oslo"), Variant(u"Amsterdam"),
                                         Variant(u"Ярославль"), kNull};
    const std::vector<Variant> counts = {I(7), I(-12), I(2147483647), I(0), kNull};
    const std::vector<Variant> whens = {Variant(makeDate(2024, 3, 5)),
                                        Variant(makeDate(1901, 12, 31, 23, 59, 1)),
                                        Variant(kEmptyDate), kNull};
    const std::vector<Variant> tips = {Variant(u"a tip"), Variant(u"another, longer tip"), kNull};
    const std::vector<Variant> checks = {Variant(u"1"), Variant(u"0"), Variant(u"True"), kNull};
    std::vector<Record> records;
    for (int i = 0; i < 60; ++i) {
        auto any = [&](const std::vector<Variant>& v) { return v[pick(v.size())]; };
        records.push_back({pick(6) == 0 ? kNull : Variant(decimalText(i + 1)), any(names),
                           any(cities), any(counts), any(whens), any(tips), any(checks)});
    }

    struct Case {
        const char* name;
        size_t at;  // the record that fails (records.size(): none)
        int field;  // its field given a value that fails there
        Variant value;
        std::vector<int> lost;  // the fields whose part the failing row does not get
    };
    const std::vector<Case> cases = {
        {"no failure", records.size(), 0, {}, {}},
        {"a duplicate key", 40, kKey, Variant(u"2"), {kKey, kTip, kCheck}},
        {"a key that is no whole number", 30, kKey, Variant(u"x"), {kKey, kTip, kCheck}},
        {"a check value that is no boolean", 20, kCheck, Variant(u"maybe"), {kCheck}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Record> given = records;
        if (c.at < given.size()) {
            given[c.at][static_cast<size_t>(c.field)] = c.value;
            if (c.field == kKey) given[1][kKey] = Variant(u"2");
        }
        ControlHost all(setup());
        all.bind(makeSource(fields, given));
        const std::vector<std::string> got = rowsOnTheirOwn(*all.list);
        ASSERT_EQ(got.size(), std::min(c.at + 1, given.size()));
        for (size_t r = 0; r < got.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            Record alone = given[r];
            if (r == c.at)
                for (int f : c.lost) alone[static_cast<size_t>(f)] = kNull;
            ControlHost one(setup());
            one.bind(makeSource(fields, {alone}));
            ASSERT_EQ(one.list->rowCount(), 1);
            EXPECT_EQ(got[r], rowsOnTheirOwn(*one.list)[0]);
        }
    }
}
