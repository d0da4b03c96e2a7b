#pragma once
#pragma GCC visibility push(default)
// The rows of a list view: ListItems (the collection) and ListItem (a handle on one row).
//
// Row keys: "" means no key; other keys are unique within the list and compared exactly
// (case-sensitive), so "~a" and "~A" are two keys. A duplicate key is error 457 and changes
// nothing, on Add as on a Key change. Lookup by key is O(1).
//
// A ListItem stays valid while its row exists, wherever sorting or other rows' insertion and
// removal move it; once its row is removed or the list cleared, every member fails with error 91
// (valid() tells without failing). Two handles on one row are two objects: compare them with
// sameRow(), not by identity.
//
// Tag: any value. A text Tag equal to the row text is stored without a copy of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/automation/Object.h"
#include "platform/listview/OleColor.h"

namespace zt {

class ListSubItems;
class ListItems;
namespace detail {
class ListData;
}  // namespace detail

// Names one row of a list for the row-building members of ListItems and for RowBuilder: its
// place in the store, which use of that place and which generation of the list (a Clear starts
// a new one). A plain value: copying it is free, and a RowRef of a row that is gone names no row
// (the members that take it fail with error 91).
struct RowRef {
    uint32_t slot = 0;
    uint32_t generation = 0;
    uint64_t epoch = 0;
};

// Builds one row without a ListItem handle, for code that makes many rows at once (a list
// fill). Every member is the ListItems row-building member of the same name (set... on the row,
// setCell... on cell n, 1-based), with its checks, refusals and effects, on the row the builder
// names. The builder checks that its row is there once, and again only after a row was removed
// or the list cleared (by anyone), so the many members a fill calls on a row cost no lookup each.
// A builder holds its ListItems' list by reference: it must not outlive it.
// What ListItems::prefetchKey learnt of a key, for the RowBuilder::setKey of that same key.
struct KeyHint {
    uint32_t hash = 0;
};

// A whole row for ListItems::appendRow: its parts as views, which need stay valid only for the
// call. Made to be filled again and again (clear() keeps the room of its cells), so that a fill
// that appends a million rows allocates nothing for them here.
struct RowDraft {
    // A cell: its text and its text Tag; with `null`, the Tag stands for a null (see
    // ListItem::nullTag) and the text and Tag are the text the null is shown with. With
    // tagIsDate the Tag is plainText(tagDate) instead of `tag`, kept as the date (see
    // RowBuilder::addCell(text, Date): the date must have a plain text).
    struct Cell {
        TextView text;
        TextView tag;
        bool null = false;
        bool tagIsDate = false;
        Date tagDate = {};
    };
    // The row text and its text Tag (with tagNull, marked as a null's; with tagIsDate,
    // plainText(tagDate) as for a cell).
    TextView text;
    TextView tag;
    bool tagNull = false;
    bool tagIsDate = false;
    Date tagDate = {};
    std::vector<Cell> cells;  // cells 1, 2, ... in order
    TextView key;             // "" for none
    // What prefetchKey(key) gave for that same key, when keyHinted.
    KeyHint keyHint;
    bool keyHinted = false;
    TextView toolTip;  // "" for none
    bool bold = false;        // the row and every cell bold
    bool ghosted = false;     // the row ghosted, the row and every cell in the grey text colour
    bool checked = false;
    bool selected = false;

    // Back to a row with no parts (the cells' room is kept).
    void clear() {
        clearAllButCells();
        cells.clear();
    }
    // The same but for the cells, for a maker of rows of one number of cells that writes each
    // cell whole every row.
    void clearAllButCells() {
        text = tag = key = toolTip = {};
        tagNull = tagIsDate = keyHinted = bold = ghosted = checked = selected = false;
    }
};

class RowBuilder {
  public:
    RowBuilder(ListItems& items, RowRef row);

    const RowRef& ref() const { return row_; }

    void setText(TextView text);
    void setTag(Variant tag);
    void setTagText(TextView tag);
    // setTagText(plainText(tag)), the date kept as for addCell(text, Date).
    void setTagDate(Date tag);
    void setNullTag(TextView nullText);
    void setKey(TextView key);
    // The same, with what prefetchKey(key) gave for that same key.
    void setKey(TextView key, KeyHint hint);
    void setSmallIcon(TextView key);
    void setSelected(bool on);
    void setToolTipText(TextView text);
    void setChecked(bool on);
    void setBold(bool on);
    void setGhosted(bool on);
    void setForeColor(OleColor color);
    void reserveCells(int32_t cells);
    int32_t cellCount() const;
    int32_t addCell(TextView text);
    // Appends a cell with that text and that Tag text: what addCell then setCellTagText on the
    // new cell leave, in one call.
    int32_t addCell(TextView text, TextView tag);
    // The same with the Tag plainText(tag), which the list keeps as the date and makes when it
    // is read (the date must have a plain text: plainText must not fail on it).
    int32_t addCell(TextView text, Date tag);
    // Appends a cell showing the text a null is shown with, its Tag marked as a null's: what
    // addCell then setCellNullTag leave.
    int32_t addNullCell(TextView nullText);
    void setCellText(int32_t n, TextView text);
    void setCellTag(int32_t n, Variant tag);
    void setCellTagText(int32_t n, TextView tag);
    void setCellNullTag(int32_t n, TextView nullText);
    void setCellReportIcon(int32_t n, TextView key);
    void setCellBold(int32_t n, bool on);
    void setCellForeColor(int32_t n, OleColor color);

  private:
    // The row's slot; error 91 when the row is gone.
    uint32_t slot() const {
        if (checkedAt_ != *removals_) recheck();
        return row_.slot;
    }
    void recheck() const;
    // The row's slot, once cell n is known to exist (error otherwise).
    uint32_t cellSlot(int32_t n) const;

    detail::ListData* data_;
    const uint64_t* removals_;  // the list's count of removals and clears
    RowRef row_;
    mutable uint64_t checkedAt_;  // *removals_ when the row was last found
};

class ListItem : public Object {
  public:
    ListItem(std::shared_ptr<detail::ListData> data, RowRef ref)
        : data_(std::move(data)), ref_(ref) {}

    bool valid() const;
    bool sameRow(const ListItem& other) const;
    // 1-based position in list order.
    int32_t index() const;

    Text text() const;
    void setText(TextView text);
    Text key() const;
    void setKey(TextView key);
    Variant tag() const;
    void setTag(Variant tag);
    // True when the Tag stands for a null value: its text is only what the null was shown with,
    // so a real value with the same text is told apart from it (ListItems::setRowNullTag). Any
    // Tag write clears it.
    bool nullTag() const;
    // Picture key into the list view's SmallIcons (error 380 when refused, see ListView.h).
    Text smallIcon() const;
    void setSmallIcon(TextView key);
    bool selected() const;
    void setSelected(bool on);
    Text toolTipText() const;
    void setToolTipText(TextView text);
    bool checked() const;
    void setChecked(bool on);
    bool bold() const;
    void setBold(bool on);
    bool ghosted() const;
    void setGhosted(bool on);
    OleColor foreColor() const;
    void setForeColor(OleColor color);  // error 380 for a colour of no valid form
    // Asks renderers to scroll the row into view; always true.
    bool ensureVisible();
    std::shared_ptr<ListSubItems> listSubItems() const;
    // The text of cell n (1-based): "" for a cell that does not exist; setting it creates the
    // missing cells (empty) up to n. n below 1 is error 9.
    Text subItem(int32_t n) const;
    void setSubItem(int32_t n, TextView text);

    const RowRef& ref() const { return ref_; }
    const std::shared_ptr<detail::ListData>& data() const { return data_; }

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListItem"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    std::shared_ptr<detail::ListData> data_;
    RowRef ref_;
};

class ListItems : public Object {
  public:
    explicit ListItems(std::shared_ptr<detail::ListData> data) : data_(std::move(data)) {}

    int32_t count() const;
    // Appends a row with that text (or puts it into its sorted place while Sorted is on).
    std::shared_ptr<ListItem> add(TextView text);
    // The full form: `index` 1..Count+1 places the row there (error 9 outside; ignored while
    // Sorted is on), `key` as for ListItem::setKey, `smallIcon` as for ListItem::setSmallIcon.
    // A refused key or picture changes nothing.
    std::shared_ptr<ListItem> add(std::optional<int32_t> index, TextView key, TextView text,
                                  TextView smallIcon = {});
    // By a number (1-based position; error 9) or a text (key; error 5); other kinds error 13.
    std::shared_ptr<ListItem> item(const Variant& indexOrKey) const;
    std::shared_ptr<ListItem> item(int32_t index) const;
    std::shared_ptr<ListItem> itemByKey(TextView key) const;
    // Null when no row has the key.
    std::shared_ptr<ListItem> find(TextView key) const;
    void remove(const Variant& indexOrKey);
    // Drops every row at once; handles on them fail from now on.
    void clear();
    std::shared_ptr<Enumerator> newEnum() const;

    // ---- building rows without handles ------------------------------------------------------
    // For code that makes many rows at once (a list fill): each member has the checks, refusals
    // and effects (notifications included) of the ListItem or ListSubItem member of the same
    // name, on the row that `row` names; a row that is gone is error 91. Cells are 1-based; a
    // cell index outside 1..cellCount is error 9, as ListSubItems::item has it.

    // Room for `rows` more rows, so that adding them does not move the store again and again.
    void reserve(size_t rows);
    // Room in the key index for `rows` more keyed rows.
    void reserveKeys(size_t rows);
    // A key that a row is about to be given (a fill that has read the record's key): the key
    // index is readied for it so that the setKey soon after need not wait on memory. A hint
    // only: nothing is checked, filed or changed. What it gives goes to RowBuilder::setKey with
    // the same key, which then need not hash it again.
    KeyHint prefetchKey(TextView key) const;
    // A long text that many rows and cells will show (a fill's text for nulls): from now on a
    // row text, cell text, Tag, tool tip or picture key equal to it keeps no copy of its own,
    // the list keeps one for all of them until it is cleared. Nothing a host can see changes:
    // each row and cell still has its own text, and changing one changes no other. Texts of a
    // few units are never shared; "" shares nothing.
    void shareText(TextView text);
    // Appends a row with that text, as add(text) does.
    RowRef addRow(TextView text);
    // Appends a whole row in one call. What it leaves is what these members leave, in this
    // order, on the new row: addRow(text); setRowTagText(tag), or setRowNullTag(tag) with
    // tagNull; for each cell addCell(text) then setCellTagText(tag), or setCellNullTag(tag) with
    // null; with bold, setRowBold and setCellBold on every cell; with ghosted, setRowGhosted,
    // setRowForeColor(kColorGrayText) and setCellForeColor(kColorGrayText) on every cell;
    // setRowKey(key); with selected, setRowSelected(true); setRowToolTipText(toolTip);
    // setRowChecked(checked). Observers hear the row's insertion once, with the row complete
    // (and its selection, when it is selected, after that).
    // Failures: more than 65535 cells is error 5 and changes nothing. A key that another row
    // holds is error 457, raised with the row appended as far as the key: no key, not selected,
    // no tool tip, not checked (where setRowKey would have failed in that sequence).
    RowRef appendRow(const RowDraft& row);
    // The same, with a builder for the new row.
    RowBuilder buildRow(TextView text) { return RowBuilder(*this, addRow(text)); }
    void setRowText(const RowRef& row, TextView text);
    void setRowTag(const RowRef& row, Variant tag);
    // The Tag becomes that text (as setRowTag with a text value, without making one when the
    // Tag is the row text itself).
    void setRowTagText(const RowRef& row, TextView tag);
    // The Tag becomes the text a null value is shown with, marked as standing for a null.
    void setRowNullTag(const RowRef& row, TextView nullText);
    void setRowKey(const RowRef& row, TextView key);
    void setRowSmallIcon(const RowRef& row, TextView key);
    void setRowSelected(const RowRef& row, bool on);
    void setRowToolTipText(const RowRef& row, TextView text);
    void setRowChecked(const RowRef& row, bool on);
    void setRowBold(const RowRef& row, bool on);
    void setRowGhosted(const RowRef& row, bool on);
    void setRowForeColor(const RowRef& row, OleColor color);
    // Room for `cells` cells in the row, so that appending them allocates once.
    void reserveCells(const RowRef& row, int32_t cells);
    int32_t cellCount(const RowRef& row) const;
    // Appends a cell with that text; its index.
    int32_t addCell(const RowRef& row, TextView text);
    void setCellText(const RowRef& row, int32_t n, TextView text);
    void setCellTag(const RowRef& row, int32_t n, Variant tag);
    void setCellTagText(const RowRef& row, int32_t n, TextView tag);
    void setCellNullTag(const RowRef& row, int32_t n, TextView nullText);
    void setCellReportIcon(const RowRef& row, int32_t n, TextView key);
    void setCellBold(const RowRef& row, int32_t n, bool on);
    void setCellForeColor(const RowRef& row, int32_t n, OleColor color);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListItems"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    friend class RowBuilder;
    std::shared_ptr<detail::ListData> data_;
};

}  // namespace zt

#pragma GCC visibility pop
