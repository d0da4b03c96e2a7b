#pragma once
#pragma GCC visibility push(default)
// The report-style list view: rows (ListItems / ListItem), their cells (ListSubItems /
// ListSubItem), column headers (ColumnHeaders / ColumnHeader), picture lists (SmallIcons,
// ColumnHeaderIcons), its own text sort, its events and the simulated input that drives them.
//
// Storage: every row lives inside the list view as a compact record (texts inline when short,
// flags in a bit field, cells in one array); rows are found by key through a hash index in O(1).
// ListItem, ListSubItem and ColumnHeader are light handles (the shared list state and a stable
// row or header id): they stay valid while their row or header exists, wherever it moves, and
// fail with error 91 once it is removed or the list cleared. Clear drops every row at once,
// without visiting handles.
//
// Own sort: while Sorted is true the rows are kept ordered by the text of column SortKey (0 the
// row text, n the text of cell n; a missing cell sorts as ""), SortOrder 0 ascending, 1
// descending, by ICU root collation at secondary strength (letter case ignored, accents not), and
// stably: rows whose texts collate equal keep their order. Switching Sorted on (or changing SortKey
// or SortOrder while it is on) sorts in place; a row added while it is on goes straight to its
// place, after the rows that collate equal to it; a row whose sort text changes while it is on
// moves to its new place the same way. Switching Sorted off leaves the rows where they are.
//
// Selection: every row has its Selected flag; the list view also keeps a current row (the row last
// clicked, moved to by a key or made SelectedItem) and an anchor for Shift-extension (see
// ListViewInput.h). SelectedItem reads the current row when it is selected, else the first
// selected row in list order, else nothing. In single-select mode selecting a row deselects every
// other row; in multi-select mode rows are selected independently.
//
// Pictures: SmallIcon and ReportIcon keys must be held by SmallIcons, header Icon keys by
// ColumnHeaderIcons; a key the image list does not hold, and any non-empty key while the image
// list is nothing, is refused with error 380 when it is set. "" always means "no picture" and is
// always accepted. Setting ColumnHeaderIcons to nothing removes the Icon of every header (that is
// how order pictures are taken off all headers at once); every other change of an image list
// leaves the keys already set alone.
//
// Error numbers: ListViewErrors.h. Events: ListViewEvents.h. Observers: ListViewObserver.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/automation/EventSource.h"
#include "platform/automation/Object.h"
#include "platform/listview/OleColor.h"

namespace zt {

class ListItems;
class ListItem;
class ColumnHeaders;
class ImageList;
class ListViewObserver;
class ListViewInput;
namespace detail {
class ListData;
}

// Dispatch identifiers of the ListView interface.
namespace lvdispid {
inline constexpr int32_t kColumnHeaders = 2;
inline constexpr int32_t kHideSelection = 5;
inline constexpr int32_t kListItems = 7;
inline constexpr int32_t kMultiSelect = 12;
inline constexpr int32_t kSelectedItem = 13;
inline constexpr int32_t kSmallIcons = 14;
inline constexpr int32_t kSorted = 15;
inline constexpr int32_t kSortKey = 16;
inline constexpr int32_t kSortOrder = 17;
inline constexpr int32_t kView = 18;
inline constexpr int32_t kRefresh = 20;  // "Refresh": asks renderers to repaint; no arguments
inline constexpr int32_t kCheckboxes = 24;
inline constexpr int32_t kColumnHeaderIcons = 32;
inline constexpr int32_t kName = static_cast<int32_t>(0x80010000u);  // the site's extender Name
// Presentation properties that form files set; the renderer reads them.
inline constexpr int32_t kLabelEdit = 8;
inline constexpr int32_t kFullRowSelect = 33;
inline constexpr int32_t kGridLines = 34;
}  // namespace lvdispid

// View values; report is the one the controls use.
inline constexpr int32_t kViewIcon = 0;
inline constexpr int32_t kViewSmallIcon = 1;
inline constexpr int32_t kViewList = 2;
inline constexpr int32_t kViewReport = 3;

// Flags of one row, as a renderer reads them.
struct RowFlags {
    bool selected = false;
    bool checked = false;
    bool bold = false;
    bool ghosted = false;
};

class ListView : public Object {
  public:
    ListView();
    ~ListView() override;
    static std::shared_ptr<ListView> create() { return std::make_shared<ListView>(); }

    std::shared_ptr<ListItems> listItems() const { return items_; }
    std::shared_ptr<ColumnHeaders> columnHeaders() const { return headers_; }

    // Default true: the selection is hidden while the list view has no focus.
    bool hideSelection() const;
    void setHideSelection(bool on);
    // Default false. Switching it off keeps only the current row (or the first selected row)
    // selected.
    bool multiSelect() const;
    void setMultiSelect(bool on);
    // Nothing when no row is selected (see the file comment for which row is read).
    std::shared_ptr<ListItem> selectedItem() const;
    // Makes the row the current row and selects it (single-select: deselects all others); null
    // deselects every row and clears the current row. A handle whose row is gone is error 91; a
    // row of another list view is error 5.
    void setSelectedItem(const std::shared_ptr<ListItem>& item);

    std::shared_ptr<ImageList> smallIcons() const;
    void setSmallIcons(std::shared_ptr<ImageList> images);
    std::shared_ptr<ImageList> columnHeaderIcons() const;
    void setColumnHeaderIcons(std::shared_ptr<ImageList> images);

    bool sorted() const;
    void setSorted(bool on);
    int32_t sortKey() const;
    void setSortKey(int32_t column);  // 0 the row text, n cell n; below 0 is error 380
    int32_t sortOrder() const;
    void setSortOrder(int32_t order);  // 0 ascending, 1 descending; other values error 380

    int32_t view() const;
    void setView(int32_t view);  // 0..3, default 0 (icons); 3 is the report view
    bool checkboxes() const;
    void setCheckboxes(bool on);

    // Presentation only: 0 automatic / 1 manual label editing (0..1, others error 380; labels are
    // not edited in place here), whole-row highlight, grid lines. Defaults 0, false, false.
    int32_t labelEdit() const;
    void setLabelEdit(int32_t mode);
    bool fullRowSelect() const;
    void setFullRowSelect(bool on);
    bool gridLines() const;
    void setGridLines(bool on);

    // The method with dispatch identifier 20: asks renderers to repaint; counted for tests.
    void refresh();
    int32_t refreshCount() const;

    // The name the control site gives the list view (published as the extender Name).
    const Text& name() const { return name_; }
    void setName(Text name) { name_ = std::move(name); }

    EventSource* events() override { return &events_; }
    const std::vector<EventDecl>& eventDecls() const override;
    EventSource& eventSource() { return events_; }
    // The simulated input (ListViewInput.h); the Qt widget forwards real input through it too.
    ListViewInput& input() { return *input_; }

    // Observers are not owned; an observer removes itself before it is destroyed.
    void addObserver(ListViewObserver* observer);
    void removeObserver(ListViewObserver* observer);

    // Bulk mode (see ListViewObserver.h): while one of these is alive, observers hear nothing;
    // the outermost one brackets its lifetime in beginReset / endReset. Nestable.
    class BulkUpdate {
      public:
        explicit BulkUpdate(ListView& view);
        ~BulkUpdate();
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

      private:
        std::shared_ptr<detail::ListData> data_;
    };

    // Reading for renderers, by 0-based row in list order and 1-based cell. Rows and cells that
    // do not exist read as "" / false / the default colour; nothing here fails.
    int32_t rowCount() const;
    // The number of column headers (as columnHeaders()->count(), without a handle).
    int32_t headerCount() const;
    Text rowText(int32_t row) const;
    Text rowKey(int32_t row) const;
    Text rowSmallIcon(int32_t row) const;
    Text rowToolTip(int32_t row) const;
    RowFlags rowFlags(int32_t row) const;
    OleColor rowForeColor(int32_t row) const;
    int32_t cellCount(int32_t row) const;
    Text cellText(int32_t row, int32_t cell) const;
    Text cellReportIcon(int32_t row, int32_t cell) const;
    bool cellBold(int32_t row, int32_t cell) const;
    OleColor cellForeColor(int32_t row, int32_t cell) const;
    // How many of the reads above have been made, and a watcher told the row of each one: what
    // a renderer reads shows whether it costs in proportion to the rows it shows.
    uint64_t rowReadCount() const { return rowReads_; }
    void watchRowReads(std::function<void(int32_t row)> watcher);
    // The Tag of a row or cell, and whether it stands for a null (ListItem::nullTag); empty /
    // false for rows and cells that do not exist.
    Variant rowTag(int32_t row) const;
    bool rowNullTag(int32_t row) const;
    Variant cellTag(int32_t row, int32_t cell) const;
    bool cellNullTag(int32_t row, int32_t cell) const;
    // A row (cell 0) or cell n as views into the list, valid until the list next changes: its
    // Tag when that is a text, whether the Tag stands for a null, and its picture key (the
    // row's SmallIcon, the cell's ReportIcon). For reading many rows without copies.
    // A Tag that is the plain text of a date the list keeps as the date (what a fill gives a
    // formatted date) reads as tagIsDate with that date in tagDate, and tagIsText false: its
    // text is plainText(tagDate), which cellTag / rowTag make.
    struct CellView {
        bool exists = false;
        bool tagIsText = false;  // false: no Tag, or one of another kind (read cellTag / rowTag)
        bool nullMark = false;
        bool tagIsDate = false;
        TextView tag;
        TextView picture;
        Date tagDate;
    };
    CellView cellView(int32_t row, int32_t cell) const;
    // A whole row for a reader that goes through every row (a copy of the list): its key (with
    // its "~"), tool tip, flags and cell count as views into the list, and in out[i] the view of
    // its cell cells[i] (0: the row itself), all valid until the list next changes. A row outside
    // the list, or a cell the row lacks, reads as !exists. Not counted in rowReadCount: what it
    // reads is no renderer's.
    struct RowView {
        bool exists = false;
        TextView key;
        TextView toolTip;
        RowFlags flags;
        int32_t cellCount = 0;
    };
    RowView readRow(int32_t row, std::span<const int32_t> cells, std::span<CellView> out) const;
    // The same read in the order the store holds the rows in memory, which a reader of every
    // row goes through in sequence whatever order the list shows them in (a sorted list keeps
    // its rows where they were made): places 0..storedPlaceCount()-1 each hold a row or none.
    // readStoredRow reads the row at a place into `row` (and the cells into out) and sets
    // `position` to its 0-based position in the list; an empty place reads as !exists with
    // position -1. It returns row.exists.
    uint32_t storedPlaceCount() const;
    // The place of the row at each list position, valid until the list next changes.
    std::span<const uint32_t> storedPlacesInListOrder() const;
    bool readStoredRow(uint32_t place, std::span<const int32_t> cells, std::span<CellView> out,
                       RowView& row, int32_t& position) const;
    // The cells alone of the row at a place, for a reader of one or two columns: out as
    // readStoredRow gives it, `position` its list position, `cellCount` how many cells it has;
    // an empty place reads as false, with position -1, leaving out as it was.
    bool readStoredCells(uint32_t place, std::span<const int32_t> cells, std::span<CellView> out,
                         int32_t& position, int32_t& cellCount) const;
    // The rows' positions in the order the store holds them in memory: reading many rows in
    // this order touches memory in sequence, whatever order the list shows them in.
    std::vector<int32_t> positionsInStorageOrder() const;
    // Grows with every change of what the rows show or hold, of their number, of the headers
    // and of SmallIcons; the selection, the current row and the order of the rows leave it.
    uint64_t contentVersion() const;
    // Puts the rows in a new order: position i gets the row that stood at position
    // newOrder[i] (0-based). Rows, handles and the selection go with their rows; observers
    // hear one reset. Anything but a permutation of the positions is error 5, changing nothing.
    void reorderRows(const std::vector<uint32_t>& newOrder);
    // How many rows are selected.
    int32_t selectedRowCount() const;
    // The current row (focus), or -1.
    int32_t currentRow() const;
    // A handle for the row at a 0-based position; error 9 outside the rows.
    std::shared_ptr<ListItem> itemAt(int32_t row) const;

    // The whole list as text, for tests and the script host (format in ListViewDump.h).
    Text dump() const;

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListView"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

    // The shared state behind the handles; for this layer's own classes.
    const std::shared_ptr<detail::ListData>& data() const { return data_; }

  private:
    std::shared_ptr<detail::ListData> data_;
    std::shared_ptr<ListItems> items_;
    std::shared_ptr<ColumnHeaders> headers_;
    std::unique_ptr<ListViewInput> input_;
    EventSource events_;
    Text name_;
    mutable uint64_t rowReads_ = 0;
    std::function<void(int32_t)> readWatcher_;
    void noteRead(int32_t row) const;
};

}  // namespace zt

#pragma GCC visibility pop
