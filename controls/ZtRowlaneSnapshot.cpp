// The snapshot: the list's current rows as a new in-memory record source, one record per row in
// list order, every value taken from what the fill stored in the list (Tags, picture keys, row
// keys, tool tips, check marks, bold and grey state).
//
// One field can serve two purposes: a column's value and a row role (key, tool tip, check box)
// when both name the same field, or a condition-only field that a role also names. The snapshot
// keeps each record's value such that a refill gives back both: the shown value while it gives
// the row's role as the row has it, else the role's own value (a check mark the user toggled).
// A role given by position whose name ("KEY", ...) is taken by a field that cannot carry its
// values gets a field of its own, so that no column loses its values to it.

#include "controls/ZtRowlane.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewErrors.h"
#include "platform/recordset/Recordset.h"

namespace zt {

namespace {

enum class Role { Key, ToolTip, Check };

// What a row says about a role: its key, its tool tip or its check mark (views into the list,
// valid while the row is read).
struct RowRole {
    TextView text;  // the key (with its "~") or the tool tip
    bool checked = false;
};

RowRole roleOf(const ListView::RowView& row, Role role) {
    switch (role) {
        case Role::Key:
            return {row.key, false};
        case Role::ToolTip:
            return {row.toolTip, false};
        default:
            return {TextView(), row.flags.checked};
    }
}

// Whether a field value gives the row's role back when the fill reads it (as the fill does:
// a null gives no key, no tool tip and no check mark); nothing when the fill cannot read it.
std::optional<bool> readsAsRole(Role role, const Variant& v, const RowRole& r) {
    try {
        switch (role) {
            case Role::Key:
                return v.isNull() ? r.text.empty() : u"~" + decimalText(toInt32(v)) == r.text;
            case Role::ToolTip:
                return v.isNull() ? r.text.empty() : plainText(v) == r.text;
            default:
                return ZtRowlane::IsCheckedValue(v) == r.checked;
        }
    } catch (const AutomationError&) {
        return std::nullopt;
    }
}
bool givesRole(Role role, const Variant& v, const RowRole& r) {
    return readsAsRole(role, v, r).value_or(false);
}

// The role's own value, in the form of a value it replaces (a Boolean's text stays a text).
Variant roleValue(Role role, const RowRole& r, const Variant& replaced) {
    switch (role) {
        case Role::Key:
            return r.text.empty() ? Variant::null() : Variant(Text(r.text.substr(1)));
        case Role::ToolTip:
            return Variant(Text(r.text));
        default:
            if (replaced.isText() && !readsAsNumber(replaced))
                return Variant(plainText(Variant(r.checked)));
            return Variant(int32_t(r.checked ? 1 : 0));
    }
}

// The role's own value for a field of its own where it is a text or a null (a view into the
// list): the key without its "~", the tool tip; nothing for a check mark (a whole number).
// Written into `out`; false (out untouched) for a check mark.
bool roleText(Role role, const ListView::RowView& row, Recordset::FieldText& out) {
    switch (role) {
        case Role::Key:
            if (row.key.empty())
                out.setNull();
            else
                out.setText(row.key.substr(1));
            return true;
        case Role::ToolTip:
            out.setText(row.toolTip);
            return true;
        default:
            return false;
    }
}

// Writes a text, a null or a date into the current record's field, as setFieldTexts writes it.
void writeText(Field& field, const Recordset::FieldText& t) {
    if (t.isDate)
        field.setValue(Variant(t.date));
    else if (t.null)
        field.setValue(Variant::null());
    else
        field.setText(t.text);
}

// Writes the role's own value into a field of its own, without copies for texts.
void writeRole(Field& field, Role role, const ListView::RowView& row) {
    if (Recordset::FieldText t; roleText(role, row, t))
        writeText(field, t);
    else
        field.setValue(Variant(int32_t(row.flags.checked ? 1 : 0)));
}

}  // namespace

RecordsetRef ZtRowlane::BuildSnapshot() {
    if (!m_list || m_fieldMap->empty()) return nullptr;
    const auto& entries = m_fieldMap->items();
    const int32_t rowCount = m_list->rowCount();
    // The entry whose value the fill left in the row's Tag: the first, or the second when it
    // gives the row text.
    const size_t rowTagEntry =
        entries.size() > 1 && entries[1]->LVIndex == 0 && !entries[1]->IsIconic ? 1 : 0;
    // With a small-icon image list every iconic value shows its picture; an iconic entry that
    // shows none held a null (the Tag beside it may be another entry's value).
    const bool hasImages = m_list->smallIcons() != nullptr;

    // Whether a later entry writes entry i's Tag (the text of a picture column): the Tag is not
    // entry i's value then.
    std::vector<char> tagOverwritten(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]->InListHeaders) continue;
        if (entries[i]->LVIndex == 0) {
            tagOverwritten[i] = i == 0 && rowTagEntry == 1;
            continue;
        }
        for (size_t j = i + 1; j < entries.size() && !tagOverwritten[i]; ++j)
            tagOverwritten[i] =
                entries[j]->InListHeaders && entries[j]->LVIndex == entries[i]->LVIndex;
    }

    // Each row is read once, through views into the list: the row (key, tool tip, marks) and for
    // entry i the cell it reads (0: the row's own Tag and picture; -1: none, a condition-only
    // entry).
    // After the entries' views the row's own, where a picture column's Tag may hide the first
    // entry's value (see heldOf).
    const size_t kSelf = entries.size();
    std::vector<int32_t> cellOf(entries.size() + 1, -1);
    if (entries[0]->IsIconic && !hasImages && tagOverwritten[0] && rowTagEntry == 0)
        cellOf[kSelf] = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->InListHeaders)
            cellOf[i] = entries[i]->LVIndex;
        else if (i == rowTagEntry)
            cellOf[i] = 0;
    }
    struct RowRead {
        int32_t at = 0;
        ListView::RowView row;
        std::vector<ListView::CellView> cells;
        struct DateText {
            char16_t units[19];
        };
        mutable std::vector<DateText> dateTexts;  // the texts of date Tags, by cell
    };
    // A Tag the list keeps as a date reads as its plain text, made where it is read into the row
    // read, where it stays until that is read again.
    auto tagTextOf = [](const RowRead& rr, size_t k) -> std::optional<TextView> {
        const ListView::CellView& c = rr.cells[k];
        if (c.tagIsText) return c.tag;
        if (!c.tagIsDate) return std::nullopt;
        if (rr.dateTexts.size() < rr.cells.size()) rr.dateTexts.resize(rr.cells.size());
        return plainTextInto(c.tagDate, rr.dateTexts[k].units);
    };
    auto readRow = [&](RowRead& rr, int32_t r) {
        rr.at = r;
        rr.cells.resize(cellOf.size());
        rr.row = m_list->readRow(r, cellOf, rr.cells);
    };

    // What the list holds of entry i in a row: a picture key, a Tag (and whether it marks a
    // null), or nothing for a condition-only entry. A picture entry that shows no picture gives
    // a null where the list has pictures (every value shows one there) or where its Tag is
    // another entry's value; else the Tag is its value, shown as text.
    struct Held {
        enum Kind : uint8_t { None, Text, Null, Other };
        Kind kind = None;
        bool nullMark = false;
        int32_t cell = 0;  // Other: the cell whose Tag is no text (0: the row's own), read late
        TextView text;     // Text: a view into the list
        bool held() const { return kind != None; }
    };
    auto valueOf = [&](const RowRead& rr, const Held& h) -> Variant {
        switch (h.kind) {
            case Held::Text:
                return Variant(Text(h.text));
            case Held::Null:
                return Variant::null();
            case Held::Other:
                return h.cell == 0 ? m_list->rowTag(rr.at) : m_list->cellTag(rr.at, h.cell);
            default:
                return Variant();
        }
    };
    auto tagOf = [&](const RowRead& rr, size_t i) {
        Held h;
        h.nullMark = rr.cells[i].nullMark;
        if (const auto text = tagTextOf(rr, i)) {
            h.kind = Held::Text;
            h.text = *text;
        } else {
            h.kind = Held::Other;
            h.cell = cellOf[i];
        }
        return h;
    };
    auto missingCell = [](const FieldNameMapItem& e) {
        raiseError(lverr::kIndexOutOfBounds, u"MSComctlLib.ListView",
                   u"Cell index " + decimalText(e.LVIndex) + u" is out of bounds");
    };
    auto heldOf = [&](const RowRead& rr, size_t i) -> Held {
        const FieldNameMapItem& e = *entries[i];
        const ListView::CellView& c = rr.cells[i];
        if (!e.InListHeaders) {
            if (i != rowTagEntry) return {};
            // A condition-only entry that gave the row its text and Tag (no column before it).
            return tagOf(rr, i);
        }
        if (!c.exists) missingCell(e);
        // The fill gives the row's own column the first entry's value and the second's text: a
        // later entry shown there holds nothing in the list (the row's picture and Tag are
        // another's).
        if (e.LVIndex == 0 && i != 0 && i != rowTagEntry) {
            if (e.IsFilter || e.IsBold) return {};
            Held h;
            h.kind = Held::Null;
            return h;
        }
        if (e.IsIconic && !c.picture.empty()) {
            Held h;
            h.kind = Held::Text;
            h.text = c.picture.substr(1);
            return h;
        }
        if (e.IsIconic && !hasImages && tagOverwritten[i]) {
            // The fill writes the first entry's value into the row's text and Tag too, whichever
            // column shows it: without pictures that is where a later entry's Tag leaves it.
            if (i == 0 && rowTagEntry == 0) return tagOf(rr, kSelf);
            // Otherwise the list holds nothing of the entry's value; a condition on it is all
            // that is known (conditionValue).
            if (e.IsFilter || e.IsBold) return {};
        }
        if (e.IsIconic && (hasImages || tagOverwritten[i])) {
            Held h;
            h.kind = Held::Null;
            return h;
        }
        return tagOf(rr, i);
    };
    auto entryIndex = [&](TextView name) -> std::optional<size_t> {
        for (size_t i = 0; i < entries.size(); ++i)
            if (equalsNoCase(entries[i]->RSName, name)) return i;
        return std::nullopt;
    };

    // Whether binding looks for a field of that name: a column header's key (or a part of it
    // between "+") or the field of a condition "field=value".
    auto soughtByBinding = [&](TextView name) {
        for (const Text* c : {&m_boldCondition, &m_filterCondition}) {
            const size_t eq = c->find(u'=');
            if (eq != Text::npos && !trim(*c).empty() &&
                equalsNoCase(TextView(*c).substr(0, eq), name))
                return true;
        }
        auto headers = m_list->columnHeaders();
        for (int32_t h = 1; h <= headers->count(); ++h) {
            const Text key = headers->item(h)->key();
            for (size_t start = 0;;) {
                const size_t plus = key.find(u'+', start);
                const TextView part =
                    TextView(key).substr(start, plus == Text::npos ? Text::npos : plus - start);
                if (!part.empty() && equalsNoCase(part, name)) return true;
                if (plus == Text::npos) break;
                start = plus + 1;
            }
        }
        return false;
    };

    auto rs = Recordset::create();
    auto fields = rs->fields();
    for (const auto& e : entries) fields->append(e->RSName, e->DataType, 0, -1);
    int32_t count = fields->count();

    // The role fields (AddRoleFields): a mapped field of the role's name carries the role's
    // values too (`shared`): always for a role given by name, which is that very field; for a
    // role given by number only when the list holds that field for every row in a form that
    // gives the role back (the key column it was bound from), else the role gets a field of its
    // own. A field of the role's name that no entry has (another role's) receives its values.
    struct RoleTarget {
        Role role = Role::Key;
        std::shared_ptr<Field> field;
        std::optional<size_t> shared;  // the entry whose field the role shares
    };
    auto roleOfKind = [](RoleKind kind) {
        return kind == RoleKind::Key       ? Role::Key
               : kind == RoleKind::ToolTip ? Role::ToolTip
                                           : Role::Check;
    };
    const std::vector<DerivedRole> derived = AddRoleFields(
        *fields,
        [&](DerivedRole& d, const Field* existing) {
            if (!existing) return false;
            const auto i = entryIndex(existing->name());
            if (!i) {
                d.separate = true;  // (for a role given by name it receives the values)
                return false;
            }
            if (!d.numeric) return true;
            // A row role's field is never a column when binding makes the columns itself.
            if (m_removeUserField) {
                d.separate = true;
                return false;
            }
            // A field that another role names is that role's (binding gives a field one role).
            const std::pair<bool, const Text*> named[] = {{m_hasKeyField, &m_keyFieldName},
                                                          {m_hasToolTipField, &m_toolTipFieldName},
                                                          {m_hasCheckField, &m_checkFieldName}};
            for (const auto& [has, name] : named)
                if (has && !readsAsNumber(Variant(*name)) &&
                    equalsNoCase(*name, existing->name())) {
                    d.separate = true;
                    return false;
                }
            const Role role = roleOfKind(d.kind);
            RowRead rr;
            for (int32_t r = 0; r < rowCount; ++r) {
                readRow(rr, r);
                const Held h = heldOf(rr, *i);
                if (!h.held() || readsAsRole(role, h.nullMark ? Variant::null() : valueOf(rr, h),
                                             roleOf(rr.row, role)) != true) {
                    d.separate = true;
                    return false;
                }
            }
            return true;
        },
        soughtByBinding);
    std::vector<RoleTarget> roles;
    for (const DerivedRole& d : derived)
        roles.push_back(
            {roleOfKind(d.kind), d.field, d.carried ? entryIndex(d.field->name()) : std::nullopt});
    count = fields->count();
    // A role given as a number that this binding did not find (its position held another
    // role's field) would find a field of the snapshot at that position; it is moved past the
    // last field, where it finds none, as it found none in the list's source.
    auto unplaced = [&](bool has, const Text& value, void (ZtRowlane::*set)(TextView)) {
        if (has || !readsAsNumber(Variant(value))) return;
        try {
            const int32_t position = toInt32(Variant(value));
            if (position >= 0 && position < count) (this->*set)(decimalText(count));
        } catch (const AutomationError&) {
            // beyond 32 bits: no position of the snapshot
        }
    };
    unplaced(m_hasKeyField, Text(m_keyFieldName), &ZtRowlane::setKeyFieldName);
    unplaced(m_hasToolTipField, Text(m_toolTipFieldName), &ZtRowlane::setToolTipFieldName);
    unplaced(m_hasCheckField, Text(m_checkFieldName), &ZtRowlane::setCheckFieldName);
    PlaceIconField(count);
    rs->open();

    std::vector<std::shared_ptr<Field>> fieldOf;
    for (const auto& e : entries) fieldOf.push_back(fields->item(e->RSName));
    // The roles that share entry i's field.
    auto sharingRoles = [&](size_t i) {
        std::vector<const RoleTarget*> out;
        for (const RoleTarget& t : roles)
            if (t.field && t.shared == i) out.push_back(&t);
        return out;
    };

    // The value a condition-only field gets for a row: one that a refill from the snapshot
    // matches against the item's conditions exactly as the row was marked (ghosted for the
    // filter, bold for the bold condition), and that gives back the roles that share the field.
    // The row's condition value comes first, then the roles' own values, then 0 and a few others
    // for a condition whose own value is 0.
    auto conditionValue = [this](const FieldNameMapItem& e, const ListView::RowView& row,
                                 const std::vector<const RoleTarget*>& sharing) -> Variant {
        const bool ghosted = row.flags.ghosted, bold = row.flags.bold;
        // As the fill compares them; nothing where the fill fails on the comparison (a date
        // field's value beside a condition that is no date).
        auto matches = [&](const Variant& candidate, const Text& condition) -> std::optional<bool> {
            if (candidate.isNull()) return condition == m_nullValue;
            try {
                if (e.DataType == FieldNameMapItem::kDate) {
                    auto d = parseDate(condition);
                    if (!d) return std::nullopt;
                    return sameInstant(toDate(candidate), *d);
                }
                return plainText(candidate) == condition;
            } catch (const AutomationError&) {
                return std::nullopt;
            }
        };
        auto fitsMarks = [&](const Variant& candidate) {
            if (e.IsFilter && matches(candidate, e.FilterValue) != ghosted) return false;
            if (e.IsBold && matches(candidate, e.BoldValue) != bold) return false;
            return true;
        };
        auto fitsRoles = [&](const Variant& candidate) {
            for (const RoleTarget* t : sharing)
                if (!givesRole(t->role, candidate, roleOf(row, t->role))) return false;
            return true;
        };
        std::vector<Variant> candidates;
        // A condition on the NullValue text matches a null, which an integer or date field can
        // take where it cannot take the text.
        auto conditionValueOf = [&](const Text& value) {
            return e.DataType != FieldNameMapItem::kText && value == m_nullValue ? Variant::null()
                                                                                 : Variant(value);
        };
        if (e.IsBold && bold) candidates.push_back(conditionValueOf(e.BoldValue));
        if (e.IsFilter && ghosted) candidates.push_back(conditionValueOf(e.FilterValue));
        for (const RoleTarget* t : sharing)
            candidates.push_back(roleValue(t->role, roleOf(row, t->role), Variant()));
        for (const Variant& v : {Variant(int32_t(0)), Variant::null(), Variant(int32_t(1)),
                                 Variant(int32_t(-1)), Variant(int32_t(2))})
            candidates.push_back(v);
        for (const Variant& c : candidates)
            if (fitsMarks(c) && fitsRoles(c)) return c;
        // No value fits everything: the roles' values, then the marks (the bold value wins, as
        // it is written last).
        if (!sharing.empty())
            return roleValue(sharing.back()->role, roleOf(row, sharing.back()->role), Variant());
        if (e.IsBold) return bold ? conditionValueOf(e.BoldValue) : Variant(int32_t(0));
        return ghosted ? conditionValueOf(e.FilterValue) : Variant(int32_t(0));
    };

    std::vector<std::vector<const RoleTarget*>> sharing(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) sharing[i] = sharingRoles(i);
    // A shown text column no role reads (most entries): its value is its cell's Tag, or a null
    // where the Tag marks one in an integer or date field; heldOf and the writes below in short.
    std::vector<char> plain(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        plain[i] = entries[i]->InListHeaders && !entries[i]->IsIconic && sharing[i].empty();
    // A plain entry's value into `out` where it is a text, a null or a date (a view into the
    // list); false where the Tag is of another kind, which is written as the value it is
    // (valueOf), and `out` a null.
    auto plainItem = [&](const RowRead& r, size_t i, Recordset::FieldText& out) {
        const ListView::CellView& c = r.cells[i];
        if (!c.exists) missingCell(*entries[i]);
        if (c.nullMark && entries[i]->DataType != FieldNameMapItem::kText) {
            out.setNull();
            return true;
        }
        // A whole day other than day 0 in a date field goes as the date: its plain text
        // ("yyyy-mm-dd") reads back as that very day.
        if (c.tagIsDate && entries[i]->DataType == FieldNameMapItem::kDate) {
            const double day = c.tagDate.serial;
            if (day != 0 && day >= -657434.0 && day <= 2958465.0 &&
                static_cast<double>(static_cast<int64_t>(day)) == day) {
                out.setDate(c.tagDate);
                return true;
            }
        }
        if (const auto text = tagTextOf(r, i)) {
            out.setText(*text);
            return true;
        }
        out.setNull();
        return false;
    };
    auto writePlain = [&](const RowRead& r, size_t i) {
        if (Recordset::FieldText t; plainItem(r, i, t))
            writeText(*fieldOf[i], t);
        else
            fieldOf[i]->setValue(valueOf(r, tagOf(r, i)));
    };
    // The current record of the snapshot from the row read into rr: every entry's value, or
    // only those of the entries that are not plain.
    auto copyRow = [&](const RowRead& rr, bool withPlain) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const FieldNameMapItem& e = *entries[i];
            Field& to = *fieldOf[i];
            if (plain[i]) {
                if (withPlain) writePlain(rr, i);
                continue;
            }
            if (Held h = heldOf(rr, i); h.held()) {
                // A Tag the fill marked as a null is that null in an integer or date field, or in
                // a field a role also reads; a plain text column keeps the NullValue text it
                // showed. A real value whose text is the NullValue text stays that value.
                const bool asNull =
                    h.nullMark && (e.DataType != FieldNameMapItem::kText || !sharing[i].empty());
                if (sharing[i].empty()) {
                    if (asNull || h.kind == Held::Null)
                        to.setValue(Variant::null());
                    else if (h.kind == Held::Text)
                        to.setText(h.text);
                    else
                        to.setValue(valueOf(rr, h));
                    continue;
                }
                Variant v = asNull ? Variant::null() : valueOf(rr, h);
                // A date field's value is the date its text reads as: the refill reads the role
                // from the date (a check mark by its day count), not from the text.
                if (e.DataType == FieldNameMapItem::kDate && v.isText())
                    if (const auto d = parseDate(v.text())) v = Variant(*d);
                // A value the fill could not read for the role on a row without it stays: the
                // fill failed on it, and a refill does so again. A row that has the role was read
                // in the value's own type (a Boolean is a whole number, its text is not): the
                // role's value replaces it, as it does a value that gives another role.
                for (const RoleTarget* t : sharing[i]) {
                    const RowRole role = roleOf(rr.row, t->role);
                    const std::optional<bool> reads = readsAsRole(t->role, v, role);
                    if (reads == false || (!reads && !role.text.empty()))
                        v = roleValue(t->role, role, v);
                }
                to.setValue(v);
            } else if (e.IsFilter || e.IsBold) {
                to.setValue(conditionValue(e, rr.row, sharing[i]));
            }
            // (An entry that is not shown and has no condition keeps no value.)
        }
        for (const RoleTarget& t : roles)
            if (!t.shared && (withPlain || t.role == Role::Check)) writeRole(*t.field, t.role, rr.row);
    };
    // The records are made at once and filled in the order the list keeps its rows in memory
    // (a sorted list keeps them where they were made, far from list order), record k from the
    // k-th row there; then they are put in list order at once.
    if (rowCount > 0) {
        rs->appendRecords(static_cast<size_t>(rowCount));
        // Where every place holds a row, record k is the row at place k, and the record of each
        // position is the list's own order of places. Otherwise the list position of each record
        // is noted in record order and only turned into the record of each position afterwards:
        // writes scattered over the list inside the copy would hold up every write behind them.
        const bool everyPlaceHeld = m_list->storedPlaceCount() == static_cast<uint32_t>(rowCount);
        std::vector<uint32_t> positionOf(everyPlaceHeld ? 0 : static_cast<size_t>(rowCount));
        bool inListOrder = true;
        // The rows are read a block at a time; the plain entries' values, and a key's or tool
        // tip's in a field of its own, go to the record source a field at a time for the block
        // (setFieldTexts), the rest a record at a time. Where one field would be written both
        // ways, everything goes a record at a time (copyRow keeps the order of the writes).
        std::vector<const Field*> byField, byRecord;
        for (size_t i = 0; i < entries.size(); ++i)
            (plain[i] ? byField : byRecord).push_back(fieldOf[i].get());
        for (const RoleTarget& t : roles)
            if (!t.shared) (t.role == Role::Check ? byRecord : byField).push_back(t.field.get());
        bool fieldAtATime = true;
        for (size_t a = 0; a < byField.size(); ++a)
            for (size_t b = 0; b < byField.size() + byRecord.size(); ++b)
                if (b != a && byField[a] == (b < byField.size() ? byField[b]
                                                               : byRecord[b - byField.size()]))
                    fieldAtATime = false;
        const bool recordWrites = !byRecord.empty() || !fieldAtATime;
        constexpr size_t kBlock = 256;
        std::vector<RowRead> block(kBlock);
        for (RowRead& b : block) b.cells.resize(cellOf.size());
        std::vector<Recordset::FieldText> items(kBlock);
        std::vector<size_t> late;
        uint32_t done = 0;  // records written
        auto writeBlock = [&](size_t n) {
            if (fieldAtATime) {
                for (size_t i = 0; i < entries.size(); ++i) {
                    if (!plain[i]) continue;
                    late.clear();
                    for (size_t j = 0; j < n; ++j) {
                        if (!plainItem(block[j], i, items[j])) late.push_back(j);
                    }
                    rs->setFieldTexts(fieldOf[i]->position(), done, {items.data(), n});
                    for (size_t j : late) {
                        rs->setAbsolutePosition(static_cast<int32_t>(done + j) + 1);
                        fieldOf[i]->setValue(valueOf(block[j], tagOf(block[j], i)));
                    }
                }
                for (const RoleTarget& t : roles) {
                    if (t.shared || t.role == Role::Check) continue;
                    for (size_t j = 0; j < n; ++j) roleText(t.role, block[j].row, items[j]);
                    rs->setFieldTexts(t.field->position(), done, {items.data(), n});
                }
            }
            if (recordWrites)
                for (size_t j = 0; j < n; ++j) {
                    rs->setAbsolutePosition(static_cast<int32_t>(done + j) + 1);
                    copyRow(block[j], !fieldAtATime);
                }
            done += static_cast<uint32_t>(n);
        };
        try {
            const uint32_t places = m_list->storedPlaceCount();
            size_t n = 0;
            for (uint32_t place = 0; place < places; ++place) {
                RowRead& r = block[n];
                int32_t at = -1;
                if (!m_list->readStoredRow(place, cellOf, r.cells, r.row, at)) continue;
                r.at = at;
                const uint32_t k = done + static_cast<uint32_t>(n);
                if (!everyPlaceHeld) positionOf[k] = static_cast<uint32_t>(at);
                inListOrder = inListOrder && at == static_cast<int32_t>(k);
                if (++n == kBlock) {
                    writeBlock(n);
                    n = 0;
                }
            }
            writeBlock(n);
            // (The last record is current, as after a copy in list order.)
            rs->setAbsolutePosition(rowCount);
        } catch (const AutomationError&) {
            // The failure to report is the first one in list order: copy in that order, which
            // fails there (and, should it not, leaves every record in its place).
            RowRead rr;
            for (int32_t r = 0; r < rowCount; ++r) {
                readRow(rr, r);
                rs->setAbsolutePosition(r + 1);
                copyRow(rr, true);
            }
            inListOrder = true;
        }
        if (!inListOrder && everyPlaceHeld) {
            rs->reorderRecords(m_list->storedPlacesInListOrder());
        } else if (!inListOrder) {
            std::vector<uint32_t> recordAt(positionOf.size());
            for (size_t k = 0; k < positionOf.size(); ++k)
                recordAt[positionOf[k]] = static_cast<uint32_t>(k);
            std::vector<uint32_t>().swap(positionOf);  // (its memory back before the reorder's)
            rs->reorderRecords(recordAt);
        }
    }
    return rs;
}

void ZtRowlane::PlaceIconField(int32_t fieldCount) {
    if (!m_removeUserField || !readsAsNumber(Variant(m_iconFieldName))) return;
    // The snapshot's field at position i is entry i's; a binding of it makes entry i a picture
    // column when the text names it or its position.
    const auto& entries = m_fieldMap->items();
    auto wrongPicks = [&](TextView text) {
        const Text upper = toUpper(text);
        size_t wrong = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const bool picked = upper == toUpper(entries[i]->RSName) ||
                                MatchesFieldOrdinal(text, static_cast<int32_t>(i));
            wrong += picked != entries[i]->IsIconic;
        }
        return wrong;
    };
    // The candidates: the text as it is (it keeps what it picks by name), the position of the
    // entry it picked by position, and a position past the last field (it picks none there).
    std::vector<Text> candidates{m_iconFieldName};
    const Text upper = toUpper(m_iconFieldName);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->IsIconic && toUpper(entries[i]->RSName) != upper)
            candidates.push_back(decimalText(static_cast<int64_t>(i)));
    candidates.push_back(decimalText(fieldCount));
    size_t best = 0, bestWrong = wrongPicks(candidates[0]);
    for (size_t c = 1; c < candidates.size() && bestWrong > 0; ++c)
        if (const size_t wrong = wrongPicks(candidates[c]); wrong < bestWrong)
            best = c, bestWrong = wrong;
    if (best != 0) setIconFieldName(candidates[best]);
}

}  // namespace zt
