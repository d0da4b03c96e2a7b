/*
 * Presents the list view to hosts, renderers and automation callers on top of one ListData that it
 * shares with its collections and with the item handles it gives out. Property setters validate
 * where needed, store the value there and, for properties that affect display, notify the
 * observers afterwards. Renderers read by 0-based list position, or by storage place when they
 * visit many rows, and get default values for a row or cell that is not there. Positions are
 * turned into store slots on the way, because sorting changes a row's position. The dispatch table
 * at the end maps the automation members to these same methods.
 */
#include "platform/listview/ListView.h"

#include <algorithm>
#include <cassert>

#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListViewDump.h"
#include "platform/listview/ListViewErrors.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"
#include "platform/listview/ListViewObserver.h"
#include "platform/listview/detail/Dispatch.h"
#include "platform/listview/detail/ListData.h"

namespace zt {

using detail::getter;
using detail::kNoSlot;
using detail::putter;

// The collections and the view must share one ListData, so data_ has to be declared before items_
// and headers_: members are initialised in declaration order, not in the order written here.
ListView::ListView()
    : data_(std::make_shared<detail::ListData>()),
      items_(std::make_shared<ListItems>(data_)),
      headers_(std::make_shared<ColumnHeaders>(data_)),
      input_(std::make_unique<ListViewInput>(*this)) {}

ListView::~ListView() {
    // Handles may keep the state alive; observers must not hear from it any more.
    data_->dropObservers();
}

bool ListView::hideSelection() const { return data_->hideSelection(); }
void ListView::setHideSelection(bool on) {
    // Setting the value it already has ends here, so observers are not told of a change that did
    // not happen. The View, Checkboxes, FullRowSelect and GridLines setters do the same.
    if (data_->hideSelection() == on) return;
    data_->setHideSelection(on);
    data_->notify([](ListViewObserver& o) { o.propertiesChanged(); });
}
bool ListView::multiSelect() const { return data_->multiSelect(); }
void ListView::setMultiSelect(bool on) { data_->setMultiSelect(on); }

std::shared_ptr<ListItem> ListView::selectedItem() const {
    uint32_t s = data_->selectedSlot();
    if (s == kNoSlot) return nullptr;
    // A new handle is made on each call, so two calls for the same selection give different
    // objects; compare them with sameRow().
    return std::make_shared<ListItem>(data_, data_->refOf(s));
}

void ListView::setSelectedItem(const std::shared_ptr<ListItem>& item) {
    // A null item clears the selection, the current row and the anchor together, so that none of
    // them goes on naming a row after the host has asked for no selection.
    if (!item) {
        data_->selectOnly(kNoSlot);
        data_->setCurrent(kNoSlot);
        data_->setAnchor(kNoSlot);
        return;
    }
    // A slot has meaning only within its own ListData. Without this test, a handle from another
    // view would select whichever row happens to have the same slot here.
    if (item->data() != data_) raise(lverr::kInvalidCall, u"The item belongs to another list view");
    // Raises for a removed row before anything is changed, so a stale handle leaves the selection
    // as it was.
    data_->row(item->ref());
    uint32_t slot = item->ref().slot;
    // With multiple selection, the current row and the anchor are set apart from the selected
    // mark, so all three are brought to this row explicitly.
    if (data_->multiSelect()) {
        data_->setSelected(slot, true);
        data_->setCurrent(slot);
        data_->setAnchor(slot);
    } else {
        data_->setSelected(slot, true);  // single-select: makes it current as well
    }
    // Sent last, so that an observer reading the view from this call finds the selection and the
    // current row already updated.
    data_->notify([](ListViewObserver& o) { o.selectionChanged(); });
}

std::shared_ptr<ImageList> ListView::smallIcons() const { return data_->smallIcons(); }
void ListView::setSmallIcons(std::shared_ptr<ImageList> images) {
    // There is no comparison with the old list here: assigning the same ImageList again still
    // notifies. A null pointer means no list, which the SmallIcons getter reports as Nothing.
    data_->setSmallIcons(std::move(images));
    data_->notify([](ListViewObserver& o) { o.propertiesChanged(); });
}
std::shared_ptr<ImageList> ListView::columnHeaderIcons() const { return data_->headerIcons(); }
void ListView::setColumnHeaderIcons(std::shared_ptr<ImageList> images) {
    data_->setHeaderIcons(std::move(images));
    data_->notify([](ListViewObserver& o) { o.propertiesChanged(); });
}

bool ListView::sorted() const { return data_->sorted(); }
void ListView::setSorted(bool on) { data_->setSorted(on); }
int32_t ListView::sortKey() const { return data_->sortKey(); }
void ListView::setSortKey(int32_t column) { data_->setSortKey(column); }
int32_t ListView::sortOrder() const { return data_->sortOrder(); }
void ListView::setSortOrder(int32_t order) { data_->setSortOrder(order); }

int32_t ListView::view() const { return data_->view(); }
void ListView::setView(int32_t view) {
    // The range is tested before the comparison and the store, so a refused value changes nothing
    // and notifies nobody.
    if (view < 0 || view > 3) raise(lverr::kBadPropertyValue, u"View must be 0, 1, 2 or 3");
    if (data_->view() == view) return;
    data_->setView(view);
    data_->notify([](ListViewObserver& o) { o.propertiesChanged(); });
}
bool ListView::checkboxes() const { return data_->checkboxes(); }
void ListView::setCheckboxes(bool on) {
    if (data_->checkboxes() == on) return;
    data_->setCheckboxes(on);
    data_->notify([](ListViewObserver& o) { o.propertiesChanged(); });
}

int32_t ListView::labelEdit() const { return data_->labelEdit(); }
void ListView::setLabelEdit(int32_t mode) {
    if (mode != 0 && mode != 1) raise(lverr::kBadPropertyValue, u"LabelEdit must be 0 or 1");
    // Stored without notifying the observers, unlike the properties around it.
    data_->setLabelEdit(mode);
}
bool ListView::fullRowSelect() const { return data_->fullRowSelect(); }
void ListView::setFullRowSelect(bool on) {
    if (data_->fullRowSelect() == on) return;
    data_->setFullRowSelect(on);
    data_->notify([](ListViewObserver& o) { o.propertiesChanged(); });
}
bool ListView::gridLines() const { return data_->gridLines(); }
void ListView::setGridLines(bool on) {
    if (data_->gridLines() == on) return;
    data_->setGridLines(on);
    data_->notify([](ListViewObserver& o) { o.propertiesChanged(); });
}

void ListView::refresh() {
    // Counted before the notification, so an observer that reads refreshCount() while handling the
    // request finds this one included.
    data_->countRefresh();
    data_->notify([](ListViewObserver& o) { o.refreshRequested(); });
}
int32_t ListView::refreshCount() const { return data_->refreshCount(); }

void ListView::addObserver(ListViewObserver* observer) {
    data_->addObserver(observer);
}
void ListView::removeObserver(ListViewObserver* observer) {
    data_->removeObserver(observer);
}

// Ties a bulk change to a scope: the destructor ends it also when an exception leaves the scope,
// so beginBulk() and endBulk() stay paired.
ListView::BulkUpdate::BulkUpdate(ListView& view) : data_(view.data_) { data_->beginBulk(); }
ListView::BulkUpdate::~BulkUpdate() { data_->endBulk(); }

// ---- reading for renderers --------------------------------------------------------------------

namespace {
// Turns a 0-based list position into the stored row, or null when the position is out of range.
// The readers below rely on that null to return a default instead of failing. The pointer leads
// into the store itself, so it is meant for use at once and not for keeping.
const detail::Row* rowAt(const detail::ListData& d, int32_t row) {
    if (row < 0 || row >= d.rowCount()) return nullptr;
    return &d.rowInSlot(d.slotAt(row));
}
const detail::Cell* cellAt(const detail::ListData& d, int32_t row, int32_t cell) {
    const detail::Row* r = rowAt(d, row);
    // Rows count from 0 but cells from 1, as cell 0 stands for the row itself in the view readers.
    // So row 0, cell 1 is cells[0] of the first row, and cell 0 is refused here.
    if (!r || cell < 1 || cell > r->cellCount) return nullptr;
    return &r->cells[cell - 1];
}
}  // namespace

int32_t ListView::rowCount() const { return data_->rowCount(); }
int32_t ListView::headerCount() const { return static_cast<int32_t>(data_->headerCount()); }
Text ListView::rowText(int32_t row) const {
    // Comes before the bounds test, so a read of a row that does not exist is counted and reported
    // as well. The single-value readers below follow the same order.
    noteRead(row);
    auto* r = rowAt(*data_, row);
    return r ? r->text.text() : Text();
}
Text ListView::rowKey(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    return r ? r->key.text() : Text();
}
Text ListView::rowSmallIcon(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    return r ? Text(data_->smallIconOf(*r)) : Text();
}
Text ListView::rowToolTip(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    return r ? Text(data_->toolTipOf(*r)) : Text();
}
RowFlags ListView::rowFlags(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    if (!r) return {};
    return RowFlags{(r->bits & detail::kBitSelected) != 0, (r->bits & detail::kBitChecked) != 0,
                    (r->bits & detail::kBitBold) != 0, (r->bits & detail::kBitGhosted) != 0};
}
OleColor ListView::rowForeColor(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    // A missing row reads as window text colour, so a renderer needs no special case for it.
    return r ? data_->foreColorOf(*r) : kColorWindowText;
}
int32_t ListView::cellCount(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    return r ? r->cellCount : 0;
}
Text ListView::cellText(int32_t row, int32_t cell) const {
    noteRead(row);
    auto* c = cellAt(*data_, row, cell);
    return c ? c->text.text() : Text();
}
Text ListView::cellReportIcon(int32_t row, int32_t cell) const {
    noteRead(row);
    auto* c = cellAt(*data_, row, cell);
    return c ? Text(data_->reportIconOf(*c)) : Text();
}
bool ListView::cellBold(int32_t row, int32_t cell) const {
    noteRead(row);
    auto* c = cellAt(*data_, row, cell);
    return c && (c->bits & detail::kBitBold) != 0;
}
OleColor ListView::cellForeColor(int32_t row, int32_t cell) const {
    noteRead(row);
    auto* c = cellAt(*data_, row, cell);
    return c ? data_->foreColorOf(*c) : kColorWindowText;
}
void ListView::noteRead(int32_t row) const {
    // Runs inside const readers, which is why the counter has to be mutable. The watcher is called
    // before the row is looked up, so the read sees the list as the watcher leaves it.
    ++rowReads_;
    if (readWatcher_) readWatcher_(row);
}
void ListView::watchRowReads(std::function<void(int32_t row)> watcher) {
    // Replaces the previous watcher, as there is room for one. An empty function turns the
    // reporting off, since noteRead() tests it before calling.
    readWatcher_ = std::move(watcher);
}

Variant ListView::rowTag(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    // An Empty Variant can mean a missing row or a Tag that is itself Empty; cellView() with cell
    // 0 has an exists member to tell them apart.
    return r ? data_->tagOf(*r) : Variant();
}
bool ListView::rowNullTag(int32_t row) const {
    noteRead(row);
    auto* r = rowAt(*data_, row);
    return r && (r->bits & detail::kBitTagNull) != 0;
}
Variant ListView::cellTag(int32_t row, int32_t cell) const {
    noteRead(row);
    auto* c = cellAt(*data_, row, cell);
    return c ? data_->tagOf(*c) : Variant();
}
bool ListView::cellNullTag(int32_t row, int32_t cell) const {
    noteRead(row);
    auto* c = cellAt(*data_, row, cell);
    return c && (c->bits & detail::kBitTagNull) != 0;
}
namespace {
// The view of a row's own Tag and picture (cell 0) or of a cell's.
template <class Thing>
ListView::CellView viewOf(const detail::ListData& d, const Thing& thing, TextView picture) {
    ListView::CellView v;
    v.exists = true;
    v.nullMark = (thing.bits & detail::kBitTagNull) != 0;
    // tagTextOf() both answers whether the Tag is text and fills in the view. Only when it is not
    // text is a date looked for. For a Tag of another kind both flags end up false, and its value
    // has to be read with rowTag() or cellTag().
    v.tagIsText = d.tagTextOf(thing, v.tag);
    if (!v.tagIsText) v.tagIsDate = detail::RowStore::tagDateOf(thing, v.tagDate);
    v.picture = picture;
    return v;
}
// The same for many rows: a Tag that is the text itself (the common case) is read here, any
// other through the store.
// Written member by member into the reader's view: a view made apart and copied over costs a
// stall per cell (its narrow writes read back as wide ones), which a reader of every row pays
// millions of times. Inline in each whole-row reader, where it is most of the work.
template <class Thing>
[[gnu::always_inline]] inline void quickViewInto(ListView::CellView& v, const detail::ListData& d, const Thing& thing,
                   TextView picture) {
    // The view belongs to the reader and may still hold the previous row's values, so each member
    // is written on every path. A member added to CellView needs a write here too, or it will
    // carry over from one row to the next.
    v.exists = true;
    v.nullMark = (thing.bits & detail::kBitTagNull) != 0;
    v.tagIsDate = false;
    v.tagDate = Date{};
    // This bit marks a Tag equal to the text, which is stored without a copy, so the text's own
    // view serves as the Tag. For a cell showing "Open" with Tag "Open", both views cover the same
    // characters.
    if (thing.bits & detail::kBitTagSame) {
        v.tagIsText = true;
        v.tag = thing.text.view();
    } else {
        // Emptied first, so that a Tag that is not text cannot leave the previous row's Tag in the
        // reused view.
        v.tag = TextView();
        // The assignment inside the condition is intended: it records whether the Tag is text and,
        // if not, goes on to try it as a date.
        if (!(v.tagIsText = d.tagTextOf(thing, v.tag)))
            v.tagIsDate = detail::RowStore::tagDateOf(thing, v.tagDate);
    }
    v.picture = picture;
}
}  // namespace

ListView::CellView ListView::cellView(int32_t row, int32_t cell) const {
    noteRead(row);
    // Cell 0 asks for the row's own Tag and small icon, while 1 and up ask for a cell's Tag and
    // report icon. Whatever is not found falls through to the default view at the end.
    if (cell == 0) {
        if (auto* r = rowAt(*data_, row)) return viewOf(*data_, *r, data_->smallIconOf(*r));
    } else if (auto* c = cellAt(*data_, row, cell)) {
        return viewOf(*data_, *c, data_->reportIconOf(*c));
    }
    return {};
}

namespace {
// (Into the reader's own views, member by member, as quickViewInto.)
void readRowOf(const detail::ListData& d, const detail::Row* r, std::span<const int32_t> cells,
               std::span<ListView::CellView> out, ListView::RowView& v) {
    // The output may be longer than the request; views beyond cells.size() are left untouched. The
    // assertion is gone in builds with NDEBUG, so callers must provide the room themselves.
    assert(cells.size() <= out.size() && "a view for every cell asked for");
    // A missing row still resets the requested views and the row view, because a caller that
    // reuses them would otherwise see the row read before.
    if (!r) {
        for (size_t i = 0; i < cells.size(); ++i) out[i] = {};
        v = {};
        return;
    }
    v.exists = true;
    // The key is handed out as a view of the stored text, not a copy. A caller that needs it after
    // the list has changed must copy it first.
    v.key = r->key.view();
    v.toolTip = d.toolTipOf(*r);
    v.flags = RowFlags{(r->bits & detail::kBitSelected) != 0, (r->bits & detail::kBitChecked) != 0,
                       (r->bits & detail::kBitBold) != 0, (r->bits & detail::kBitGhosted) != 0};
    v.cellCount = r->cellCount;
    // out[i] answers the request cells[i], not cell number i. For cells {0, 3} on a row with two
    // cells, out[0] gets the row's own Tag and picture, and out[1] is reset because cell 3 does
    // not exist.
    for (size_t i = 0; i < cells.size(); ++i) {
        const int32_t k = cells[i];
        if (k == 0) {
            quickViewInto(out[i], d, *r, d.smallIconOf(*r));
        } else if (k >= 1 && k <= r->cellCount) {
            const detail::Cell& c = r->cells[k - 1];
            quickViewInto(out[i], d, c, d.reportIconOf(c));
        } else {
            out[i] = {};
        }
    }
}
}  // namespace

ListView::RowView ListView::readRow(int32_t row, std::span<const int32_t> cells,
                                    std::span<CellView> out) const {
    RowView v;
    // Goes straight to the store without noteRead(), so whole-row reads are neither counted nor
    // reported to the watcher. A position out of range arrives as a null row and gives default
    // views.
    readRowOf(*data_, rowAt(*data_, row), cells, out, v);
    return v;
}
// Counts storage places, including those whose row is no longer live, so it can exceed rowCount().
// It is the upper bound for the place argument of the stored-row readers.
uint32_t ListView::storedPlaceCount() const { return data_->slotCount(); }
std::span<const uint32_t> ListView::storedPlacesInListOrder() const {
    return data_->listOrder();
}
bool ListView::readStoredRow(uint32_t place, std::span<const int32_t> cells,
                             std::span<CellView> out, RowView& row, int32_t& position) const {
    const auto& d = *data_;
    const detail::Row* r = nullptr;
    // Stays -1 when the place holds no live row, so a position left from an earlier call is not
    // mistaken for this one's.
    position = -1;
    // The bounds test must come first, since it guards the access to the slot. The live bit is
    // needed as well, because a place can remain in the store without a row in it.
    if (place < d.slotCount() && (d.rowInSlot(place).bits & detail::kBitLive)) {
        r = &d.rowInSlot(place);
        position = d.positionOfSlot(place);
    }
    readRowOf(d, r, cells, out, row);
    return row.exists;
}
bool ListView::readStoredCells(uint32_t place, std::span<const int32_t> cells,
                               std::span<CellView> out, int32_t& position,
                               int32_t& cellCount) const {
    assert(cells.size() <= out.size() && "a view for every cell asked for");
    const auto& d = *data_;
    position = -1;
    // On either early return only position has been written: the cell views and cellCount keep
    // what the caller had in them. This differs from readStoredRow(), which resets its views, so
    // callers must test the result before using them.
    if (place >= d.slotCount()) return false;
    const detail::Row& r = d.rowInSlot(place);
    if (!(r.bits & detail::kBitLive)) return false;
    position = d.positionOfSlot(place);
    cellCount = r.cellCount;
    // Picks cells by the same rule as readRowOf(), 0 being the row itself and unknown numbers
    // giving a default view, but spares the key, tool tip and flags for readers that want only
    // cells.
    for (size_t i = 0; i < cells.size(); ++i) {
        const int32_t k = cells[i];
        if (k == 0) {
            quickViewInto(out[i], d, r, d.smallIconOf(r));
        } else if (k >= 1 && k <= r.cellCount) {
            const detail::Cell& c = r.cells[k - 1];
            quickViewInto(out[i], d, c, d.reportIconOf(c));
        } else {
            out[i] = {};
        }
    }
    return true;
}
std::vector<int32_t> ListView::positionsInStorageOrder() const {
    const auto& d = *data_;
    std::vector<int32_t> out;
    // The list order has one entry per row, so this is room enough for the live slots visited
    // below.
    out.reserve(d.listOrder().size());
    // Walks the slots in number order and records where each live row stands in the list. With
    // slots 0 and 2 live and the list showing slot 2 before slot 0, the result is {1, 0}.
    for (uint32_t slot = 0; slot < d.slotCount(); ++slot)
        if (d.rowInSlot(slot).bits & detail::kBitLive) out.push_back(d.positionOfSlot(slot));
    return out;
}
uint64_t ListView::contentVersion() const { return data_->contentVersion(); }
void ListView::reorderRows(const std::vector<uint32_t>& newOrder) { data_->reorderRows(newOrder); }

int32_t ListView::selectedRowCount() const {
    return static_cast<int32_t>(data_->selectedCount());
}
int32_t ListView::currentRow() const {
    uint32_t s = data_->currentSlot();
    // -1 stands for no current row, as 0 is a valid position.
    return s == kNoSlot ? -1 : data_->positionOfSlot(s);
}
std::shared_ptr<ListItem> ListView::itemAt(int32_t row) const {
    // Unlike the readers above, this raises for a bad position, since there is no default row to
    // make a handle on. The argument is 0-based while ListItem::index() is 1-based, so
    // itemAt(0)->index() is 1.
    if (row < 0 || row >= data_->rowCount())
        raise(lverr::kIndexOutOfBounds, u"Row " + decimalText(row) + u" is out of bounds");
    return std::make_shared<ListItem>(data_, data_->refOf(data_->slotAt(row)));
}

Text ListView::dump() const { return dumpListView(*this); }

// ---- dispatch ---------------------------------------------------------------------------------

const std::vector<EventDecl>& ListView::eventDecls() const { return listViewEventDecls(); }

const DispatchTable& ListView::dispatchTable() const {
    using T = ListView;
    using namespace lvdispid;
    // Captured by value in the putters below: the static table outlives this call, so a reference
    // to this local would dangle from the second use on.
    auto imageArg = [](const Variant& v) { return objectArg<ImageList>(v); };
    // Built once, on the first call, and shared by all list views. The functions in it must
    // therefore work on the object passed to them and not capture this.
    static const DispatchTable table(
        u"IListView",
        {getter<T>(
             u"ColumnHeaders", kColumnHeaders, [](T& s) -> Variant { return s.columnHeaders(); },
             InvokeKind::Get | InvokeKind::Method),
         getter<T>(u"HideSelection", kHideSelection,
                   [](T& s) -> Variant { return s.hideSelection(); }),
         putter<T>(u"HideSelection", kHideSelection,
                   [](T& s, const Variant& v) { s.setHideSelection(toBool(v)); }),
         getter<T>(
             u"ListItems", kListItems, [](T& s) -> Variant { return s.listItems(); },
             InvokeKind::Get | InvokeKind::Method),
         getter<T>(u"MultiSelect", kMultiSelect, [](T& s) -> Variant { return s.multiSelect(); }),
         putter<T>(u"MultiSelect", kMultiSelect,
                   [](T& s, const Variant& v) { s.setMultiSelect(toBool(v)); }),
         getter<T>(u"SelectedItem", kSelectedItem,
                   [](T& s) -> Variant {
                       auto item = s.selectedItem();
                       // With no selected row the caller gets Nothing, not a Variant made from a
                       // null pointer. The two image list getters below treat a missing list the
                       // same way.
                       return item ? Variant(item) : Variant::nothing();
                   }),
         putter<T>(
             u"SelectedItem", kSelectedItem,
             [](T& s, const Variant& v) { s.setSelectedItem(objectArg<ListItem>(v)); },
             InvokeKind::Set | InvokeKind::Let),
         getter<T>(u"SmallIcons", kSmallIcons,
                   [](T& s) -> Variant {
                       auto il = s.smallIcons();
                       return il ? Variant(il) : Variant::nothing();
                   }),
         putter<T>(
             u"SmallIcons", kSmallIcons,
             [imageArg](T& s, const Variant& v) { s.setSmallIcons(imageArg(v)); },
             InvokeKind::Set | InvokeKind::Let),
         getter<T>(u"Sorted", kSorted, [](T& s) -> Variant { return s.sorted(); }),
         putter<T>(u"Sorted", kSorted, [](T& s, const Variant& v) { s.setSorted(toBool(v)); }),
         getter<T>(u"SortKey", kSortKey,
                   [](T& s) -> Variant { return static_cast<int16_t>(s.sortKey()); }),
         // An Integer property: a value beyond 16 bits is error 6, as its getter could not give
         // it back.
         putter<T>(u"SortKey", kSortKey, [](T& s, const Variant& v) { s.setSortKey(toInt16(v)); }),
         getter<T>(u"SortOrder", kSortOrder, [](T& s) -> Variant { return s.sortOrder(); }),
         putter<T>(u"SortOrder", kSortOrder,
                   [](T& s, const Variant& v) { s.setSortOrder(toInt32(v)); }),
         getter<T>(u"View", kView, [](T& s) -> Variant { return s.view(); }),
         putter<T>(u"View", kView, [](T& s, const Variant& v) { s.setView(toInt32(v)); }),
         {u"Refresh", kRefresh, InvokeKind::Method, false,
          [](Object& s, Args& a) -> Variant {
              // Both limits are 0, so a call with any argument is refused before the refresh is
              // counted or announced.
              requireArgs(a, 0, 0, u"Refresh");
              static_cast<T&>(s).refresh();
              return {};
          }},
         getter<T>(u"Checkboxes", kCheckboxes, [](T& s) -> Variant { return s.checkboxes(); }),
         putter<T>(u"Checkboxes", kCheckboxes,
                   [](T& s, const Variant& v) { s.setCheckboxes(toBool(v)); }),
         getter<T>(u"ColumnHeaderIcons", kColumnHeaderIcons,
                   [](T& s) -> Variant {
                       auto il = s.columnHeaderIcons();
                       return il ? Variant(il) : Variant::nothing();
                   }),
         putter<T>(
             u"ColumnHeaderIcons", kColumnHeaderIcons,
             [imageArg](T& s, const Variant& v) { s.setColumnHeaderIcons(imageArg(v)); },
             InvokeKind::Set | InvokeKind::Let),
         getter<T>(u"LabelEdit", kLabelEdit, [](T& s) -> Variant { return s.labelEdit(); }),
         putter<T>(u"LabelEdit", kLabelEdit,
                   [](T& s, const Variant& v) { s.setLabelEdit(toInt32(v)); }),
         getter<T>(u"FullRowSelect", kFullRowSelect,
                   [](T& s) -> Variant { return s.fullRowSelect(); }),
         putter<T>(u"FullRowSelect", kFullRowSelect,
                   [](T& s, const Variant& v) { s.setFullRowSelect(toBool(v)); }),
         getter<T>(u"GridLines", kGridLines, [](T& s) -> Variant { return s.gridLines(); }),
         putter<T>(u"GridLines", kGridLines,
                   [](T& s, const Variant& v) { s.setGridLines(toBool(v)); }),
         getter<T>(u"Name", kName, [](T& s) -> Variant { return s.name(); }),
         putter<T>(u"Name", kName, [](T& s, const Variant& v) { s.setName(detail::textArg(v)); })});
    return table;
}

}  // namespace zt
