// The list filled, sorted and given back from a real database: one table of checks run on SQLite
// and on PostgreSQL, which must give the same list for the same table.

#include <gtest/gtest.h>

#include "platform/automation/Conversions.h"
#include "platform/recordset/Fields.h"
#include "support/TestDatabase.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

// Each test here runs once per provider against a freshly filled table. SetUp creates the table
// and its four rows, query opens a recordset over them in KEY order, and the tests bind that
// recordset to a control and compare the list, the sorted order or the snapshot with fixed texts.
// The expected values name no provider, so a difference between the databases shows up as a
// failure on one of them.
class ProviderTable : public ::testing::TestWithParam<Provider> {
  protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>(GetParam());
        // Skipping inside SetUp returns at once and keeps the test body from running, so no test
        // reaches a table that was not created.
        if (!db->available()) GTEST_SKIP() << "no PostgreSQL server (ZT_PG_CONNECTION unset)";
        t = db->table("countries");
        db->exec("CREATE TABLE " + t +
                 " (KEY INTEGER, fData TEXT, fPeople INTEGER, fBorn DATE, fSize BIGINT,"
                 "  fRate DOUBLE PRECISION)");
        // The rows hold the awkward cases: a null in each column except KEY, a size of 9984670000
        // that does not fit in 32 bits, a negative rate and a name outside ASCII.
        db->exec("INSERT INTO " + t +
                 " VALUES (10, 'Canada', 1234, '1867-07-01', 9984670000, 0.5),"
                 "        (20, 'Germany', NULL, '1990-10-03', 357022000, 1.25),"
                 "        (30, NULL, 987, NULL, NULL, NULL),"
                 "        (40, 'Ёлка', 7890, '1812-01-01', 5, -2)");
    }

    RecordsetRef query(const std::string& where, int32_t cursor,
                       const std::vector<Variant>& parameters = {}) {
        auto rs = Recordset::create();
        // The where text is joined in as it stands, so it must begin with a space; values belong
        // in parameters, one for each question mark. SQL promises no row order without ORDER BY,
        // and the expected lists depend on one.
        rs->open(Variant(fromUtf8("SELECT KEY, fData, fPeople, fBorn, fSize, fRate FROM " + t +
                                  where + " ORDER BY KEY")),
                 Variant(db->connection()), cursor, -1, -1, parameters);
        return rs;
    }

    const std::vector<Column> cols = {{u"Country", u"fData", u""},
                                      {u"People", u"fPeople", u""},
                                      {u"Born", u"fBorn", u"d mmm yyyy"},
                                      {u"Size", u"fSize", u""},
                                      {u"Rate", u"fRate", u""}};
    std::unique_ptr<TestDatabase> db;
    std::string t;
};

TEST_P(ProviderTable, FillsTheSameListStreamingAndStatic) {
    // One line per row, cells parted by bars. Canada's KEY of 10 becomes the row key ~10, and +sel
    // marks the row that binding selects. The date shows as 1 Jul 1867 through the column's
    // format, while its tag keeps 1867-07-01.
    const std::string expected =
        "Canada tag=Canada key=~10 +sel | 1234 tag=1234 | 1 Jul 1867 tag=1867-07-01 | "
        "9984670000 tag=9984670000 | 0.5 tag=0.5\n"
        "Germany tag=Germany key=~20 | NULL tag=NULL | 3 Oct 1990 tag=1990-10-03 | "
        "357022000 tag=357022000 | 1.25 tag=1.25\n"
        "NULL tag=NULL key=~30 | 987 tag=987 | NULL tag=NULL | NULL tag=NULL | NULL tag=NULL\n"
        "Ёлка tag=Ёлка key=~40 | 7890 tag=7890 | 1 Jan 1812 tag=1812-01-01 | 5 tag=5 | "
        "-2 tag=-2\n";
    for (int32_t cursor : {0, 3}) {
        SCOPED_TRACE(cursor);
        ControlHost h(plainSetup(cols, {{u"KeyFieldName", Variant(u"KEY")}}));
        auto rs = query("", cursor);
        // With cursor 0 the number of rows is not known in advance and reads as -1; with cursor 3
        // it is 4. The list must come out the same either way.
        EXPECT_EQ(rs->recordCount(), cursor == 0 ? -1 : 4);
        h.bind(rs);
        EXPECT_EQ(rows(*h.list), expected);
        // The event carries the plain key 10, without the ~ of the row key.
        EXPECT_EQ(h.events, (std::vector<std::string>{"SelectItem(10)"}));
    }
    // A bound parameter selects rows as a value, whatever it holds.
    ControlHost p(plainSetup(cols, {{u"KeyFieldName", Variant(u"KEY")}}));
    // Only 1234 and 7890 exceed 1000, and a null fPeople does not satisfy the comparison. The
    // second value, quotes included, equals no fData, so it adds no row.
    p.bind(query(" WHERE fPeople > ? OR fData = ?", 0,
                 {Variant(int32_t(1000)), Variant(u"x' OR 'a'='a")}));
    EXPECT_EQ(rowTexts(*p.list), (std::vector<std::string>{"Canada", "Ёлка"}));
}

TEST_P(ProviderTable, SortsTextsByCollationAndNumbersAndDatesByValue) {
    struct Case {
        const char* name;
        int32_t column;
        bool ascending;
        std::vector<std::string> texts;
    };
    // A null integer or date sorts below the values: last when descending, first when ascending.
    // Sizes compare as texts, so "357022000" comes before "5", then "9984670000", then "NULL".
    // Rates descending run "NULL", "1.25", "0.5", "-2" for the same reason.
    const Case cases[] = {
        // A null text shows (and sorts) as its NullValue text; 64-bit integers and doubles sort
        // as their texts.
        {"text ascending", 1, true, {"Canada", "Germany", "NULL", "Ёлка"}},
        {"integer descending", 2, false, {"Ёлка", "Canada", "NULL", "Germany"}},
        {"date ascending", 3, true, {"NULL", "Ёлка", "Canada", "Germany"}},
        {"big integer ascending", 4, true, {"Germany", "Ёлка", "Canada", "NULL"}},
        {"double descending", 5, false, {"NULL", "Germany", "Canada", "Ёлка"}},
    };
    for (int32_t cursor : {0, 3}) {
        // One host serves all five sorts, so each sort starts from the order the previous one
        // left.
        ControlHost h(plainSetup(cols, {{u"KeyFieldName", Variant(u"KEY")}}));
        h.bind(query("", cursor));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", cursor " + std::to_string(cursor));
            h.ctl->SortOnColumn(c.column, c.ascending);
            EXPECT_EQ(rowTexts(*h.list), c.texts);
        }
    }
}

TEST_P(ProviderTable, TheSnapshotKeepsTheShownRowsWithTheirTypes) {
    ControlHost h(plainSetup(cols, {{u"KeyFieldName", Variant(u"KEY")}}));
    h.bind(query("", 0));
    // Sorting by People first puts the keys in the order 40, 10, 30, 20, so a snapshot that merely
    // copied the source order would fail.
    h.ctl->SortOnColumn(2, false);
    auto shown = h.ctl->recordSource();
    ASSERT_NE(shown, nullptr);
    std::vector<std::string> lines;
    for (shown->moveFirst(); !shown->eof(); shown->moveNext()) {
        std::string line;
        for (int32_t i = 0; i < shown->fields()->count(); ++i) {
            auto f = shown->fields()->item(i);
            const Variant v = f->value();
            // A real null prints as <null>, which keeps it apart from a text field that holds the
            // word NULL.
            line += toUtf8(f->name()) + ":" + std::to_string(f->type()) + "=" +
                    (v.isNull() ? std::string("<null>") : toUtf8(plainText(v))) + " ";
        }
        lines.push_back(line);
    }
    // Shown columns first (texts as shown, integers and dates as values), then the key.
    const std::vector<std::string> expected = {
        "fData:8=Ёлка fPeople:3=7890 fBorn:7=1812-01-01 fSize:8=5 fRate:8=-2 KEY:3=40 ",
        "fData:8=Canada fPeople:3=1234 fBorn:7=1867-07-01 fSize:8=9984670000 fRate:8=0.5 "
        "KEY:3=10 ",
        "fData:8=NULL fPeople:3=987 fBorn:7=<null> fSize:8=NULL fRate:8=NULL KEY:3=30 ",
        "fData:8=Germany fPeople:3=<null> fBorn:7=1990-10-03 fSize:8=357022000 fRate:8=1.25 "
        "KEY:3=20 ",
    };
    // Germany's missing fPeople stays null in an integer field, while the missing fSize of the row
    // with key 30 is the text NULL, because that field has type 8 in the snapshot.
    EXPECT_EQ(lines, expected);
}

// The lambda names each run after its provider. Test names must be unique and made of letters,
// digits and underscores, so providerName has to return such names.
INSTANTIATE_TEST_SUITE_P(Databases, ProviderTable,
                         ::testing::Values(Provider::Sqlite, Provider::Postgres),
                         [](const auto& info) { return providerName(info.param); });

}  // namespace
