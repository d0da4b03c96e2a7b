#pragma once
#pragma GCC visibility push(default)
// Change notification of the list view model, for renderers (the Qt model adapts it to
// QAbstractItemModel). Every structural change is bracketed: the "about to" call comes before the
// model changes and the other one after it, so an observer never sees a half-made state.
// Rows are 0-based positions in list order here (the automation interface counts from 1).
//
//   ListItems.Add            rowsAboutToBeInserted(r, r)  ... rowsInserted(r, r)
//   ListItems.Remove         rowsAboutToBeRemoved(r, r)   ... rowsRemoved(r, r)
//   ListItems.Clear          beginReset ... endReset
//   sorting (Sorted on, or SortKey / SortOrder changed while it is on)
//                            beginReset ... endReset
//   a row's sort text changed while Sorted is on and the row must move
//                            rowAboutToBeMoved(from, to) ... rowMoved(from, to), then
//                            rowChanged(to) (to is the row's position after the move; Qt's
//                            beginMoveRows takes the destination to + 1 when to > from)
//   a row's or one of its cells' contents or flags   rowChanged(r)
//   header added, removed, cleared   headersAboutToBeReset ... headersReset
//   a header's text, width, alignment, icon, key     headerChanged(c), c 0-based
//   selection of any row, current row                selectionChanged
//   Checkboxes, HideSelection, MultiSelect, View, image lists   propertiesChanged
//   EnsureVisible            ensureVisibleRequested(r)
//   the method with dispatch identifier 20             refreshRequested
//
// Bulk mode (ListView::BulkUpdate): while a bulk update is open nothing is notified; opening the
// outermost one calls beginReset and closing it calls endReset, so a fill of many rows costs the
// observer one reset. After endReset an observer re-reads everything, the selection included.
//
// Observers must not change the list view from inside a notification.

#include <cstdint>

namespace zt {

class ListViewObserver {
  public:
    virtual ~ListViewObserver() = default;

    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void rowsAboutToBeInserted(int32_t /*first*/, int32_t /*last*/) {}
    virtual void rowsInserted(int32_t /*first*/, int32_t /*last*/) {}
    virtual void rowsAboutToBeRemoved(int32_t /*first*/, int32_t /*last*/) {}
    virtual void rowsRemoved(int32_t /*first*/, int32_t /*last*/) {}
    virtual void rowAboutToBeMoved(int32_t /*from*/, int32_t /*to*/) {}
    virtual void rowMoved(int32_t /*from*/, int32_t /*to*/) {}
    virtual void rowChanged(int32_t /*row*/) {}
    virtual void headersAboutToBeReset() {}
    virtual void headersReset() {}
    virtual void headerChanged(int32_t /*column*/) {}
    virtual void selectionChanged() {}
    virtual void propertiesChanged() {}
    virtual void ensureVisibleRequested(int32_t /*row*/) {}
    virtual void refreshRequested() {}
};

}  // namespace zt

#pragma GCC visibility pop
