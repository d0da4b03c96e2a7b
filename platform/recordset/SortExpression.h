#pragma once
#pragma GCC visibility push(default)
// The Sort expression of a record source and the record order it gives.
//
// Grammar: key { "," key }, key = ( "[" name "]" | bare-name ) [ "ASC" | "DESC" ], with spaces
// allowed around every part and ASC / DESC without regard to case; a bare name has no spaces,
// commas or brackets. An empty (or all-space) expression means natural order.

#include <cstdint>
#include <vector>

#include "platform/automation/Text.h"
#include "platform/recordset/ColumnStore.h"

namespace zt::detail {

struct SortKey {
    Text field;
    bool descending = false;
};

// The keys of an expression; a malformed one is error 3001 naming what is wrong and where.
std::vector<SortKey> parseSortExpression(TextView expression);

struct OrderKey {
    const Column* column;
    bool descending;
};

// The physical record numbers 0..rows-1 in the order of the keys: stable (ties keep their
// natural order), numbers, booleans and dates by value, texts by automation/TextCollation.h, nulls first
// when ascending and last when descending.
std::vector<uint32_t> sortedOrder(const std::vector<OrderKey>& keys, size_t rows);

}  // namespace zt::detail

#pragma GCC visibility pop
