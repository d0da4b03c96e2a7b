// Sorting and order arrows. Text-class columns are ordered by the list view's own sort in place;
// integer and date columns by value, through a snapshot, its Sort and a refill. The sorted column
// shows an arrow: a picture of ImageList1 ("ASK" / "DESK") as the header's Icon, or a text arrow
// "[/\] " / "[\/] " in front of the caption. The last order is applied again on every fill.

#include "controls/ZtRowlane.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt {

namespace {
const Text kAsk = u"ASK";
const Text kDesk = u"DESK";
const Text kUpArrow = u"[/\\] ";
const Text kDownArrow = u"[\\/] ";

bool hasTextArrow(const Text& caption) {
    if (caption.size() < 3) return false;
    TextView marks = TextView(caption).substr(1, 2);
    return marks == u"/\\" || marks == u"\\/";
}
}  // namespace

Text ZtRowlane::SortFieldOfColumnKey(TextView key) {
    size_t plus = key.find(u'+');
    return Text(plus == TextView::npos ? key : key.substr(0, plus));
}

void ZtRowlane::ClearOrderArrows() {
    if (!m_list) return;
    auto headers = m_list->columnHeaders();
    if (m_useGraphicOrderArrow) {
        // Detaching the image list takes the picture off every header; attaching it again makes
        // the order pictures available.
        m_list->setColumnHeaderIcons(nullptr);
        m_list->setColumnHeaderIcons(ImageList1);
        return;
    }
    const int32_t n = headers->count();
    for (int32_t i = 1; i <= n; ++i) {
        auto header = headers->item(i);
        const Text caption = header->text();
        if (!hasTextArrow(caption)) continue;
        const Text icon = header->icon();
        const int32_t alignment = header->alignment();
        // A caption shorter than the five-character arrow loses what it has of it.
        header->setText(caption.size() > 5 ? caption.substr(5) : Text());
        header->setIcon(icon);
        header->setAlignment(alignment);
    }
}

void ZtRowlane::ShowOrderArrow(TextView orderKey, ColumnHeader& header) {
    if (m_useGraphicOrderArrow) {
        header.setIcon(orderKey);
        return;
    }
    const Text icon = header.icon();
    const int32_t alignment = header.alignment();
    const Text upper = toUpper(orderKey);
    if (upper == kAsk)
        header.setText(kUpArrow + header.text());
    else if (upper == kDesk)
        header.setText(kDownArrow + header.text());
    header.setIcon(icon);
    header.setAlignment(alignment);
}

void ZtRowlane::onColumnClick(const std::shared_ptr<ColumnHeader>& header) {
    if (!header || !m_fieldMap->item(SortFieldOfColumnKey(header->key()))) return;
    ClearOrderArrows();
    const bool ascending = header->key() == m_sortColumnKey ? !m_sortAscending : true;
    SortOnColumn(header->index(), ascending);
}

void ZtRowlane::SortOnColumn(int32_t nColumnID, bool bAscending) {
    if (m_fieldMap->empty() || !m_list || m_list->listItems()->count() <= 0) return;
    ClearOrderArrows();
    if (m_hasKeyField) {
        // The refill selects this row again; no selected row keeps no row.
        auto selected = m_list->selectedItem();
        m_selectedKey = selected ? selected->key() : Text();
    } else {
        m_selectedKey.clear();
    }
    auto headers = m_list->columnHeaders();
    auto header = headers->item(nColumnID);
    const Text field = SortFieldOfColumnKey(header->key());
    auto item = m_fieldMap->item(field);
    Text orderKey;
    if (!item) {
        m_list->setSorted(false);
    } else if (item->DataType == FieldNameMapItem::kText) {
        // The column's own cell: headers keyed "" take no ordinal, so the header position is
        // not the cell; the remembered order uses the same ordinal.
        m_list->setSortKey(static_cast<int16_t>(item->LVIndex));
        m_list->setSortOrder(bAscending ? 0 : 1);
        orderKey = bAscending ? kAsk : kDesk;
        m_sortAscending = bAscending;
        m_list->setSorted(true);
    } else {
        RecordsetRef snapshot = BuildSnapshot();
        snapshot->setSort(u"[" + field + u"]" + (bAscending ? u"" : u" DESC"));
        m_sortAscending = bAscending;
        orderKey = bAscending ? kAsk : kDesk;
        m_list->setSorted(false);
        m_resorting = true;
        try {
            FillList(snapshot);
        } catch (...) {
            m_resorting = false;
            throw;
        }
        m_resorting = false;
    }
    ShowOrderArrow(orderKey, *headers->item(nColumnID));
    m_sortColumnKey = headers->item(nColumnID)->key();
}

void ZtRowlane::ApplyRememberedOrder(RecordsetRef& recordSource) {
    const bool forwardOnly = recordSource->cursorType() == 0;
    if (m_sortColumnKey.empty() || m_resorting) {
        if (!forwardOnly) recordSource->moveFirst();
        return;
    }
    const Text field = SortFieldOfColumnKey(m_sortColumnKey);
    auto item = m_fieldMap->item(field);
    auto header = m_list->columnHeaders()->find(m_sortColumnKey);
    const Text& orderKey = m_sortAscending ? kAsk : kDesk;
    const Text expression = u"[" + field + u"]" + (m_sortAscending ? u" ASC" : u" DESC");
    auto applyTextOrder = [&] {
        m_list->setSortKey(static_cast<int16_t>(item->LVIndex));
        m_list->setSortOrder(m_sortAscending ? 0 : 1);
        ShowOrderArrow(orderKey, *header);
        m_list->setSorted(true);
    };
    auto forget = [&] {
        m_sortColumnKey.clear();
        ClearOrderArrows();
    };

    if (!forwardOnly) {
        // A remembered column that the new binding no longer has is forgotten: rows come in
        // source order, without an arrow.
        if (!item || !header) {
            forget();
        } else if (item->DataType == FieldNameMapItem::kText) {
            applyTextOrder();
        } else {
            recordSource->setSort(expression);
            ShowOrderArrow(orderKey, *header);
        }
        recordSource->moveFirst();
        return;
    }

    // Forward-only: any failure forgets the order and the fill goes on in source order.
    try {
        if (!item || !header) raise(err::kInvalidCall, u"The remembered sort column is gone");
        if (item->DataType == FieldNameMapItem::kText) {
            applyTextOrder();
        } else {
            RecordsetRef copy = CopyRecordSource(recordSource);
            if (!copy) raise(err::kInvalidCall, u"The record source cannot be copied");
            // The records now live in the copy; the fill reads from it whatever happens next.
            recordSource = copy;
            copy->setSort(expression);
            ShowOrderArrow(orderKey, *header);
            copy->moveFirst();
        }
    } catch (const AutomationError&) {
        forget();
        if (recordSource->cursorType() != 0 && !(recordSource->bof() && recordSource->eof()))
            recordSource->moveFirst();
    }
}

}  // namespace zt
