#pragma once
// The shared state behind a list view and all its handles, made of its parts: the rows
// (RowStore), the selection (Selection), the column headers (HeaderList) and the own sort
// (ListSort), with the list's properties and its observers. Internal to the list view layer.
//
// ListData is where a host's request is checked and where observers are told: every mutating
// routine checks its input before it changes anything (on a failure the list is as it was), then
// changes its parts through their members and announces the change in the brackets of
// ListViewObserver.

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
#include "platform/listview/detail/HeaderList.h"
#include "platform/listview/detail/ListSort.h"
#include "platform/listview/detail/RowStore.h"
#include "platform/listview/detail/Selection.h"

namespace zt {
class ImageList;
class ListViewObserver;
}  // namespace zt

namespace zt::detail {

class ListData {
  public:
    ListData() = default;
    ~ListData();
    ListData(const ListData&) = delete;
    ListData& operator=(const ListData&) = delete;

    [[noreturn]] static void fail(int32_t number, Text description);

    // ---- rows -------------------------------------------------------------------------------
    int32_t rowCount() const { return static_cast<int32_t>(rows_.size()); }
    // The live row of a handle, or null.
    Row* find(const RowRef& ref) { return rows_.find(ref); }
    const Row* find(const RowRef& ref) const { return rows_.find(ref); }
    // The live row of a handle; error 91 when it is gone.
    Row& row(const RowRef& ref);
    const Row& row(const RowRef& ref) const;
    // The live row in a slot.
    Row& rowAt(uint32_t slot) { return rows_.at(slot); }
    RowRef refOf(uint32_t slot) const { return rows_.refOf(slot); }
    uint32_t slotAt(int32_t pos0) const { return rows_.slotAt(static_cast<size_t>(pos0)); }
    int32_t positionOfSlot(uint32_t slot) const {
        return static_cast<int32_t>(rows_.positionOf(slot));
    }
    // Grows with every removal of a row and every clear (see RowStore::removals).
    const uint64_t& removals() const { return rows_.removals(); }
    // The slot for a 1-based position (error 9) or a key (error 5); other kinds error 13.
    uint32_t slotOf(const Variant& indexOrKey) const;
    uint32_t slotOfIndex(int32_t index1) const;
    uint32_t slotOfKey(TextView key) const { return rows_.slotOfKey(key); }  // kNoSlot if absent

    // Adds a row; index0 is ignored while sorted. Refusals (9, 457, 380) change nothing.
    uint32_t addRow(std::optional<int32_t> index0, TextView key, TextView text, TextView smallIcon);
    // Appends a whole row (see ListItems::appendRow): checked once, told once.
    uint32_t appendRow(const RowDraft& row);
    void removeRow(uint32_t slot);
    void clearRows();

    // Row members; each notifies rowChanged (and moves the row when its sort text changed).
    void setRowText(uint32_t slot, TextView text);
    void setRowKey(uint32_t slot, TextView key) { setRowKey(slot, key, KeyIndex::hashOf(key)); }
    // The same, for a key whose hash prefetchKey gave.
    void setRowKey(uint32_t slot, TextView key, uint32_t hash);
    void setRowTag(uint32_t slot, Variant tag);
    // The Tag becomes that text: what setRowTag with a text value leaves, without a Variant (the
    // row text itself is kept as a flag, another text in a pool block); with `null`, marked as
    // standing for a null.
    void setRowTagText(uint32_t slot, TextView tag, bool null = false);
    // The Tag becomes plainText(tag), kept as the date (RowStore::storeTagDate).
    void setRowTagDate(uint32_t slot, Date tag);
    void setRowSmallIcon(uint32_t slot, TextView key);
    void setRowToolTip(uint32_t slot, TextView text);
    void setRowFlag(uint32_t slot, uint16_t bit, bool on);  // checked, bold, ghosted
    void setRowForeColor(uint32_t slot, OleColor color);
    void ensureVisible(uint32_t slot);

    // Cells (1-based).
    uint32_t addCell(uint32_t slot, TextView text);
    // Appends a cell with that text and that text Tag (marked as a null's when `null`): what
    // addCell then setCellTagText leave, with the text and its Tag made at once.
    uint32_t addCell(uint32_t slot, TextView text, TextView tag, bool null);
    // The same for a Tag that is plainText(tag), kept as the date (RowStore::initTextDate; the
    // date must have a plain text).
    uint32_t addCell(uint32_t slot, TextView text, Date tag);
    // Error 91 when the row has no such cell.
    Cell& cell(uint32_t slot, int32_t index1) {
        Row& r = rows_.at(slot);
        if (index1 < 1 || index1 > r.cellCount) failNoCell(index1);
        return r.cells[index1 - 1];
    }
    // Error 9 unless 1 <= index1 <= the row's cell count.
    void requireCell(uint32_t slot, int32_t index1) const {
        if (index1 < 1 || index1 > rows_.at(slot).cellCount) failCellIndex(index1);
    }
    void setCellText(uint32_t slot, int32_t index1, TextView text);
    void setCellTag(uint32_t slot, int32_t index1, Variant tag);
    // As setRowTagText, on a cell.
    void setCellTagText(uint32_t slot, int32_t index1, TextView tag, bool null = false);
    void setCellReportIcon(uint32_t slot, int32_t index1, TextView key);
    void setCellBold(uint32_t slot, int32_t index1, bool on);
    void setCellForeColor(uint32_t slot, int32_t index1, OleColor color);
    void setSubItemText(uint32_t slot, int32_t index1, TextView text);  // pads missing cells
    // Room for `cells` cells in a live row, so that appending them allocates once.
    void reserveCells(uint32_t slot, int32_t cells) { rows_.reserveCells(rows_.at(slot), cells); }

    // Reading the side tables.
    const RowExtra* extraOf(const Row& r) const { return rows_.extraOf(r); }
    const CellExtra* extraOf(const Cell& c) const { return rows_.extraOf(c); }
    Variant tagOf(const Row& r) const { return rows_.tagOf(r); }
    Variant tagOf(const Cell& c) const { return rows_.tagOf(c); }
    // The Tag's text without a copy when the Tag is a text (true), else false.
    bool tagTextOf(const Row& r, TextView& text) const { return rows_.tagTextOf(r, text); }
    bool tagTextOf(const Cell& c, TextView& text) const { return rows_.tagTextOf(c, text); }
    TextView smallIconOf(const Row& r) const { return rows_.smallIconOf(r); }
    OleColor foreColorOf(const Row& r) const { return rows_.foreColorOf(r); }
    OleColor foreColorOf(const Cell& c) const { return rows_.foreColorOf(c); }
    TextView toolTipOf(const Row& r) const { return rows_.toolTipOf(r); }
    TextView reportIconOf(const Cell& c) const { return rows_.reportIconOf(c); }

    // ---- selection ----------------------------------------------------------------------------
    bool isSelected(uint32_t slot) const { return selection_.isSelected(slot); }
    void setSelected(uint32_t slot, bool on);
    // Only this row selected (kNoSlot: none).
    void selectOnly(uint32_t slot);
    // Rows between two positions (inclusive) selected; others deselected unless keepOthers.
    void selectRange(int32_t fromPos, int32_t toPos, bool keepOthers);
    uint32_t currentSlot() const { return selection_.current(); }  // kNoSlot when none
    uint32_t anchorSlot() const { return selection_.anchor(); }
    void setCurrent(uint32_t slot) { selection_.setCurrent(slot); }
    void setAnchor(uint32_t slot) { selection_.setAnchor(slot); }
    uint32_t selectedSlot() const { return selection_.selected(); }  // SelectedItem, or kNoSlot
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
    Header* findHeader(uint64_t id) { return headers_.find(id); }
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
    uint32_t slotCount() const { return rows_.slotCount(); }
    // The record in a slot, live or not (kBitLive tells).
    const Row& rowInSlot(uint32_t slot) const { return rows_.at(slot); }
    // The slots in list order.
    const std::vector<uint32_t>& listOrder() const { return rows_.order(); }
    const RowExtra& rowExtraAt(uint32_t index) const { return rows_.rowExtraAt(index); }
    const CellExtra& cellExtraAt(uint32_t index) const { return rows_.cellExtraAt(index); }
    // Grows with every change of the rows' contents, their number or the headers (not with the
    // selection, the current row or the order of the rows).
    uint64_t contentVersion() const { return contentVersion_; }
    void noteContentChange() { ++contentVersion_; }
    size_t selectedCount() const { return selection_.count(); }

    // Room for `rows` more rows; room in the key index for `rows` more keyed rows.
    void reserveRows(size_t rows) { rows_.reserve(rows); }
    void reserveKeys(size_t rows) { rows_.reserveKeys(rows); }
    uint32_t prefetchKey(TextView key) const { return rows_.prefetchKey(key); }
    // Texts equal to `text` stored once for the list from now on (see RowStore::shareText).
    void shareText(TextView text) { rows_.shareText(text); }

    // ---- headers, as stored -------------------------------------------------------------------
    const std::vector<Header>& headerList() const { return headers_.items(); }
    size_t headerCount() const { return headers_.size(); }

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
    [[noreturn]] static void failNoCell(int32_t index1);
    [[noreturn]] static void failCellIndex(int32_t index1);
    // Appends a cell to the row in `slot`, init(cell) giving it its text and Tag, and tells.
    template <class Init>
    uint32_t addCellWith(uint32_t slot, TextView text, Init&& init);
    // Where a row with this sort text goes: after every row that collates before or equal to it
    // (in the sort direction). `skip` is a position left out of the search (the row itself).
    int32_t sortedInsertPos(TextView text, int32_t skip) const;
    int dirCompare(TextView a, TextView b) const;
    void sortNow();
    // Moves a row whose sort text changed to its sorted place.
    void relocate(uint32_t slot);

    RowStore rows_;
    Selection selection_{rows_};
    HeaderList headers_;
    ListSort sort_;
    uint64_t contentVersion_ = 0;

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
};

}  // namespace zt::detail
