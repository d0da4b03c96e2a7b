#pragma once
#pragma GCC visibility push(default)
// The cells of one row: ListSubItems (the collection, by 1-based index; cells have no keys) and
// ListSubItem (a handle on one cell). Cells are only ever appended; a row's cells live and die with
// the row, so a ListSubItem fails with error 91 once its row is removed or the list cleared.
//
// Tag: any value. A text Tag equal to the cell text is stored without a copy of its own.

#include <cstdint>
#include <memory>

#include "platform/automation/Object.h"
#include "platform/listview/ListItems.h"

namespace zt {

class ListSubItem : public Object {
  public:
    ListSubItem(std::shared_ptr<detail::ListData> data, RowRef row, int32_t index)
        : data_(std::move(data)), row_(row), index_(index) {}

    bool valid() const;
    int32_t index() const { return index_; }  // 1-based, fixed
    Text text() const;
    void setText(TextView text);
    Variant tag() const;
    void setTag(Variant tag);
    // True when the Tag stands for a null value (ListItems::setCellNullTag); any Tag write
    // clears it.
    bool nullTag() const;
    // Picture key into the list view's SmallIcons (error 380 when refused, see ListView.h).
    Text reportIcon() const;
    void setReportIcon(TextView key);
    bool bold() const;
    void setBold(bool on);
    OleColor foreColor() const;
    void setForeColor(OleColor color);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListSubItem"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    std::shared_ptr<detail::ListData> data_;
    RowRef row_;
    int32_t index_;
};

class ListSubItems : public Object {
  public:
    ListSubItems(std::shared_ptr<detail::ListData> data, RowRef row)
        : data_(std::move(data)), row_(row) {}

    int32_t count() const;
    // Appends a cell with that text.
    std::shared_ptr<ListSubItem> add(TextView text);
    // By a number (1-based; error 9); a text is error 5 (cells have no keys); others error 13.
    std::shared_ptr<ListSubItem> item(const Variant& index) const;
    std::shared_ptr<ListSubItem> item(int32_t index) const;
    std::shared_ptr<Enumerator> newEnum() const;

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListSubItems"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    std::shared_ptr<detail::ListData> data_;
    RowRef row_;
};

}  // namespace zt

#pragma GCC visibility pop
