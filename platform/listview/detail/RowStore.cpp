/*
 * Keeps rows in numbered slots that stay put while the list order changes: order_ lists the slots
 * in order, position_ is its inverse and is mended with it. A new row comes from make or makeRow
 * and stands in the list only after place; remove takes it out and frees its slot, while clear
 * drops everything at once. Long texts and cell arrays live in pool_, rarer members in side tables
 * reached by an index whose 0 means none. A Tag takes one of several forms, named by the bits, and
 * a change of text must carry it along.
 */
#include "platform/listview/detail/RowStore.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/listview/ListViewErrors.h"

namespace zt::detail {

void failList(int32_t number, Text description) {
    raiseError(number, kListViewSource, std::move(description));
}

// ---- order ------------------------------------------------------------------------------------

void RowStore::move(size_t from, size_t to) {
    // `to` counts in the order without the row, so the row ends exactly there: moving 1 to 3 in a
    // b c d gives a c d b. Only the positions from the smaller to the larger of the two change.
    const uint32_t slot = order_[from];
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(from));
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(to), slot);
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i)
        position_[order_[i]] = static_cast<uint32_t>(i);
}

// The caller's vector gets the old order. The new one must name the same slots, each once:
// position_ is rewritten only for slots found in it, so one left out would keep a stale position.
void RowStore::setOrder(std::vector<uint32_t>& slotsInOrder) {
    order_.swap(slotsInOrder);
    for (size_t i = 0; i < order_.size(); ++i) position_[order_[i]] = static_cast<uint32_t>(i);
}

// ---- adding and removing ----------------------------------------------------------------------

[[gnu::always_inline]] inline uint32_t RowStore::newSlot() {
    // The slot freed last is used first; its record was emptied by freeRow and keeps its raised
    // generation. Otherwise slots_ grows, which may move the records, so a Row& taken before this
    // call must not be used after it.
    if (!freeSlots_.empty()) {
        const uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    const auto slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    // position_ runs parallel to slots_; the 0 only holds the place until place() writes the real
    // position.
    position_.push_back(0);
    return slot;
}

// The key is filed without asking whether another row holds it, so the caller must have ruled that
// out. The row has no position yet: place() gives it one.
uint32_t RowStore::make(TextView key, TextView text) {
    const uint32_t slot = newSlot();
    Row& r = slots_[slot];
    assign(r.text, text);
    assign(r.key, key);
    r.bits = kBitLive;
    if (!key.empty()) keys_.insert(key, slot);
    return slot;
}

// Files no key and gives no position; setKey and place do that. The bits are set before the texts
// because the init routines only add theirs to them.
uint32_t RowStore::makeRow(const RowDraft& d) {
    const uint32_t slot = newSlot();
    Row& r = slots_[slot];
    uint16_t cellBits = 0;
    r.bits = kBitLive;
    if (d.bold) {
        r.bits |= kBitBold;
        cellBits |= kBitBold;
    }
    // Ghosting grays the text of the row and its cells, but the ghosted mark itself is the row's
    // alone.
    if (d.ghosted) {
        r.bits |= kBitGhosted | kBitGrayText;
        cellBits |= kBitGrayText;
    }
    if (d.tagIsDate)
        initTextDateOf(r, d.text, d.tagDate);
    else
        initTextOf(r, d.text, d.tag);
    // Marked after the Tag is made: storeTagTextOf, which the init may go through, drops an
    // earlier Tag together with its null mark.
    if (d.tagNull) r.bits |= kBitTagNull;
    if (const size_t n = d.cells.size()) {
        assert(n <= kMaxCells && "a row holds at most kMaxCells cells");
        // The cell array is made to its size at once: no growth, no copy.
        auto* cells = static_cast<Cell*>(pool_.allocate(n * sizeof(Cell)));
        r.cells = cells;
        r.cellCapacity = static_cast<uint16_t>(n);
        for (size_t i = 0; i < n; ++i) {
            const RowDraft::Cell& from = d.cells[i];
            Cell& c = *new (&cells[i]) Cell{};
            // (Counted as it is made, so that a failure leaves only made cells to give back.)
            r.cellCount = static_cast<uint16_t>(i + 1);
            c.bits = cellBits;
            if (from.tagIsDate)
                initTextDateOf(c, from.text, from.tagDate);
            else
                initTextOf(c, from.text, from.tag);
            if (from.null) c.bits |= kBitTagNull;
        }
    }
    return slot;
}

// At the end only one position is written, so filling a list in order stays cheap; anywhere else
// the rows behind move up by one and are renumbered.
void RowStore::place(size_t pos, uint32_t slot) {
    if (pos == order_.size()) {
        order_.push_back(slot);
        position_[slot] = static_cast<uint32_t>(pos);
        return;
    }
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(pos), slot);
    for (size_t i = pos; i < order_.size(); ++i) position_[order_[i]] = static_cast<uint32_t>(i);
}

// Gives back everything a row holds in the pool and the side tables; the row is left empty.
void RowStore::freeRow(Row& r) {
    for (uint16_t i = 0; i < r.cellCount; ++i) {
        Cell& c = r.cells[i];
        c.text.release(pool_);
        if (c.extra) {
            cellExtras_[c.extra].reportIcon.release(pool_);
            cellExtras_[c.extra].tagText.release(pool_);
            cellExtras_.giveBack(c.extra);
        }
    }
    // Released with the capacity, not the count: that is the size the block was allocated with.
    if (r.cells) pool_.release(r.cells, r.cellCapacity * sizeof(Cell));
    if (r.extra) {
        RowExtra& e = rowExtras_[r.extra];
        e.toolTip.release(pool_);
        e.smallIcon.release(pool_);
        e.tagText.release(pool_);
        rowExtras_.giveBack(r.extra);
    }
    r.text.release(pool_);
    r.key.release(pool_);
    // The generation outlives the reset, so that remove can raise it instead of starting over.
    uint32_t generation = r.generation;
    r = Row{};
    r.generation = generation;
}

void RowStore::remove(uint32_t slot) {
    ++removals_;
    Row& r = slots_[slot];
    // The key leaves the index while its text still exists; freeRow releases that text.
    if (!r.key.empty()) keys_.erase(r.key.view(), slot);
    const size_t pos = position_[slot];
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (size_t i = pos; i < order_.size(); ++i) position_[order_[i]] = static_cast<uint32_t>(i);
    freeRow(r);
    // A handle to the removed row can now be told from one to the next row that gets this slot.
    ++r.generation;
    freeSlots_.push_back(slot);
}

// The generations go with the slots, so a later row can have the slot and generation of an old
// one; the raised epoch_ is what tells them apart. Swapping with empty vectors also gives back
// their capacity, and shared_ is reset because its block goes with the pool.
void RowStore::clear() {
    ++removals_;
    ++epoch_;
    // Rows are plain values: dropping the slots, the pool and the side tables frees everything
    // without visiting a row.
    std::vector<Row>().swap(slots_);
    std::vector<uint32_t>().swap(freeSlots_);
    std::vector<uint32_t>().swap(order_);
    std::vector<uint32_t>().swap(position_);
    shared_ = SmallText();
    sharedSize_ = 0;
    pool_.clear();
    rowExtras_.clear();
    cellExtras_.clear();
    keys_.clear();
}

// Freed slots still count in slots_.size(), so the room may exceed the need: with 10 slots, 3 of
// them free, reserve(5) makes room for 15 although five new rows reach only 12.
void RowStore::reserve(size_t rows) {
    slots_.reserve(slots_.size() + rows);
    position_.reserve(position_.size() + rows);
    order_.reserve(order_.size() + rows);
}

void RowStore::shareText(TextView text) {
    if (text.size() == sharedSize_ && shared_ == text) return;
    // The old block stays: texts stored while it was shared still name it.
    shared_ = SmallText();
    sharedSize_ = 0;
    // A text that fits inline needs no block, so there is nothing to share; sharedSize_ stays 0.
    if (text.size() <= SmallText::kInline) return;
    shared_.assign(text, pool_);
    sharedSize_ = text.size();
}

// ---- keys -------------------------------------------------------------------------------------

uint32_t RowStore::setKey(uint32_t slot, TextView key, uint32_t hash) {
    Row& r = slots_[slot];
    if (r.key.empty() && !key.empty()) {
        // The common case of a new row: the uniqueness check and the filing are one probe.
        const uint32_t holder = keys_.insertUnique(
            key, hash, slot, [this](uint32_t s) { return slots_[s].key.view(); });
        // A holder means the key is taken and nothing was changed; kNone means it was free and is
        // now filed under this slot.
        if (holder != KeyIndex::kNone) return holder;
        assignNew(r.key, key);
        return kNoSlot;
    }
    // The row's own key is no conflict: giving it again passes the check, then is erased and filed
    // anew. A refusal returns the holder's slot before anything changes. `hash` serves only the
    // path above.
    if (const uint32_t holder = slotOfKey(key); holder != kNoSlot && holder != slot) return holder;
    if (!r.key.empty()) keys_.erase(r.key.view(), slot);
    assign(r.key, key);
    if (!key.empty()) keys_.insert(key, slot);
    return kNoSlot;
}

// ---- cells ------------------------------------------------------------------------------------

// The cell array doubles when it is full.
Cell& RowStore::appendCell(Row& r) {
    if (r.cellCount == kMaxCells) failList(lverr::kInvalidCall, u"A row holds at most 65535 cells");
    if (r.cellCount == r.cellCapacity) {
        // Capacities go 1, 2, 4 and so on to 32768; the next doubling gives 65536, which is cut to
        // 65535 because it would wrap to 0 in the 16-bit field.
        uint32_t capacity = r.cellCapacity == 0 ? 1u : r.cellCapacity * 2u;
        if (capacity > kMaxCells) capacity = kMaxCells;
        auto* cells = static_cast<Cell*>(pool_.allocate(capacity * sizeof(Cell)));
        // The cells move as raw bytes and take their text blocks along, so only the old array is
        // released, not the texts. A Cell& from before the growth is dead.
        if (r.cellCount)
            std::memcpy(static_cast<void*>(cells), r.cells, r.cellCount * sizeof(Cell));
        if (r.cells) pool_.release(r.cells, r.cellCapacity * sizeof(Cell));
        r.cells = cells;
        r.cellCapacity = static_cast<uint16_t>(capacity);
    }
    Cell* c = new (&r.cells[r.cellCount]) Cell{};
    ++r.cellCount;
    return *c;
}

void RowStore::reserveCells(Row& r, int32_t cells) {
    // `cells` is the total wanted, not an addition. Too large a number is cut to kMaxCells; a
    // negative one, or one within the present capacity, does nothing.
    const int32_t capacity = cells < kMaxCells ? cells : kMaxCells;
    if (capacity <= r.cellCapacity) return;
    auto* block = static_cast<Cell*>(pool_.allocate(static_cast<size_t>(capacity) * sizeof(Cell)));
    if (r.cellCount) std::memcpy(static_cast<void*>(block), r.cells, r.cellCount * sizeof(Cell));
    if (r.cells) pool_.release(r.cells, r.cellCapacity * sizeof(Cell));
    r.cells = block;
    r.cellCapacity = static_cast<uint16_t>(capacity);
}

// ---- side tables ------------------------------------------------------------------------------

RowExtra& RowStore::rowExtra(Row& r) {
    if (!r.extra) r.extra = rowExtras_.acquire();
    return rowExtras_[r.extra];
}

CellExtra& RowStore::cellExtra(Cell& c) {
    if (!c.extra) c.extra = cellExtras_.acquire();
    return cellExtras_[c.extra];
}

// Gives the entry back once nothing lives in it. The bits decide for Tag and colour, so they must
// be up to date before the call; Tags kept as a flag, a tail or a date need no entry.
void RowStore::trimExtra(Row& r) {
    if (!r.extra) return;
    RowExtra& e = rowExtras_[r.extra];
    if (e.toolTip.empty() && e.smallIcon.empty() &&
        !(r.bits & (kBitTagStored | kBitTagText | kBitColorStored))) {
        rowExtras_.giveBack(r.extra);
        r.extra = 0;
    }
}

void RowStore::trimExtra(Cell& c) {
    if (!c.extra) return;
    CellExtra& e = cellExtras_[c.extra];
    if (e.reportIcon.empty() && !(c.bits & (kBitTagStored | kBitTagText | kBitColorStored))) {
        cellExtras_.giveBack(c.extra);
        c.extra = 0;
    }
}

namespace {
// The storing routines leave at most one Tag form set, so the first match is the answer. A date
// comes back as its plain text, and no form at all gives an empty Variant. The null mark is not
// looked at here.
template <class Thing, class Extra>
Variant tagOfThing(const Thing& t, const Extra* e) {
    if (t.bits & kBitTagSame) return Variant(t.text.text());
    if (t.bits & kBitTagTail) return Variant(Text(t.text.tail()));
    if (Date d; RowStore::tagDateOf(t, d)) return Variant(plainText(d));
    if ((t.bits & kBitTagText) && e) return Variant(e->tagText.text());
    if ((t.bits & kBitTagStored) && e) return e->tag;
    return Variant();
}

// The view points into the text's block or the side table, so it holds only until the text or Tag
// changes. A date Tag gives false, since its text would have to be made; tagOf does that.
template <class Thing, class Extra>
bool tagTextOfThing(const Thing& t, const Extra* e, TextView& text) {
    if (t.bits & kBitTagSame) {
        text = t.text.view();
        return true;
    }
    if (t.bits & kBitTagTail) {
        text = t.text.tail();
        return true;
    }
    if (!e) return false;
    if (t.bits & kBitTagText) {
        text = e->tagText.view();
        return true;
    }
    if ((t.bits & kBitTagStored) && e->tag.isText()) {
        text = e->tag.text();
        return true;
    }
    return false;
}

// Forgets the Tag and the null mark (the side-table entry stays for the caller to trim; a tail
// stays in the text's block, unread, until the text changes).
constexpr uint16_t kTagBits =
    kBitTagSame | kBitTagStored | kBitTagText | kBitTagTail | kBitTagDate | kBitTagNull;

// Whether a date Tag's serial is kept as a 32-bit day (the 2-unit tail, see
// RowStore::dateOfThing) rather than as the double (4 units). A negative zero keeps its sign.
inline bool keptAsDay(double s) {
    // The range is checked first because converting a double outside it to int32_t is undefined; a
    // NaN fails here too. So 45000.0 is kept as a day, while 45000.5 and -0.0 stay doubles.
    return s >= -2147483648.0 && s <= 2147483647.0 &&
           static_cast<double>(static_cast<int32_t>(s)) == s && !(s == 0 && std::signbit(s));
}

// The binary tail that keeps a date Tag; gives its length in units.
size_t dateTail(Date d, char16_t (&units)[4]) {
    // An int32_t fills 2 units and a double 4; the length is all that tells the two apart later,
    // as both get the same kBitTagDate.
    const double s = d.serial;
    if (keptAsDay(s)) {
        const auto day = static_cast<int32_t>(s);
        std::memcpy(units, &day, sizeof day);
        return 2;
    }
    std::memcpy(units, &s, sizeof s);
    return 4;
}
template <class Thing, class Extra>
[[gnu::always_inline]] inline void dropTag(Thing& t, Extra* e, BlockPool& pool) {
    if (!(t.bits & kTagBits)) return;
    // The bits still say which field is in use, so the fields are emptied before the bits are
    // cleared. Colour, bold and the other bits stay.
    if (e) {
        if (t.bits & kBitTagStored) e->tag = Variant();
        if (t.bits & kBitTagText) e->tagText.release(pool);
    }
    t.bits = static_cast<uint16_t>(t.bits & ~kTagBits);
}
}  // namespace

Variant RowStore::tagOf(const Row& r) const { return tagOfThing(r, extraOf(r)); }
Variant RowStore::tagOf(const Cell& c) const { return tagOfThing(c, extraOf(c)); }
bool RowStore::tagTextOf(const Row& r, TextView& text) const {
    return tagTextOfThing(r, extraOf(r), text);
}
bool RowStore::tagTextOf(const Cell& c, TextView& text) const {
    return tagTextOfThing(c, extraOf(c), text);
}

// The old Tag goes first; `tag` is held by value, so that cannot touch it. A text equal to the
// row's own costs only a flag, and an empty Variant leaves no Tag.
void RowStore::storeTag(Row& r, Variant tag) {
    dropTag(r, r.extra ? &rowExtras_[r.extra] : nullptr, pool_);
    if (tag.isText() && r.text == tag.text()) {
        r.bits |= kBitTagSame;
    } else if (!tag.isEmpty()) {
        rowExtra(r).tag = std::move(tag);
        r.bits |= kBitTagStored;
    }
    trimExtra(r);
}

void RowStore::storeTag(Cell& c, Variant tag) {
    dropTag(c, c.extra ? &cellExtras_[c.extra] : nullptr, pool_);
    if (tag.isText() && c.text == tag.text()) {
        c.bits |= kBitTagSame;
    } else if (!tag.isEmpty()) {
        cellExtra(c).tag = std::move(tag);
        c.bits |= kBitTagStored;
    }
    trimExtra(c);
}

// Tries the cheapest form first: a flag, then a tail in the text's own block, then a text in the
// side table. An empty Tag beside a non-empty text takes the last form, which keeps it distinct
// from having no Tag. A shared text cannot carry a tail, as other rows or cells may name its
// block.
template <class Thing>
void RowStore::storeTagTextOf(Thing& t, TextView tag) {
    if (t.text == tag) {
        dropTag(t, extraIf(t), pool_);
        t.bits |= kBitTagSame;
    } else if (!tag.empty() && tag.size() <= SmallText::kMaxTail && !t.text.shared() &&
               !isShared(tag)) {
        // The new block is made before the old one goes: `tag` may be a view of either.
        SmallText next;
        next.assignWithTail(t.text.view(), tag, pool_);
        dropTag(t, extraIf(t), pool_);
        t.text.release(pool_);
        t.text = next;
        t.bits |= kBitTagTail;
    } else {
        // The copy comes before dropTag, since `tag` may be a view of the very tagText that it
        // releases.
        SmallText copy;
        assign(copy, tag);
        dropTag(t, extraIf(t), pool_);
        extraFor(t).tagText = copy;
        t.bits |= kBitTagText;
    }
    trimExtra(t);
}

void RowStore::storeTagText(Row& r, TextView tag) { storeTagTextOf(r, tag); }

// For a thing just made, with no text block and no Tag yet. The emptiness test precedes memcmp, so
// no pointer of an empty view is read; the length is doubled because a unit has two bytes. A
// shared text goes to the last branch, where it keeps naming the shared block.
template <class Thing>
inline void RowStore::initTextOf(Thing& c, TextView text, TextView tag) {
    // (A Tag that is the text itself is often the very same view.)
    if (tag.size() == text.size() && (tag.empty() || tag.data() == text.data() ||
                                      std::memcmp(tag.data(), text.data(), 2 * tag.size()) == 0)) {
        assignNew(c.text, text);
        c.bits |= kBitTagSame;
    } else if (!tag.empty() && tag.size() <= SmallText::kMaxTail && !isShared(text) &&
               !isShared(tag)) {
        c.text.assignWithTail(text, tag, pool_);
        c.bits |= kBitTagTail;
    } else {
        assignNew(c.text, text);
        storeTagTextOf(c, tag);
    }
}
void RowStore::initText(Cell& c, TextView text, TextView tag) { initTextOf(c, text, tag); }
void RowStore::storeTagText(Cell& c, TextView tag) { storeTagTextOf(c, tag); }

template <class Thing>
void RowStore::initTextDateOf(Thing& t, TextView text, Date tag) {
    // (A text that is the shared text keeps naming it; its Tag is then kept as a text, as
    // initTextOf keeps it there.)
    if (isShared(text)) {
        assign(t.text, text);
        storeTagTextOf(t, plainText(tag));
        return;
    }
    // (The text holds no block yet.)
    const double s = tag.serial;
    if (keptAsDay(s)) {
        char16_t units[2];
        const auto day = static_cast<int32_t>(s);
        std::memcpy(units, &day, sizeof day);
        t.text.makeWithTail(text, units, pool_);
    } else {
        char16_t units[4];
        std::memcpy(units, &s, sizeof s);
        t.text.makeWithTail(text, units, pool_);
    }
    t.bits |= kBitTagDate;
}
void RowStore::initTextDate(Cell& c, TextView text, Date tag) { initTextDateOf(c, text, tag); }

template <class Thing>
void RowStore::storeTagDateOf(Thing& t, Date tag) {
    if (t.text.shared()) {
        storeTagTextOf(t, plainText(tag));
        return;
    }
    // The new block is made before the old one goes: it copies the text from there.
    char16_t units[4];
    SmallText next;
    // dateTail fills `units` while the view is being built, so the tail is ready before
    // assignWithTail reads it.
    next.assignWithTail(t.text.view(), TextView(units, dateTail(tag, units)), pool_);
    dropTag(t, extraIf(t), pool_);
    t.text.release(pool_);
    t.text = next;
    t.bits |= kBitTagDate;
    trimExtra(t);
}

void RowStore::storeTagDate(Row& r, Date tag) { storeTagDateOf(r, tag); }
void RowStore::storeTagDate(Cell& c, Date tag) { storeTagDateOf(c, tag); }

// A new text must not change the Tag. With text "A" and the Tag kept as the same text, setting "B"
// moves "A" into the tail of the new block, if it fits there. Tags in the side table do not depend
// on the text and need nothing.
template <class Thing>
void RowStore::setTextOf(Thing& t, TextView text) {
    if (!(t.bits & (kBitTagSame | kBitTagTail | kBitTagDate))) {
        assign(t.text, text);
        return;
    }
    if (t.bits & kBitTagDate) {
        // The date goes with the text into the new block (made first: `text` may view the old).
        SmallText next;
        next.assignWithTail(text, t.text.tail(), pool_);
        t.text.release(pool_);
        t.text = next;
        return;
    }
    const TextView tag = (t.bits & kBitTagSame) ? t.text.view() : t.text.tail();
    // The new text (and the Tag's new place) is made before the old block goes: both views may
    // point into it.
    SmallText next;
    // The null mark is not among the bits cleared, so it survives a change of text.
    uint16_t bits = static_cast<uint16_t>(t.bits & ~(kBitTagSame | kBitTagTail));
    if (!tag.empty() && tag.size() <= SmallText::kMaxTail && !isShared(tag)) {
        next.assignWithTail(text, tag, pool_);
        bits |= kBitTagTail;
    } else {
        SmallText copy;
        assign(copy, tag);
        assign(next, text);
        // No earlier tagText can be lost here: a Tag kept as flag or tail excludes kBitTagText.
        extraFor(t).tagText = copy;
        bits |= kBitTagText;
    }
    t.text.release(pool_);
    t.text = next;
    t.bits = bits;
}

void RowStore::setText(Row& r, TextView text) { setTextOf(r, text); }

// The window text colour is the default and leaves no mark, gray is a bit, and only other colours
// take a side-table entry. Going back to one of the first two lets trimExtra return the entry if
// nothing else uses it.
template <class Thing>
void RowStore::setForeColorOf(Thing& t, OleColor color) {
    t.bits = static_cast<uint16_t>(t.bits & ~(kBitGrayText | kBitColorStored));
    if (color == kColorGrayText) {
        t.bits |= kBitGrayText;
    } else if (color != kColorWindowText) {
        extraFor(t).foreColor = color;
        t.bits |= kBitColorStored;
    }
    trimExtra(t);
}

void RowStore::setForeColor(Row& r, OleColor color) { setForeColorOf(r, color); }
void RowStore::setForeColor(Cell& c, OleColor color) { setForeColorOf(c, color); }
void RowStore::setText(Cell& c, TextView text) { setTextOf(c, text); }

}  // namespace zt::detail
