#pragma once
#pragma GCC visibility push(default)
// The providers behind Recordset::open(sql, connection, ...): a query is read through a
// QueryCursor, whichever database runs it.
//
// The connection text picks the provider: "Provider=PostgreSQL" (PostgresProvider.h; any
// Provider value holding "Postgre", without regard to case) opens a PostgreSQL server; every
// other text is a SQLite database (SqliteProvider.h), whose parser refuses providers it does not
// know.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/automation/Variant.h"
#include "platform/recordset/ColumnStore.h"

namespace zt::detail {

// An open query standing before its first row. Raises automation errors (3001 with the database's
// message for a failure the database reports); after a failed step the cursor has no rows left.
class QueryCursor {
  public:
    virtual ~QueryCursor() = default;
    // Steps to the next row: true when one is ready, false at the end.
    virtual bool step() = 0;
    // Rows stepped onto so far (1 while on the first row).
    virtual int64_t rowNumber() const = 0;
    virtual int columnCount() const = 0;
    virtual Text columnName(int column) const = 0;
    // The field type of a column; hasRow says the cursor stands on its first row (a provider may
    // look at it for columns without a declared type).
    virtual int32_t fieldType(int column, bool hasRow) const = 0;
    // Reads a column of the current row into dest at destRow, strictly as the field type takes it.
    // It always writes the record, a value or a null, or raises: a streaming record source reuses
    // its row buffer and keeps nothing else of the row before.
    virtual void read(int column, int32_t fieldType, Column& dest, size_t destRow) const = 0;
    // Reads every column of the current row, columns[i] at destRow with field type types[i], in
    // column order and exactly as read() would one column at a time: a failure raises what read()
    // raises for the first column that fails, the columns before it written. A provider may read
    // a whole row in one pass; by default this is read() for each column.
    virtual void readRow(std::span<const int32_t> types, std::span<Column> columns,
                         size_t destRow) const {
        for (size_t i = 0; i < columns.size(); ++i)
            read(static_cast<int>(i), types[i], columns[i], destRow);
    }
    // How many rows a streaming record source may step and read ahead of its reader, in one
    // block (at least 1). A block keeps the database's code and the reader's each in the
    // processor's caches for many rows in turn; a provider whose steps may wait on a server
    // keeps 1.
    virtual size_t readAhead() const { return 1; }
};

// Opens the query on the database the connection text names, binds parameters to its "?" marks
// in order, and leaves the cursor before the first row. Providers hold one row at a time (a
// streaming record source keeps at most readAhead() of them), so a caller that reads forward and
// keeps nothing (cursor type 0) streams.
std::unique_ptr<QueryCursor> openQuery(TextView connection, TextView sql,
                                       const std::vector<Variant>& parameters);

// Splits a connection text "a=b; c=\"d;e\"" into its key and value pairs (spaces around keys and
// values dropped, a value in double quotes may hold ";"). Error 3001 for a part without "=" or an
// unclosed quote.
std::vector<std::pair<Text, Text>> splitConnectionPairs(TextView text);

// True when key equals one of names without regard to case.
bool isConnectionKey(const Text& key, std::initializer_list<const char16_t*> names);

}  // namespace zt::detail

#pragma GCC visibility pop
