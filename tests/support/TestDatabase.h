#pragma once
// A database of one test on either provider, for tests that run the same queries on SQLite and
// on PostgreSQL. SQLite: a new file in a folder of the test's own. PostgreSQL: the server that
// ZT_PG_CONNECTION names (scripts/with-postgres.sh starts a throwaway one and sets it); without
// it, available() is false and the test skips. Tables a test creates on the server carry a name
// of the test's own (table("t")), since test programs run in parallel against one server, and
// are dropped when the database object goes.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Text.h"
#include "platform/recordset/PostgresProvider.h"
#include "support/TempFolder.h"

namespace zt::test {

enum class Provider { Sqlite, Postgres };

inline std::string providerName(Provider p) {
    return p == Provider::Sqlite ? "SQLite" : "PostgreSQL";
}

class TestDatabase {
  public:
    explicit TestDatabase(Provider provider) : provider_(provider) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string tag = std::string(info->name()) + "_" + std::to_string(::getpid());
        for (char& c : tag)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        suffix_ = "_" + tag;
        if (provider == Provider::Sqlite) {
            folder_ = std::make_unique<TempFolder>("zt-db");
            path_ = (*folder_ / "test.db").string();
            connection_ = u"Data Source=" + fromUtf8(path_);
            available_ = true;
            return;
        }
        const char* text = std::getenv("ZT_PG_CONNECTION");
        if (!text || !*text) return;
        connection_ = fromUtf8(text);
        auto params = detail::parsePostgresConnection(connection_);
        std::vector<const char*> keys, values;
        for (const auto& [k, v] : params.params) {
            keys.push_back(k.c_str());
            values.push_back(v.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        pg_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (PQstatus(pg_) != CONNECTION_OK) {
            ADD_FAILURE() << "ZT_PG_CONNECTION names a server that cannot be reached: "
                          << PQerrorMessage(pg_);
            return;
        }
        available_ = true;
        exec("SET client_min_messages = warning");
    }
    ~TestDatabase() {
        if (pg_) {
            for (const auto& t : tables_) exec(("DROP TABLE IF EXISTS " + t).c_str());
            PQfinish(pg_);
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool available() const { return available_; }
    Provider provider() const { return provider_; }
    const Text& connection() const { return connection_; }

    // The name of a table of this test ("t_<test>_<pid>" on the server, "t" in a file of its own).
    std::string table(const std::string& base) {
        if (provider_ == Provider::Sqlite) return base;
        const std::string name = base + suffix_;
        if (std::find(tables_.begin(), tables_.end(), name) == tables_.end())
            tables_.push_back(name);
        return name;
    }

    // Runs statements that return no rows; a failure fails the test.
    void exec(const char* sql) {
        if (provider_ == Provider::Sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
            char* message = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
                << (message ? message : "") << " in " << sql;
            sqlite3_free(message);
            sqlite3_close(db);
            return;
        }
        PGresult* r = PQexec(pg_, sql);
        const ExecStatusType status = PQresultStatus(r);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r) << " in " << sql;
        PQclear(r);
    }
    void exec(const std::string& sql) { exec(sql.c_str()); }

  private:
    Provider provider_;
    bool available_ = false;
    Text connection_;
    std::string suffix_;
    std::unique_ptr<TempFolder> folder_;
    std::string path_;
    PGconn* pg_ = nullptr;
    std::vector<std::string> tables_;
};

}  // namespace zt::test
