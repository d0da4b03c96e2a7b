#pragma once
#pragma GCC visibility push(default)
// The SQLite provider behind Recordset::open(sql, connection, ...).
//
// Connection text: either a plain path to the database file, or "key=value" pairs separated by
// ";" (keys without regard to case, spaces around keys and values ignored, a value may be put in
// double quotes to hold ";"):
//   Data Source=<path>      the database file (also "DataSource", "Database", "Filename")
//   Mode=Read | ReadWrite   Read (the default) opens the file read-only; ReadWrite lets the SQL
//                           change it. The file is never created: a missing file is error 75.
//   Busy Timeout=<ms>       how long a statement waits for a lock held by another connection
//                           (default 200, at most 60000); then it fails with SQLite's "database
//                           is locked" (error 3001). A busy database never hangs.
//   Provider=<name>         accepted when the name contains "SQLite" ("PostgreSQL" goes to the
//                           PostgreSQL provider, QueryProvider.h); any other provider, and any
//                           other key, is error 3001.
// The source is exactly one SQL statement; "?" marks are bound to the parameters in order (null
// and empty bind NULL, whole numbers and booleans INTEGER, doubles REAL, texts TEXT, dates their
// plain text "yyyy-mm-dd[ hh:nn:ss]"). Binding is the way to pass user input; SQL is never built
// from it. SQLite's errors come back as error 3001 with SQLite's own message.
//
// Field types by declared column type (the word before any "(", without regard to case):
//   INT, INTEGER, SMALLINT, TINYINT, MEDIUMINT -> 3 Integer;  BIGINT, INT8 -> 20 BigInt;
//   REAL, DOUBLE, DOUBLE PRECISION, FLOAT -> 5 Double;  DATE -> 7 Date;
//   DATETIME, TIMESTAMP -> 135 DBTimeStamp (read from ISO text);  anything else -> 202 VarWChar.
// A column without a declared type (an expression) takes the type of its value in the first row:
// an integer 3 (20 when it does not fit in 32 bits), a real 5, anything else 202.
// Values are read strictly: a value the field's type cannot hold (a 64-bit number in an Integer
// field, a fraction in a whole-number field, a text that is no date in a date field, any BLOB) is
// error 3001 naming the field, the row and the value; it is never truncated. Null stays null.
// A streaming record source (cursor type 0) steps and reads up to 128 rows ahead of its reader,
// a block at a time; so the statement ends, and lets its read lock go, once its last block is
// read, not at the reader's last MoveNext.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Variant.h"
#include "platform/recordset/ColumnStore.h"
#include "platform/recordset/QueryProvider.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace zt::detail {

struct SqliteConnection {
    std::string path;  // UTF-8
    bool readWrite = false;
    int busyTimeoutMs = 200;
};

// Parses a connection text; error 3001 for an unknown key or provider or a bad value, error 5 for
// a text that names no database file.
SqliteConnection parseSqliteConnection(TextView connection);

// One prepared statement on its own database connection; both are released by the destructor.
class SqliteQuery final : public QueryCursor {
  public:
    // Opens the database and prepares and binds the statement; raises on any failure and then
    // holds nothing open.
    SqliteQuery(const SqliteConnection& connection, TextView sql,
                const std::vector<Variant>& parameters);
    ~SqliteQuery() override;
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    // Steps to the next row: true when one is ready, false at the end. SQLite errors raise 3001.
    bool step() override;
    // Rows stepped onto so far (1 while on the first row).
    int64_t rowNumber() const override { return rowNumber_; }

    int columnCount() const override;
    Text columnName(int column) const override;
    // The field type of a column by the rules above; hasRow says the statement stands on its
    // first row (for columns without a declared type).
    int32_t fieldType(int column, bool hasRow) const override;
    // Reads a column of the current row into dest at destRow, strictly as the field type takes it.
    void read(int column, int32_t fieldType, Column& dest, size_t destRow) const override;
    // Every column of the current row in one pass, as read() column by column.
    void readRow(std::span<const int32_t> types, std::span<Column> columns,
                 size_t destRow) const override;
    // Steps on a local file never wait on a server: a block of rows is read at a time.
    size_t readAhead() const override { return 128; }

  private:
    [[noreturn]] void fail(const Text& context) const;
    // The common values, each storage from the storage class SQLite keeps it in: true when the
    // value is written, false (the record untouched) for readAnyValue to read it.
    bool readUsualValue(sqlite3_value* value, Column& dest, size_t destRow) const;
    // read() for every value its fast path leaves: conversions across storage classes, texts
    // that are not well-formed UTF-8, nulls, and refusals.
    void readAnyValue(sqlite3_value* value, int column, int32_t fieldType, Column& dest,
                      size_t destRow) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int64_t rowNumber_ = 0;
};

}  // namespace zt::detail

#pragma GCC visibility pop
