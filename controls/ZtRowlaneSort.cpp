// Sorting and order arrows. Text-class columns are ordered by the list view's own sort in place;
// integer and date columns by value, through a snapshot, its Sort and a refill. The sorted column
// shows an arrow: a picture of ImageList1 ("ASK" / "DESK") as the header's Icon, or a text arrow
// "[/\] " / "[\/] " in front of the caption. The last order is applied again on every fill.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>
#include "controls/ZtRowlane.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewErrors.h"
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
    } else if (m_sortInPlace && SortRowsInPlace(*item, field, bAscending)) {
        m_sortAscending = bAscending;
        orderKey = bAscending ? kAsk : kDesk;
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

namespace {
// Keys whose unsigned order is the order of the values, ascending or descending: the sign
// flipped for an int; for a double its bits, negatives inverted (a negative zero counts as
// zero, as the comparison of values has it).
uint32_t orderedKey(int32_t v, bool ascending) {
    const uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
    return ascending ? u : ~u;
}
uint64_t orderedKey(double v, bool ascending) {
    const uint64_t bits = std::bit_cast<uint64_t>(v + 0.0);
    const uint64_t u = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
    return ascending ? u : ~u;
}

// The list positions in the order of their keys: the positions marked null (in list order)
// first ascending, last descending; positions with equal keys in list order. keys[p] is the
// key of list position p (orderedKey, so descending needs no other comparison). A stable least
// significant byte first radix sort of the positions themselves (a byte that is the same in
// every key takes no pass), whose last pass writes into the result: besides the keys it needs
// one buffer of positions.
template <class Key>
std::vector<uint32_t> OrderedPositions(const std::vector<Key>& keys, const std::vector<char>& isNull,
                                       bool ascending) {
    constexpr unsigned kBytes = sizeof(Key);
    const size_t n = keys.size();
    std::array<std::array<uint32_t, 256>, kBytes> counts{};
    size_t valued = 0;
    size_t firstValued = n;
    for (size_t p = 0; p < n; ++p) {
        if (isNull[p]) continue;
        if (firstValued == n) firstValued = p;
        ++valued;
        for (unsigned b = 0; b < kBytes; ++b) ++counts[b][(keys[p] >> (8 * b)) & 0xFF];
    }
    std::vector<unsigned> passes;
    for (unsigned b = 0; b < kBytes && valued > 0; ++b)
        if (counts[b][(keys[firstValued] >> (8 * b)) & 0xFF] != valued) passes.push_back(b);

    std::vector<uint32_t> positions(n);
    const size_t nulls = n - valued;
    uint32_t* sorted = positions.data() + (ascending ? nulls : 0);
    uint32_t* rest = positions.data() + (ascending ? 0 : valued);
    for (size_t p = 0; p < n; ++p)
        if (isNull[p]) *rest++ = static_cast<uint32_t>(p);
    if (passes.empty()) {
        for (size_t p = 0; p < n; ++p)
            if (!isNull[p]) *sorted++ = static_cast<uint32_t>(p);
        return positions;
    }
    std::vector<uint32_t> buffer(valued);
    const uint32_t* from = nullptr;
    for (size_t i = 0; i < passes.size(); ++i) {
        const unsigned shift = 8 * passes[i];
        // The passes alternate between the buffer and the result, the last one into the result.
        uint32_t* to = (passes.size() - 1 - i) % 2 == 0 ? sorted : buffer.data();
        auto& c = counts[passes[i]];
        uint32_t sum = 0;
        for (auto& slot : c) {
            const uint32_t k = slot;
            slot = sum;
            sum += k;
        }
        if (i == 0) {
            for (size_t p = 0; p < n; ++p)
                if (!isNull[p]) to[c[(keys[p] >> shift) & 0xFF]++] = static_cast<uint32_t>(p);
        } else {
            for (size_t j = 0; j < valued; ++j) {
                const uint32_t p = from[j];
                to[c[(keys[p] >> shift) & 0xFF]++] = p;
            }
        }
        from = to;
    }
    return positions;
}
}  // namespace

// Sorting by value in place. The snapshot path turns every row into a record (each value from
// the row's Tag or picture key, converted to its field's type), sorts the records stably by the
// column (nulls first ascending, last descending) and fills the list again from them. Where the
// rows are exactly what the last fill made of its source (nothing changed them, the control's
// properties and field map are as they were) and the snapshot would rewrite no role property,
// that refill makes the same rows again in the sorted order; the rows are then moved instead,
// and the fill's ending (the selection found again by key, SelectItem) runs as it would. Every
// value the snapshot would convert is converted here too, so a value that would make the
// snapshot fail sends the sort down that path and its error. Once a sort has found every shown
// cell convertible, later sorts of the same rows (the stamp unchanged) read only the sorted
// column and the pictures.
bool ZtRowlane::SortRowsInPlace(const FieldNameMapItem& item, TextView field, bool ascending) {
    if (!ListAsFilled() || !item.InListHeaders || field.find(u']') != TextView::npos) return false;
    if (m_hasCheckField) return false;
    // An iconic column without an image list may hold another entry's Tag.
    if (item.IsIconic && !m_list->smallIcons()) return false;
    for (const Text* role : {&m_keyFieldName, &m_toolTipFieldName, &m_checkFieldName})
        if (readsAsNumber(Variant(*role))) return false;
    const auto& entries = m_fieldMap->items();
    const bool hasImages = m_list->smallIcons() != nullptr;
    // Condition-only fields get made-up values in a snapshot; their conversion is not
    // checked here.
    // A role that reads a shown column takes its value from it in the snapshot's own way.
    for (const auto& e : entries) {
        if (!e->InListHeaders && (e->IsFilter || e->IsBold)) return false;
        if (e->InListHeaders &&
            ((m_hasKeyField && equalsNoCase(m_keyFieldName, e->RSName)) ||
             (m_hasToolTipField && equalsNoCase(m_toolTipFieldName, e->RSName))))
            return false;
    }

    auto isRoleField = [&](const Text& name) {
        return (m_hasKeyField && equalsNoCase(m_keyFieldName, name)) ||
               (m_hasToolTipField && equalsNoCase(m_toolTipFieldName, name));
    };
    // The value the snapshot gives entry e of the row at position r, whose cell is `cell`, as
    // its field stores it: a null, or for an integer or date field its key; a value the field
    // cannot take raises as the snapshot would.
    struct Value {
        bool null = true;
        double key = 0;
    };
    // (Split in three so that the common cells, a Tag that is the text or a date, make no
    // Variant.)
    auto valueOfText = [](const FieldNameMapItem& e, TextView text) -> Value {
        if (e.DataType == FieldNameMapItem::kInteger) {
            if (auto v = canonicalWhole(text)) return {false, static_cast<double>(*v)};
            return {false, static_cast<double>(toInt32(Variant(Text(text))))};
        }
        if (e.DataType == FieldNameMapItem::kDate) {
            if (auto d = canonicalDate(text)) return {false, d->serial};
            return {false, toDate(Variant(Text(text))).serial};
        }
        return {false, 0};  // a text field takes any value
    };
    auto valueOfOther = [&](const FieldNameMapItem& e, int32_t r) -> Value {
        const Variant other = e.LVIndex == 0 ? m_list->rowTag(r) : m_list->cellTag(r, e.LVIndex);
        if (other.isNull() || other.isEmpty()) return {};
        if (e.DataType == FieldNameMapItem::kInteger)
            return {false, static_cast<double>(toInt32(other))};
        if (e.DataType == FieldNameMapItem::kDate) return {false, toDate(other).serial};
        return {false, 0};
    };
    auto valueOf = [&](const FieldNameMapItem& e, int32_t r,
                       const ListView::CellView& cell) -> Value {
        if (!cell.exists) raise(err::kOutOfRange, u"The row has no such cell");
        if (e.IsIconic && !cell.picture.empty()) {
            // The refill sets the picture again, which the image list must still hold.
            if (!hasImages || !m_list->smallIcons()->containsKey(cell.picture))
                raise(lverr::kBadPropertyValue, u"The picture is gone");
            return valueOfText(e, cell.picture.substr(1));
        }
        if (e.IsIconic && hasImages) return {};
        if (cell.nullMark && (e.DataType != FieldNameMapItem::kText || isRoleField(e.RSName)))
            return {};
        if (cell.tagIsText) return valueOfText(e, cell.tag);
        if (cell.tagIsDate) {
            // The plain text of a date the list keeps as the date; a whole day's reads back as
            // that day (day 0's is a bare time, "00:00:00").
            const double day = cell.tagDate.serial;
            if (e.DataType == FieldNameMapItem::kDate && day == std::trunc(day) && day != 0)
                return {false, day};
            char16_t dateText[19];
            return valueOfText(e, plainTextInto(cell.tagDate, dateText));
        }
        return valueOfOther(e, r);
    };

    // What each row is read for: the sorted cell first, then the other shown cells whose value
    // the snapshot converts (a text cell that shows no picture takes any value, so of it only
    // that the row has it counts: cellsNeeded). The cells already found convertible under this
    // stamp are not read again, but for their pictures.
    const bool known = m_fillStamp.shownCellsConvert;
    std::vector<int32_t> cells{item.LVIndex};
    std::vector<const FieldNameMapItem*> checked;
    int32_t cellsNeeded = 0;
    for (const auto& e : entries) {
        if (!e->InListHeaders || e.get() == &item) continue;
        if (e->IsIconic || (!known && e->DataType != FieldNameMapItem::kText)) {
            cells.push_back(e->LVIndex);
            checked.push_back(e.get());
        } else if (!known) {
            if (e->LVIndex < 0) return false;  // no row has that cell
            cellsNeeded = std::max(cellsNeeded, e->LVIndex);
        }
    }
    std::vector<ListView::CellView> views(cells.size());

    // Read in the order the rows lie in memory, which after a sort is not the list's; each
    // row's key goes to its list position. The sort itself is the snapshot's stable one: nulls
    // first ascending, last descending, ties in list order either way.
    const auto readAndSort = [&](auto zero) -> std::optional<std::vector<uint32_t>> {
        using Number = decltype(zero);
        constexpr bool kDates = std::is_same_v<Number, double>;
        const size_t n = static_cast<size_t>(m_list->rowCount());
        // An int's key as it is read; a date's value first (its bits), made a key below.
        std::vector<std::conditional_t<kDates, uint64_t, uint32_t>> keys(n);
        std::vector<char> isNull(n);
        bool wholeDays = true;  // every date a whole day in the range of an int
        int32_t r = -1, cellCount = 0;
        for (uint32_t place = 0, places = m_list->storedPlaceCount(); place < places; ++place) {
            if (!m_list->readStoredCells(place, cells, views, r, cellCount)) continue;
            if (cellCount < cellsNeeded) return std::nullopt;
            for (size_t i = 0; i < checked.size(); ++i) (void)valueOf(*checked[i], r, views[i + 1]);
            const auto v = valueOf(item, r, views[0]);
            if (v.key != v.key) return std::nullopt;
            const size_t p = static_cast<size_t>(r);
            if (v.null) {
                isNull[p] = 1;
            } else if constexpr (kDates) {
                keys[p] = std::bit_cast<uint64_t>(v.key);
                wholeDays = wholeDays && v.key >= -2147483648.0 && v.key <= 2147483647.0 &&
                            v.key == std::trunc(v.key);
            } else {
                keys[p] = orderedKey(static_cast<int32_t>(v.key), ascending);
            }
        }
        if constexpr (kDates) {
            if (!wholeDays) {
                for (auto& k : keys) k = orderedKey(std::bit_cast<double>(k), ascending);
                return OrderedPositions(keys, isNull, ascending);
            }
            // Whole days order as the ints they are, on keys half as wide.
            std::vector<uint32_t> days(n);
            for (size_t p = 0; p < n; ++p)
                days[p] = orderedKey(static_cast<int32_t>(std::bit_cast<double>(keys[p])), ascending);
            std::vector<uint64_t>().swap(keys);
            return OrderedPositions(days, isNull, ascending);
        } else {
            return OrderedPositions(keys, isNull, ascending);
        }
    };
    std::optional<std::vector<uint32_t>> positions;
    try {
        positions = item.DataType == FieldNameMapItem::kInteger ? readAndSort(int32_t{0})
                                                                : readAndSort(double{0});
    } catch (const AutomationError&) {
        return false;
    }
    if (!positions) return false;

    // What the refill does to the list, on the rows as they are: unsorted, no order arrows, no
    // row selected or current but the one of the remembered key.
    m_list->setSorted(false);
    ClearOrderArrows();
    {
        ListView::BulkUpdate bulk(*m_list);
        m_list->reorderRows(*positions);
        m_list->setSelectedItem(nullptr);
        if (m_hasKeyField && !m_selectedKey.empty())
            if (auto row = m_list->listItems()->find(m_selectedKey)) row->setSelected(true);
    }
    StampFill();
    m_fillStamp.shownCellsConvert = true;
    FinishFill();
    return true;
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
