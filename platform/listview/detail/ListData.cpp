/*
 * Applies changes to a list view's rows, cells, headers, selection and sort order, and tells the
 * observers about them. Rows are named by slot inside, while observers hear 0-based positions, so
 * the position is looked up just before it is reported. An edit of a sort text drops the kept sort
 * runs, stores the text, moves the row to its sorted place if need be, and then reports the row as
 * changed. Changes to the row sequence or the headers are wrapped in a notification before and one
 * after. Between beginBulk and endBulk, reports of single rows and headers are held back and the
 * observers get one reset instead.
 */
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

// Callers count on this not returning: row(), for one, dereferences its pointer right after the
// null check that calls it.
void ListData::fail(int32_t number, Text description) {
    failList(number, std::move(description));
}

// ---- rows -----------------------------------------------------------------------------------

Row& ListData::row(const RowRef& ref) {
    Row* r = rows_.find(ref);
    if (!r) fail(lverr::kHandleGone, u"The row of this item was removed from the list");
    return *r;
}

// Shares the lookup and its failure with the overload above; the result is const again for the
// caller.
const Row& ListData::row(const RowRef& ref) const { return const_cast<ListData*>(this)->row(ref); }

// Turns a 1-based index into a slot: index 1 is position 0. Index 0, negative ones and those past
// rowCount() fail, so an empty list accepts none.
uint32_t ListData::slotOfIndex(int32_t index1) const {
    if (index1 < 1 || index1 > rowCount())
        fail(lverr::kIndexOutOfBounds, u"Row index " + decimalText(index1) + u" is out of bounds");
    return rows_.slotAt(static_cast<size_t>(index1 - 1));
}

// Rounds to a whole number, by default with halves going to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
static int32_t wholeIndex(const Variant& v) {
    double d = toDouble(v);
    double r = std::nearbyint(d);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends here.
    // The callers refuse -1 as out of bounds, and without the test the cast of an unrepresentable
    // value would be undefined.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -1;
    return static_cast<int32_t>(r);
}

uint32_t ListData::slotOf(const Variant& indexOrKey) const {
    // A text is taken as a key even if it looks like a number: "3" finds the row with the key "3",
    // not the third row.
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

// The checks come before rows_.make, so a refused call leaves no row behind. index0 is 0-based and
// may equal rowCount() to append; the error message adds 1 to show the caller's count.
uint32_t ListData::addRow(std::optional<int32_t> index0, TextView key, TextView text,
                          TextView smallIconKey) {
    ++contentVersion_;
    // While the list is sorted the index is neither used nor checked, because the sort text
    // decides the position.
    if (!sort_.on() && index0 && (*index0 < 0 || *index0 > rowCount()))
        fail(lverr::kIndexOutOfBounds,
             u"Row index " + decimalText(*index0 + 1) + u" is out of bounds");
    if (!key.empty() && slotOfKey(key) != kNoSlot)
        fail(lverr::kKeyNotUnique, u"The key \"" + Text(key) + u"\" is already used by a row");
    checkPictureKey(smallIconKey, smallIcons_, u"SmallIcons");
    // The kept runs are start positions of groups of equal rows; one more row would shift them.
    sort_.dropRuns();

    // A new row has no cells yet, so when a cell column is the sort key its sort text is empty.
    // The -1 means that no existing row is left out of the search.
    int32_t pos = sort_.on() ? sortedInsertPos(sort_.column() == 0 ? text : TextView(), -1)
                             : (index0 ? *index0 : rowCount());
    const uint32_t slot = rows_.make(key, text);
    if (!smallIconKey.empty()) rows_.assign(rows_.rowExtra(rows_.at(slot)).smallIcon, smallIconKey);
    // At this point the row exists in the store but has no position, so observers still see the
    // old sequence.
    notify([&](ListViewObserver& o) { o.rowsAboutToBeInserted(pos, pos); });
    rows_.place(static_cast<size_t>(pos), slot);
    notify([&](ListViewObserver& o) { o.rowsInserted(pos, pos); });
    return slot;
}

// Builds the whole row from the draft before it gets a position, so the place is searched once and
// one insertion is reported.
uint32_t ListData::appendRow(const RowDraft& d) {
    if (d.cells.size() > kMaxCells) fail(lverr::kInvalidCall, u"A row holds at most 65535 cells");
    ++contentVersion_;
    sort_.dropRuns();
    const uint32_t slot = rows_.makeRow(d);
    // Where the member-by-member build leaves the row: after every row whose sort text collates
    // before or equal to its own.
    const int32_t pos = sort_.on() ? sortedInsertPos(sortTextOf(slot), -1) : rowCount();
    // A key another row holds fails with the row in the list as far as the key.
    const bool keyTaken =
        !d.key.empty() &&
        rows_.setKey(slot, d.key, d.keyHinted ? d.keyHint.hash : KeyIndex::hashOf(d.key)) !=
            kNoSlot;
    // With a taken key the row stays in the list without the draft's tool tip, check mark and
    // selection, as those steps come after the key.
    if (!keyTaken) {
        Row& r = rows_.at(slot);
        if (!d.toolTip.empty()) rows_.assign(rows_.rowExtra(r).toolTip, d.toolTip);
        if (d.checked) r.bits |= kBitChecked;
    }
    notify([&](ListViewObserver& o) { o.rowsAboutToBeInserted(pos, pos); });
    rows_.place(static_cast<size_t>(pos), slot);
    notify([&](ListViewObserver& o) { o.rowsInserted(pos, pos); });
    // Raised after the row has been placed and announced; failing earlier would leave a row in the
    // store that has no position.
    if (keyTaken)
        fail(lverr::kKeyNotUnique, u"The key \"" + Text(d.key) + u"\" is already used by a row");
    // Selecting reports the row by its position, so it has to wait until the row is placed.
    if (d.selected) setSelected(slot, true);
    return slot;
}

void ListData::removeRow(uint32_t slot) {
    ++contentVersion_;
    // Read before the removal, since a removed slot has no position and both notifications need
    // it.
    int32_t pos = positionOfSlot(slot);
    sort_.dropRuns();
    notify([&](ListViewObserver& o) { o.rowsAboutToBeRemoved(pos, pos); });
    // Asked before forget() wipes the answer. The change of selection is announced last, when the
    // row is gone from both the selection and the order.
    const bool wasSelected = selection_.isSelected(slot);
    selection_.forget(slot);
    rows_.remove(slot);
    notify([&](ListViewObserver& o) { o.rowsRemoved(pos, pos); });
    if (wasSelected) notify([](ListViewObserver& o) { o.selectionChanged(); });
}

// Reports one reset instead of a removal for each row. No selectionChanged is sent here, so
// observers have to take endReset as the sign that the selection is empty too.
void ListData::clearRows() {
    ++contentVersion_;
    notify([](ListViewObserver& o) { o.beginReset(); });
    rows_.clear();
    sort_.dropRuns();
    selection_.reset();
    notify([](ListViewObserver& o) { o.endReset(); });
}

// For changes of content: counts up contentVersion_ and reports the row. Selection changes call
// notifySelectionOfRow directly and so leave the version as it is.
void ListData::notifyRowChanged(uint32_t slot) {
    ++contentVersion_;
    notifySelectionOfRow(slot);
}

void ListData::notifySelectionOfRow(uint32_t slot) {
    // During a bulk update the position is not even looked up; endReset makes the observers read
    // the rows anew.
    if (bulkDepth_ != 0) return;
    int32_t pos = positionOfSlot(slot);
    notify([&](ListViewObserver& o) { o.rowChanged(pos); });
}

// ---- row members ------------------------------------------------------------------------------

void ListData::setRowText(uint32_t slot, TextView text) {
    Row& r = rows_.at(slot);
    // An equal text ends the call here, which keeps the sort runs usable and spares the observers
    // a report.
    if (r.text == text) return;
    sort_.dropRuns();
    rows_.setText(r, text);
    // Has to follow setText, because relocate reads the new sort text from the row. It precedes
    // the report so that the position given there is the final one.
    if (sort_.on() && sort_.column() == 0) relocate(slot);
    notifyRowChanged(slot);
}

// hash must be KeyIndex::hashOf(key). The store checks for a clash and files the key in one call,
// which gives the slot of the row that holds the key already or kNoSlot.
void ListData::setRowKey(uint32_t slot, TextView key, uint32_t hash) {
    if (rows_.at(slot).key == key) return;
    if (rows_.setKey(slot, key, hash) != kNoSlot)
        fail(lverr::kKeyNotUnique, u"The key \"" + Text(key) + u"\" is already used by a row");
    notifyRowChanged(slot);
}

// A new tag counts as a change of content but is not reported to the observers; the tags of cells
// are handled the same way.
void ListData::setRowTag(uint32_t slot, Variant tag) {
    ++contentVersion_;
    rows_.storeTag(rows_.at(slot), std::move(tag));
}

void ListData::setRowTagText(uint32_t slot, TextView tag, bool null) {
    ++contentVersion_;
    Row& r = rows_.at(slot);
    rows_.storeTagText(r, tag);
    if (null) r.bits |= kBitTagNull;
}

void ListData::setRowTagDate(uint32_t slot, Date tag) {
    ++contentVersion_;
    rows_.storeTagDate(rows_.at(slot), tag);
}

// The key "" takes the picture away and needs no image list. The check comes before the
// comparison, so even the key the row already has is refused once the image list no longer holds
// it.
void ListData::setRowSmallIcon(uint32_t slot, TextView key) {
    checkPictureKey(key, smallIcons_, u"SmallIcons");
    Row& r = rows_.at(slot);
    if (smallIconOf(r) == key) return;
    rows_.assign(rows_.rowExtra(r).smallIcon, key);
    rows_.trimExtra(r);
    notifyRowChanged(slot);
}

void ListData::setRowToolTip(uint32_t slot, TextView text) {
    Row& r = rows_.at(slot);
    if (toolTipOf(r) == text) return;
    rows_.assign(rows_.rowExtra(r).toolTip, text);
    rows_.trimExtra(r);
    notifyRowChanged(slot);
}

// bit is a mask, not a bit number. The selected bit is barred because the selection keeps a count
// and a current row that must change along with it.
void ListData::setRowFlag(uint32_t slot, uint16_t bit, bool on) {
    assert(bit != kBitSelected && "selection goes through setSelected");
    Row& r = rows_.at(slot);
    uint16_t bits = on ? (r.bits | bit) : (r.bits & ~bit);
    if (bits == r.bits) return;
    r.bits = bits;
    notifyRowChanged(slot);
}

void ListData::setRowForeColor(uint32_t slot, OleColor color) {
    if (!isValidOleColor(color)) fail(lverr::kBadPropertyValue, u"Invalid colour value");
    rows_.setForeColor(rows_.at(slot), color);
    notifyRowChanged(slot);
}

// Leaves the list unchanged and passes the row's position on to the observers, which do the
// scrolling.
void ListData::ensureVisible(uint32_t slot) {
    int32_t pos = positionOfSlot(slot);
    notify([&](ListViewObserver& o) { o.ensureVisibleRequested(pos); });
}

// ---- cells ----------------------------------------------------------------------------------

uint32_t ListData::addCell(uint32_t slot, TextView text) {
    Row& r = rows_.at(slot);
    rows_.assign(rows_.appendCell(r).text, text);
    sort_.dropRuns();
    // The new cell's 1-based number, which is also the sort column that stands for it, column 0
    // being the row's own text.
    uint32_t n = r.cellCount;
    // An empty cell cannot move the row, because sortTextOf gives an empty text for a missing cell
    // as well.
    if (sort_.on() && sort_.column() == static_cast<int32_t>(n) && !text.empty()) relocate(slot);
    notifyRowChanged(slot);
    return n;
}

uint32_t ListData::addCell(uint32_t slot, TextView text, TextView tag, bool null) {
    return addCellWith(slot, text, [&](Cell& c) {
        rows_.initText(c, text, tag);
        if (null) c.bits |= kBitTagNull;
    });
}

uint32_t ListData::addCell(uint32_t slot, TextView text, Date tag) {
    return addCellWith(slot, text, [&](Cell& c) { rows_.initTextDate(c, text, tag); });
}

// Shared by the addCell overloads that set a tag: init fills the new cell with text and tag
// together. The text is passed again only to decide whether the row has to move.
template <class Init>
uint32_t ListData::addCellWith(uint32_t slot, TextView text, Init&& init) {
    Row& r = rows_.at(slot);
    init(rows_.appendCell(r));
    ++contentVersion_;
    sort_.dropRuns();
    uint32_t n = r.cellCount;
    if (sort_.on() && sort_.column() == static_cast<int32_t>(n) && !text.empty()) relocate(slot);
    notifyRowChanged(slot);
    return n;
}

// Uses the error for a stale handle, whereas failCellIndex below reports a bad index.
void ListData::failNoCell(int32_t index1) {
    fail(lverr::kHandleGone, u"The row has no cell " + decimalText(index1));
}

void ListData::failCellIndex(int32_t index1) {
    fail(lverr::kIndexOutOfBounds, u"Cell index " + decimalText(index1) + u" is out of bounds");
}

void ListData::setCellText(uint32_t slot, int32_t index1, TextView text) {
    Cell& c = cell(slot, index1);
    if (c.text == text) return;
    sort_.dropRuns();
    rows_.setText(c, text);
    // Cell numbers and sort columns share one numbering, so they compare directly. As in
    // setRowText, the text is stored before the row is moved.
    if (sort_.on() && sort_.column() == index1) relocate(slot);
    notifyRowChanged(slot);
}

void ListData::setCellTag(uint32_t slot, int32_t index1, Variant tag) {
    ++contentVersion_;
    rows_.storeTag(cell(slot, index1), std::move(tag));
}

void ListData::setCellTagText(uint32_t slot, int32_t index1, TextView tag, bool null) {
    ++contentVersion_;
    Cell& c = cell(slot, index1);
    rows_.storeTagText(c, tag);
    if (null) c.bits |= kBitTagNull;
}

void ListData::setCellReportIcon(uint32_t slot, int32_t index1, TextView key) {
    Cell& c = cell(slot, index1);
    checkPictureKey(key, smallIcons_, u"SmallIcons");
    if (reportIconOf(c) == key) return;
    rows_.assign(rows_.cellExtra(c).reportIcon, key);
    rows_.trimExtra(c);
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
    rows_.setForeColor(c, color);
    notifyRowChanged(slot);
}

// Adds the missing cells first: for cell 3 of a row with one cell, cells 2 and 3 are appended
// empty and then cell 3 gets the text. The appended empty cells sort like missing ones, so the
// growth itself moves no row; setCellText takes care of a new sort text.
void ListData::setSubItemText(uint32_t slot, int32_t index1, TextView text) {
    if (index1 < 1)
        fail(lverr::kIndexOutOfBounds, u"Cell index " + decimalText(index1) + u" is out of bounds");
    // Checked before the loop, so a refused index does not leave the row with extra cells.
    if (index1 > kMaxCells) fail(lverr::kInvalidCall, u"A row holds at most 65535 cells");
    Row& r = rows_.at(slot);
    if (r.cellCount < index1) sort_.dropRuns();
    while (r.cellCount < index1) rows_.appendCell(r);
    setCellText(slot, index1, text);
}

// ---- selection --------------------------------------------------------------------------------

void ListData::reorderRows(const std::vector<uint32_t>& newOrder) {
    // newOrder[i] is the old position of the row that goes to position i: rows A, B, C with {2, 0,
    // 1} become C, A, B.
    const size_t n = rows_.size();
    if (newOrder.size() != n)
        fail(lverr::kInvalidCall, u"A new order of the rows must name every row once");
    // Filled completely before the first notification, so a refused order changes nothing. With n
    // entries, none out of range and none repeated, each row is named exactly once.
    std::vector<uint32_t> slotsInOrder(n);
    std::vector<char> seen(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t from = newOrder[i];
        if (from >= n || seen[from])
            fail(lverr::kInvalidCall, u"A new order of the rows must name every row once");
        seen[from] = 1;
        slotsInOrder[i] = rows_.slotAt(from);
    }
    notify([](ListViewObserver& o) { o.beginReset(); });
    rows_.setOrder(slotsInOrder);
    sort_.dropRuns();
    notify([](ListViewObserver& o) { o.endReset(); });
}

void ListData::setSelected(uint32_t slot, bool on) {
    // In single selection, selecting a row also makes it the current row and the anchor and
    // deselects the others. Deselecting goes through mark() in both modes.
    if (on && !multiSelect_) {
        // The current row moves first, so that whoever hears of the new selection finds the row
        // current already (the widget draws its focus frame on the current row).
        const bool moved = currentSlot() != slot;
        // Read before the calls below alter the selection. If the row was already the only
        // selected one, selectOnly has no change to announce, so a move of the current row alone
        // is announced here.
        const bool unchanged = isSelected(slot) && selection_.count() == 1;
        setCurrent(slot);
        setAnchor(slot);
        selectOnly(slot);
        if (unchanged && moved) notify([](ListViewObserver& o) { o.selectionChanged(); });
        return;
    }
    if (!selection_.mark(slot, on)) return;
    notifySelectionOfRow(slot);
    notify([](ListViewObserver& o) { o.selectionChanged(); });
}

// The callback reports the affected rows one by one; a single selectionChanged follows once the
// selection is complete.
void ListData::selectOnly(uint32_t keep) {
    if (selection_.selectOnly(keep, [this](uint32_t s) { notifySelectionOfRow(s); }))
        notify([](ListViewObserver& o) { o.selectionChanged(); });
}

// Takes 0-based positions, not slots, because a range depends on the present order of the rows.
void ListData::selectRange(int32_t fromPos, int32_t toPos, bool keepOthers) {
    if (selection_.selectRange(fromPos, toPos, keepOthers,
                               [this](uint32_t s) { notifySelectionOfRow(s); }))
        notify([](ListViewObserver& o) { o.selectionChanged(); });
}

void ListData::setMultiSelect(bool on) {
    if (multiSelect_ == on) return;
    // The selection shrinks to one row before the mode changes, so observers told of the new mode
    // do not find several rows selected.
    if (!on && selection_.count() > 1) selectOnly(selectedSlot());
    multiSelect_ = on;
    notify([](ListViewObserver& o) { o.propertiesChanged(); });
}

// ---- sorting ----------------------------------------------------------------------------------

TextView ListData::sortTextOf(uint32_t slot) const {
    // Column 0 is the row's text and column n its cell n. The result is a view into the row and
    // must not be kept across a change of that text.
    const Row& r = rows_.at(slot);
    if (sort_.column() == 0) return r.text.view();
    if (sort_.column() <= r.cellCount) return r.cells[sort_.column() - 1].text.view();
    return {};
}

// Order 1 is descending. Negating leaves 0 as 0, so equal texts are treated alike in both
// directions.
int ListData::dirCompare(TextView a, TextView b) const {
    int c = TextCollator::instance().compare(a, b);
    return sort_.order() == 1 ? -c : c;
}

// Binary search that needs the other rows to be in order already. Equal texts send it to the
// right, so a row lands after its equals: D into B, D, F gives 2.
int32_t ListData::sortedInsertPos(TextView text, int32_t skip) const {
    // Virtual sequence of the rows without `skip`; first element that sorts strictly after text.
    int32_t n = rowCount() - (skip >= 0 ? 1 : 0);
    int32_t lo = 0, hi = n;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        // Maps a position in the sequence without the skipped row to a real one: with skip 1,
        // positions 0, 1, 2 become 0, 2, 3. The row is left out because its text has already
        // changed and may no longer fit where it stands.
        int32_t real = (skip >= 0 && mid >= skip) ? mid + 1 : mid;
        if (dirCompare(text, sortTextOf(rows_.slotAt(static_cast<size_t>(real)))) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void ListData::relocate(uint32_t slot) {
    int32_t from = positionOfSlot(slot);
    // Counted without the row itself, this is its position after the move. If the first of A, C, D
    // becomes E, the result is 2 and the list reads C, D, E.
    int32_t to = sortedInsertPos(sortTextOf(slot), from);
    if (to == from) return;
    notify([&](ListViewObserver& o) { o.rowAboutToBeMoved(from, to); });
    rows_.move(static_cast<size_t>(from), static_cast<size_t>(to));
    notify([&](ListViewObserver& o) { o.rowMoved(from, to); });
}

namespace {

// A row's sort key as the sort handles it: the first 8 bytes big-endian (zero-padded) and, for
// longer keys, where the rest of the key (from byte 8, with its terminating 0) lies in a shared
// buffer. ICU keys hold no 0 byte but their terminator, so equal prefixes whose last byte is 0
// are equal keys.
struct SortEntry {
    uint64_t prefix;
    // Stays 0 for keys of up to 8 bytes and is not read for them, as their prefix ends in a 0
    // byte.
    uint32_t rest;
    uint32_t pos;  // the row's position before the sort
};

// Makes comparing two integers equal to comparing the bytes from the left, so the first key byte
// must be the most significant. The key 2A 2C 00 gives 0x2A2C000000000000.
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
    // A last byte of 0 means the whole key fitted into the prefix, so there is no tail to compare.
    // Otherwise both keys go on, and strcmp compares their tails as unsigned bytes up to the
    // terminator.
    if ((a.prefix & 0xFF) == 0) return 0;
    return std::strcmp(rest + a.rest, rest + b.rest);
}

}  // namespace

// Sorts the rows by their sort texts in the sort direction; rows whose texts collate equal keep
// their order (in both directions). The new order is worked out before anything changes, so a
// failure (out of memory) leaves the list as it was.
void ListData::sortNow() {
    // Refers to the live order of the store, so it is read only until setOrder below replaces it.
    const std::vector<uint32_t>& order = rows_.order();
    const size_t n = order.size();
    const bool desc = sort_.order() == 1;
    std::vector<uint32_t> sortedOrder(n);
    std::vector<uint32_t> starts;
    bool sameOrder = false;
    // Kept runs spare the comparing of texts: the rows are already grouped, so the order either
    // stands or has its groups reversed.
    if (const std::vector<uint32_t>* runs = sort_.runsFor(n, sameOrder)) {
        if (sameOrder) {
            sortedOrder = order;
            starts = *runs;
        } else {
            // The runs of equal rows in reverse order, each keeping its order.
            const std::vector<uint32_t>& kept = *runs;
            starts.reserve(kept.size());
            size_t at = 0;
            // For rows a a b c the kept starts are 0, 2, 3. Going backwards copies c, then b, then
            // both a's in their old order, and the new starts are 0, 1, 2.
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
                // Offsets into the tails must fit 32 bits. The first row that goes past this ends
                // the loop, and its truncated offset is not used because the entries are then
                // discarded.
                fits = at + (len - 8) <= UINT32_MAX;
                // The length includes the terminator: of a 12-byte key, bytes 0 to 7 are in the
                // prefix and 8 to 11 are appended here.
                rest.insert(rest.end(), key.data() + 8, key.data() + len);
                e.rest = static_cast<uint32_t>(at);
            }
        }
        if (fits) {
            // Taken once the buffer is complete, since growing it may move it in memory.
            const char* tails = reinterpret_cast<const char*>(rest.data());
            if (desc) {
                std::sort(entries.begin(), entries.end(),
                          [tails](const SortEntry& a, const SortEntry& b) {
                              if (a.prefix != b.prefix) return a.prefix > b.prefix;
                              if (int c = compareKeys(a, b, tails)) return c > 0;
                              // Ascending even in a descending sort, so that equal rows keep their
                              // order rather than being reversed.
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
                // A run starts wherever a key differs from the one before it: sorted keys a a b c
                // give 0, 2, 3.
                if (i == 0 || compareKeys(entries[i - 1], entries[i], tails) != 0)
                    starts.push_back(static_cast<uint32_t>(i));
            }
        } else {
            // Gives the memory of the first attempt back before a separate key for each row is
            // built.
            std::vector<SortEntry>().swap(entries);
            std::vector<uint8_t>().swap(rest);
            std::vector<std::string> sortKeys(n);
            for (size_t i = 0; i < n; ++i) sortKeys[i] = coll.sortKey(sortTextOf(order[i]));
            std::vector<uint32_t> perm(n);
            std::iota(perm.begin(), perm.end(), 0u);
            std::stable_sort(perm.begin(), perm.end(), [&](uint32_t a, uint32_t b) {
                // Descending swaps the operands instead of reversing the result, so the stable
                // sort still keeps equal rows in their order.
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
    rows_.setOrder(sortedOrder);
    // The starts refer to the order just set, so they are stored after it, together with the row
    // count they hold for.
    sort_.keepRuns(starts, n);
    notify([](ListViewObserver& o) { o.endReset(); });
}

// Turning sorting off leaves the rows where they stand and gives up the runs.
void ListData::setSorted(bool on) {
    if (sort_.on() == on) return;
    sort_.setOn(on);
    if (on)
        sortNow();
    else
        sort_.dropRuns();
}

// There is no upper limit: rows without that cell sort as empty texts. While sorting is off the
// column is just remembered.
void ListData::setSortKey(int32_t column) {
    if (column < 0) fail(lverr::kBadPropertyValue, u"SortKey must be 0 or a cell number");
    if (sort_.column() == column) return;
    sort_.setColumn(column);
    if (sort_.on()) sortNow();
}

void ListData::setSortOrder(int32_t o) {
    if (o != 0 && o != 1) fail(lverr::kBadPropertyValue, u"SortOrder must be 0 or 1");
    if (sort_.order() == o) return;
    // Stored before sorting, because sortNow reads the direction from sort_.
    sort_.setOrder(o);
    if (sort_.on()) sortNow();
}

// ---- headers ----------------------------------------------------------------------------------

size_t ListData::headerPosOf(const Variant& indexOrKey) const {
    if (indexOrKey.isText()) {
        const Text& k = indexOrKey.text();
        const size_t pos = headers_.posOfKey(k);
        if (pos != HeaderList::npos) return pos;
        fail(lverr::kKeyNotFound, u"No column header has the key \"" + k + u"\"");
    }
    if (indexOrKey.isNull() || indexOrKey.isObject() || indexOrKey.isEmpty())
        fail(lverr::kBadIndex, u"A column header index must be a number or a key");
    // A number that fits no int32_t comes back as -1 and fails the test below, which also rules
    // out negative values before the cast to size_t.
    int32_t i = wholeIndex(indexOrKey);
    if (i < 1 || static_cast<size_t>(i) > headers_.size())
        fail(lverr::kIndexOutOfBounds,
             u"Column header index " + decimalText(i) + u" is out of bounds");
    return static_cast<size_t>(i - 1);
}

// The reference points into the vector of headers, so adding or removing headers invalidates it;
// keep the id instead.
Header& ListData::header(uint64_t id) {
    Header* h = findHeader(id);
    if (!h) fail(lverr::kHandleGone, u"This column header was removed");
    return *h;
}

size_t ListData::headerPos(uint64_t id) const {
    const size_t pos = headers_.posOfId(id);
    if (pos == HeaderList::npos) fail(lverr::kHandleGone, u"This column header was removed");
    return pos;
}

static void checkAlignment(int32_t a) {
    if (a < 0 || a > 2) ListData::fail(lverr::kBadPropertyValue, u"Alignment must be 0, 1 or 2");
}
static void checkWidth(double w) {
    // The negated comparison refuses NaN as well, and isfinite refuses infinity. A width of 0 is
    // allowed.
    if (!(w >= 0) || !std::isfinite(w))
        ListData::fail(lverr::kBadPropertyValue, u"Width must not be negative");
}

uint64_t ListData::addHeader(std::optional<int32_t> index1, TextView key, TextView text,
                             std::optional<double> width, int32_t alignment, TextView icon) {
    ++contentVersion_;
    // With three headers the index may be 1 to 4, where 4 appends.
    if (index1 && (*index1 < 1 || static_cast<size_t>(*index1) > headers_.size() + 1))
        fail(lverr::kIndexOutOfBounds,
             u"Column header index " + decimalText(*index1) + u" is out of bounds");
    // Ids start at 1, so 0 excepts no header from the check.
    if (headers_.keyTaken(key, 0))
        fail(lverr::kKeyNotUnique,
             u"The key \"" + Text(key) + u"\" is already used by a column header");
    checkAlignment(alignment);
    if (width) checkWidth(*width);
    checkPictureKey(icon, headerIcons_, u"ColumnHeaderIcons");
    Header h;
    h.id = headers_.newId();
    h.key = Text(key);
    h.text = Text(text);
    h.width = width ? *width : 1440.0;
    h.alignment = alignment;
    h.icon = Text(icon);
    size_t pos = index1 ? static_cast<size_t>(*index1 - 1) : headers_.size();
    // Sent after the checks have passed, so a refused header causes no reset.
    notify([](ListViewObserver& o) { o.headersAboutToBeReset(); });
    const uint64_t id = h.id;
    headers_.insert(pos, std::move(h));
    notify([](ListViewObserver& o) { o.headersReset(); });
    return id;
}

// pos is 0-based and must name an existing header, as it is not checked here. Later headers move
// down by one, but their ids stay valid.
void ListData::removeHeader(size_t pos) {
    ++contentVersion_;
    notify([](ListViewObserver& o) { o.headersAboutToBeReset(); });
    headers_.erase(pos);
    notify([](ListViewObserver& o) { o.headersReset(); });
}

void ListData::clearHeaders() {
    ++contentVersion_;
    notify([](ListViewObserver& o) { o.headersAboutToBeReset(); });
    // The id counter goes on from where it was, so handles to the cleared headers do not match
    // headers added later.
    headers_.clear();
    notify([](ListViewObserver& o) { o.headersReset(); });
}

void ListData::setHeaderKey(uint64_t id, TextView key) {
    ++contentVersion_;
    Header& h = header(id);
    if (h.key == key) return;
    if (headers_.keyTaken(key, id))
        fail(lverr::kKeyNotUnique,
             u"The key \"" + Text(key) + u"\" is already used by a column header");
    // Goes through the list so that its key index follows; assigning h.key directly would leave
    // the old key findable and the new one not.
    headers_.setKey(h, key);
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
    // An empty key means no picture and passes even without an image list.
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
    // Bulk updates nest, and only the outermost one sends the reset. The loop runs over a copy of
    // the observers, so one that adds or removes itself meanwhile does not disturb it.
    if (bulkDepth_ == 0)
        for (ListViewObserver* o : std::vector<ListViewObserver*>(observers_)) o->beginReset();
    ++bulkDepth_;
}

void ListData::endBulk() {
    assert(bulkDepth_ > 0 && "unbalanced bulk update");
    // The depth is back at 0 before endReset goes out, so a change an observer makes in answer to
    // it is reported in the usual way.
    if (--bulkDepth_ == 0)
        for (ListViewObserver* o : std::vector<ListViewObserver*>(observers_)) o->endReset();
}

}  // namespace zt::detail

namespace zt::detail {

void ListData::setHeaderIcons(std::shared_ptr<ImageList> images) {
    headerIcons_ = std::move(images);
    // Another image list leaves the headers' picture keys as they are. Without a list the keys
    // have nothing to name, so they are cleared and the headers concerned are reported.
    if (headerIcons_) return;
    for (size_t i = 0; i < headers_.size(); ++i) {
        Header& h = headers_.at(i);
        if (h.icon.empty()) continue;
        h.icon.clear();
        headerChanged(h.id);
    }
}

// Null and repeated registrations are ignored, so an observer is not told twice. The list holds
// plain pointers and does not own them: an observer must be removed before it is destroyed.
void ListData::addObserver(ListViewObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

// Removing an observer that is not registered does nothing.
void ListData::removeObserver(ListViewObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace zt::detail
