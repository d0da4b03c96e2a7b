/*
 * Keeps a keyed copy of a list view's selected rows. Apart from the select-all key, events from
 * the list only mark the copy out of date, and the walk over the rows waits until a reader gets to
 * Refresh. Add, Remove and SetAllSelected work the other way, changing the copy and the marks on
 * the rows together. A list view must be set through setLvContra before the copy can be filled.
 */
#include "controls/colSelectedItems.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewEvents.h"

namespace zt {

colSelectedItems::colSelectedItems() : m_store(Collection::create()) {}

colSelectedItems::~colSelectedItems() {
    // The handler captures a bare this, so the connection has to end before the object does.
    listEvents_.disconnect();
    lvContra_.reset();
}

void colSelectedItems::setLvContra(std::shared_ptr<ListView> list) {
    // Setting the same list again keeps the existing connection.
    if (list == lvContra_) return;
    listEvents_.disconnect();
    lvContra_ = std::move(list);
    if (!lvContra_) return;
    listEvents_ = lvContra_->eventSource().connect([this](const Event& e) {
        switch (e.dispid) {
            case lvevent::kClick:
                onListClick();
                break;
            case lvevent::kItemClick:
                onListItemClick();
                break;
            case lvevent::kKeyDown:
                // A missing argument counts as 0, which cannot match the select-all test, so such
                // a key press just marks the store stale.
                onListKeyDown(e.args.size() > 0 ? toInt32(e.args[0]) : 0,
                              e.args.size() > 1 ? toInt32(e.args[1]) : 0);
                break;
            default:
                break;
        }
    });
}

void colSelectedItems::Refresh(bool force) {
    // Both checks come before the stale test, so they raise even when the store is current. Add
    // and Remove rely on this when they use lvContra_ without a test of their own.
    if (!lvContra_) raise(err::kNoListView);
    if (!lvContra_->multiSelect()) raise(err::kNotMultiSelect);
    if (!force && !m_stale) return;
    // Filled apart and swapped in at the end: if a row raises midway, the old store and the stale
    // mark both stay.
    auto store = Collection::create();
    const int32_t n = lvContra_->rowCount();
    for (int32_t i = 0; i < n; ++i) {
        if (!lvContra_->rowFlags(i).selected) continue;
        Text key = lvContra_->rowKey(i);
        if (key.empty()) continue;
        // A row keyed "~42" is stored as the value "~42" under the key "42". Rows without a key
        // are selected but never listed.
        store->add(Variant(key), mid(key, 2));
    }
    m_store = std::move(store);
    m_stale = false;
}

void colSelectedItems::SetAllSelected(bool select) {
    if (!lvContra_) return;
    try {
        // For a deselection this empty store is already the final content; for a selection the
        // walk below fills it, so no Refresh is needed afterwards.
        m_store = Collection::create();
        if (!select && lvContra_->selectedRowCount() <= 1) {
            // Deselecting one selected row (or none) needs no walk over the rows.
            if (auto only = lvContra_->selectedItem()) only->setSelected(false);
            m_stale = false;
            return;
        }
        const int32_t n = lvContra_->rowCount();
        for (int32_t i = 0; i < n; ++i) {
            // Only rows whose mark changes are touched (a fill ends by deselecting every row).
            if (lvContra_->rowFlags(i).selected != select)
                lvContra_->itemAt(i)->setSelected(select);
            if (!select) continue;
            Text key = lvContra_->rowKey(i);
            if (!key.empty()) m_store->add(Variant(key), mid(key, 2));
        }
        m_stale = false;
    } catch (const AutomationError&) {
    }
}

Variant colSelectedItems::Add(TextView strIndexKey) {
    try {
        Refresh(false);
        // Callers pass the short key: "42" selects the row "~42".
        const Text full = u"~" + Text(strIndexKey);
        m_store->add(Variant(full), Text(strIndexKey));
        lvContra_->listItems()->itemByKey(full)->setSelected(true);
    } catch (const AutomationError&) {
    }
    return Variant();
}

Text colSelectedItems::Item(const Variant& vntIndexKey) {
    try {
        Refresh(false);
        return plainText(m_store->item(vntIndexKey));
    } catch (const AutomationError&) {
        return Text();
    }
}

int32_t colSelectedItems::Count() {
    try {
        // Forces a walk over all the rows on each read, so a loop should read the count once.
        MarkStale();
        Refresh(false);
        return m_store->count();
    } catch (const AutomationError&) {
        return 0;
    }
}

void colSelectedItems::Remove(TextView strIndexKey) {
    try {
        Refresh(false);
        const Variant key{Text(strIndexKey)};
        // The full key is read before the entry goes, since it is needed to find the row.
        const Text full = plainText(m_store->item(key));
        m_store->remove(key);
        lvContra_->listItems()->itemByKey(full)->setSelected(false);
    } catch (const AutomationError&) {
    }
}

std::shared_ptr<Enumerator> colSelectedItems::NewEnum() {
    try {
        Refresh(false);
        return m_store->newEnum();
    } catch (const AutomationError&) {
        return nullptr;
    }
}

void colSelectedItems::onListClick() {
    // Marked before the event is raised, so a handler that reads the collection gets the new
    // selection.
    MarkStale();
    events_.raise(Dispid::SelectedChanged, u"SelectedChanged");
}

void colSelectedItems::onListItemClick() { MarkStale(); }

void colSelectedItems::onListKeyDown(int32_t keyCode, int32_t shift) {
    // The shift value must be exactly 2; key 65 with any other value is an ordinary key press.
    // SelectAll refills the store itself, hence no stale mark here.
    if (keyCode == 65 && shift == 2) {
        SelectAll();
    } else {
        MarkStale();
    }
    events_.raise(Dispid::SelectedChanged, u"SelectedChanged");
}

const std::vector<EventDecl>& colSelectedItems::eventTable() {
    static const std::vector<EventDecl> events{
        {u"SelectedChanged", Dispid::SelectedChanged, {}},
        {u"ItemClick", Dispid::ItemClick, {u"Item"}},
    };
    return events;
}

const DispatchTable& colSelectedItems::dispatchTable() const {
    using T = colSelectedItems;
    static const CollectionMembers c = collectionMembers<T>(
        &T::Item, &T::Count, &T::NewEnum,
        {.countId = Dispid::Count, .countKinds = InvokeKind::Get, .enumName = u"NewEnum"});
    static const DispatchTable table(
        u"_colSelectedItems", {{u"Add", Dispid::Add, InvokeKind::Method, false,
                                [](Object& o, Args& a) -> Variant {
                                    requireArgs(a, 1, 1, u"Add");
                                    return static_cast<colSelectedItems&>(o).Add(plainText(a[0]));
                                }},
                               c.item,
                               c.count,
                               method<T>(u"Remove", Dispid::Remove,
                                         [](T& o, const Variant& v) { o.Remove(plainText(v)); }),
                               c.newEnum});
    return table;
}

}  // namespace zt
