#pragma once
// The list view's own sort setting and what its last sort left behind. Internal to the list view
// layer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zt::detail {

// The list's own sort: whether it is on, on which column (0: the row text, n: cell n), in which
// direction, and what the last sort left behind: the positions where a run of rows whose texts
// collate equal begins, kept while the list stays sorted on the same column and nothing changes
// its texts or its order. Sorting the other way round is then the runs in reverse order, each
// run keeping its order, which a second click on a header gets without collating again.
class ListSort {
  public:
    bool on() const { return on_; }
    int32_t column() const { return column_; }
    int32_t order() const { return order_; }
    bool descending() const { return order_ == 1; }
    void setOn(bool on) { on_ = on; }
    void setColumn(int32_t column) { column_ = column; }
    void setOrder(int32_t order) { order_ = order; }

    // The runs the last sort of `rows` rows on the current column left, or null when none are
    // kept; `sameOrder` tells whether that sort went in the current direction.
    const std::vector<uint32_t>* runsFor(size_t rows, bool& sameOrder) const {
        if (keptColumn_ != column_ || keptRows_ != rows) return nullptr;
        sameOrder = keptOrder_ == order_;
        return &starts_;
    }
    // Keeps the runs of a sort of `rows` rows on the current column and direction (`starts`
    // gets what was kept before).
    void keepRuns(std::vector<uint32_t>& starts, size_t rows) {
        starts_.swap(starts);
        keptRows_ = rows;
        keptColumn_ = column_;
        keptOrder_ = order_;
    }
    // Every change to a row's texts or to the order of the rows forgets them. (Out of line: it
    // runs on every cell a fill adds, where its release code would crowd out what matters.)
    void dropRuns();

  private:
    bool on_ = false;
    int32_t column_ = 0;
    int32_t order_ = 0;
    std::vector<uint32_t> starts_;  // ascending; starts_[0] == 0 when there are rows
    size_t keptRows_ = 0;
    int32_t keptColumn_ = -1;  // -1: nothing kept
    int32_t keptOrder_ = 0;
};

}  // namespace zt::detail
