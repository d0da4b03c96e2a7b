// The SQLite provider's own readers of texts and dates checked against independent ones: a TEXT
// value reads as SQLite's own UTF-16 conversion gives it (well-formed or not), and a date text
// in a DATE column reads as the platform's date reader reads the same text, for every cursor.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/automation/Conversions.h"
#include "platform/recordset/Recordset.h"

namespace zt {
namespace {

namespace fs = std::filesystem;

class SqliteReads : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zt-sqlite-reads-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "reads.db").string();
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db_), SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_close(db_);
        fs::remove_all(dir_);
    }
    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // Inserts each text as it is, bytes and all, into the one-column table t.
    void insertTexts(const std::vector<std::string>& texts) {
        exec("BEGIN");
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO t VALUES (?)", -1, &st, nullptr), SQLITE_OK);
        for (const auto& t : texts) {
            sqlite3_bind_text(st, 1, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec("COMMIT");
    }
    // SQLite's own UTF-16 text of every value of t.v, in rowid order.
    std::vector<Text> sqliteTexts() {
        std::vector<Text> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT v FROM t ORDER BY rowid", -1, &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* u = static_cast<const char16_t*>(sqlite3_column_text16(st, 0));
            out.emplace_back(u, static_cast<size_t>(sqlite3_column_bytes16(st, 0)) / 2);
        }
        sqlite3_finalize(st);
        return out;
    }
    std::vector<Variant> providerValues(int32_t cursorType) {
        auto rs = Recordset::create();
        rs->open(Variant(u"SELECT v FROM t ORDER BY rowid"),
                 Variant(u"Data Source=" + fromUtf8(path_)), cursorType);
        std::vector<Variant> out;
        auto f = rs->fields()->item(0);
        for (; !rs->eof(); rs->moveNext()) out.push_back(f->value());
        return out;
    }

    fs::path dir_;
    std::string path_;
    sqlite3* db_ = nullptr;
};

// Random texts made of ASCII runs of every length around the eight-byte step, two-, three- and
// four-byte characters, and stray, truncated or overlong bytes.
TEST_F(SqliteReads, TextsReadAsSqlitesOwnUtf16) {
    exec("CREATE TABLE t (v TEXT)");
    std::mt19937 random(11);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const std::vector<std::string> pieces = {
        "\xC3\xA9",          // é
        "\xD0\x81",          // Ё
        "\xE2\x82\xAC",      // €
        "\xF0\x9F\x98\x80",  // an emoji: a surrogate pair
        "\x80",              // a stray continuation byte
        "\xC3",              // a lead byte cut short
        "\xC0\xAF",          // an overlong slash
        "\xED\xA0\x80",      // an encoded surrogate
        "\xFF",
        std::string(1, '\0'),
    };
    std::vector<std::string> texts;
    for (int r = 0; r < 3000; ++r) {
        std::string t;
        const size_t parts = pick(5);
        for (size_t p = 0; p <= parts; ++p) {
            t += std::string(pick(20), static_cast<char>('!' + pick(90)));
            // Mostly well-formed; one text in four gets something ill-formed.
            const size_t piece = r % 4 == 0 ? pick(pieces.size()) : pick(4);
            if (pick(3) > 0) t += pieces[piece];
        }
        texts.push_back(t);
    }
    insertTexts(texts);
    const std::vector<Text> expected = sqliteTexts();
    ASSERT_EQ(expected.size(), texts.size());
    for (int32_t cursorType : {0, 3}) {
        SCOPED_TRACE(cursorType);
        const std::vector<Variant> got = providerValues(cursorType);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(got[i].isText()) << i;
            ASSERT_EQ(got[i].text(), expected[i]) << "row " << i << ": " << texts[i];
        }
    }
}

// Every first of a month from year 100 to 9999, every day of some years (leap years, the
// calendar's turns, the years around day 0) and the same days with a time.
TEST_F(SqliteReads, DateTextsReadAsThePlatformsDateReader) {
    exec("CREATE TABLE t (v DATE)");
    std::vector<std::string> texts;
    char buf[32];
    for (int y = 100; y <= 9999; ++y)
        for (int m = 1; m <= 12; ++m) {
            std::snprintf(buf, sizeof buf, "%04d-%02d-01", y, m);
            texts.push_back(buf);
        }
    for (int y : {100, 400, 1582, 1600, 1899, 1900, 1970, 2000, 2024, 2100, 9999})
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                // (A day the month does not have is refused by the column: left out.)
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
                if (!parseDate(fromUtf8(buf))) continue;
                texts.push_back(buf);
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 23:59:58", y, m, d);
                texts.push_back(buf);
            }
    insertTexts(texts);
    for (int32_t cursorType : {0, 3}) {
        SCOPED_TRACE(cursorType);
        auto rs = Recordset::create();
        rs->open(Variant(u"SELECT v FROM t ORDER BY rowid"),
                 Variant(u"Data Source=" + fromUtf8(path_)), cursorType);
        auto f = rs->fields()->item(0);
        size_t i = 0;
        for (; !rs->eof(); rs->moveNext(), ++i) {
            const std::optional<Date> want = parseDate(fromUtf8(texts[i]));
            ASSERT_TRUE(want) << texts[i];
            const Variant v = f->value();
            ASSERT_EQ(v.type(), VarType::Date) << texts[i];
            ASSERT_EQ(v.date().serial, want->serial) << texts[i];
        }
        EXPECT_EQ(i, texts.size());
    }
}

}  // namespace
}  // namespace zt
