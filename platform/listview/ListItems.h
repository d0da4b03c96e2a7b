#pragma once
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

#include "platform/automation/Object.h"
#include "platform/listview/OleColor.h"

namespace zt {

class ListSubItems;
namespace detail {
class ListData;
struct RowRef {
    uint32_t slot = 0;
    uint32_t generation = 0;
    uint64_t epoch = 0;
};
}  // namespace detail

class ListItem : public Object {
  public:
    ListItem(std::shared_ptr<detail::ListData> data, detail::RowRef ref)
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

    const detail::RowRef& ref() const { return ref_; }
    const std::shared_ptr<detail::ListData>& data() const { return data_; }

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListItem"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    std::shared_ptr<detail::ListData> data_;
    detail::RowRef ref_;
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

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ListItems"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    std::shared_ptr<detail::ListData> data_;
};

}  // namespace zt
