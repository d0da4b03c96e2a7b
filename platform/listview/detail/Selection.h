#pragma once
// The selection of a list view: which rows are selected, how many, the current row, the anchor
// of a range and the row selected last. Internal to the list view layer.
//
// A row's mark is the kBitSelected bit of its record in the row store, and only this class sets
// or clears it, so count() is always the number of marked live rows. The current row, the anchor
// and the row selected last are RowRefs: once their row is gone they name no row (kNoSlot)
// without anyone visiting them. The members that change marks take a callback that hears each
// row whose mark changed, in list order, and tell whether any did; telling observers is the
// caller's work.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/listview/detail/RowStore.h"

namespace zt::detail {

class Selection {
  public:
    explicit Selection(RowStore& rows) : rows_(rows) {}

    size_t count() const { return count_; }
    bool isSelected(uint32_t slot) const { return (rows_.at(slot).bits & kBitSelected) != 0; }
    // Marks or unmarks one row; whether its mark changed.
    bool mark(uint32_t slot, bool on) {
        Row& r = rows_.at(slot);
        if (((r.bits & kBitSelected) != 0) == on) return false;
        if (on) {
            r.bits |= kBitSelected;
            ++count_;
            lastSelected_ = rows_.refOf(slot);
        } else {
            r.bits &= static_cast<uint16_t>(~kBitSelected);
            --count_;
        }
        return true;
    }

    // The current row and the anchor of a range, kNoSlot when none (or when their row is gone).
    uint32_t current() const { return slotOf(current_); }
    uint32_t anchor() const { return slotOf(anchor_); }
    void setCurrent(uint32_t slot) { current_ = refOrNone(slot); }
    void setAnchor(uint32_t slot) { anchor_ = refOrNone(slot); }

    // What SelectedItem reads: the current row when it is selected, else the first selected row
    // in list order; kNoSlot when none is.
    uint32_t selected() const {
        if (count_ == 0) return kNoSlot;
        const uint32_t cur = current();
        if (cur != kNoSlot && isSelected(cur)) return cur;
        if (const uint32_t sole = knownSole(); sole != kNoSlot) return sole;
        for (uint32_t s : rows_.order())
            if (isSelected(s)) return s;
        return kNoSlot;
    }

    // Only `keep` selected (kNoSlot: none).
    template <class OnRow>
    bool selectOnly(uint32_t keep, OnRow&& onRow) {
        bool changed = false;
        const uint32_t sole = knownSole();
        if (sole != kNoSlot) {
            if (sole != keep) changed = unmarkTold(sole, onRow);
        } else if (count_ > (keep != kNoSlot && isSelected(keep) ? 1u : 0u)) {
            for (uint32_t s : rows_.order())
                if (s != keep && isSelected(s)) changed = unmarkTold(s, onRow);
        }
        if (keep != kNoSlot && mark(keep, true)) {
            onRow(keep);
            changed = true;
        }
        return changed;
    }

    // The rows between two positions (inclusive, either order) selected; the others unselected
    // unless keepOthers.
    template <class OnRow>
    bool selectRange(int32_t fromPos, int32_t toPos, bool keepOthers, OnRow&& onRow) {
        if (fromPos > toPos) std::swap(fromPos, toPos);
        bool changed = false;
        const std::vector<uint32_t>& order = rows_.order();
        for (int32_t p = 0; p < static_cast<int32_t>(order.size()); ++p) {
            const uint32_t s = order[static_cast<size_t>(p)];
            const bool want = (p >= fromPos && p <= toPos) || (keepOthers && isSelected(s));
            if (mark(s, want)) {
                changed = true;
                onRow(s);
            }
        }
        return changed;
    }

    // Before a row leaves the store: its mark leaves the count, and it is current or the anchor
    // no more.
    void forget(uint32_t slot) {
        if (isSelected(slot)) --count_;
        if (current_.slot == slot) current_ = kNone;
        if (anchor_.slot == slot) anchor_ = kNone;
    }
    // After the store was cleared.
    void reset() {
        count_ = 0;
        current_ = anchor_ = kNone;
    }

  private:
    static constexpr RowRef kNone{kNoSlot, 0, 0};

    uint32_t slotOf(const RowRef& ref) const { return rows_.find(ref) ? ref.slot : kNoSlot; }
    RowRef refOrNone(uint32_t slot) const { return slot == kNoSlot ? kNone : rows_.refOf(slot); }
    template <class OnRow>
    bool unmarkTold(uint32_t slot, OnRow& onRow) {
        mark(slot, false);
        onRow(slot);
        return true;
    }
    // The one selected row when exactly one is selected and it is the current row or the row
    // selected last (as it is in single-select mode, and after most clicks), else kNoSlot:
    // finding it then costs no walk over the rows.
    uint32_t knownSole() const {
        if (count_ != 1) return kNoSlot;
        for (const RowRef& ref : {current_, lastSelected_}) {
            const Row* r = ref.slot == kNoSlot ? nullptr : rows_.find(ref);
            if (r && (r->bits & kBitSelected)) return ref.slot;
        }
        return kNoSlot;
    }

    RowStore& rows_;
    size_t count_ = 0;
    RowRef current_ = kNone;
    RowRef anchor_ = kNone;
    RowRef lastSelected_ = kNone;  // the row whose mark was last set
};

}  // namespace zt::detail
