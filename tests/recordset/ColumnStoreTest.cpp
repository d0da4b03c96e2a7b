// A column's record bytes grow by realloc: records must survive every growth (in place, moved,
// past the size at which the system maps a block of its own), and records added after a shrink
// must read as null with zero bytes, never as the old ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/recordset/ColumnStore.h"

namespace zt::detail {
namespace {

using fieldtype::Storage;

int64_t valueOf(size_t row) { return static_cast<int64_t>(row) * 7919 - 3; }

// Every even record below `written` holds its value, every other record is null with zero bytes.
void expectRecords(const Column& c, size_t written) {
    for (size_t r = 0; r < c.size(); ++r) {
        if (r < written && r % 2 == 0) {
            ASSERT_FALSE(c.isNull(r)) << r;
            ASSERT_EQ(c.load<int64_t>(r), valueOf(r)) << r;
        } else {
            ASSERT_TRUE(c.isNull(r)) << r;
            ASSERT_EQ(c.load<int64_t>(r), 0) << r;
        }
    }
}

TEST(ColumnRecords, KeepTheirValuesAcrossEveryGrowthAndAddNullsAfterAShrink) {
    const size_t big = (size_t{3} << 20) / sizeof(int64_t);  // three megabytes of records
    Column c(Storage::Int64);
    // One record at a time, as a record source adds them, through the small block and past it.
    for (size_t r = 0; r < big; ++r) {
        c.appendNull();
        if (r % 2 == 0) c.store(r, valueOf(r));
    }
    expectRecords(c, big);

    // Cut, then grown again, in one step and one record at a time: the records past the cut
    // come back null and zero, in the block's old pages and in new ones.
    c.resize(1000);
    c.resize(big + 5000);
    expectRecords(c, 1000);
    c.resize(big / 2);
    c.shrinkToFit();
    for (size_t r = c.size(); r < big; ++r) c.appendNull();
    expectRecords(c, 1000);

    // Moved, as a record source's columns are when its vector grows.
    std::vector<Column> columns;
    columns.push_back(std::move(c));
    columns.emplace_back(Storage::Int64);
    expectRecords(columns[0], 1000);
    EXPECT_EQ(columns[1].size(), 0u);
}

}  // namespace
}  // namespace zt::detail
