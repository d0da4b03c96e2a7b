#pragma once
#pragma GCC visibility push(default)
// The selected rows of the control's list view as a keyed collection: one entry per selected row,
// in list order, whose value is the full row key ("~" and the key value) and whose key is the
// reported key (the row key less its first character).
//
// The store is a cache of the list view's selection: made stale by every click, row click and key
// press in the list other than Control+A, and by every Count read; rebuilt by the next Refresh.
// Count therefore always reflects the list; Item, NewEnum, Add and Remove use the store as last
// built. The published members trap every error: Item gives "", Count 0, NewEnum nothing, Add and
// Remove stop where the error arose. The control's own operations (Refresh and the rest) let
// their errors through: 84848 without a list view, 84849 for a list view not in multi-select mode.

#include <memory>
#include "controls/LibraryObjects.h"

#include "platform/automation/Collection.h"
#include "platform/automation/EventSource.h"

namespace zt {

class ListView;

class colSelectedItems : public Object, public LibraryObject {
  public:
    struct Dispid {
        static constexpr int32_t Add = 0x60030002;
        static constexpr int32_t Item = 0;
        static constexpr int32_t Count = 0x68030001;
        static constexpr int32_t Remove = 0x60030004;
        static constexpr int32_t NewEnum = -4;
        // Events.
        static constexpr int32_t SelectedChanged = 1;
        static constexpr int32_t ItemClick = 2;
    };

    colSelectedItems();
    ~colSelectedItems() override;

    // Published members (never raise).
    Variant Add(TextView strIndexKey);
    Text Item(const Variant& vntIndexKey);
    int32_t Count();
    void Remove(TextView strIndexKey);
    std::shared_ptr<Enumerator> NewEnum();

    // The control's own operations.
    void Refresh(bool force);
    void setLvContra(std::shared_ptr<ListView> list);
    const std::shared_ptr<ListView>& lvContra() const { return lvContra_; }
    void SetAllSelected(bool select);
    void UnselectAll() { SetAllSelected(false); }
    void SelectAll() { SetAllSelected(true); }
    void MarkStale() { m_stale = true; }

    static const std::vector<EventDecl>& eventTable();

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"colSelectedItems"; }
    Text progId() const override { return u"ZtADOControls.colSelectedItems"; }
    EventSource* events() override { return &events_; }
    const std::vector<EventDecl>& eventDecls() const override { return eventTable(); }

  private:
    void onListClick();
    void onListItemClick();
    void onListKeyDown(int32_t keyCode, int32_t shift);

    std::shared_ptr<Collection> m_store;
    bool m_stale = true;
    std::shared_ptr<ListView> lvContra_;
    EventConnection listEvents_;
    EventSource events_;
};

}  // namespace zt

#pragma GCC visibility pop
