#pragma once
#pragma GCC visibility push(default)
// The PostgreSQL provider behind Recordset::open(sql, connection, ...), through libpq.
//
// Connection text: "key=value" pairs separated by ";" as for SQLite (keys without regard to case,
// a value in double quotes may hold ";"):
//   Provider=PostgreSQL   required (any value holding "Postgre")
//   Host=<name>           a host name or address, or the folder of the server's Unix socket
//   Port=<n>              1..65535
//   Database=<name>       also "Initial Catalog"
//   User=<name>           also "User ID", "UID"
// Keys left out take libpq's defaults (its PG* environment variables, then its built-in ones).
// There is no password key: a password comes only from PGPASSWORD or libpq's password file
// (~/.pgpass, PGPASSFILE), so that it is never in a connection text a program may show or store.
// "Password" (or "PWD") is refused with error 3001; any other key is error 3001 too. Failing to
// connect is error 3001 with libpq's message, which never holds the password.
//
// The source is exactly one SQL statement. "?" marks outside quoted texts, quoted names, dollar
// quotes and comments are the parameters, in order; they are sent to the server as parameters
// ($1, $2 ...), never written into the SQL. Null and empty go as NULL, whole numbers and booleans
// as their decimal text (1 and 0 for booleans), doubles in their shortest exact text, texts as
// UTF-8, dates as "yyyy-mm-dd[ hh:nn:ss]"; the server gives each the type its place asks for. A
// statement that writes "$1" itself is refused (error 3001): its marks are "?". The number of
// marks must equal the number of parameters (error 3001).
//
// Streaming (cursor type 0) reads in libpq's single-row mode: one row is held at a time, so memory
// does not grow with the result. Other cursor types read every row the same way into the record
// source's columns.
//
// Field types by the column's server type:
//   int2, int4 -> 3 Integer;  int8 -> 20 BigInt;  float4, float8, numeric -> 5 Double;
//   date -> 7 Date;  timestamp -> 135 DBTimeStamp;  bytea -> refused (error 3001 naming the
//   field);  every other type (text, varchar, boolean as "t"/"f", timestamptz ...) -> 202
//   VarWChar with the server's text.
// Values are read strictly, as from SQLite: a numeric with more than 15 significant digits, NaN or
// infinity, a date outside 100..9999 (or BC, or "infinity") is error 3001 naming the field, the
// row and the value; nothing is rounded or cut. Null stays null. The server's errors are error
// 3001 with the server's own message.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/Variant.h"
#include "platform/recordset/ColumnStore.h"
#include "platform/recordset/QueryProvider.h"

struct pg_conn;
struct pg_result;

namespace zt::detail {

struct PostgresConnection {
    // libpq connection keywords and values (host, port, dbname, user), in the order given.
    std::vector<std::pair<std::string, std::string>> params;
};

// Parses a connection text; error 3001 for an unknown key, a password, a bad port or a provider
// that is not PostgreSQL.
PostgresConnection parsePostgresConnection(TextView connection);

// Rewrites the "?" marks of sql as $1, $2 ... (see above); returns the statement and the number
// of marks. Error 3001 for a "$<digit>" mark written in the SQL or an unclosed quote or comment.
std::pair<std::string, int> numberParameterMarks(TextView sql);

// True when the connection text is key=value pairs whose Provider names PostgreSQL.
bool namesPostgres(TextView connection);

class PostgresQuery final : public QueryCursor {
  public:
    // Connects, sends the statement with its parameters and waits for the first row (or the end);
    // raises on any failure and then holds nothing open.
    PostgresQuery(const PostgresConnection& connection, TextView sql,
                  const std::vector<Variant>& parameters);
    ~PostgresQuery() override;
    PostgresQuery(const PostgresQuery&) = delete;
    PostgresQuery& operator=(const PostgresQuery&) = delete;

    bool step() override;
    int64_t rowNumber() const override { return rowNumber_; }
    int columnCount() const override;
    Text columnName(int column) const override;
    int32_t fieldType(int column, bool hasRow) const override;
    void read(int column, int32_t fieldType, Column& dest, size_t destRow) const override;

  private:
    [[noreturn]] void fail(const Text& context);
    void finish();
    void release();
    pg_conn* conn_ = nullptr;
    pg_result* meta_ = nullptr;     // column names and types
    pg_result* pending_ = nullptr;  // the first row, read before the first step
    pg_result* row_ = nullptr;      // the current row (single-row mode), null before and after
    bool done_ = false;
    int64_t rowNumber_ = 0;
};

}  // namespace zt::detail

#pragma GCC visibility pop
