// The PostgreSQL provider: its connection text and parameter marks (no server needed), then
// queries against the server ZT_PG_CONNECTION names (skipped without one).

#include <gtest/gtest.h>
#include <stdlib.h>

#include "RecordsetTestSupport.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/PostgresProvider.h"
#include "platform/recordset/Recordset.h"
#include "support/TestDatabase.h"

namespace zt {
namespace {

using testing::errorOf;
using testing::readColumn;
using testing::utf8;

// Checks the PostgreSQL provider from its text handling up to live queries. The first tests call
// the parsing functions directly, and one opens a recordset on a socket path where no server is
// expected, to see how the failure is reported. The fixture's tests then create a table through
// TestDatabase, read it through query() and compare types, values and errors. Failures are
// expected under one error number, kProviderError, so it is the message text that tells the causes
// apart.
TEST(PostgresConnectionText, KeysBecomeLibpqKeywordsAndAPasswordIsRefused) {
    auto c = detail::parsePostgresConnection(
        u"Provider=PostgreSQL; Host=/tmp/s;Port=5433;Database=\"a;b\";User=me");
    // The pairs keep the order of the text, and Provider itself is not passed on. The quotes
    // around a;b keep its semicolon from ending the value, and the port stays a text.
    EXPECT_EQ(c.params,
              (std::vector<std::pair<std::string, std::string>>{
                  {"host", "/tmp/s"}, {"port", "5433"}, {"dbname", "a;b"}, {"user", "me"}}));
    struct Case {
        const char* name;
        const char16_t* text;
        const char* message;  // a part of the error's description
    };
    // 70000 is above 65535, the highest port. sslmode is a keyword libpq knows, yet it is refused:
    // keys outside the provider's own set are not handed through.
    const Case refused[] = {
        {"password", u"Provider=PostgreSQL;Password=hunter2", "PGPASSWORD"},
        {"pwd", u"Provider=PostgreSQL;PWD=hunter2", "PGPASSWORD"},
        {"bad port", u"Provider=PostgreSQL;Port=70000", "port"},
        {"unknown key", u"Provider=PostgreSQL;sslmode=disable", "Unknown connection key"},
        {"no provider", u"Host=x", "no PostgreSQL provider"},
        {"a NUL in a value", u"Provider=PostgreSQL;Host=a\0b", "NUL"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        Text text = c.text;
        // Building a Text from a plain pointer stops at the NUL and would lose the "b". The
        // explicit length of 28 units counts the NUL and the letter after it.
        if (std::string(c.name) == "a NUL in a value")
            text = Text(u"Provider=PostgreSQL;Host=a\0b", 28);
        AutomationError e = errorOf([&] { detail::parsePostgresConnection(text); });
        EXPECT_EQ(e.number(), err::kProviderError);
        EXPECT_NE(utf8(e.description()).find(c.message), std::string::npos)
            << utf8(e.description());
        // Runs for each row, though only the first two hold this password: the message must name
        // the variable to use without repeating what was typed.
        EXPECT_EQ(utf8(e.description()).find("hunter2"), std::string::npos);
    }
    // Case and the spaces around "=" and ";" don't matter, but the name must be the Provider's
    // value: a path that merely contains "postgres" doesn't count.
    EXPECT_TRUE(detail::namesPostgres(u"provider = postgresql ; host=x"));
    EXPECT_FALSE(detail::namesPostgres(u"Data Source=x.db"));
    EXPECT_FALSE(detail::namesPostgres(u"/var/db/postgres.db"));
}

TEST(PostgresParameterMarks, OnlyMarksOutsideQuotesAndCommentsAreNumbered) {
    struct Case {
        const char* name;
        const char16_t* sql;
        const char* rewritten;
        int marks;
    };
    const Case cases[] = {
        {"plain", u"SELECT a FROM t WHERE a = ? AND b > ?",
         "SELECT a FROM t WHERE a = $1 AND b > $2", 2},
        {"in a text", u"SELECT '?', 'it''s ?' , ?", "SELECT '?', 'it''s ?' , $1", 1},
        {"in an escape text", u"SELECT E'\\'?', ?", "SELECT E'\\'?', $1", 1},
        {"in a quoted name", u"SELECT \"a?\"\"b\" FROM t WHERE x = ?",
         "SELECT \"a?\"\"b\" FROM t WHERE x = $1", 1},
        {"in comments", u"SELECT 1 -- ?\n, /* ? /* ? */ ? */ ?",
         "SELECT 1 -- ?\n, /* ? /* ? */ ? */ $1", 1},
        {"in dollar quotes", u"SELECT $$?$$, $q$ ? $$ ? $q$, ?", "SELECT $$?$$, $q$ ? $$ ? $q$, $1",
         1},
        {"a dollar in a name", u"SELECT a$b FROM t WHERE c = ?", "SELECT a$b FROM t WHERE c = $1",
         1},
        {"non-ASCII around", u"SELECT 'Ёлка?' WHERE ? = 'ё'", "SELECT 'Ёлка?' WHERE $1 = 'ё'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement goes in as UTF-16 and comes out as UTF-8, which the row with Cyrillic
        // texts checks on both sides of a mark.
        auto [sql, marks] = detail::numberParameterMarks(c.sql);
        EXPECT_EQ(sql, c.rewritten);
        EXPECT_EQ(marks, c.marks);
    }
    // A $1 already in the statement would clash with the numbers given to the marks. The other
    // four leave a text, a name, a comment or a dollar quote open to the end.
    for (const char16_t* bad :
         {u"SELECT $1", u"SELECT 'open", u"SELECT \"open", u"SELECT /* open", u"SELECT $x$ open"}) {
        SCOPED_TRACE(utf8(bad));
        EXPECT_EQ(errorOf([&] { detail::numberParameterMarks(bad); }).number(),
                  err::kProviderError);
    }
}

TEST(PostgresConnectionText, AFailedConnectionSaysWhyAndNeverShowsThePassword) {
    ::setenv("PGPASSWORD", "s3cret-Value", 1);
    auto rs = Recordset::create();
    AutomationError e = errorOf([&] {
        // libpq takes a host that starts with a slash as a socket directory, so the attempt fails
        // without any network. It also reads PGPASSWORD from the environment, which is why the
        // variable is removed only after this call.
        rs->open(Variant(u"SELECT 1"),
                 Variant(u"Provider=PostgreSQL;Host=/nonexistent/zt-socket;Port=5999;User=u"), 0);
    });
    ::unsetenv("PGPASSWORD");
    EXPECT_EQ(e.number(), err::kProviderError);
    EXPECT_NE(utf8(e.description()).find("Cannot connect to the PostgreSQL server"),
              std::string::npos);
    // Searches for a fragment, so a message that shows only part of the password fails too.
    EXPECT_EQ(utf8(e.description()).find("s3cret"), std::string::npos);
    EXPECT_EQ(rs->state(), 0);
}

// GoogleTest builds a new fixture object for each test, so no test sees another's database object.
class PostgresQueries : public ::testing::Test {
  protected:
    void SetUp() override {
        db = std::make_unique<test::TestDatabase>(test::Provider::Postgres);
        // GTEST_SKIP returns from SetUp and the test body doesn't run, so no query is tried with
        // `t` still empty.
        if (!db->available()) GTEST_SKIP() << "no PostgreSQL server (ZT_PG_CONNECTION unset)";
        t = db->table("t");
    }
    // An error raised by open passes straight through, which lets callers wrap the whole call in
    // errorOf.
    std::shared_ptr<Recordset> query(const std::string& sql, int32_t cursor,
                                     const std::vector<Variant>& parameters = {}) {
        auto rs = Recordset::create();
        rs->open(Variant(fromUtf8(sql)), Variant(db->connection()), cursor, -1, -1, parameters);
        return rs;
    }
    std::unique_ptr<test::TestDatabase> db;
    // The table's name as TestDatabase gives it; statements are built from this string, not from a
    // literal "t".
    std::string t;
};

TEST_F(PostgresQueries, ServerTypesMapToFieldTypesAndValuesReadStrictly) {
    db->exec("CREATE TABLE " + t +
             " (a int2, b int4, c int8, d float4, e float8, f numeric(12,2), g date,"
             "  h timestamp, i text, j varchar(5), k boolean, l timestamptz)");
    db->exec("INSERT INTO " + t +
             " VALUES (1, 2, 5000000000, 1.5, 0.1, 1234.5, '2024-02-29', '2024-02-29 13:45:10',"
             " 'Ёлка', 'ab', true, '2024-01-01 00:00:00+00'), (NULL, NULL, NULL, NULL, NULL, NULL,"
             " NULL, NULL, NULL, NULL, NULL, NULL)");
    // Both cursor types must give the same field types, values and nulls.
    for (int32_t cursor : {0, 3}) {
        SCOPED_TRACE(cursor);
        // PostgreSQL sorts nulls last in ascending order, so the filled row comes first and a
        // single moveNext reaches the row of nulls.
        auto rs = query("SELECT * FROM " + t + " ORDER BY a", cursor);
        std::vector<std::string> types, values, nulls;
        for (int32_t i = 0; i < rs->fields()->count(); ++i) {
            auto f = rs->fields()->item(i);
            types.push_back(std::to_string(f->type()));
            values.push_back(utf8(plainText(f->value())));
        }
        rs->moveNext();
        for (int32_t i = 0; i < rs->fields()->count(); ++i)
            nulls.push_back(rs->fields()->item(i)->value().isNull() ? "null" : "value");
        // In column order, int2 and int4 share 3, both floats and the numeric share 5, and text,
        // varchar, boolean and timestamptz share 202.
        EXPECT_EQ(types, (std::vector<std::string>{"3", "3", "20", "5", "5", "5", "7", "135", "202",
                                                   "202", "202", "202"}));
        // The boolean and the timestamptz keep the server's own text, "t" and a time with its
        // offset; +00 holds only while the session's time zone is UTC. 1234.5 without the second
        // decimal of numeric(12,2) shows that it was read as a number.
        EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "5000000000", "1.5", "0.1", "1234.5",
                                                    "2024-02-29", "2024-02-29 13:45:10", "Ёлка",
                                                    "ab", "t", "2024-01-01 00:00:00+00"}));
        EXPECT_EQ(nulls, std::vector<std::string>(12, "null"));
    }
    struct Refused {
        const char* name;
        const char* select;
    };
    // The numeric has 19 significant digits, more than a double can keep, so it is refused instead
    // of rounded; 1234.5 above passes.
    const Refused refused[] = {
        {"bytea", "SELECT 'x'::bytea AS b"},
        {"numeric beyond a double", "SELECT 1234567890.123456789::numeric AS n"},
        {"NaN", "SELECT 'NaN'::float8 AS n"},
        {"infinite date", "SELECT 'infinity'::date AS d"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(errorOf([&] { query(r.select, 3); }).number(), err::kProviderError);
    }
}

TEST_F(PostgresQueries, ParametersAreServerParametersNeverSpliced) {
    db->exec("CREATE TABLE " + t + " (id int4, label text, day date)");
    db->exec("INSERT INTO " + t +
             " VALUES (1, 'a', '2024-01-01'), (2, 'x''; DROP TABLE x; --', '2024-06-30'), "
             "(3, NULL, NULL)");
    // Record 2 matches by its label and also by its day, record 3 only by its id because its other
    // columns are NULL, and record 1 by nothing. The quote and semicolon in the label reach the
    // server as data.
    auto rs = query(
        "SELECT id FROM " + t + " WHERE label = ? OR day > ? OR id = ? ORDER BY id", 0,
        {Variant(u"x'; DROP TABLE x; --"), Variant(makeDate(2024, 6, 1)), Variant(int64_t(3))});
    EXPECT_EQ(readColumn(*rs, Variant(u"id")), (std::vector<Text>{u"2", u"3"}));
    // A "?" inside a text is no mark; null binds NULL; the counts must agree.
    auto lit = query("SELECT '?' AS q, ?::text IS NULL AS n", 3, {Variant::null()});
    EXPECT_EQ(readColumn(*lit, Variant(u"q")), (std::vector<Text>{u"?"}));
    // One mark without a value fails, and so does one value without a mark.
    EXPECT_EQ(errorOf([&] { query("SELECT ?", 3); }).number(), err::kProviderError);
    EXPECT_EQ(errorOf([&] { query("SELECT 1", 3, {Variant(int32_t(1))}); }).number(),
              err::kProviderError);
}

TEST_F(PostgresQueries, ServerErrorsComeBackWithTheServersMessage) {
    struct Case {
        const char* name;
        const char* sql;
        const char* message;
    };
    // The last row fails only at its third record: 1/2 and 1/1 divide as integers to 0 and 1, then
    // g = 3 divides by zero.
    const Case cases[] = {
        {"syntax", "SELEC 1", "syntax error"},
        {"unknown table", "SELECT * FROM no_such_table_zt", "no_such_table_zt"},
        {"two statements", "SELECT 1; SELECT 2", "multiple commands"},
        {"no rows", "SET search_path = public", "returns no rows"},
        {"mid-stream", "SELECT 1 / (3 - g) FROM generate_series(1, 5) g", "division by zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationError e = errorOf([&] {
            // The walk belongs inside errorOf along with the open, since an error in a later
            // record may surface only while moving.
            auto rs = query(c.sql, 0);
            while (!rs->eof()) rs->moveNext();
        });
        EXPECT_EQ(e.number(), err::kProviderError);
        EXPECT_NE(utf8(e.description()).find(c.message), std::string::npos)
            << utf8(e.description());
    }
}

TEST_F(PostgresQueries, AStreamLetGoEarlyLeavesTheServerFree) {
    // Each round reads 2 of 200000 records and closes; repeating it shows whether an abandoned
    // result gets in the way of the next query.
    for (int i = 0; i < 3; ++i) {
        auto rs = query("SELECT g FROM generate_series(1, 200000) g", 0);
        // The number of records isn't known while they are still arriving, so the count is -1.
        EXPECT_EQ(rs->recordCount(), -1);
        rs->moveNext();
        EXPECT_EQ(plainText(rs->fields()->item(0)->value()), u"2");
        rs->close();
    }
    // A complete query afterwards must return its own single record, with nothing left over from
    // the abandoned ones.
    auto rs = query("SELECT count(*) AS n FROM generate_series(1, 1000)", 0);
    EXPECT_EQ(readColumn(*rs, Variant(u"n")), (std::vector<Text>{u"1000"}));
}

}  // namespace
}  // namespace zt
