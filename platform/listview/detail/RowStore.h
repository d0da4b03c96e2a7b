#pragma once
// The row store of a list view: the row records in their slots, the list order, the key index,
// the pool that holds long texts and cell arrays, and the side tables of the rarely used parts of
// rows and cells. Internal to the list view layer.
//
// A slot holds one row at a time. A removed row's slot is reused with its generation grown, so a
// RowRef of the old row names no row; clear() drops the slots, the pool and the side tables at
// once and moves to a new epoch, which fails every RowRef of the old one without visiting its
// rows. removals() grows with every removal and every clear: a RowRef that was found live stays
// live as long as removals() has not changed, which lets a builder check its row once.
//
// The store knows nothing of observers, of sorting or of what a selection means: ListData decides
// where a row goes, checks what a host asks for and tells who listens. Members that take a slot
// expect the slot of a live row; those that take a key expect one that is not taken unless they
// say otherwise.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/automation/Variant.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/OleColor.h"
#include "platform/listview/detail/BlockPool.h"
#include "platform/listview/detail/KeyIndex.h"
#include "platform/listview/detail/SmallText.h"

namespace zt::detail {

inline constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
inline constexpr const char16_t* kListViewSource = u"MSComctlLib.ListView";
// The most cells a row holds.
inline constexpr uint16_t kMaxCells = 0xFFFF;

// Raises an automation error of the list view.
[[noreturn]] void failList(int32_t number, Text description);

// Bits of Row::bits and Cell::bits.
enum : uint16_t {
    kBitSelected = 1,  // kept by Selection only
    kBitChecked = 2,
    kBitBold = 4,
    kBitGhosted = 8,
    kBitTagSame = 16,    // the Tag is the text (as a text value)
    kBitTagStored = 32,  // the Tag lives in the extra block
    kBitLive = 64,       // the slot holds a row
    kBitTagNull = 128,   // the Tag is the text a null value was shown with (see ListItem::nullTag)
    kBitTagText = 256,   // the Tag is a text kept in the extra block's tagText (a pool block)
    kBitTagTail = 512,   // the Tag is the tail of the text's own block (SmallText::tail)
    // The fore colour: kColorWindowText unless one of these says otherwise (foreColorOf).
    kBitGrayText = 1024,     // kColorGrayText, the colour of every cell of a ghosted row
    kBitColorStored = 2048,  // another colour, in the extra block
    kBitTagDate = 4096,      // the Tag is the plain text of a date kept in the text's block
};

// Rarely used parts of a cell or row live in side tables, found by index (0: none), so the
// common row of texts and flags stays small.
// A text Tag other than the text itself, stored through the text Tag members (which a fill uses
// for every row and cell), is the tail of the text's block (kBitTagTail), so that it costs no
// block and no side-table entry of its own; where it cannot be (an empty Tag, a shared text, a
// Tag that is the shared text, a Tag of more than SmallText::kMaxTail units) it is a SmallText
// here (tagText, kBitTagText). A Tag that is the plain text of a date (what a fill gives a
// formatted date cell) is kept as the date itself, in binary, as the tail of the text's block
// (kBitTagDate, see tagDateOf): its text is made when it is read, which plainText makes from the
// date alone. Any other Tag is the Variant (kBitTagStored). At most one of kBitTagSame,
// kBitTagTail, kBitTagDate, kBitTagText and kBitTagStored is set.
struct CellExtra {
    SmallText reportIcon;
    SmallText tagText;
    Variant tag;
    OleColor foreColor = kColorWindowText;
};

// Cells and rows are plain values (trivially copyable): their texts and cell arrays are blocks of
// the store's pool, released by the store.
struct Cell {
    SmallText text;
    uint32_t extra = 0;  // index into the store's cell extras
    uint16_t bits = 0;
};

struct RowExtra {
    SmallText toolTip;
    SmallText smallIcon;
    SmallText tagText;
    Variant tag;
    OleColor foreColor = kColorWindowText;
};

struct Row {
    SmallText text;
    SmallText key;
    Cell* cells = nullptr;  // cellCount cells in a pool block of cellCapacity
    uint32_t extra = 0;     // index into the store's row extras
    uint32_t generation = 0;
    uint16_t cellCount = 0;
    uint16_t cellCapacity = 0;
    uint16_t bits = 0;
};

static_assert(std::is_trivially_copyable_v<Cell> && std::is_trivially_copyable_v<Row>);
// What a row and a cell cost in the store (a list of a million rows holds millions of cells).
static_assert(sizeof(Cell) == 24 && sizeof(Row) == 56);

// A side table of extras with reuse of freed entries; entry 0 is never handed out.
template <class E>
class ExtraTable {
  public:
    E& operator[](uint32_t i) { return items_[i]; }
    const E& operator[](uint32_t i) const { return items_[i]; }
    uint32_t acquire() {
        if (!freeList_.empty()) {
            uint32_t i = freeList_.back();
            freeList_.pop_back();
            return i;
        }
        items_.emplace_back();
        return static_cast<uint32_t>(items_.size() - 1);
    }
    void giveBack(uint32_t i) {
        items_[i] = E{};
        freeList_.push_back(i);
    }
    void clear() {
        std::vector<E>(1).swap(items_);
        std::vector<uint32_t>().swap(freeList_);
    }

  private:
    std::vector<E> items_ = std::vector<E>(1);
    std::vector<uint32_t> freeList_;
};

class RowStore {
  public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // ---- finding rows -------------------------------------------------------------------------
    size_t size() const { return order_.size(); }
    uint32_t slotCount() const { return static_cast<uint32_t>(slots_.size()); }
    // The live row of a RowRef, or null.
    Row* find(const RowRef& ref) {
        if (ref.epoch != epoch_ || ref.slot >= slots_.size()) return nullptr;
        Row& r = slots_[ref.slot];
        if (!(r.bits & kBitLive) || r.generation != ref.generation) return nullptr;
        return &r;
    }
    const Row* find(const RowRef& ref) const { return const_cast<RowStore*>(this)->find(ref); }
    RowRef refOf(uint32_t slot) const { return RowRef{slot, slots_[slot].generation, epoch_}; }
    // The record in a slot, live or not (kBitLive tells).
    Row& at(uint32_t slot) { return slots_[slot]; }
    const Row& at(uint32_t slot) const { return slots_[slot]; }
    const uint64_t& removals() const { return removals_; }

    // ---- order ----------------------------------------------------------------------------------
    // The slots in list order, and a slot's 0-based position in it.
    const std::vector<uint32_t>& order() const { return order_; }
    uint32_t slotAt(size_t pos) const { return order_[pos]; }
    uint32_t positionOf(uint32_t slot) const { return position_[slot]; }
    // Moves the row at position `from` to position `to` (the others close up).
    void move(size_t from, size_t to);
    // The rows in a new order: `slotsInOrder` holds every live slot once (it gets the old order).
    void setOrder(std::vector<uint32_t>& slotsInOrder);

    // ---- adding and removing --------------------------------------------------------------------
    // A new live row with that text and key (not taken), not yet in the order: place() puts it
    // there, so that observers can be told before the list grows.
    uint32_t make(TextView key, TextView text);
    // A new live row made whole from a draft (as ListItems::appendRow describes it) but for its
    // key, tool tip, check mark and selection, not yet in the order. At most kMaxCells cells.
    uint32_t makeRow(const RowDraft& row);
    // Puts a made row at position pos (0..size()).
    void place(size_t pos, uint32_t slot);
    // Removes a live row: its key leaves the index, its blocks go back, its slot is free.
    void remove(uint32_t slot);
    // Drops every row at once.
    void clear();
    // Room for `rows` more rows; room in the key index for `rows` more keyed rows.
    void reserve(size_t rows);
    void reserveKeys(size_t rows) { keys_.reserve(keys_.size() + rows); }

    // ---- keys -----------------------------------------------------------------------------------
    // The slot of the row with that key, or kNoSlot ("" names none).
    uint32_t slotOfKey(TextView key) const {
        if (key.empty()) return kNoSlot;
        return keys_.find(key, [this](uint32_t s) { return slots_[s].key.view(); });
    }
    // Gives a row that key (any key, "" for none): kNoSlot when done, else the slot of the other
    // row that holds it, and nothing changes.
    uint32_t setKey(uint32_t slot, TextView key) {
        return setKey(slot, key, KeyIndex::hashOf(key));
    }
    // The same, for a key whose KeyIndex::hashOf is hash (as prefetchKey gave it).
    uint32_t setKey(uint32_t slot, TextView key, uint32_t hash);
    // A key a row will soon be given or looked up by: its index entry is fetched ahead. Gives
    // the key's hash for setKey.
    uint32_t prefetchKey(TextView key) const { return keys_.prefetch(key); }

    // ---- texts and cells --------------------------------------------------------------------
    // Every text of a row, a cell or their extras is stored through assign: a text equal to the
    // shared text names the list's one copy of it instead of getting its own. `text` must not
    // be a view of t's own block.
    [[gnu::always_inline]] void assign(SmallText& t, TextView text) {
        if (text.size() == sharedSize_ && sharedSize_ != 0 && shared_ == text) {
            t.share(shared_, pool_);
            return;
        }
        t.assign(text, pool_);
    }
    // The same for an empty text (a new row's or cell's).
    [[gnu::always_inline]] void assignNew(SmallText& t, TextView text) {
        if (text.size() == sharedSize_ && sharedSize_ != 0 && shared_ == text) {
            t.share(shared_, pool_);
            return;
        }
        t.init(text, pool_);
    }
    // From now on texts equal to `text` are stored once for the list (until clear() or the next
    // shareText; texts stored before keep what they have, and the block of a shared text stays
    // until clear()). A text short enough to be kept inline is never shared, "" shares nothing.
    void shareText(TextView text);
    // A new empty cell at the end of the row (error 5 past kMaxCells).
    Cell& appendCell(Row& r);
    // Room for `cells` cells (at most kMaxCells) in a row, so that appending them allocates
    // once: the same block the cell array would grow into.
    void reserveCells(Row& r, int32_t cells);

    // ---- side tables ----------------------------------------------------------------------------
    const RowExtra* extraOf(const Row& r) const { return r.extra ? &rowExtras_[r.extra] : nullptr; }
    const CellExtra* extraOf(const Cell& c) const {
        return c.extra ? &cellExtras_[c.extra] : nullptr;
    }
    const RowExtra& rowExtraAt(uint32_t index) const { return rowExtras_[index]; }
    const CellExtra& cellExtraAt(uint32_t index) const { return cellExtras_[index]; }
    // Creates it when missing.
    RowExtra& rowExtra(Row& r);
    CellExtra& cellExtra(Cell& c);
    // Gives the extra back when nothing in it is used any more.
    void trimExtra(Row& r);
    void trimExtra(Cell& c);
    Variant tagOf(const Row& r) const;
    Variant tagOf(const Cell& c) const;
    // The Tag's text without a copy when the Tag is a text kept as one (true), else false (also
    // for a date's plain text: tagDateOf).
    bool tagTextOf(const Row& r, TextView& text) const;
    bool tagTextOf(const Cell& c, TextView& text) const;
    // When the Tag is the plain text of a date kept as the date (kBitTagDate): that date (true),
    // else false. The Tag reads as Variant(plainText(date)).
    static bool tagDateOf(const Row& r, Date& date) { return dateOfThing(r, date); }
    static bool tagDateOf(const Cell& c, Date& date) { return dateOfThing(c, date); }
    // A Tag that is the text itself is kept as a flag; any other value in the side table. Clears
    // the null mark.
    void storeTag(Row& r, Variant tag);
    void storeTag(Cell& c, Variant tag);
    // The Tag becomes that text: what storeTag with a text value leaves, without a Variant (the
    // text itself is kept as a flag, another text in a pool block). `tag` may be a view of the
    // old Tag or of another row's: it is copied before either changes. Clears the null mark.
    void storeTagText(Row& r, TextView tag);
    void storeTagText(Cell& c, TextView tag);
    // A new cell (no text, no Tag) gets its text and its text Tag at once: what assign and
    // storeTagText leave, with one block for both.
    void initText(Cell& c, TextView text, TextView tag);
    // The same for a Tag that is plainText(tag), kept as the date (kBitTagDate) where it can
    // be; `tag` must be a date that has a plain text (plainText does not fail on it).
    void initTextDate(Cell& c, TextView text, Date tag);
    // The Tag becomes plainText(tag), kept as the date where it can be: what storeTagText with
    // that text leaves. Same precondition. Clears the null mark.
    void storeTagDate(Row& r, Date tag);
    void storeTagDate(Cell& c, Date tag);
    // Replaces the text, keeping the Tag and its null mark: a Tag that was the text itself, or
    // the tail of its block, becomes the new block's tail (or a tagText where it cannot be).
    // `text` may be a view of the old text.
    void setText(Row& r, TextView text);
    void setText(Cell& c, TextView text);
    OleColor foreColorOf(const Row& r) const { return colorOf(r.bits, extraOf(r)); }
    OleColor foreColorOf(const Cell& c) const { return colorOf(c.bits, extraOf(c)); }
    void setForeColor(Row& r, OleColor color);
    void setForeColor(Cell& c, OleColor color);
    TextView smallIconOf(const Row& r) const {
        const RowExtra* e = extraOf(r);
        return e ? e->smallIcon.view() : TextView();
    }
    TextView toolTipOf(const Row& r) const {
        const RowExtra* e = extraOf(r);
        return e ? e->toolTip.view() : TextView();
    }
    TextView reportIconOf(const Cell& c) const {
        const CellExtra* e = extraOf(c);
        return e ? e->reportIcon.view() : TextView();
    }

  private:
    // The binary tail of a date Tag: 2 units for a whole day that fits 32 bits (the common
    // case: a block of a formatted date and its Tag stays in the size class of the text), else
    // 4 units holding the double as it came.
    template <class Thing>
    static bool dateOfThing(const Thing& t, Date& date) {
        if (!(t.bits & kBitTagDate)) return false;
        const TextView tail = t.text.tail();
        if (tail.size() == 2) {
            int32_t day;
            std::memcpy(&day, tail.data(), sizeof day);
            date = Date{static_cast<double>(day)};
        } else {
            std::memcpy(&date.serial, tail.data(), sizeof date.serial);
        }
        return true;
    }
    template <class Thing>
    void storeTagDateOf(Thing& t, Date tag);
    template <class Extra>
    static OleColor colorOf(uint16_t bits, const Extra* e) {
        if (bits & kBitGrayText) return kColorGrayText;
        if ((bits & kBitColorStored) && e) return e->foreColor;
        return kColorWindowText;
    }
    template <class Thing>
    void setForeColorOf(Thing& t, OleColor color);
    void freeRow(Row& r);
    RowExtra* extraIf(Row& r) { return r.extra ? &rowExtras_[r.extra] : nullptr; }
    CellExtra* extraIf(Cell& c) { return c.extra ? &cellExtras_[c.extra] : nullptr; }
    RowExtra& extraFor(Row& r) { return rowExtra(r); }
    CellExtra& extraFor(Cell& c) { return cellExtra(c); }
    // Whether a text is the shared text (a Tag equal to it is stored as a shared tagText).
    bool isShared(TextView text) const {
        return text.size() == sharedSize_ && sharedSize_ != 0 && shared_ == text;
    }
    template <class Thing>
    void setTextOf(Thing& t, TextView text);
    template <class Thing>
    [[gnu::always_inline]] inline void initTextOf(Thing& t, TextView text, TextView tag);
    // (Out of line, so that the text Tag's initTextOf stays inline where a row is made.)
    template <class Thing>
    [[gnu::noinline]] void initTextDateOf(Thing& t, TextView text, Date tag);
    // A free slot (reused or new) for a row about to be made.
    uint32_t newSlot();
    template <class Thing>
    void storeTagTextOf(Thing& t, TextView tag);

    std::vector<Row> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> position_;  // by slot
    BlockPool pool_;
    ExtraTable<RowExtra> rowExtras_;
    ExtraTable<CellExtra> cellExtras_;
    KeyIndex keys_;
    SmallText shared_;       // owns its block, which the texts equal to it name
    size_t sharedSize_ = 0;  // its length, 0 when there is none
    uint64_t epoch_ = 1;
    uint64_t removals_ = 0;
};

}  // namespace zt::detail
