// The snapshot: the list's current rows as a new in-memory record source, one record per row in
// list order, every value taken from what the fill stored in the list (Tags, picture keys, row
// keys, tool tips, check marks, bold and grey state).

#include "controls/ZtRowlane.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt {

RecordsetRef ZtRowlane::BuildSnapshot() {
    if (!m_list || m_fieldMap->empty()) return nullptr;
    auto rs = Recordset::create();
    auto fields = rs->fields();
    const auto& entries = m_fieldMap->items();
    for (const auto& e : entries) fields->append(e->RSName, e->DataType, 0, -1);
    // A field of the role's name that the snapshot has already receives the role's values from
    // the rows, unless a column shows it under the role's own name: then the column's value
    // stays, as the list shows it. A role given as a number follows its values to that field.
    const std::vector<DerivedRole> roles =
        AddRoleFields(*fields, [&](DerivedRole& role, const Field* existing) {
            if (!existing || role.numeric) return false;
            auto item = m_fieldMap->item(existing->name());
            return item && item->InListHeaders;
        });
    // The role's field of the snapshot (null when the control has no such role) and whether a
    // column's value stays in it (`shown`).
    struct RoleTarget {
        std::shared_ptr<Field> field;
        bool shown = false;
    };
    auto target = [&](RoleKind kind) -> RoleTarget {
        for (const DerivedRole& r : roles)
            if (r.kind == kind) return {r.field, r.carried};
        return {};
    };
    const RoleTarget keyTo = target(RoleKind::Key);
    const RoleTarget tipTo = target(RoleKind::ToolTip);
    const RoleTarget checkTo = target(RoleKind::Check);
    rs->open();

    std::vector<std::shared_ptr<Field>> to;
    for (const auto& e : entries) to.push_back(fields->item(e->RSName));

    // The value a condition-only field gets for a row: one that a refill from the snapshot
    // matches against the item's conditions exactly as the row was marked (ghosted for the
    // filter, bold for the bold condition). The row's condition value comes first, then 0, then
    // a few others for a condition whose own value is 0; an item with both flags needs one value
    // that fits both marks at once.
    auto conditionValue = [this](const FieldNameMapItem& e, bool ghosted, bool bold) -> Variant {
        auto matches = [&](const Variant& candidate, const Text& condition) {
            if (candidate.isNull()) return condition == m_nullValue;
            try {
                if (e.DataType == FieldNameMapItem::kDate) {
                    auto d = parseDate(condition);
                    return d && sameInstant(toDate(candidate), *d);
                }
                return plainText(candidate) == condition;
            } catch (const AutomationError&) {
                return false;
            }
        };
        auto fits = [&](const Variant& candidate) {
            if (e.IsFilter && matches(candidate, e.FilterValue) != ghosted) return false;
            if (e.IsBold && matches(candidate, e.BoldValue) != bold) return false;
            return true;
        };
        std::vector<Variant> candidates;
        if (e.IsBold && bold) candidates.emplace_back(e.BoldValue);
        if (e.IsFilter && ghosted) candidates.emplace_back(e.FilterValue);
        for (const Variant& v : {Variant(int32_t(0)), Variant::null(), Variant(int32_t(1)),
                                 Variant(int32_t(-1)), Variant(int32_t(2))})
            candidates.push_back(v);
        for (const Variant& c : candidates)
            if (fits(c)) return c;
        // No value fits both marks: the bold value wins, as it is written last.
        if (e.IsBold) return bold ? Variant(e.BoldValue) : Variant(int32_t(0));
        return ghosted ? Variant(e.FilterValue) : Variant(int32_t(0));
    };
    // A stored Tag back into its field. A Tag the fill marked as a null is that null in an
    // integer or date field, or in a field a row role also reads; a plain text column keeps the
    // NullValue text it showed. A real value whose text is the NullValue text stays that value.
    auto isRoleField = [&](const Text& name) {
        for (const RoleTarget* t : {&keyTo, &tipTo, &checkTo})
            if (t->shown && equalsNoCase(t->field->name(), name)) return true;
        return false;
    };
    auto stored = [&](const FieldNameMapItem& e, Variant tag, bool nullMark) -> Variant {
        if (nullMark && (e.DataType != FieldNameMapItem::kText || isRoleField(e.RSName)))
            return Variant::null();
        return tag;
    };
    // With a small-icon image list every iconic value shows its picture; an iconic entry that
    // shows none held a null (the Tag beside it may be another entry's value).
    const bool hasImages = m_list->smallIcons() != nullptr;
    // The value a check field shown in a column gets: the column's value while it agrees with
    // the row's check mark, else the mark the user set, in the column's form.
    auto checkValue = [](const Variant& shown, bool checked) -> Variant {
        bool agrees = false;
        try {
            agrees = IsCheckedValue(shown) == checked;
        } catch (const AutomationError&) {
        }
        if (agrees) return shown;
        if (shown.isText() && !readsAsNumber(shown)) return Variant(plainText(Variant(checked)));
        return Variant(int32_t(checked ? 1 : 0));
    };

    const int32_t n = m_list->rowCount();
    std::vector<Variant> values(entries.size());
    std::vector<char> written(entries.size());
    // Rows are read through the list view's readers (no handle per row or cell); a Tag that is
    // a text is taken from its view.
    auto tagOf = [&](const ListView::CellView& cell, int32_t r, int32_t index) -> Variant {
        if (cell.tagIsText) return Variant(Text(cell.tag));
        return index == 0 ? m_list->rowTag(r) : m_list->cellTag(r, index);
    };
    for (int32_t r = 0; r < n; ++r) {
        m_list->prefetchAhead(r);
        const RowFlags flags = m_list->rowFlags(r);
        rs->addNew();
        for (size_t i = 0; i < entries.size(); ++i) {
            const FieldNameMapItem& e = *entries[i];
            Variant v;
            written[i] = 1;
            if (e.InListHeaders) {
                const ListView::CellView cell = m_list->cellView(r, e.LVIndex);
                // A missing cell fails as reading it through its handle does.
                if (!cell.exists) (void)m_list->itemAt(r)->listSubItems()->item(e.LVIndex);
                if (e.IsIconic && !cell.picture.empty())
                    v = Variant(Text(cell.picture.substr(1)));
                else if (e.IsIconic && hasImages)
                    v = Variant::null();
                else
                    v = stored(e, tagOf(cell, r, e.LVIndex), cell.nullMark);
            } else if (e.IsFilter || e.IsBold) {
                v = conditionValue(e, flags.ghosted, flags.bold);
                // A condition on the NullValue text matches a null, which an integer or date
                // field can take where it cannot take the text.
                if (e.DataType != FieldNameMapItem::kText && v.isText() && v.text() == m_nullValue)
                    v = Variant::null();
            } else {
                written[i] = 0;
            }
            values[i] = std::move(v);
        }
        if (checkTo.shown) {
            // The check mark goes into the shown value of its field, so a toggled mark stays.
            for (size_t i = 0; i < entries.size(); ++i)
                if (written[i] && equalsNoCase(entries[i]->RSName, checkTo.field->name()))
                    values[i] = checkValue(values[i], flags.checked);
        }
        for (size_t i = 0; i < entries.size(); ++i)
            if (written[i]) to[i]->setValue(values[i]);
        if (keyTo.field && !keyTo.shown) {
            const Text key = m_list->rowKey(r);
            keyTo.field->setValue(key.empty() ? Variant::null() : Variant(mid(key, 2)));
        }
        if (tipTo.field && !tipTo.shown) tipTo.field->setValue(Variant(m_list->rowToolTip(r)));
        if (checkTo.field && !checkTo.shown)
            checkTo.field->setValue(Variant(int32_t(flags.checked ? 1 : 0)));
        rs->update();
    }
    return rs;
}

}  // namespace zt
