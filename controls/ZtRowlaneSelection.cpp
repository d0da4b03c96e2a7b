// Selection tracking: the current key, the click state and the two events.
//
// Click state m_clickState: 0 no row clicked since binding, 1 one row click, 2 armed (a double
// click reports the selected row's key), 3 after a double click. A row click is a list view
// ItemClick, MoveToFirst, and the end of every fill that leaves a row selected.

#include "controls/ZtRowlane.h"
#include "platform/automation/Conversions.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewEvents.h"

namespace zt {

namespace {
// The reported key of a row: its key less the first character ("~123" gives "123").
Text reportedKey(const ListItem* row) {
    if (!row) return Text();
    return mid(row->key(), 2);
}
}  // namespace

bool ZtRowlane::IsSelectionUsable(bool checkSelection) {
    if (!m_list || !m_hasKeyField) return false;
    if (!checkSelection) return true;
    if (!m_list->multiSelect()) return m_list->selectedItem() != nullptr;
    if (!m_colSI) return false;
    m_colSI->Refresh(true);
    return m_colSI->Count() == 1;
}

void ZtRowlane::raiseSelectItem() {
    // The argument refers to the current key itself: a handler that assigns to it changes it.
    // Only an assignment is written back, so that a handler that moved the current row (setting
    // SelectedItem, which reports again) leaves the key that it made current.
    const Variant passed(m_selectedKey);
    Args args{passed};
    events_.raise(Dispid::SelectItem, u"SelectItem", args);
    const Variant& back = args[0];
    if (back == passed) return;
    m_selectedKey = (back.isNull() || back.isEmpty() || back.isObject()) ? Text() : plainText(back);
}

void ZtRowlane::raiseDblClickOnItem(TextView key) {
    Args args{Variant(Text(key))};  // a copy: the handler cannot reach the control's state
    events_.raise(Dispid::DblClickOnItem, u"DblClickOnItem", args);
}

void ZtRowlane::ReportCurrentKey(TextView newKeyView) {
    const Text newKey(newKeyView);
    if (newKey == m_selectedKey) return;
    if (IsSelectionUsable(true)) {
        m_selectedKey = newKey;
    } else {
        if (m_selectedKey.empty()) return;
        m_selectedKey.clear();
    }
    raiseSelectItem();
}

void ZtRowlane::onItemClick(const std::shared_ptr<ListItem>& item) {
    if (m_fieldMap->empty() || !m_list) return;
    m_list->setHideSelection(false);
    if (!item) {
        ReportCurrentKey(u"");
        return;
    }
    const Text key = IsSelectionUsable(false) ? reportedKey(item.get()) : Text();
    m_clickState = m_clickState == 0 ? 1 : 2;
    ReportCurrentKey(key);
}

void ZtRowlane::onClick() {
    if (!m_list || !m_colSI || !m_list->multiSelect()) return;
    if (m_colSI->Count() == 1) ReportCurrentKey(mid(m_colSI->Item(Variant(int32_t(1))), 2));
}

void ZtRowlane::onSelectedChanged() {
    if (m_colSI && m_colSI->Count() > 1) ReportCurrentKey(u"");
}

void ZtRowlane::onDblClick() {
    Text key;
    if (m_list && m_list->listItems()->count() > 0 && !m_fieldMap->empty()) {
        m_list->setHideSelection(false);
        // No selected row, or one without a key, reports "".
        if (m_hasKeyField && m_clickState == 2) key = reportedKey(m_list->selectedItem().get());
    }
    raiseDblClickOnItem(key);
    m_clickState = 3;
}

void ZtRowlane::onKeyDown(int32_t keyCode, int32_t /*shift*/) {
    if (keyCode != vk::kEnter || m_fieldMap->empty() || !m_list ||
        m_list->listItems()->count() <= 0)
        return;
    const Text key = IsSelectionUsable(false) ? reportedKey(m_list->selectedItem().get()) : Text();
    raiseDblClickOnItem(key);
}

void ZtRowlane::onMouseDown() {
    if (!m_list) return;
    Args none;
    (void)m_list->invoke(lvdispid::kRefresh, InvokeKind::Method, none);
}

Text ZtRowlane::selectedItem() {
    if (IsSelectionUsable(false)) {
        m_selectedItem = reportedKey(m_list->selectedItem().get());
    } else {
        m_selectedItem.clear();
    }
    return m_selectedItem;
}

void ZtRowlane::setSelectedItem(TextView keyView) {
    if (!m_list || !m_hasKeyField) return;
    const Text key(keyView);
    m_selectedItem = key;
    // Any error on the way (typically: no row has that key) ends the assignment silently.
    try {
        if (m_colSI) m_colSI->UnselectAll();
        if (!key.empty()) {
            m_list->setHideSelection(false);
            m_list->setSelectedItem(m_list->listItems()->itemByKey(u"~" + key));
        } else {
            m_list->setHideSelection(true);
        }
        ReportCurrentKey(m_selectedItem);
        notify(u"SelectedItem");
    } catch (const AutomationError&) {
    }
}

void ZtRowlane::MoveToFirst() {
    if (!m_list || m_list->listItems()->count() <= 0) return;
    if (m_list->multiSelect() && m_colSI) m_colSI->UnselectAll();
    onItemClick(m_list->listItems()->item(1));
}

}  // namespace zt
