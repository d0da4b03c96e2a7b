// Queries over SQLite databases that the tests make themselves.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "RecordsetTestSupport.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/SqliteProvider.h"

namespace zt {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;
using testing::readColumn;
using testing::utf8;

// Runs queries through Recordset against a small SQLite database that each test gets fresh on
// disk. Data goes in through the SQLite C API on a connection that exec() closes again, so no lock
// is left when query() opens the same file through the provider. Results are read with dump(),
// readColumn() or field by field, and most checks run with both a forward-only and a static
// cursor, which must agree on values but differ in when they read rows and raise errors. Failures
// are caught with errorOf() and checked by number and by a telling part of the description.
class SqliteQueries : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories. An earlier process may have had the same id, so leftovers are
        // removed before the directory is made.
        dir_ = fs::temp_directory_path() /
               ("zt-recordset-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "sample.db").string();
        // Apart from id, each column holds a NULL in one of the three rows. 5000000000 is beyond
        // 32 bits, and the two stamps use a space and a T before the time. Several tests count on
        // exactly these three rows.
        exec(
            "CREATE TABLE t (id INTEGER, amount REAL, label TEXT, day DATE, stamp DATETIME,"
            "                big BIGINT, small SMALLINT, price NUMERIC(10,2));"
            "INSERT INTO t VALUES (1, 2.5, 'Canada', '2024-02-29', '2024-02-29 13:45:10', "
            "5000000000, 7, 1.5);"
            "INSERT INTO t VALUES (2, NULL, 'Ёлка', NULL, '2024-03-01T08:00:00', NULL, NULL, NULL);"
            "INSERT INTO t VALUES (3, -1e10, NULL, '1999-12-31', NULL, -1, 0, 12);");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void exec(const char* sql) {
        sqlite3* db = nullptr;
        // ASSERT_EQ returns from the function it stands in, which is why exec() returns void. It
        // ends exec() and not the calling test.
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        // EXPECT rather than ASSERT, so that a failed statement still reaches the free and close
        // below. On success message stays null, which sqlite3_free accepts.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // No Mode is given, so queries on this text cannot write. Tests that need to write append
    // ";Mode=ReadWrite".
    Text connection() const { return u"Data Source=" + fromUtf8(path_); }

    std::shared_ptr<Recordset> query(const char16_t* sql, int32_t cursor,
                                     const std::vector<Variant>& parameters = {}) {
        auto rs = Recordset::create();
        // An error from open() leaves query() before rs is returned. Tests that inspect the
        // recordset after a failed open therefore create it themselves.
        rs->open(Variant(sql), Variant(connection()), cursor, -1, -1, parameters);
        return rs;
    }

    // Every field of every record as "name:type=value" lines.
    static std::vector<Text> dump(Recordset& rs) {
        // Reading starts at the current record and goes forward without rewinding, which a
        // forward-only cursor allows. The recordset is left at EOF, so a second dump() of it would
        // give no lines.
        std::vector<Text> lines;
        auto fields = rs.fields();
        while (!rs.eof()) {
            Text line;
            for (int32_t i = 0; i < fields->count(); ++i) {
                auto f = fields->item(i);
                Variant v = f->value();
                // The field's type and the value's own type are both written, so a mismatch
                // between them shows: amount 2.5 becomes "amount:5=Double 2.5 ". A null has no
                // value type to show, and the trailing space is part of the expected lines.
                line += f->name() + u":" + decimalText(f->type()) + u"=" +
                        (v.isNull() ? Text(u"<null>") : v.typeName() + u" " + plainText(v)) + u" ";
            }
            lines.push_back(line);
            rs.moveNext();
        }
        return lines;
    }

    fs::path dir_;
    // UTF-8, as sqlite3_open takes it; connection() converts it for the provider.
    std::string path_;
};

TEST_F(SqliteQueries, ForwardOnlyAndStaticReadTheSameTypedValues) {
    // The field type follows the declared column type, not the size of the value: -1 in the BIGINT
    // column is still a LongLong, and SMALLINT reads as Long. NUMERIC(10,2) comes back as text,
    // and the stamp stored with a T prints like the one stored with a space.
    const std::vector<Text> expected = {
        u"id:3=Long 1 amount:5=Double 2.5 label:202=String Canada day:7=Date 2024-02-29 "
        u"stamp:135=Date 2024-02-29 13:45:10 big:20=LongLong 5000000000 small:3=Long 7 "
        u"price:202=String 1.5 ",
        u"id:3=Long 2 amount:5=<null> label:202=String Ёлка day:7=<null> "
        u"stamp:135=Date 2024-03-01 08:00:00 big:20=<null> small:3=<null> price:202=<null> ",
        u"id:3=Long 3 amount:5=Double -10000000000 label:202=<null> day:7=Date 1999-12-31 "
        u"stamp:135=<null> big:20=LongLong -1 small:3=Long 0 price:202=String 12 ",
    };
    for (int32_t cursor :
         {cursortype::kForwardOnly, cursortype::kStatic, cursortype::kUnspecified}) {
        SCOPED_TRACE(cursor);
        auto rs = query(u"SELECT * FROM t ORDER BY id", cursor);
        // An unspecified cursor type is opened as static, so it reports 3 just as kStatic does.
        EXPECT_EQ(rs->cursorType(), cursor == 0 ? 0 : 3);
        EXPECT_FALSE(rs->bof());
        EXPECT_EQ(dump(*rs), expected);
        EXPECT_TRUE(rs->eof());
        // The stream reports -1 even here, after it has been read to its end. The static cursor
        // holds the whole result and knows its 3 records.
        EXPECT_EQ(rs->recordCount(), cursor == 0 ? -1 : 3);
    }
}

// Texts read as SQLite's own UTF-16 conversion gives them: well-formed UTF-8 of every length
// and malformed bytes alike (a lone continuation byte, a truncated sequence, an overlong form,
// a surrogate, a value above U+10FFFF, embedded NUL).
TEST_F(SqliteQueries, TextsReadAsSqliteConvertsThem) {
    // CAST of a blob to TEXT relabels the bytes without checking them, which is how malformed
    // UTF-8 gets into the column. X'61E282', for example, is an "a" and then the first two bytes
    // of a three-byte character. Row 13 has 20000 characters but 40000 bytes, so the two measures
    // of length differ.
    exec(
        "CREATE TABLE u (n INTEGER, s TEXT);"
        "INSERT INTO u VALUES (1, 'plain'), (2, 'Ёлка ünï'), (3, '日本語'), (4, '😀 x'),"
        " (5, CAST(X'61806263' AS TEXT)), (6, CAST(X'61E282' AS TEXT)),"
        " (7, CAST(X'C0AF' AS TEXT)), (8, CAST(X'EDA080' AS TEXT)),"
        " (9, CAST(X'F4908080' AS TEXT)), (10, CAST(X'610062' AS TEXT)), (11, ''),"
        // Texts longer than the record source's text chunks, between short ones, in bytes and
        // in characters; the streaming cursor reuses its row buffer across them.
        " (12, printf('%.*c', 40000, 'x')), (13, replace(printf('%.*c', 20000, 'x'), 'x', 'Ж')),"
        " (14, 'after'), (15, NULL), (16, 'ok'),"
        // Runs of eight ASCII bytes and more, then a character of two bytes or a stray byte.
        " (17, 'abcdefghЖ'), (18, 'abcdefghijklmnopq'), (19, CAST(X'61626364656667686980' AS TEXT)),"
        " (20, 'abcdefg');");
    std::vector<Text> expected;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT s FROM u ORDER BY n", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The text must be asked for before its length: this call converts the value to
            // UTF-16, and sqlite3_column_bytes16 then gives the size of that form. Half the byte
            // count is the number of code units, and passing it keeps the NUL inside row 10, where
            // a plain pointer would stop after "a". The pointer is good until the next step, so
            // the text is copied at once.
            const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, 0));
            if (p)
                expected.emplace_back(p, static_cast<size_t>(sqlite3_column_bytes16(st, 0)) / 2);
            else
                expected.emplace_back(u"<null>");
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_EQ(expected.size(), 20u);
    // Row n is at index n - 1, so index 16 is row 17. These fixed values check the reference
    // itself; otherwise a mistake in reading it could go unseen.
    EXPECT_EQ(expected[16], u"abcdefghЖ");
    EXPECT_EQ(expected[1], u"Ёлка ünï");
    EXPECT_EQ(expected[3], u"😀 x");
    EXPECT_EQ(expected[12], Text(20000, u'Ж'));
    for (int32_t cursor : {cursortype::kForwardOnly, cursortype::kStatic}) {
        auto rs = query(u"SELECT s FROM u ORDER BY n", cursor);
        std::vector<Text> got;
        for (; !rs->eof(); rs->moveNext()) {
            const Variant v = rs->fields()->item(0)->value();
            got.push_back(v.isNull() ? Text(u"<null>") : v.text());
        }
        EXPECT_EQ(got, expected) << "cursor " << cursor;
    }
}

// A DATE column's texts read as the platform's date reader reads the same text: the forms
// SQLite stores days and times in, the other forms the reader takes, and texts that name no
// date (read as errors naming the value).
TEST_F(SqliteQueries, DateTextsReadAsTheDateReaderReadsThem) {
    const std::vector<std::string> texts = {
        // Days: the stored form, invalid days and years, and other forms of a day.
        "2024-02-29", "1900-01-01", "0100-01-01", "9999-12-31", "1999-12-31", "2020-04-30",
        "2023-02-29", "2024-04-31", "2024-13-01", "2024-00-10", "2024-01-00", "0099-12-31",
        "2024-1-5", " 2024-01-05", "2024-01-05 ", "2024/01/05", "20240105", "2024-01-0x",
        "2024-01-05x", "-024-01-05", "１９９９-01-01",
        // Days with a time of day, and times alone.
        "2024-01-05 10:20:30", "2024-01-05T10:20", "10:20:30", "1899-12-29 18:00:00",
        "0100-01-01T00:00:01", "2024-02-29 23:59:59", "2024-01-05 24:00:00", "2024-01-05 10:60:00",
        "2024-01-05 10:20:60", "2024-01-05 1:20:30", "2024-01-05_10:20:30", "2024-01-05 10:20:3x",
        "2023-02-29 10:20:30", "2024-01-05 10:20:30.5", "2024-01-05  10:20:30"};
    // The texts go into the SQL as plain literals, so a text added to the list must not contain an
    // apostrophe. n counts from 0 and serves as the index into texts.
    std::string insert = "CREATE TABLE dt (n INTEGER, d DATE); INSERT INTO dt VALUES ";
    for (size_t n = 0; n < texts.size(); ++n)
        insert += (n ? ", (" : "(") + std::to_string(n) + ", '" + texts[n] + "')";
    exec(insert.c_str());
    for (size_t n = 0; n < texts.size(); ++n) {
        SCOPED_TRACE(texts[n]);
        const std::optional<Date> expected = parseDate(fromUtf8(texts[n]));
        for (int32_t cursor : {cursortype::kForwardOnly, cursortype::kStatic}) {
            SCOPED_TRACE(cursor);
            // Each open selects a single row by n, so one text that is refused cannot hide the
            // results of the others. It is a lambda because the error, where one is expected,
            // comes from the open itself.
            auto open = [&] {
                return query(u"SELECT d FROM dt WHERE n = ?", cursor,
                             {Variant(static_cast<int32_t>(n))});
            };
            if (expected) {
                const Variant v = open()->fields()->item(0)->value();
                ASSERT_EQ(v.type(), VarType::Date);
                EXPECT_EQ(v.date().serial, expected->serial);
            } else {
                // The bad value is in the first row of the result, which a forward-only cursor
                // also reads at Open. So both cursors fail here and not at a later moveNext().
                AutomationError e = errorOf([&] { open(); });
                EXPECT_EQ(e.number(), err::kProviderError);
                EXPECT_NE(e.description().find(fromUtf8(texts[n])), Text::npos)
                    << utf8(e.description());
            }
        }
    }
}

TEST_F(SqliteQueries, StaticResultsSortAndMoveFirstForwardOnlyOnesRefuse) {
    auto rs = query(u"SELECT id, label FROM t", cursortype::kStatic);
    rs->setSort(u"[label] DESC");
    // Descending order puts the Cyrillic label of row 2 before "Canada" of row 1, and the null
    // label of row 3 comes last.
    EXPECT_EQ(readColumn(*rs, Variant(u"id")), (std::vector<Text>{u"2", u"1", u"3"}));
    auto stream = query(u"SELECT id FROM t", cursortype::kForwardOnly);
    // A stream cannot go back to records it has passed or reorder rows it has not read, so both
    // calls are refused.
    EXPECT_EQ(errorOf([&] { stream->moveFirst(); }).number(), err::kInvalidCall);
    EXPECT_EQ(errorOf([&] { stream->setSort(u"[id]"); }).number(), err::kInvalidCall);
}

TEST_F(SqliteQueries, ExpressionColumnsTakeTheTypeOfTheirFirstValue) {
    // These columns have no declared type, so the value decides: the count fits 32 bits and gives
    // 3, while 5000000000 gives 20. A declared INTEGER column would refuse that same number. The
    // NULL column has nothing to go by and becomes text, 202.
    auto rs =
        query(u"SELECT count(*) AS c, 1.5 AS r, 'a' || 'b' AS s, NULL AS z, 5000000000 AS b FROM t",
              cursortype::kStatic);
    std::vector<int32_t> types;
    for (int32_t i = 0; i < rs->fields()->count(); ++i)
        types.push_back(rs->fields()->item(i)->type());
    EXPECT_EQ(types, (std::vector<int32_t>{3, 5, 202, 202, 20}));
    EXPECT_EQ(rs->fields()->item(u"c")->value(), Variant(int32_t{3}));
}

TEST_F(SqliteQueries, ParametersAreBoundNeverSpliced) {
    // id > 1 leaves rows 2 and 3. Row 3 has a NULL label, and NULL <> 'x' is not true in SQL, so
    // row 2 alone remains.
    auto rs = query(u"SELECT label FROM t WHERE id > ? AND label <> ? ORDER BY id",
                    cursortype::kStatic, {Variant(int32_t{1}), Variant(u"x")});
    EXPECT_EQ(readColumn(*rs, Variant(0)), (std::vector<Text>{u"Ёлка"}));

    // Bound as a value, the whole string is compared with the labels and matches none, which gives
    // an empty result with BOF and EOF both true. The count after it shows that the table is still
    // there.
    auto hostile = query(u"SELECT id FROM t WHERE label = ?", cursortype::kForwardOnly,
                         {Variant(u"x'; DROP TABLE t; --")});
    EXPECT_TRUE(hostile->eof() && hostile->bof());
    EXPECT_EQ(query(u"SELECT count(*) FROM t", 3)->fields()->item(0)->value(), Variant(int32_t{3}));

    // A bare parameter mark has no column type, so what comes back shows how each value was bound:
    // the date as ISO text, true as the integer 1, and 1 << 40 (1099511627776) as a 64-bit
    // integer.
    auto typed = query(u"SELECT ? , ?, ?, ?, ?", cursortype::kStatic,
                       {Variant(makeDate(2024, 1, 2)), Variant(true), Variant(2.25),
                        Variant::null(), Variant(int64_t{1} << 40)});
    EXPECT_EQ(typed->fields()->item(0)->value(), Variant(u"2024-01-02"));
    EXPECT_EQ(typed->fields()->item(1)->value(), Variant(int32_t{1}));
    EXPECT_EQ(typed->fields()->item(2)->value(), Variant(2.25));
    EXPECT_TRUE(typed->fields()->item(3)->value().isNull());
    EXPECT_EQ(typed->fields()->item(4)->value(), Variant(int64_t{1} << 40));

    // Late-bound: the arguments after the fifth are the parameters.
    auto late = Recordset::create();
    // The parameter is the text "3", yet it matches: SQLite applies the numeric affinity of the id
    // column to the other side of the comparison.
    late->invoke(u"Open", InvokeKind::Method,
                 {Variant(u"SELECT id FROM t WHERE id = ?"), Variant(connection()),
                  Variant(int32_t{0}), Variant(int32_t{-1}), Variant(int32_t{-1}), Variant(u"3")});
    EXPECT_EQ(readColumn(*late, Variant(u"id")), (std::vector<Text>{u"3"}));
}

TEST_F(SqliteQueries, FailuresComeBackAsClearErrors) {
    struct Row {
        const char* name;
        Text sql;
        Text connection;
        std::vector<Variant> parameters;
        int32_t number;
        // A part of the description that must appear. Most rows share kProviderError, so the
        // number alone would not show that the intended cause was reported.
        const char16_t* mentions;
    };
    const Text missing = fromUtf8((dir_ / "missing.db").string());
    // The two-statement row asks for ReadWrite on purpose: on a read-only connection the DELETE
    // could be refused for that reason instead of for being a second statement.
    const std::vector<Row> rows = {
        {"syntax error", u"SELEC * FROM t", connection(), {}, err::kProviderError, u"syntax error"},
        {"missing table",
         u"SELECT * FROM nope",
         connection(),
         {},
         err::kProviderError,
         u"no such table: nope"},
        {"missing file by data source",
         u"SELECT 1",
         u"Data Source=" + missing,
         {},
         err::kFileError,
         u"missing.db"},
        {"missing file by plain path",
         u"SELECT 1",
         missing,
         {},
         err::kFileError,
         u"unable to open"},
        {"a write on a read-only connection",
         u"DELETE FROM t",
         connection(),
         {},
         err::kProviderError,
         u"readonly"},
        {"two statements",
         u"SELECT 1; DELETE FROM t",
         connection() + u";Mode=ReadWrite",
         {},
         err::kProviderError,
         u"more than one"},
        {"too few parameters",
         u"SELECT ? + ?",
         connection(),
         {Variant(int32_t{1})},
         err::kProviderError,
         u"2 parameter marks"},
        {"an unknown connection key",
         u"SELECT 1",
         connection() + u";Colour=blue",
         {},
         err::kProviderError,
         u"Colour"},
        {"another provider",
         u"SELECT 1",
         u"Provider=Other.Engine;" + connection(),
         {},
         err::kProviderError,
         u"Other.Engine"},
        {"a bad mode",
         u"SELECT 1",
         connection() + u";Mode=Sometimes",
         {},
         err::kProviderError,
         u"Sometimes"},
        {"no file named", u"SELECT 1", u"Mode=Read", {}, err::kInvalidCall, u"no database"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int32_t cursor : {cursortype::kForwardOnly, cursortype::kStatic}) {
            auto rs = Recordset::create();
            AutomationError e = errorOf([&] {
                rs->open(Variant(row.sql), Variant(row.connection), cursor, -1, -1, row.parameters);
            });
            EXPECT_EQ(e.number(), row.number);
            EXPECT_NE(e.description().find(row.mentions), Text::npos) << utf8(e.description());
            EXPECT_FALSE(rs->isOpen());
        }
    }
    // Opening a missing database must not create it, as a plain sqlite3_open would. The count
    // below shows that neither DELETE in the table took effect, including the one sent on a
    // writable connection.
    EXPECT_FALSE(fs::exists(dir_ / "missing.db"));
    EXPECT_EQ(query(u"SELECT count(*) FROM t", 3)->fields()->item(0)->value(), Variant(int32_t{3}));
}

TEST_F(SqliteQueries, StoredValuesThatDoNotFitTheirFieldFailWhenRead) {
    // SQLite's declared types are affinities and not limits, so these inserts succeed and the
    // mismatch comes to light when the provider reads the value into its typed field.
    exec(
        "CREATE TABLE s (i INTEGER, d DATE, r REAL);"
        "INSERT INTO s VALUES (1, '2024-01-01', 1);"
        "INSERT INTO s VALUES (5000000000, 'not a date', 2);"
        "INSERT INTO s VALUES (2.5, 45000, 3);");
    struct Row {
        const char* name;
        const char16_t* sql;
        const char16_t* mentions;
    } rows[] = {
        {"a 64-bit number in an INTEGER column", u"SELECT i FROM s ORDER BY rowid", u"5000000000"},
        {"a text that is no date in a DATE column", u"SELECT d FROM s ORDER BY rowid",
         u"not a date"},
        {"a fraction in an INTEGER column", u"SELECT i FROM s WHERE rowid <> 2 ORDER BY rowid",
         u"2.5"},
        {"a number in a DATE column", u"SELECT d FROM s WHERE rowid <> 2 ORDER BY rowid", u"45000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Static: the whole result is read at Open, which fails and leaves the source closed.
        auto rs = Recordset::create();
        AutomationError e = errorOf([&] { rs->open(Variant(row.sql), Variant(connection()), 3); });
        EXPECT_EQ(e.number(), err::kProviderError);
        EXPECT_NE(e.description().find(row.mentions), Text::npos) << utf8(e.description());
        // The row number is the position in the result, not the rowid. Queries with rowid <> 2
        // skip the first bad row, so the bad value stored at rowid 3 is reported as row 2.
        EXPECT_NE(e.description().find(u"row 2"), Text::npos) << utf8(e.description());
        EXPECT_FALSE(rs->isOpen());
        // Forward-only: the first record reads, the step onto the second fails and ends the stream.
        auto stream = query(row.sql, cursortype::kForwardOnly);
        EXPECT_FALSE(stream->fields()->item(0)->value().isNull());
        EXPECT_EQ(errorOf([&] { stream->moveNext(); }).number(), err::kProviderError);
        EXPECT_TRUE(stream->eof());
    }
}

// A stream reads its rows ahead in blocks: every record still reads as a static cursor reads it,
// whatever the count (one, around and on a block's end, several blocks of texts longer than a
// text chunk), and a value that does not fit is raised by the MoveNext onto its own row, with
// every record before it read and the stream at EOF after it.
TEST_F(SqliteQueries, AStreamReadsEveryRecordAndFailsOnTheRowThatFails) {
    // Rows go into an empty table in order, so n equals the rowid, which the updates further down
    // rely on. Each text starts with its own number, so a text taken from another row would show.
    exec(
        "CREATE TABLE b (n INTEGER, s TEXT, d DATE);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 700)"
        " INSERT INTO b SELECT x, printf('%d:%.*c', x, 300, 'y'),"
        " date('2000-01-01', '+' || x || ' days') FROM c;");
    for (int rows : {1, 2, 127, 128, 129, 130, 256, 257, 700}) {
        SCOPED_TRACE(rows);
        const Text sql =
            u"SELECT n, s, d FROM b WHERE n <= " + decimalText(rows) + u" ORDER BY n";
        auto all = query(sql.c_str(), cursortype::kStatic);
        auto stream = query(sql.c_str(), cursortype::kForwardOnly);
        const std::vector<Text> expected = dump(*all);
        // Checks the static result on its own first; two results cut short in the same way would
        // otherwise compare equal.
        EXPECT_EQ(expected.size(), static_cast<size_t>(rows));
        EXPECT_EQ(dump(*stream), expected);
        EXPECT_TRUE(stream->eof());
        // Moving on from EOF is an error of its own and not a silent no-op.
        EXPECT_EQ(errorOf([&] { stream->moveNext(); }).number(), err::kInvalidCall);
    }
    // Rows of long texts: a block ends early once it holds enough of them.
    exec(
        "CREATE TABLE l (n INTEGER, s TEXT);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200)"
        " INSERT INTO l SELECT x, printf('%d:%.*c', x, 20000 + x, 'z') FROM c;");
    {
        // The texts run from 20001 to 20200 letters plus their number, so no two have the same
        // length and a length kept from a neighbouring row would show.
        auto all = query(u"SELECT n, s FROM l ORDER BY n", cursortype::kStatic);
        auto stream = query(u"SELECT n, s FROM l ORDER BY n", cursortype::kForwardOnly);
        EXPECT_EQ(dump(*stream), dump(*all));
    }
    for (int bad : {2, 129, 130, 131, 300}) {
        SCOPED_TRACE(bad);
        exec(("UPDATE b SET n = 5000000000 WHERE rowid = " + std::to_string(bad)).c_str());
        // Ordered by rowid and not by n, because the changed n is the largest in the table and
        // would move the bad row to the end.
        auto stream = query(u"SELECT n, s, d FROM b ORDER BY rowid", cursortype::kForwardOnly);
        int read = 0;
        AutomationError e = errorOf([&] {
            for (; !stream->eof(); stream->moveNext()) {
                ++read;
                ASSERT_EQ(stream->fields()->item(0)->value(), Variant(int32_t{read}));
                // The digits of the number, a colon and 300 letters: for record 129 that is 3 +
                // 301 = 304.
                ASSERT_EQ(stream->fields()->item(1)->value().text().size(),
                          decimalText(read).size() + 301);
            }
        });
        // read goes up once a record is reached, and the moveNext() onto the bad row throws before
        // the next count. With bad = 130, 129 records are read.
        EXPECT_EQ(read, bad - 1);
        EXPECT_EQ(e.number(), err::kProviderError);
        EXPECT_NE(e.description().find(u"5000000000"), Text::npos) << utf8(e.description());
        EXPECT_NE(e.description().find(u"row " + decimalText(bad)), Text::npos)
            << utf8(e.description());
        EXPECT_TRUE(stream->eof());
        EXPECT_EQ(errorOf([&] { stream->fields()->item(0)->value(); }).number(),
                  err::kInvalidCall);
        // Puts the row right again, or the next turn would stop at this one. The failed stream
        // still exists here, so a read lock it had kept would make this write fail.
        exec(("UPDATE b SET n = rowid WHERE rowid = " + std::to_string(bad)).c_str());
    }
}

TEST_F(SqliteQueries, QueryResultsAreReadOnlyAndTheirFieldsGoWithClose) {
    auto rs = query(u"SELECT id FROM t", cursortype::kStatic);
    // Taken before close() to show what becomes of a field someone still holds: the object lives
    // on, but reading it afterwards gives kNoObject.
    auto id = rs->fields()->item(u"id");
    EXPECT_EQ(errorOf([&] { id->setValue(int32_t{9}); }).number(), err::kInvalidCall);
    EXPECT_EQ(errorOf([&] { rs->addNew(); }).number(), err::kInvalidCall);
    rs->close();
    EXPECT_EQ(rs->fields()->count(), 0);
    EXPECT_EQ(errorOf([&] { id->value(); }).number(), err::kNoObject);
    // Fields appended by hand cannot be mixed with a query.
    auto own = Recordset::create();
    own->fields()->append(u"a", 3);
    EXPECT_EQ(errorOf([&] { own->open(Variant(u"SELECT 1"), Variant(connection())); }).number(),
              err::kInvalidCall);
}

TEST_F(SqliteQueries, ReadWriteModeRunsStatementsWithoutRows) {
    auto rs = Recordset::create();
    // The spaces around the key and the equals sign are accepted. A statement that returns no
    // columns still opens without error, with no fields and no records, and its effect is seen by
    // the count below: 3 - 1 = 2.
    rs->open(Variant(u"DELETE FROM t WHERE id = ?"), Variant(connection() + u"; Mode = ReadWrite"),
             3, -1, -1, {Variant(int32_t{2})});
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(rs->fields()->count(), 0);
    EXPECT_EQ(query(u"SELECT count(*) FROM t", 3)->fields()->item(0)->value(), Variant(int32_t{2}));
}

TEST_F(SqliteQueries, ABusyDatabaseFailsInsteadOfWaiting) {
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading. The short timeout in the
    // connection text below bounds how long the provider retries before it reports the lock.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto rs = Recordset::create();
    AutomationError e = errorOf([&] {
        rs->open(Variant(u"SELECT * FROM t"), Variant(connection() + u";Busy Timeout=20"), 0);
    });
    EXPECT_EQ(e.number(), err::kProviderError);
    EXPECT_NE(e.description().find(u"locked"), Text::npos) << utf8(e.description());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

// The database exists as "sample.db"; a name with a NUL after it must not open it.
TEST_F(SqliteQueries, AFileNameHoldingANulIsRefused) {
    const Text path = fromUtf8(path_);
    // Built by count, since a Text made from the literal u"\0" would end at the NUL and be empty.
    Text nul(1, u'\0');
    // The same name as a plain path, as a Data Source value and as a quoted value, so that each
    // way of naming the file is covered.
    for (const Text& connection :
         {path + nul + u".sqlite", u"Data Source=" + path + nul + u".sqlite",
          u"Data Source=\"" + path + nul + u"\""}) {
        auto rs = Recordset::create();
        const AutomationError e =
            errorOf([&] { rs->open(Variant(u"SELECT * FROM t"), Variant(connection), 3); });
        EXPECT_EQ(e.number(), err::kProviderError) << utf8(e.description());
        EXPECT_FALSE(rs->isOpen());
    }
}

TEST(SqliteConnectionText, NamesTheFileAndItsOptions) {
    // The quotes keep the semicolon inside the path from ending the value. Key names are matched
    // without regard to case, and spaces after a separator are dropped.
    auto init = detail::parseSqliteConnection(
        u"Provider=SQLite; data source=\"/tmp/a;b.db\"; Mode=ReadWrite; Busy Timeout=50");
    EXPECT_EQ(init.path, "/tmp/a;b.db");
    EXPECT_TRUE(init.readWrite);
    EXPECT_EQ(init.busyTimeoutMs, 50);
    // Text with no key is taken as the path itself, trimmed at both ends, and the connection is
    // then read-only.
    auto plain = detail::parseSqliteConnection(u"  /var/db/x.sqlite ");
    EXPECT_EQ(plain.path, "/var/db/x.sqlite");
    EXPECT_FALSE(plain.readWrite);
    // A timeout that is not a number is refused while the text is parsed, before there is any file
    // to open.
    EXPECT_EQ(errorOf([] {
                  detail::parseSqliteConnection(u"Data Source=x;Busy Timeout=forever");
              }).number(),
              err::kProviderError);
}

}  // namespace
}  // namespace zt
