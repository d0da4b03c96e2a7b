#include "platform/listview/detail/ListData.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>

#include "platform/automation/Conversions.h"
#include "platform/automation/TextCollation.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListViewErrors.h"
#include "platform/listview/ListViewObserver.h"

namespace zt::detail {

ListData::~ListData() = default;

void ListData::fail(int32_t number, Text description) {
    raiseError(number, kListViewSource, std::move(description));
}

// ---- rows -----------------------------------------------------------------------------------

Row* ListData::find(const RowRef& ref) {
    if (ref.epoch != epoch || ref.slot >= slots.size()) return nullptr;
    Row& r = slots[ref.slot];
    if (!(r.bits & kBitLive) || r.generation != ref.generation) return nullptr;
    return &r;
}

const Row* ListData::find(const RowRef& ref) const {
    return const_cast<ListData*>(this)->find(ref);
}

Row& ListData::row(const RowRef& ref) {
    Row* r = find(ref);
    if (!r) fail(lverr::kHandleGone, u"The row of this item was removed from the list");
    return *r;
}

const Row& ListData::row(const RowRef& ref) const { return const_cast<ListData*>(this)->row(ref); }

uint32_t ListData::slotOfIndex(int32_t index1) const {
    if (index1 < 1 || index1 > rowCount())
        fail(lverr::kIndexOutOfBounds, u"Row index " + decimalText(index1) + u" is out of bounds");
    return order[static_cast<size_t>(index1 - 1)];
}

uint32_t ListData::slotOfKey(TextView key) const {
    if (key.empty()) return kNoSlot;
    return keys.find(key, [this](uint32_t s) { return slots[s].key.view(); });
}

static int32_t wholeIndex(const Variant& v) {
    double d = toDouble(v);
    double r = std::nearbyint(d);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -1;
    return static_cast<int32_t>(r);
}

uint32_t ListData::slotOf(const Variant& indexOrKey) const {
    if (indexOrKey.isText()) {
        uint32_t s = slotOfKey(indexOrKey.text());
        if (s == kNoSlot)
            fail(lverr::kKeyNotFound, u"No row has the key \"" + indexOrKey.text() + u"\"");
        return s;
    }
    if (indexOrKey.isNull() || indexOrKey.isObject() || indexOrKey.isEmpty())
        fail(lverr::kBadIndex, u"A row index must be a number or a key");
    return slotOfIndex(wholeIndex(indexOrKey));
}

void ListData::insertOrder(int32_t pos, uint32_t slot) {
    order.insert(order.begin() + pos, slot);
    for (size_t i = static_cast<size_t>(pos); i < order.size(); ++i)
        position[order[i]] = static_cast<uint32_t>(i);
}

void ListData::eraseOrder(int32_t pos) {
    order.erase(order.begin() + pos);
    for (size_t i = static_cast<size_t>(pos); i < order.size(); ++i)
        position[order[i]] = static_cast<uint32_t>(i);
}

uint32_t ListData::addRow(std::optional<int32_t> index0, TextView key, TextView text,
                          TextView smallIconKey) {
    ++contentVersion_;
    if (!sort_.on() && index0 && (*index0 < 0 || *index0 > rowCount()))
        fail(lverr::kIndexOutOfBounds,
             u"Row index " + decimalText(*index0 + 1) + u" is out of bounds");
    if (!key.empty() && slotOfKey(key) != kNoSlot)
        fail(lverr::kKeyNotUnique, u"The key \"" + Text(key) + u"\" is already used by a row");
    checkPictureKey(smallIconKey, smallIcons_, u"SmallIcons");
    dropSortCache();

    int32_t pos = sort_.on() ? sortedInsertPos(sort_.column() == 0 ? text : TextView(), -1)
                         : (index0 ? *index0 : rowCount());
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        position.push_back(0);
    }
    Row& r = slots[slot];
    r.text.assign(text, pool);
    r.key.assign(key, pool);
    r.bits = kBitLive;
    r.foreColor = kColorWindowText;
    if (!smallIconKey.empty()) rowExtra(r).smallIcon.assign(smallIconKey, pool);
    if (!key.empty()) keys.insert(key, slot);

    notify([&](ListViewObserver& o) { o.rowsAboutToBeInserted(pos, pos); });
    if (pos == rowCount()) {
        order.push_back(slot);
        position[slot] = static_cast<uint32_t>(pos);
    } else {
        insertOrder(pos, slot);
    }
    notify([&](ListViewObserver& o) { o.rowsInserted(pos, pos); });
    return slot;
}

// Gives back everything a row holds in the pool and the side tables; the row is left empty.
void ListData::freeRow(Row& r) {
    for (uint16_t i = 0; i < r.cellCount; ++i) {
        Cell& c = r.cells[i];
        c.text.release(pool);
        if (c.extra) {
            cellExtras.items[c.extra].reportIcon.release(pool);
            cellExtras.items[c.extra].tagText.release(pool);
            cellExtras.giveBack(c.extra);
        }
    }
    if (r.cells) pool.release(r.cells, r.cellCapacity * sizeof(Cell));
    if (r.extra) {
        RowExtra& e = rowExtras.items[r.extra];
        e.toolTip.release(pool);
        e.smallIcon.release(pool);
        e.tagText.release(pool);
        rowExtras.giveBack(r.extra);
    }
    r.text.release(pool);
    r.key.release(pool);
    uint32_t generation = r.generation;
    r = Row{};
    r.generation = generation;
}

void ListData::removeRow(uint32_t slot) {
    ++contentVersion_;
    int32_t pos = positionOfSlot(slot);
    dropSortCache();
    notify([&](ListViewObserver& o) { o.rowsAboutToBeRemoved(pos, pos); });
    Row& r = slots[slot];
    bool wasSelected = (r.bits & kBitSelected) != 0;
    if (!r.key.empty()) keys.erase(r.key.view(), slot);
    if (wasSelected) --selectedCount_;
    eraseOrder(pos);
    freeRow(r);
    ++r.generation;
    freeSlots.push_back(slot);
    if (current_.slot == slot) current_ = RowRef{kNoSlot, 0, 0};
    if (anchor_.slot == slot) anchor_ = RowRef{kNoSlot, 0, 0};
    notify([&](ListViewObserver& o) { o.rowsRemoved(pos, pos); });
    if (wasSelected) notify([](ListViewObserver& o) { o.selectionChanged(); });
}

void ListData::clearRows() {
    ++contentVersion_;
    notify([](ListViewObserver& o) { o.beginReset(); });
    ++epoch;
    // Rows are plain values: dropping the slots, the pool and the side tables frees everything
    // without visiting a row.
    std::vector<Row>().swap(slots);
    std::vector<uint32_t>().swap(freeSlots);
    std::vector<uint32_t>().swap(order);
    std::vector<uint32_t>().swap(position);
    pool.clear();
    rowExtras.clear();
    cellExtras.clear();
    keys.clear();
    dropSortCache();
    selectedCount_ = 0;
    current_ = anchor_ = RowRef{kNoSlot, 0, 0};
    notify([](ListViewObserver& o) { o.endReset(); });
}

void ListData::notifyRowChanged(uint32_t slot) {
    ++contentVersion_;
    notifySelectionOfRow(slot);
}

void ListData::notifySelectionOfRow(uint32_t slot) {
    if (bulkDepth_ != 0) return;
    int32_t pos = positionOfSlot(slot);
    notify([&](ListViewObserver& o) { o.rowChanged(pos); });
}

// ---- side tables ------------------------------------------------------------------------------

RowExtra& ListData::rowExtra(Row& r) {
    if (!r.extra) r.extra = rowExtras.acquire();
    return rowExtras.items[r.extra];
}

CellExtra& ListData::cellExtra(Cell& c) {
    if (!c.extra) c.extra = cellExtras.acquire();
    return cellExtras.items[c.extra];
}

void ListData::trimExtra(Row& r) {
    if (!r.extra) return;
    RowExtra& e = rowExtras.items[r.extra];
    if (e.toolTip.empty() && e.smallIcon.empty() && !(r.bits & (kBitTagStored | kBitTagText))) {
        rowExtras.giveBack(r.extra);
        r.extra = 0;
    }
}

void ListData::trimExtra(Cell& c) {
    if (!c.extra) return;
    CellExtra& e = cellExtras.items[c.extra];
    if (e.reportIcon.empty() && !(c.bits & (kBitTagStored | kBitTagText))) {
        cellExtras.giveBack(c.extra);
        c.extra = 0;
    }
}

namespace {
template <class Thing, class Extra>
Variant tagOfThing(const Thing& t, const Extra* e) {
    if (t.bits & kBitTagSame) return Variant(t.text.text());
    if ((t.bits & kBitTagText) && e) return Variant(e->tagText.text());
    if ((t.bits & kBitTagStored) && e) return e->tag;
    return Variant();
}
template <class Thing, class Extra>
bool tagTextOfThing(const Thing& t, const Extra* e, TextView& text) {
    if (t.bits & kBitTagSame) {
        text = t.text.view();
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
}  // namespace

Variant ListData::tagOf(const Row& r) const { return tagOfThing(r, extraOf(r)); }
Variant ListData::tagOf(const Cell& c) const { return tagOfThing(c, extraOf(c)); }
bool ListData::tagTextOf(const Row& r, TextView& text) const {
    return tagTextOfThing(r, extraOf(r), text);
}
bool ListData::tagTextOf(const Cell& c, TextView& text) const {
    return tagTextOfThing(c, extraOf(c), text);
}
TextView ListData::smallIconOf(const Row& r) const {
    const RowExtra* e = extraOf(r);
    return e ? e->smallIcon.view() : TextView();
}
TextView ListData::toolTipOf(const Row& r) const {
    const RowExtra* e = extraOf(r);
    return e ? e->toolTip.view() : TextView();
}
TextView ListData::reportIconOf(const Cell& c) const {
    const CellExtra* e = extraOf(c);
    return e ? e->reportIcon.view() : TextView();
}

// Keeps a Tag shared with the text intact when the text changes: the Tag gets its own copy.
void ListData::detachTag(Row& r) {
    if (!(r.bits & kBitTagSame)) return;
    Variant tag(r.text.text());
    rowExtra(r).tag = std::move(tag);
    r.bits = static_cast<uint16_t>((r.bits & ~kBitTagSame) | kBitTagStored);
}

void ListData::detachTag(Cell& c) {
    if (!(c.bits & kBitTagSame)) return;
    Variant tag(c.text.text());
    cellExtra(c).tag = std::move(tag);
    c.bits = static_cast<uint16_t>((c.bits & ~kBitTagSame) | kBitTagStored);
}

namespace {
// A Tag that is the text itself is kept as a flag; any other value in the side table.
// Forgets the Tag (the side-table entry stays for the caller to trim).
template <class Thing, class Table>
void dropTag(Thing& t, Table& table, BlockPool& pool) {
    if (t.extra) {
        auto& e = table.items[t.extra];
        if (t.bits & kBitTagStored) e.tag = Variant();
        if (t.bits & kBitTagText) e.tagText.release(pool);
    }
    t.bits = static_cast<uint16_t>(t.bits &
                                   ~(kBitTagSame | kBitTagStored | kBitTagText | kBitTagNull));
}
template <class Thing, class Table>
void storeTag(Thing& t, Table& table, BlockPool& pool, Variant tag,
              uint32_t (*acquire)(Thing&, Table&)) {
    dropTag(t, table, pool);
    if (tag.isEmpty()) return;
    if (tag.isText() && t.text == tag.text()) {
        t.bits |= kBitTagSame;
        return;
    }
    uint32_t i = acquire(t, table);
    table.items[i].tag = std::move(tag);
    t.bits |= kBitTagStored;
}
template <class Thing, class Table>
uint32_t acquireExtra(Thing& t, Table& table) {
    if (!t.extra) t.extra = table.acquire();
    return t.extra;
}
// The text Tag: the thing's own text as a flag, any other text in a pool block. `tag` may be a
// view of the old Tag or of another entry of the table, so it is copied before either changes.
template <class Thing, class Table>
void storeTagText(Thing& t, Table& table, BlockPool& pool, TextView tag) {
    if (t.text == tag) {
        dropTag(t, table, pool);
        t.bits |= kBitTagSame;
        return;
    }
    SmallText copy;
    copy.assign(tag, pool);
    dropTag(t, table, pool);
    const uint32_t i = acquireExtra(t, table);
    table.items[i].tagText = copy;
    t.bits |= kBitTagText;
}
}  // namespace

void ListData::setRowText(uint32_t slot, TextView text) {
    Row& r = slots[slot];
    if (r.text == text) return;
    detachTag(r);
    dropSortCache();
    r.text.assign(text, pool);
    if (sort_.on() && sort_.column() == 0) relocate(slot);
    notifyRowChanged(slot);
}

void ListData::setRowKey(uint32_t slot, TextView key) {
    Row& r = slots[slot];
    if (r.key == key) return;
    auto taken = [&] {
        fail(lverr::kKeyNotUnique, u"The key \"" + Text(key) + u"\" is already used by a row");
    };
    if (r.key.empty() && !key.empty()) {
        // The common case of a new row: the uniqueness check and the filing are one probe.
        if (keys.insertUnique(key, slot, [this](uint32_t s) { return slots[s].key.view(); }) !=
            KeyIndex::kNone)
            taken();
        r.key.assign(key, pool);
        notifyRowChanged(slot);
        return;
    }
    if (!key.empty() && slotOfKey(key) != kNoSlot) taken();
    if (!r.key.empty()) keys.erase(r.key.view(), slot);
    r.key.assign(key, pool);
    if (!key.empty()) keys.insert(key, slot);
    notifyRowChanged(slot);
}

void ListData::setRowTag(uint32_t slot, Variant tag) {
    ++contentVersion_;
    Row& r = slots[slot];
    storeTag<Row, ExtraTable<RowExtra>>(r, rowExtras, pool, std::move(tag), &acquireExtra);
    trimExtra(r);
}

void ListData::setRowTagText(uint32_t slot, TextView tag) {
    ++contentVersion_;
    Row& r = slots[slot];
    storeTagText(r, rowExtras, pool, tag);
    trimExtra(r);
}

void ListData::setRowSmallIcon(uint32_t slot, TextView key) {
    checkPictureKey(key, smallIcons_, u"SmallIcons");
    Row& r = slots[slot];
    if (smallIconOf(r) == key) return;
    rowExtra(r).smallIcon.assign(key, pool);
    trimExtra(r);
    notifyRowChanged(slot);
}

void ListData::setRowToolTip(uint32_t slot, TextView text) {
    Row& r = slots[slot];
    if (toolTipOf(r) == text) return;
    rowExtra(r).toolTip.assign(text, pool);
    trimExtra(r);
    notifyRowChanged(slot);
}

void ListData::setRowFlag(uint32_t slot, uint16_t bit, bool on) {
    assert(bit != kBitSelected && "selection goes through setSelected");
    Row& r = slots[slot];
    uint16_t bits = on ? (r.bits | bit) : (r.bits & ~bit);
    if (bits == r.bits) return;
    r.bits = bits;
    notifyRowChanged(slot);
}

void ListData::setRowForeColor(uint32_t slot, OleColor color) {
    if (!isValidOleColor(color)) fail(lverr::kBadPropertyValue, u"Invalid colour value");
    slots[slot].foreColor = color;
    notifyRowChanged(slot);
}

void ListData::ensureVisible(uint32_t slot) {
    int32_t pos = positionOfSlot(slot);
    notify([&](ListViewObserver& o) { o.ensureVisibleRequested(pos); });
}

// ---- cells ----------------------------------------------------------------------------------

inline constexpr uint16_t kMaxCells = 0xFFFF;

// A new empty cell at the end of the row; the cell array doubles when it is full.
Cell& ListData::appendCell(Row& r) {
    if (r.cellCount == kMaxCells) fail(lverr::kInvalidCall, u"A row holds at most 65535 cells");
    if (r.cellCount == r.cellCapacity) {
        uint32_t capacity = r.cellCapacity == 0 ? 1u : r.cellCapacity * 2u;
        if (capacity > kMaxCells) capacity = kMaxCells;
        auto* cells = static_cast<Cell*>(pool.allocate(capacity * sizeof(Cell)));
        if (r.cellCount)
            std::memcpy(static_cast<void*>(cells), r.cells, r.cellCount * sizeof(Cell));
        if (r.cells) pool.release(r.cells, r.cellCapacity * sizeof(Cell));
        r.cells = cells;
        r.cellCapacity = static_cast<uint16_t>(capacity);
    }
    Cell* c = new (&r.cells[r.cellCount]) Cell{};
    ++r.cellCount;
    return *c;
}

uint32_t ListData::addCell(uint32_t slot, TextView text) {
    Row& r = slots[slot];
    appendCell(r).text.assign(text, pool);
    dropSortCache();
    uint32_t n = r.cellCount;
    if (sort_.on() && sort_.column() == static_cast<int32_t>(n) && !text.empty()) relocate(slot);
    notifyRowChanged(slot);
    return n;
}

Cell& ListData::cell(uint32_t slot, int32_t index1) {
    Row& r = slots[slot];
    if (index1 < 1 || index1 > r.cellCount)
        fail(lverr::kHandleGone, u"The row has no cell " + decimalText(index1));
    return r.cells[index1 - 1];
}

void ListData::setCellText(uint32_t slot, int32_t index1, TextView text) {
    Cell& c = cell(slot, index1);
    if (c.text == text) return;
    detachTag(c);
    dropSortCache();
    c.text.assign(text, pool);
    if (sort_.on() && sort_.column() == index1) relocate(slot);
    notifyRowChanged(slot);
}

void ListData::setCellTag(uint32_t slot, int32_t index1, Variant tag) {
    ++contentVersion_;
    Cell& c = cell(slot, index1);
    storeTag<Cell, ExtraTable<CellExtra>>(c, cellExtras, pool, std::move(tag), &acquireExtra);
    trimExtra(c);
}

void ListData::setCellTagText(uint32_t slot, int32_t index1, TextView tag) {
    ++contentVersion_;
    Cell& c = cell(slot, index1);
    storeTagText(c, cellExtras, pool, tag);
    trimExtra(c);
}

void ListData::setCellReportIcon(uint32_t slot, int32_t index1, TextView key) {
    Cell& c = cell(slot, index1);
    checkPictureKey(key, smallIcons_, u"SmallIcons");
    if (reportIconOf(c) == key) return;
    cellExtra(c).reportIcon.assign(key, pool);
    trimExtra(c);
    notifyRowChanged(slot);
}

void ListData::setCellBold(uint32_t slot, int32_t index1, bool on) {
    Cell& c = cell(slot, index1);
    uint16_t bits = on ? (c.bits | kBitBold) : (c.bits & ~kBitBold);
    if (bits == c.bits) return;
    c.bits = bits;
    notifyRowChanged(slot);
}

void ListData::setCellForeColor(uint32_t slot, int32_t index1, OleColor color) {
    Cell& c = cell(slot, index1);
    if (!isValidOleColor(color)) fail(lverr::kBadPropertyValue, u"Invalid colour value");
    c.foreColor = color;
    notifyRowChanged(slot);
}

void ListData::setSubItemText(uint32_t slot, int32_t index1, TextView text) {
    if (index1 < 1)
        fail(lverr::kIndexOutOfBounds, u"Cell index " + decimalText(index1) + u" is out of bounds");
    if (index1 > kMaxCells) fail(lverr::kInvalidCall, u"A row holds at most 65535 cells");
    Row& r = slots[slot];
    if (r.cellCount < index1) dropSortCache();
    while (r.cellCount < index1) appendCell(r);
    setCellText(slot, index1, text);
}

// ---- selection --------------------------------------------------------------------------------

uint32_t ListData::currentSlot() const { return find(current_) ? current_.slot : kNoSlot; }
uint32_t ListData::anchorSlot() const { return find(anchor_) ? anchor_.slot : kNoSlot; }
void ListData::reorderRows(const std::vector<uint32_t>& newOrder) {
    const size_t n = order.size();
    if (newOrder.size() != n)
        fail(lverr::kInvalidCall, u"A new order of the rows must name every row once");
    std::vector<uint32_t> slotsInOrder(n);
    std::vector<char> seen(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t from = newOrder[i];
        if (from >= n || seen[from])
            fail(lverr::kInvalidCall, u"A new order of the rows must name every row once");
        seen[from] = 1;
        slotsInOrder[i] = order[from];
    }
    notify([](ListViewObserver& o) { o.beginReset(); });
    order.swap(slotsInOrder);
    for (size_t i = 0; i < n; ++i) position[order[i]] = static_cast<uint32_t>(i);
    dropSortCache();
    notify([](ListViewObserver& o) { o.endReset(); });
}

void ListData::setCurrent(uint32_t slot) {
    current_ = slot == kNoSlot ? RowRef{kNoSlot, 0, 0} : refOf(slot);
}
void ListData::setAnchor(uint32_t slot) {
    anchor_ = slot == kNoSlot ? RowRef{kNoSlot, 0, 0} : refOf(slot);
}

void ListData::setSelected(uint32_t slot, bool on) {
    if (on && !multiSelect_) {
        // The current row moves first, so that whoever hears of the new selection finds the row
        // current already (the widget draws its focus frame on the current row).
        const bool moved = currentSlot() != slot;
        const bool unchanged = isSelected(slot) && selectedCount_ == 1;
        setCurrent(slot);
        setAnchor(slot);
        selectOnly(slot);
        if (unchanged && moved) notify([](ListViewObserver& o) { o.selectionChanged(); });
        return;
    }
    Row& r = slots[slot];
    if (((r.bits & kBitSelected) != 0) == on) return;
    if (on) {
        r.bits |= kBitSelected;
        ++selectedCount_;
        lastSelected_ = refOf(slot);
    } else {
        r.bits &= static_cast<uint16_t>(~kBitSelected);
        --selectedCount_;
    }
    notifySelectionOfRow(slot);
    notify([](ListViewObserver& o) { o.selectionChanged(); });
}

// The one selected row when exactly one is selected and it is the current row or the row last
// selected (as it is in single-select mode, and after most clicks), else kNoSlot: finding it
// then costs no walk over the rows.
uint32_t ListData::knownSoleSelected() const {
    if (selectedCount_ != 1) return kNoSlot;
    for (const RowRef& ref : {current_, lastSelected_}) {
        const Row* r = ref.slot == kNoSlot ? nullptr : find(ref);
        if (r && (r->bits & kBitSelected)) return ref.slot;
    }
    return kNoSlot;
}

void ListData::selectOnly(uint32_t keep) {
    bool changed = false;
    const uint32_t sole = knownSoleSelected();
    if (sole != kNoSlot) {
        if (sole != keep) {
            slots[sole].bits &= static_cast<uint16_t>(~kBitSelected);
            --selectedCount_;
            changed = true;
            notifySelectionOfRow(sole);
        }
    } else if (selectedCount_ > (keep != kNoSlot && isSelected(keep) ? 1u : 0u)) {
        for (uint32_t s : order) {
            Row& r = slots[s];
            if (s != keep && (r.bits & kBitSelected)) {
                r.bits &= static_cast<uint16_t>(~kBitSelected);
                --selectedCount_;
                changed = true;
                notifySelectionOfRow(s);
            }
        }
    }
    if (keep != kNoSlot && !isSelected(keep)) {
        slots[keep].bits |= kBitSelected;
        ++selectedCount_;
        lastSelected_ = refOf(keep);
        changed = true;
        notifySelectionOfRow(keep);
    }
    if (changed) notify([](ListViewObserver& o) { o.selectionChanged(); });
}

void ListData::selectRange(int32_t fromPos, int32_t toPos, bool keepOthers) {
    if (fromPos > toPos) std::swap(fromPos, toPos);
    bool changed = false;
    for (int32_t p = 0; p < rowCount(); ++p) {
        uint32_t s = order[static_cast<size_t>(p)];
        Row& r = slots[s];
        bool inRange = p >= fromPos && p <= toPos;
        bool want = inRange || (keepOthers && (r.bits & kBitSelected));
        if (want == ((r.bits & kBitSelected) != 0)) continue;
        if (want) {
            r.bits |= kBitSelected;
            ++selectedCount_;
        } else {
            r.bits &= static_cast<uint16_t>(~kBitSelected);
            --selectedCount_;
        }
        changed = true;
        notifySelectionOfRow(s);
    }
    if (changed) notify([](ListViewObserver& o) { o.selectionChanged(); });
}

uint32_t ListData::selectedSlot() const {
    if (selectedCount_ == 0) return kNoSlot;
    uint32_t cur = currentSlot();
    if (cur != kNoSlot && isSelected(cur)) return cur;
    if (uint32_t sole = knownSoleSelected(); sole != kNoSlot) return sole;
    for (uint32_t s : order)
        if (isSelected(s)) return s;
    return kNoSlot;
}

void ListData::setMultiSelect(bool on) {
    if (multiSelect_ == on) return;
    if (!on && selectedCount_ > 1) selectOnly(selectedSlot());
    multiSelect_ = on;
    notify([](ListViewObserver& o) { o.propertiesChanged(); });
}

// ---- sorting ----------------------------------------------------------------------------------

TextView ListData::sortTextOf(uint32_t slot) const {
    const Row& r = slots[slot];
    if (sort_.column() == 0) return r.text.view();
    if (sort_.column() <= r.cellCount) return r.cells[sort_.column() - 1].text.view();
    return {};
}

int ListData::dirCompare(TextView a, TextView b) const {
    int c = TextCollator::instance().compare(a, b);
    return sort_.order() == 1 ? -c : c;
}

int32_t ListData::sortedInsertPos(TextView text, int32_t skip) const {
    // Virtual sequence of the rows without `skip`; first element that sorts strictly after text.
    int32_t n = rowCount() - (skip >= 0 ? 1 : 0);
    int32_t lo = 0, hi = n;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t real = (skip >= 0 && mid >= skip) ? mid + 1 : mid;
        if (dirCompare(text, sortTextOf(order[static_cast<size_t>(real)])) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void ListData::relocate(uint32_t slot) {
    int32_t from = positionOfSlot(slot);
    int32_t to = sortedInsertPos(sortTextOf(slot), from);
    if (to == from) return;
    notify([&](ListViewObserver& o) { o.rowAboutToBeMoved(from, to); });
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, slot);
    for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i)
        position[order[static_cast<size_t>(i)]] = static_cast<uint32_t>(i);
    notify([&](ListViewObserver& o) { o.rowMoved(from, to); });
}

namespace {

// A row's sort key as the sort handles it: the first 8 bytes big-endian (zero-padded) and, for
// longer keys, where the rest of the key (from byte 8, with its terminating 0) lies in a shared
// buffer. ICU keys hold no 0 byte but their terminator, so equal prefixes whose last byte is 0
// are equal keys.
struct SortEntry {
    uint64_t prefix;
    uint32_t rest;
    uint32_t pos;  // the row's position before the sort
};

uint64_t keyPrefix(const uint8_t* key, size_t len) {
    uint8_t bytes[8] = {};
    std::memcpy(bytes, key, std::min<size_t>(len, 8));
    uint64_t v;
    std::memcpy(&v, bytes, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// Negative, zero or positive as key a orders before, with or after key b.
int compareKeys(const SortEntry& a, const SortEntry& b, const char* rest) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    if ((a.prefix & 0xFF) == 0) return 0;
    return std::strcmp(rest + a.rest, rest + b.rest);
}

}  // namespace

void ListSort::dropRuns() {
    if (keptColumn_ < 0) return;
    std::vector<uint32_t>().swap(starts_);
    keptColumn_ = -1;
}

void ListData::dropSortCache() {
    sort_.dropRuns();
}

// Sorts the rows by their sort texts in the sort direction; rows whose texts collate equal keep
// their order (in both directions). The new order is worked out before anything changes, so a
// failure (out of memory) leaves the list as it was.
void ListData::sortNow() {
    const size_t n = order.size();
    const bool desc = sort_.order() == 1;
    std::vector<uint32_t> sortedOrder(n);
    std::vector<uint32_t> starts;
    bool sameOrder = false;
    if (const std::vector<uint32_t>* runs = sort_.runsFor(n, sameOrder)) {
        if (sameOrder) {
            sortedOrder = order;
            starts = *runs;
        } else {
            // The runs of equal rows in reverse order, each keeping its order.
            const std::vector<uint32_t>& kept = *runs;
            starts.reserve(kept.size());
            size_t at = 0;
            for (size_t g = kept.size(); g-- > 0;) {
                const size_t from = kept[g];
                const size_t to = g + 1 < kept.size() ? kept[g + 1] : n;
                starts.push_back(static_cast<uint32_t>(at));
                std::copy(order.begin() + static_cast<ptrdiff_t>(from),
                          order.begin() + static_cast<ptrdiff_t>(to),
                          sortedOrder.begin() + static_cast<ptrdiff_t>(at));
                at += to - from;
            }
        }
    } else {
        // One key per row: prefixes in small entries, tails in one buffer, no allocation per
        // row. The entries break ties by their position, so the unstable sort gives the stable
        // order; the tails' 32-bit offsets limit them to 4 GiB, beyond which each row gets a key
        // of its own.
        const TextCollator& coll = TextCollator::instance();
        std::vector<SortEntry> entries(n);
        std::vector<uint8_t> rest;
        std::vector<uint8_t> key(256);
        bool fits = true;
        for (size_t i = 0; i < n && fits; ++i) {
            const size_t len = coll.sortKeyInto(sortTextOf(order[i]), key);
            SortEntry& e = entries[i];
            e.prefix = keyPrefix(key.data(), len);
            e.pos = static_cast<uint32_t>(i);
            e.rest = 0;
            if (len > 8) {
                const size_t at = rest.size();
                fits = at + (len - 8) <= UINT32_MAX;
                rest.insert(rest.end(), key.data() + 8, key.data() + len);
                e.rest = static_cast<uint32_t>(at);
            }
        }
        if (fits) {
            const char* tails = reinterpret_cast<const char*>(rest.data());
            if (desc) {
                std::sort(entries.begin(), entries.end(),
                          [tails](const SortEntry& a, const SortEntry& b) {
                              if (a.prefix != b.prefix) return a.prefix > b.prefix;
                              if (int c = compareKeys(a, b, tails)) return c > 0;
                              return a.pos < b.pos;
                          });
            } else {
                std::sort(entries.begin(), entries.end(),
                          [tails](const SortEntry& a, const SortEntry& b) {
                              if (a.prefix != b.prefix) return a.prefix < b.prefix;
                              if (int c = compareKeys(a, b, tails)) return c < 0;
                              return a.pos < b.pos;
                          });
            }
            for (size_t i = 0; i < n; ++i) {
                sortedOrder[i] = order[entries[i].pos];
                if (i == 0 || compareKeys(entries[i - 1], entries[i], tails) != 0)
                    starts.push_back(static_cast<uint32_t>(i));
            }
        } else {
            std::vector<SortEntry>().swap(entries);
            std::vector<uint8_t>().swap(rest);
            std::vector<std::string> sortKeys(n);
            for (size_t i = 0; i < n; ++i) sortKeys[i] = coll.sortKey(sortTextOf(order[i]));
            std::vector<uint32_t> perm(n);
            std::iota(perm.begin(), perm.end(), 0u);
            std::stable_sort(perm.begin(), perm.end(), [&](uint32_t a, uint32_t b) {
                return desc ? sortKeys[b] < sortKeys[a] : sortKeys[a] < sortKeys[b];
            });
            for (size_t i = 0; i < n; ++i) {
                sortedOrder[i] = order[perm[i]];
                if (i == 0 || sortKeys[perm[i - 1]] != sortKeys[perm[i]])
                    starts.push_back(static_cast<uint32_t>(i));
            }
        }
        starts.shrink_to_fit();
    }
    notify([](ListViewObserver& o) { o.beginReset(); });
    order.swap(sortedOrder);
    for (size_t i = 0; i < n; ++i) position[order[i]] = static_cast<uint32_t>(i);
    sort_.keepRuns(starts, n);
    notify([](ListViewObserver& o) { o.endReset(); });
}

void ListData::setSorted(bool on) {
    if (sort_.on() == on) return;
    sort_.setOn(on);
    if (on)
        sortNow();
    else
        dropSortCache();
}

void ListData::setSortKey(int32_t column) {
    if (column < 0) fail(lverr::kBadPropertyValue, u"SortKey must be 0 or a cell number");
    if (sort_.column() == column) return;
    sort_.setColumn(column);
    if (sort_.on()) sortNow();
}

void ListData::setSortOrder(int32_t o) {
    if (o != 0 && o != 1) fail(lverr::kBadPropertyValue, u"SortOrder must be 0 or 1");
    if (sort_.order() == o) return;
    sort_.setOrder(o);
    if (sort_.on()) sortNow();
}

// ---- headers ----------------------------------------------------------------------------------

size_t ListData::headerPosOf(const Variant& indexOrKey) const {
    if (indexOrKey.isText()) {
        const Text& k = indexOrKey.text();
        const size_t pos = headers.posOfKey(k);
        if (pos != HeaderList::npos) return pos;
        fail(lverr::kKeyNotFound, u"No column header has the key \"" + k + u"\"");
    }
    if (indexOrKey.isNull() || indexOrKey.isObject() || indexOrKey.isEmpty())
        fail(lverr::kBadIndex, u"A column header index must be a number or a key");
    int32_t i = wholeIndex(indexOrKey);
    if (i < 1 || static_cast<size_t>(i) > headers.size())
        fail(lverr::kIndexOutOfBounds,
             u"Column header index " + decimalText(i) + u" is out of bounds");
    return static_cast<size_t>(i - 1);
}

Header* ListData::findHeader(uint64_t id) { return headers.find(id); }

Header& ListData::header(uint64_t id) {
    Header* h = findHeader(id);
    if (!h) fail(lverr::kHandleGone, u"This column header was removed");
    return *h;
}

size_t ListData::headerPos(uint64_t id) const {
    const size_t pos = headers.posOfId(id);
    if (pos == HeaderList::npos) fail(lverr::kHandleGone, u"This column header was removed");
    return pos;
}

static void checkAlignment(int32_t a) {
    if (a < 0 || a > 2) ListData::fail(lverr::kBadPropertyValue, u"Alignment must be 0, 1 or 2");
}
static void checkWidth(double w) {
    if (!(w >= 0) || !std::isfinite(w))
        ListData::fail(lverr::kBadPropertyValue, u"Width must not be negative");
}

uint64_t ListData::addHeader(std::optional<int32_t> index1, TextView key, TextView text,
                             std::optional<double> width, int32_t alignment, TextView icon) {
    ++contentVersion_;
    if (index1 && (*index1 < 1 || static_cast<size_t>(*index1) > headers.size() + 1))
        fail(lverr::kIndexOutOfBounds,
             u"Column header index " + decimalText(*index1) + u" is out of bounds");
    if (headers.keyTaken(key, 0))
        fail(lverr::kKeyNotUnique,
             u"The key \"" + Text(key) + u"\" is already used by a column header");
    checkAlignment(alignment);
    if (width) checkWidth(*width);
    checkPictureKey(icon, headerIcons_, u"ColumnHeaderIcons");
    Header h;
    h.id = headers.newId();
    h.key = Text(key);
    h.text = Text(text);
    h.width = width ? *width : 1440.0;
    h.alignment = alignment;
    h.icon = Text(icon);
    size_t pos = index1 ? static_cast<size_t>(*index1 - 1) : headers.size();
    notify([](ListViewObserver& o) { o.headersAboutToBeReset(); });
    const uint64_t id = h.id;
    headers.insert(pos, std::move(h));
    notify([](ListViewObserver& o) { o.headersReset(); });
    return id;
}

void ListData::removeHeader(size_t pos) {
    ++contentVersion_;
    notify([](ListViewObserver& o) { o.headersAboutToBeReset(); });
    headers.erase(pos);
    notify([](ListViewObserver& o) { o.headersReset(); });
}

void ListData::clearHeaders() {
    ++contentVersion_;
    notify([](ListViewObserver& o) { o.headersAboutToBeReset(); });
    headers.clear();
    notify([](ListViewObserver& o) { o.headersReset(); });
}

void ListData::setHeaderKey(uint64_t id, TextView key) {
    ++contentVersion_;
    Header& h = header(id);
    if (h.key == key) return;
    if (headers.keyTaken(key, id))
        fail(lverr::kKeyNotUnique,
             u"The key \"" + Text(key) + u"\" is already used by a column header");
    headers.setKey(h, key);
    headerChanged(id);
}

void ListData::headerChanged(uint64_t id) {
    if (bulkDepth_ != 0) return;
    auto pos = static_cast<int32_t>(headerPos(id));
    notify([&](ListViewObserver& o) { o.headerChanged(pos); });
}

// ---- pictures ---------------------------------------------------------------------------------

void ListData::checkPictureKey(TextView key, const std::shared_ptr<ImageList>& images,
                               const char16_t* listName) {
    if (key.empty()) return;
    if (!images)
        fail(lverr::kBadPropertyValue, u"Picture key \"" + Text(key) +
                                           u"\" refused: the list view has no " + listName +
                                           u" image list");
    if (!images->containsKey(key))
        fail(lverr::kBadPropertyValue, u"Picture key \"" + Text(key) + u"\" refused: the " +
                                           listName + u" image list does not hold it");
}

// ---- bulk -------------------------------------------------------------------------------------

void ListData::beginBulk() {
    if (bulkDepth_ == 0)
        for (ListViewObserver* o : std::vector<ListViewObserver*>(observers_)) o->beginReset();
    ++bulkDepth_;
}

void ListData::endBulk() {
    assert(bulkDepth_ > 0 && "unbalanced bulk update");
    if (--bulkDepth_ == 0)
        for (ListViewObserver* o : std::vector<ListViewObserver*>(observers_)) o->endReset();
}

}  // namespace zt::detail

namespace zt::detail {

void ListData::setHeaderIcons(std::shared_ptr<ImageList> images) {
    headerIcons_ = std::move(images);
    if (headerIcons_) return;
    for (size_t i = 0; i < headers.size(); ++i) {
        Header& h = headers.at(i);
        if (h.icon.empty()) continue;
        h.icon.clear();
        headerChanged(h.id);
    }
}

void ListData::addObserver(ListViewObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void ListData::removeObserver(ListViewObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                     observers_.end());
}

}  // namespace zt::detail
