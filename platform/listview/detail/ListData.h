#pragma once
// The shared state behind a list view and all its handles: the row store, the headers, the
// properties, the selection and the observers. Internal to the list view layer.
//
// Row store: `slots` holds the row records, a removed row's slot is reused (its generation grows,
// so old handles on it fail); `order` maps a 0-based list position to a slot and `position` maps
// back. Long texts and cell arrays are blocks of `pool`; tooltips, picture keys and Tags that are
// not the text itself live in the side tables `rowExtras` and `cellExtras`. Clear drops the slots,
// the pool and the side tables at once and moves to a new epoch, which fails every handle of the
// old one without visiting it or its rows.
//
// Every mutating routine checks its input before it changes anything: on a failure the store is
// as it was.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/automation/Variant.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/OleColor.h"
#include "platform/listview/detail/KeyIndex.h"
#include "platform/listview/detail/SmallText.h"

namespace zt {
class ImageList;
class ListViewObserver;
}  // namespace zt

namespace zt::detail {

// Bits of Row::bits and Cell::bits.
enum : uint16_t {
    kBitSelected = 1,
    kBitChecked = 2,
    kBitBold = 4,
    kBitGhosted = 8,
    kBitTagSame = 16,    // the Tag is the text (as a text value)
    kBitTagStored = 32,  // the Tag lives in the extra block
    kBitLive = 64,       // the slot holds a row
    kBitTagNull = 128,   // the Tag is the text a null value was shown with (see ListItem::nullTag)
    kBitTagText = 256,   // the Tag is a text kept in the extra block's tagText (a pool block)
};

// Rarely used parts of a cell or row live in side tables, found by index (0: none), so the
// common row of texts and flags stays small.
// A text Tag other than the text itself is kept as a SmallText (tagText, kBitTagText) when it is
// stored through the text Tag members, which a fill uses for every row; any other Tag is the
// Variant (kBitTagStored). At most one of the two is set.
struct CellExtra {
    SmallText reportIcon;
    SmallText tagText;
    Variant tag;
};

// Cells and rows are plain values (trivially copyable): their texts and cell arrays are blocks of
// the store's pool, released by the store.
struct Cell {
    SmallText text;
    uint32_t extra = 0;  // index into ListData::cellExtras
    OleColor foreColor = kColorWindowText;
    uint16_t bits = 0;
};

struct RowExtra {
    SmallText toolTip;
    SmallText smallIcon;
    SmallText tagText;
    Variant tag;
};

struct Row {
    SmallText text;
    SmallText key;
    Cell* cells = nullptr;  // cellCount cells in a pool block of cellCapacity
    uint32_t extra = 0;     // index into ListData::rowExtras
    OleColor foreColor = kColorWindowText;
    uint32_t generation = 0;
    uint16_t cellCount = 0;
    uint16_t cellCapacity = 0;
    uint16_t bits = 0;
};

static_assert(std::is_trivially_copyable_v<Cell> && std::is_trivially_copyable_v<Row>);

// A side table of extras with reuse of freed entries; entry 0 is never handed out.
template <class E>
struct ExtraTable {
    std::vector<E> items = std::vector<E>(1);
    std::vector<uint32_t> freeList;

    uint32_t acquire() {
        if (!freeList.empty()) {
            uint32_t i = freeList.back();
            freeList.pop_back();
            return i;
        }
        items.emplace_back();
        return static_cast<uint32_t>(items.size() - 1);
    }
    void giveBack(uint32_t i) {
        items[i] = E{};
        freeList.push_back(i);
    }
    void clear() {
        std::vector<E>(1).swap(items);
        std::vector<uint32_t>().swap(freeList);
    }
};

struct Header {
    uint64_t id = 0;
    Text key;
    Text text;
    Variant tag;
    double width = 1440.0;
    int32_t alignment = 0;
    Text icon;
};

// The column headers in their order. A header gets an id when it is added that no later header
// of the list reuses: handles name their header by it. Keys (never "") are unique among the
// headers and found through an index, and so are ids, so that a list of many columns costs the
// same a header as a short one. A key changes only through setKey.
class HeaderList {
  public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    const std::vector<Header>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    Header& at(size_t pos) { return items_[pos]; }
    // 0-based positions, npos when there is none: of the header with that id, of the header with
    // that key ("" names none).
    size_t posOfId(uint64_t id) const {
        if (!posValid_) reindexPositions();
        const auto it = posById_.find(id);
        return it == posById_.end() ? npos : it->second;
    }
    size_t posOfKey(TextView key) const {
        if (key.empty()) return npos;
        const auto it = idByKey_.find(Text(key));
        return it == idByKey_.end() ? npos : posOfId(it->second);
    }
    // Whether a header other than the one with id `except` (0: none) has that key; "" never
    // clashes.
    bool keyTaken(TextView key, uint64_t except) const {
        if (key.empty()) return false;
        const auto it = idByKey_.find(Text(key));
        return it != idByKey_.end() && it->second != except;
    }
    Header* find(uint64_t id) {
        const size_t pos = posOfId(id);
        return pos == npos ? nullptr : &items_[pos];
    }
    uint64_t newId() { return nextId_++; }
    // The caller has checked that the key is not taken.
    void insert(size_t pos, Header h) {
        if (!h.key.empty()) idByKey_.emplace(h.key, h.id);
        if (pos == items_.size() && posValid_)
            posById_.emplace(h.id, pos);
        else
            posValid_ = false;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(h));
    }
    void erase(size_t pos) {
        if (!items_[pos].key.empty()) idByKey_.erase(items_[pos].key);
        if (pos + 1 == items_.size() && posValid_)
            posById_.erase(items_[pos].id);
        else
            posValid_ = false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    }
    void clear() {
        items_.clear();
        idByKey_.clear();
        posById_.clear();
        posValid_ = true;
    }
    // The caller has checked that the key is not taken by another header.
    void setKey(Header& h, TextView key) {
        if (!h.key.empty()) idByKey_.erase(h.key);
        h.key = Text(key);
        if (!h.key.empty()) idByKey_.emplace(h.key, h.id);
    }

  private:
    void reindexPositions() const {
        posById_.clear();
        posById_.reserve(items_.size());
        for (size_t i = 0; i < items_.size(); ++i) posById_.emplace(items_[i].id, i);
        posValid_ = true;
    }

    std::vector<Header> items_;
    std::unordered_map<Text, uint64_t> idByKey_;
    mutable std::unordered_map<uint64_t, size_t> posById_;
    mutable bool posValid_ = true;
    uint64_t nextId_ = 1;
};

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

inline constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
inline constexpr const char16_t* kListViewSource = u"MSComctlLib.ListView";

class ListData {
  public:
    ListData() = default;
    ~ListData();
    ListData(const ListData&) = delete;
    ListData& operator=(const ListData&) = delete;

    [[noreturn]] static void fail(int32_t number, Text description);

    // ---- rows -------------------------------------------------------------------------------
    int32_t rowCount() const { return static_cast<int32_t>(order.size()); }
    // The live row of a handle, or null.
    Row* find(const RowRef& ref);
    const Row* find(const RowRef& ref) const;
    // The live row of a handle; error 91 when it is gone.
    Row& row(const RowRef& ref);
    const Row& row(const RowRef& ref) const;
    RowRef refOf(uint32_t slot) const { return RowRef{slot, slots[slot].generation, epoch}; }
    uint32_t slotAt(int32_t pos0) const { return order[static_cast<size_t>(pos0)]; }
    int32_t positionOfSlot(uint32_t slot) const { return static_cast<int32_t>(position[slot]); }
    // The slot for a 1-based position (error 9) or a key (error 5); other kinds error 13.
    uint32_t slotOf(const Variant& indexOrKey) const;
    uint32_t slotOfIndex(int32_t index1) const;
    uint32_t slotOfKey(TextView key) const;  // kNoSlot when absent

    // Adds a row; index0 is ignored while sorted. Refusals (9, 457, 380) change nothing.
    uint32_t addRow(std::optional<int32_t> index0, TextView key, TextView text, TextView smallIcon);
    void removeRow(uint32_t slot);
    void clearRows();

    // Row members; each notifies rowChanged (and moves the row when its sort text changed).
    void setRowText(uint32_t slot, TextView text);
    void setRowKey(uint32_t slot, TextView key);
    void setRowTag(uint32_t slot, Variant tag);
    // The Tag becomes that text: what setRowTag with a text value leaves, without a Variant (the
    // row text itself is kept as a flag, another text in a pool block).
    void setRowTagText(uint32_t slot, TextView tag);
    void setRowSmallIcon(uint32_t slot, TextView key);
    void setRowToolTip(uint32_t slot, TextView text);
    void setRowFlag(uint32_t slot, uint16_t bit, bool on);  // checked, bold, ghosted
    void setRowForeColor(uint32_t slot, OleColor color);
    void ensureVisible(uint32_t slot);

    // Cells (1-based).
    uint32_t addCell(uint32_t slot, TextView text);
    Cell& cell(uint32_t slot, int32_t index1);  // error 91 when the row has no such cell
    void setCellText(uint32_t slot, int32_t index1, TextView text);
    void setCellTag(uint32_t slot, int32_t index1, Variant tag);
    void setCellTagText(uint32_t slot, int32_t index1, TextView tag);  // as setRowTagText
    void setCellReportIcon(uint32_t slot, int32_t index1, TextView key);
    void setCellBold(uint32_t slot, int32_t index1, bool on);
    void setCellForeColor(uint32_t slot, int32_t index1, OleColor color);
    void setSubItemText(uint32_t slot, int32_t index1, TextView text);  // pads missing cells

    // Reading the side tables.
    const RowExtra* extraOf(const Row& r) const {
        return r.extra ? &rowExtras.items[r.extra] : nullptr;
    }
    const CellExtra* extraOf(const Cell& c) const {
        return c.extra ? &cellExtras.items[c.extra] : nullptr;
    }
    Variant tagOf(const Row& r) const;
    Variant tagOf(const Cell& c) const;
    // The Tag's text without a copy when the Tag is a text (true), else false.
    bool tagTextOf(const Row& r, TextView& text) const;
    bool tagTextOf(const Cell& c, TextView& text) const;
    TextView smallIconOf(const Row& r) const;
    TextView toolTipOf(const Row& r) const;
    TextView reportIconOf(const Cell& c) const;

    // ---- selection ----------------------------------------------------------------------------
    bool isSelected(uint32_t slot) const { return (slots[slot].bits & kBitSelected) != 0; }
    void setSelected(uint32_t slot, bool on);
    // Only this row selected (kNoSlot: none).
    void selectOnly(uint32_t slot);
    // Rows between two positions (inclusive) selected; others deselected unless keepOthers.
    void selectRange(int32_t fromPos, int32_t toPos, bool keepOthers);
    uint32_t currentSlot() const;  // kNoSlot when none
    uint32_t anchorSlot() const;
    void setCurrent(uint32_t slot);
    void setAnchor(uint32_t slot);
    uint32_t selectedSlot() const;  // what SelectedItem reads, or kNoSlot
    void setMultiSelect(bool on);
    // Puts the rows in a new order: position i gets the row that stood at newOrder[i]. Rows,
    // handles, selection and the current row stay as they are; observers hear one reset.
    // Anything but a permutation of the positions is error 5 and changes nothing.
    void reorderRows(const std::vector<uint32_t>& newOrder);

    // ---- sorting ------------------------------------------------------------------------------
    void setSorted(bool on);
    void setSortKey(int32_t column);
    void setSortOrder(int32_t order);
    TextView sortTextOf(uint32_t slot) const;

    // ---- headers ------------------------------------------------------------------------------
    size_t headerPosOf(const Variant& indexOrKey) const;  // 0-based; raises when absent
    Header* findHeader(uint64_t id);
    Header& header(uint64_t id);  // error 91 when gone
    size_t headerPos(uint64_t id) const;
    uint64_t addHeader(std::optional<int32_t> index1, TextView key, TextView text,
                       std::optional<double> width, int32_t alignment, TextView icon);
    void removeHeader(size_t pos);
    void clearHeaders();
    void setHeaderKey(uint64_t id, TextView key);
    void headerChanged(uint64_t id);

    // ---- pictures ----------------------------------------------------------------------------
    // Error 380 unless key is "" or held by images.
    static void checkPictureKey(TextView key, const std::shared_ptr<ImageList>& images,
                                const char16_t* listName);

    // ---- notification -------------------------------------------------------------------------
    template <class F>
    void notify(F&& f) {
        if (bulkDepth_ != 0) return;
        for (size_t i = 0; i < observers_.size(); ++i) f(*observers_[i]);
    }
    // A change of what a row shows or holds; counts in contentVersion.
    void notifyRowChanged(uint32_t slot);
    // A change of a row's Selected flag alone.
    void notifySelectionOfRow(uint32_t slot);
    void beginBulk();
    void endBulk();

    // ---- reading the store (the layer's readers; no copies) -----------------------------------
    uint32_t slotCount() const { return static_cast<uint32_t>(slots.size()); }
    // The record in a slot, live or not (kBitLive tells).
    const Row& rowInSlot(uint32_t slot) const { return slots[slot]; }
    // The slots in list order.
    const std::vector<uint32_t>& listOrder() const { return order; }
    const RowExtra& rowExtraAt(uint32_t index) const { return rowExtras.items[index]; }
    const CellExtra& cellExtraAt(uint32_t index) const { return cellExtras.items[index]; }
    // Grows with every change of the rows' contents, their number or the headers (not with the
    // selection, the current row or the order of the rows).
    uint64_t contentVersion() const { return contentVersion_; }
    void noteContentChange() { ++contentVersion_; }
    size_t selectedCount() const { return selectedCount_; }

    // Room for `rows` more rows; room in the key index for `rows` more keyed rows.
    void reserveRows(size_t rows) {
        slots.reserve(slots.size() + rows);
        position.reserve(position.size() + rows);
        order.reserve(order.size() + rows);
    }
    void reserveKeys(size_t rows) { keys.reserve(keys.size() + rows); }
    // Room for `cells` cells (at most 65,535) in a live row, so that appending them allocates
    // once: the same block the cell array would grow into, given back by its capacity as a
    // grown one is.
    void reserveCells(Row& r, int32_t cells) {
        const int32_t capacity = cells < 0xFFFF ? cells : 0xFFFF;
        if (capacity <= r.cellCapacity) return;
        auto* block =
            static_cast<Cell*>(pool.allocate(static_cast<size_t>(capacity) * sizeof(Cell)));
        if (r.cellCount)
            std::memcpy(static_cast<void*>(block), r.cells, r.cellCount * sizeof(Cell));
        if (r.cells) pool.release(r.cells, r.cellCapacity * sizeof(Cell));
        r.cells = block;
        r.cellCapacity = static_cast<uint16_t>(capacity);
    }

    // ---- headers, as stored -------------------------------------------------------------------
    const std::vector<Header>& headerList() const { return headers.items(); }
    size_t headerCount() const { return headers.size(); }

    // ---- properties ---------------------------------------------------------------------------
    bool hideSelection() const { return hideSelection_; }
    void setHideSelection(bool on) { hideSelection_ = on; }
    bool multiSelect() const { return multiSelect_; }
    bool sorted() const { return sort_.on(); }
    int32_t sortKey() const { return sort_.column(); }
    int32_t sortOrder() const { return sort_.order(); }
    bool checkboxes() const { return checkboxes_; }
    void setCheckboxes(bool on) { checkboxes_ = on; }
    bool fullRowSelect() const { return fullRowSelect_; }
    void setFullRowSelect(bool on) { fullRowSelect_ = on; }
    bool gridLines() const { return gridLines_; }
    void setGridLines(bool on) { gridLines_ = on; }
    int32_t labelEdit() const { return labelEdit_; }
    void setLabelEdit(int32_t mode) { labelEdit_ = mode; }
    int32_t view() const { return view_; }
    void setView(int32_t view) { view_ = view; }
    int32_t refreshCount() const { return refreshCount_; }
    void countRefresh() { ++refreshCount_; }
    const std::shared_ptr<ImageList>& smallIcons() const { return smallIcons_; }
    // Counts as a change of contents.
    void setSmallIcons(std::shared_ptr<ImageList> images) {
        smallIcons_ = std::move(images);
        ++contentVersion_;
    }
    const std::shared_ptr<ImageList>& headerIcons() const { return headerIcons_; }
    // Without images, every header's icon key is dropped (each header notified).
    void setHeaderIcons(std::shared_ptr<ImageList> images);

    // ---- observers ----------------------------------------------------------------------------
    void addObserver(ListViewObserver* observer);  // once; null is ignored
    void removeObserver(ListViewObserver* observer);
    void dropObservers() { observers_.clear(); }

  private:
    // ---- state ----------------------------------------------------------------------------------
    std::vector<Row> slots;
    BlockPool pool;
    ExtraTable<RowExtra> rowExtras;
    ExtraTable<CellExtra> cellExtras;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> order;
    std::vector<uint32_t> position;  // by slot
    KeyIndex keys;
    uint64_t epoch = 1;
    uint64_t contentVersion_ = 0;
    size_t selectedCount_ = 0;

    HeaderList headers;

    bool hideSelection_ = true;
    bool multiSelect_ = false;
    bool checkboxes_ = false;
    bool fullRowSelect_ = false;
    bool gridLines_ = false;
    int32_t labelEdit_ = 0;
    int32_t view_ = 0;
    int32_t refreshCount_ = 0;
    std::shared_ptr<ImageList> smallIcons_;
    std::shared_ptr<ImageList> headerIcons_;

    std::vector<ListViewObserver*> observers_;
    int bulkDepth_ = 0;

    // Where a row with this sort text goes: after every row that collates before or equal to it
    // (in the sort direction). `skip` is a position left out of the search (the row itself).
    int32_t sortedInsertPos(TextView text, int32_t skip) const;
    int dirCompare(TextView a, TextView b) const;
    void sortNow();
    // Forgets what the last sort left behind (see ListSort); every change to a row's texts
    // or to the order of the rows calls it.
    void dropSortCache();
    void relocate(uint32_t slot);
    void insertOrder(int32_t pos, uint32_t slot);
    void eraseOrder(int32_t pos);
    RowExtra& rowExtra(Row& r);     // creates it when missing
    CellExtra& cellExtra(Cell& c);  // creates it when missing
    void trimExtra(Row& r);
    void trimExtra(Cell& c);
    void detachTag(Row& r);
    void detachTag(Cell& c);
    void freeRow(Row& r);
    Cell& appendCell(Row& r);
    ListSort sort_;
    uint32_t knownSoleSelected() const;
    RowRef current_{kNoSlot, 0, 0};
    RowRef anchor_{kNoSlot, 0, 0};
    RowRef lastSelected_{kNoSlot, 0, 0};  // the row whose Selected flag was last set
};

}  // namespace zt::detail
