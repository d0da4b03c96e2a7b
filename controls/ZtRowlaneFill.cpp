// List filling: one row per record, read through the field map that column binding built. Each
// row and cell keeps the plain text of its value in its Tag (the NullValue text for a null), which
// the snapshot reads back.
//
// A failure ends the fill at once and reaches the caller; the rows added so far stay (a row being
// built stays as far as it got). A null is ordinary data: it shows the NullValue text, gives no
// picture, no tool tip and no key, and leaves the row unchecked.

#include "controls/ZtRowlane.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "controls/detail/FillDateTexts.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt {

Variant ZtRowlane::RoleFieldRef(TextView roleValue) const {
    Variant v{Text(roleValue)};
    if (readsAsNumber(v)) return Variant(toInt32(v));
    return v;
}

bool ZtRowlane::IsCheckedValue(const Variant& value) {
    if (value.isNull()) return false;
    if (value.isText() && !readsAsNumber(value)) return toBool(value);
    return toInt32(value) != 0;
}

void ZtRowlane::EnsureSubItem(const FieldNameMapItem& e, RowBuilder& row, TextView text) {
    // Missing cells up to LVIndex are padded with the NullValue text; the cell at LVIndex itself,
    // when it is new, is made with the text it ends up with (the padding text for an iconic one).
    int32_t count = row.cellCount();
    if (count < e.LVIndex) {
        for (; count < e.LVIndex - 1; ++count) row.addCell(m_nullValue);
        row.addCell(e.IsIconic ? TextView(m_nullValue) : text);
    } else if (!e.IsIconic || e.LVIndex < 1) {
        // (An index below 1 is error 9 here, before anything changes, as for a cell handle.)
        row.setCellText(e.LVIndex, text);
    }
}

namespace {

// What one fill needs again and again: field handles and header formats, looked up on first use
// so that a missing field fails where the record first needs it.
class FillContext {
  public:
    FillContext(const RecordsetRef& rs, ListView& list, size_t entries)
        : rs_(rs), list_(list), fields_(entries), formats_() {}

    const Variant value(size_t entry, TextView name) {
        auto& f = fields_[entry];
        if (!f) f = rs_->fields()->item(name);
        return f->value();
    }
    // The value as a view when it is a text of a text field (see Field::textView).
    std::optional<TextView> textView(size_t entry, TextView name) {
        auto& f = fields_[entry];
        if (!f) f = rs_->fields()->item(name);
        return f->textView();
    }
    Variant roleValue(std::shared_ptr<Field>& cache, const Variant& ref) {
        if (!cache) cache = rs_->fields()->item(ref);
        return cache->value();
    }
    // The column format of header p (1-based), its Tag, read and compiled on first use; null
    // for a column without one.
    const DatePattern* format(int32_t p) {
        const auto i = static_cast<size_t>(p);
        if (i >= formats_.size()) {
            formats_.resize(i + 1);
            made_.resize(i + 1);
        }
        if (!made_[i]) {
            Variant tag = list_.columnHeaders()->item(p)->tag();
            const Text text =
                (tag.isNull() || tag.isEmpty() || tag.isObject()) ? Text() : plainText(tag);
            if (!text.empty()) formats_[i] = std::make_unique<DatePattern>(text);
            made_[i] = 1;
        }
        return formats_[i].get();
    }

    std::shared_ptr<Field> keyField, toolTipField, checkField;

  private:
    const RecordsetRef& rs_;
    ListView& list_;
    std::vector<std::shared_ptr<Field>> fields_;
    std::vector<std::unique_ptr<DatePattern>> formats_;
    std::vector<char> made_;
};

// The decimal text of v (as decimalText has it) into buf, which holds at least 20 units.
TextView decimalInto(long long v, char16_t* buf) {
    char16_t digits[20];
    int n = 0;
    unsigned long long u =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    size_t len = 0;
    if (v < 0) buf[len++] = u'-';
    while (n > 0) buf[len++] = digits[--n];
    return TextView(buf, len);
}

// "~" and the decimal text of v, as the row keys have it, without a heap text.
TextView rowKeyText(int32_t v, char16_t (&buf)[24]) {
    buf[0] = u'~';
    return TextView(buf, decimalInto(v, buf + 1).size() + 1);
}

}  // namespace

void ZtRowlane::FillList(RecordsetRef& recordSource) {
    m_fillStamp = {};
    if (m_fieldMap->count() == 0) return;
    auto rows = m_list->listItems();
    rows->clear();
    m_list->setSorted(false);
    ClearOrderArrows();
    if (recordSource->bof() && recordSource->eof()) return;
    ApplyRememberedOrder(recordSource);

    const RecordsetRef& rs = recordSource;
    const auto& entries = m_fieldMap->items();
    const bool hasImages = m_list->smallIcons() != nullptr;
    FillContext ctx(rs, *m_list, entries.size());
    // Only the roles that binding found are looked at: a role property that names no field of
    // this source (even a number beyond 32 bits) must not fail the fill.
    const Variant keyRef = m_hasKeyField ? RoleFieldRef(m_keyFieldName) : Variant();
    const Variant toolTipRef = m_hasToolTipField ? RoleFieldRef(m_toolTipFieldName) : Variant();
    const Variant checkRef = m_hasCheckField ? RoleFieldRef(m_checkFieldName) : Variant();

    // One record's values, each read once, and their plain texts, each made once when first
    // needed; every text handed out stays valid for the whole record (a text value is its own
    // plain text, whole numbers are written into a buffer of the entry, dates' texts are kept).
    const size_t n = entries.size();
    std::vector<Variant> vals(n);
    std::vector<Text> plains(n), formatted(n);
    std::vector<TextView> plainViews(n);
    std::vector<char> plainMade(n);
    std::vector<std::array<char16_t, 24>> digits(n);
    FillDateTexts dateTexts;
    auto plainOf = [&](size_t i) -> TextView {
        if (plainMade[i]) return plainViews[i];
        const Variant& v = vals[i];
        TextView t;
        switch (v.type()) {
            case VarType::Text:
                t = v.text();
                break;
            case VarType::Int16:
                t = decimalInto(v.int16(), digits[i].data());
                break;
            case VarType::Int32:
                t = decimalInto(v.int32(), digits[i].data());
                break;
            case VarType::Int64:
                t = decimalInto(v.int64(), digits[i].data());
                break;
            case VarType::Date:
                t = dateTexts.plain(v.date(), plains[i]);
                break;
            default:
                plains[i] = plainText(v);
                t = plains[i];
                break;
        }
        plainViews[i] = t;
        plainMade[i] = 1;
        return t;
    };
    // The cell text of entry i read with column header position p.
    auto cellText = [&](size_t i, int32_t p) -> TextView {
        const FieldNameMapItem& e = *entries[i];
        if (e.DataType == FieldNameMapItem::kDate) {
            Date d = toDate(vals[i]);
            if (sameInstant(d, kEmptyDate)) return {};
            if (const DatePattern* format = ctx.format(p))
                return dateTexts.formatted(d, p, *format, formatted[i]);
        }
        return plainOf(i);
    };
    auto matches = [&](size_t i, const Text& c) {
        const Variant& v = vals[i];
        if (v.isNull()) return c == m_nullValue;
        if (entries[i]->DataType == FieldNameMapItem::kDate)
            return sameInstant(toDate(v), toDate(Variant(c)));
        return plainOf(i) == TextView(c);
    };
    // The cells a row gets: up to the last column an entry fills.
    int32_t cellsPerRow = 0;
    for (const auto& e : entries)
        if (e->InListHeaders && e->LVIndex > cellsPerRow) cellsPerRow = e->LVIndex;
    if (const int32_t expected = rs->recordCount(); expected > 0) {
        rows->reserve(static_cast<size_t>(expected));
        if (m_hasKeyField) rows->reserveKeys(static_cast<size_t>(expected));
    }

    ListItems& items = *rows;
    // Every null shows the NullValue text: the list keeps it once, however long it is.
    items.shareText(m_nullValue);

    {
        // Observers hear the rows as one change; the end-of-fill selection below is announced on
        // its own, before the host hears SelectItem.
        ListView::BulkUpdate bulk(*m_list);
        char16_t keyBuf[24];
        while (!rs->eof()) {
            for (size_t i = 0; i < n; ++i) {
                // A text column's text is read in place: it is its own plain text, and no copy
                // of it is made until the list stores it. Its value slot stays empty (not null).
                if (entries[i]->DataType == FieldNameMapItem::kText) {
                    if (auto t = ctx.textView(i, entries[i]->RSName)) {
                        vals[i] = Variant();
                        plainViews[i] = *t;
                        plainMade[i] = 1;
                        continue;
                    }
                }
                vals[i] = ctx.value(i, entries[i]->RSName);
                plainMade[i] = 0;
            }
            const FieldNameMapItem& e1 = *entries[0];
            const Variant& v1 = vals[0];
            RowBuilder row = items.buildRow(v1.isNull() ? TextView(m_nullValue) : cellText(0, 1));
            if (cellsPerRow > 0) row.reserveCells(cellsPerRow);
            // A null's Tag is marked as one, so that a value with the NullValue text stays a value.
            if (v1.isNull())
                row.setNullTag(m_nullValue);
            else
                row.setTagText(plainOf(0));
            if (hasImages && e1.IsIconic) {
                if (!v1.isNull()) {
                    Text icon(u"_");
                    icon += plainOf(0);
                    row.setSmallIcon(icon);
                }
                row.setText({});
            }
            if (n > 1) {
                const FieldNameMapItem& e2 = *entries[1];
                if (e2.LVIndex == 0 && !e2.IsIconic) {
                    if (vals[1].isNull()) {
                        row.setText(m_nullValue);
                        row.setNullTag(m_nullValue);
                    } else {
                        const TextView t = plainOf(1);
                        row.setText(t);
                        row.setTagText(t);
                    }
                }
            }

            bool bold = false, ghosted = false;
            for (size_t i = 0; i < n; ++i) {
                const FieldNameMapItem& e = *entries[i];
                if (e.IsBold && matches(i, e.BoldValue)) {
                    bold = true;
                    row.setBold(true);
                }
                if (e.IsFilter && matches(i, e.FilterValue)) {
                    ghosted = true;
                    row.setGhosted(true);
                    row.setForeColor(kColorGrayText);
                }
                if (e.InListHeaders && e.LVIndex != 0) {
                    if (vals[i].isNull()) {
                        EnsureSubItem(e, row, m_nullValue);
                        row.setCellNullTag(e.LVIndex, m_nullValue);
                    } else {
                        EnsureSubItem(e, row, cellText(i, e.LVIndex + 1));
                        if (hasImages && e.IsIconic) {
                            const TextView plain = plainOf(i);
                            row.setCellTagText(e.LVIndex, plain);
                            Text icon(u"_");
                            icon += plain;
                            row.setCellReportIcon(e.LVIndex, icon);
                            row.setCellText(e.LVIndex, {});
                        } else {
                            row.setCellTagText(e.LVIndex, plainOf(i));
                        }
                    }
                }
            }
            if (ghosted || bold) {
                const int32_t count = row.cellCount();
                for (int32_t c = 1; c <= count; ++c) {
                    if (ghosted) row.setCellForeColor(c, kColorGrayText);
                    if (bold) row.setCellBold(c, true);
                }
            }
            if (m_hasKeyField) {
                const Variant kv = ctx.roleValue(ctx.keyField, keyRef);
                if (!kv.isNull()) {
                    const TextView key = rowKeyText(toInt32(kv), keyBuf);
                    row.setKey(key);
                    row.setSelected(key == TextView(m_selectedKey));
                } else {
                    row.setSelected(false);  // a row without a key is never current
                }
            }
            if (m_hasToolTipField) {
                const Variant tv = ctx.roleValue(ctx.toolTipField, toolTipRef);
                if (!tv.isNull()) {
                    if (tv.isText())
                        row.setToolTipText(tv.text());
                    else
                        row.setToolTipText(plainText(tv));
                }
            }
            if (m_hasCheckField) {
                const Variant cv = ctx.roleValue(ctx.checkField, checkRef);
                row.setChecked(IsCheckedValue(cv));
            }
            rs->moveNext();
        }
    }

    StampFill();
    FinishFill();
}

void ZtRowlane::FinishFill() {
    auto rows = m_list->listItems();
    if (m_selectedKey.empty() && rows->count() > 0 && m_hasKeyField) {
        setSelectedItem(mid(rows->item(1)->key(), 2));
    }
    auto selected = m_list->selectedItem();
    if (!selected) return;
    selected->ensureVisible();
    onItemClick(selected);
}

Text ZtRowlane::FillInputs() const {
    // Everything a refill reads besides the rows: the control's properties and the field map.
    Text t;
    auto add = [&t](TextView part) {
        t += decimalText(static_cast<int64_t>(part.size()));
        t += u':';
        t += part;
    };
    for (const Text* p : {&m_nullValue, &m_keyFieldName, &m_toolTipFieldName, &m_checkFieldName,
                          &m_iconFieldName, &m_boldCondition, &m_filterCondition})
        add(*p);
    t += m_hasKeyField ? u'k' : u'-';
    t += m_hasToolTipField ? u't' : u'-';
    t += m_hasCheckField ? u'c' : u'-';
    for (const auto& e : m_fieldMap->items()) {
        add(e->RSName);
        add(e->FilterValue);
        add(e->BoldValue);
        add(decimalText(e->DataType));
        add(decimalText(e->LVIndex));
        t += e->IsIconic ? u'i' : u'-';
        t += e->IsFilter ? u'f' : u'-';
        t += e->IsBold ? u'b' : u'-';
        t += e->InListHeaders ? u'h' : u'-';
    }
    return t;
}

void ZtRowlane::StampFill() {
    m_fillStamp.list = m_list;
    m_fillStamp.contentVersion = m_list->contentVersion();
    m_fillStamp.inputs = FillInputs();
}

bool ZtRowlane::ListAsFilled() const {
    return m_list && m_fillStamp.list.lock() == m_list &&
           m_fillStamp.contentVersion == m_list->contentVersion() &&
           m_fillStamp.inputs == FillInputs();
}

RecordsetRef ZtRowlane::CopyRecordSource(const RecordsetRef& source) {
    if (!source || m_fieldMap->count() <= 0) return nullptr;
    auto copy = Recordset::create();
    auto fields = copy->fields();
    for (const auto& e : m_fieldMap->items()) fields->append(e->RSName, e->DataType, 0, -1);

    // A role reads its values from the source field it names, or from the one at its position.
    // A mapped field of the role's name already carries them when it is that source field (a
    // role named after a mapped field, a key column shown in the list and given by position);
    // a mapped field of that name that is another field leaves the role out.
    std::vector<DerivedRole> roles =
        AddRoleFields(*fields, [&](DerivedRole& role, const Field* existing) {
            role.sourceRef = RoleFieldRef(role.value);
            if (!existing || !role.numeric) return existing != nullptr;
            if (!equalsNoCase(source->fields()->item(role.sourceRef)->name(), existing->name()))
                raise(err::kInvalidCall, u"The role's field name is taken by another field");
            return true;
        });

    copy->open();
    const auto& entries = m_fieldMap->items();
    std::vector<std::shared_ptr<Field>> from, to;
    for (const auto& e : entries) {
        from.push_back(source->fields()->item(e->RSName));
        to.push_back(fields->item(e->RSName));
    }
    for (const auto& r : roles) {
        if (r.carried) continue;
        from.push_back(source->fields()->item(r.sourceRef));
        to.push_back(r.field);
    }
    // The copy's fields are of the three data classes; a value one of them cannot take ends the
    // copy before its record is begun, so the copy holds exactly the records copied before it.
    auto acceptable = [](int32_t type, const Variant& v) {
        if (v.isNull() || v.isEmpty()) return true;
        try {
            if (type == FieldNameMapItem::kInteger)
                (void)toInt32(v);
            else if (type == FieldNameMapItem::kDate)
                (void)toDate(v);
            else
                (void)plainText(v);
            return true;
        } catch (const AutomationError&) {
            return false;
        }
    };
    std::vector<Variant> values(from.size());
    while (!source->eof()) {
        bool ok = true;
        for (size_t i = 0; i < from.size() && ok; ++i) {
            values[i] = from[i]->value();
            ok = acceptable(to[i]->type(), values[i]);
        }
        if (!ok) break;
        copy->addNew();
        for (size_t i = 0; i < to.size(); ++i) to[i]->setValue(values[i]);
        copy->update();
        source->moveNext();
    }
    return copy;
}

}  // namespace zt
