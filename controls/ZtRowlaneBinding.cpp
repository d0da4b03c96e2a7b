// Column binding: which record fields appear in which list column, and which fields give the
// rows their key, tool tip, check mark, icon, bold and grey state.
//
// List-column mode keeps the developer's column headers: a header's Key names the field (or the
// icon field, "+" and the text field) and a Tag of "icon" makes it a picture column. Rebuild mode
// (RemoveUserField) discards the headers and makes one column per field without a row role.

#include "controls/ZtRowlane.h"
#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt {

namespace {

// A condition "field=value": in force when its trimmed text is not empty and holds an "=". The
// field is the text before the first "=", the value the text up to the second; neither is trimmed.
struct Condition {
    bool inForce = false;
    Text field;
    Text value;
};

Condition parseCondition(TextView text) {
    Condition c;
    if (trim(text).empty()) return c;
    size_t eq = text.find(u'=');
    if (eq == TextView::npos) return c;
    c.inForce = true;
    c.field = Text(text.substr(0, eq));
    size_t second = text.find(u'=', eq + 1);
    c.value =
        Text(text.substr(eq + 1, second == TextView::npos ? TextView::npos : second - eq - 1));
    return c;
}

// A header's Tag as text; a null or empty Tag reads as "".
Text tagText(const Variant& tag) {
    if (tag.isNull() || tag.isEmpty() || tag.isObject()) return Text();
    return plainText(tag);
}

}  // namespace

bool ZtRowlane::MatchesFieldOrdinal(TextView roleValue, int32_t position) const {
    Variant v{Text(roleValue)};
    if (!readsAsNumber(v)) return false;
    try {
        return toInt32(v) == position;
    } catch (const AutomationError&) {
        return false;  // a number beyond 32 bits names no position
    }
}

std::shared_ptr<Field> ZtRowlane::FindField(const RecordsetRef& rs, TextView name) const {
    auto fields = rs->fields();
    const Text wanted = toUpper(name);
    const int32_t n = fields->count();
    for (int32_t i = 0; i < n; ++i) {
        if (toUpper(fields->item(i)->name()) == wanted) return fields->item(name);
    }
    return nullptr;
}

std::shared_ptr<Collection> ZtRowlane::FieldsOfColumnKey(TextView key,
                                                         const RecordsetRef& rs) const {
    auto names = Collection::create();
    if (key.find(u'+') != TextView::npos) {
        size_t start = 0;
        while (true) {
            size_t plus = key.find(u'+', start);
            TextView part =
                key.substr(start, plus == TextView::npos ? TextView::npos : plus - start);
            if (FindField(rs, part)) names->add(Variant(part));
            if (plus == TextView::npos) break;
            start = plus + 1;
        }
    } else if (FindField(rs, key)) {
        names->add(Variant(key));
    }
    return names;
}

void ZtRowlane::BindColumns(const RecordsetRef& rs) {
    if (!m_list) return;
    m_list->listItems()->clear();
    if (m_removeUserField) m_list->columnHeaders()->clear();
    m_fieldMap->removeAll();
    m_list->setCheckboxes(false);
    m_hasCheckField = m_hasKeyField = m_hasToolTipField = false;
    int32_t ordinal = 0;

    auto fields = rs->fields();
    auto matches = [this](TextView role, const Text& upperName, int32_t position) {
        return toUpper(role) == upperName || MatchesFieldOrdinal(role, position);
    };
    // The row roles, tried in the order key, tool tip, check box; true when the field took one.
    auto takeRowRole = [&](const Field& f) {
        const Text upper = toUpper(f.name());
        const int32_t pos = f.position();
        if (matches(m_keyFieldName, upper, pos)) {
            m_hasKeyField = true;
        } else if (matches(m_toolTipFieldName, upper, pos)) {
            m_hasToolTipField = true;
        } else if (matches(m_checkFieldName, upper, pos)) {
            m_hasCheckField = true;
            m_list->setCheckboxes(true);
        } else {
            return false;
        }
        return true;
    };

    Condition bold, filter;
    bool boldMark = false, filterMark = false;
    auto markConditions = [&](FieldNameMapItem& item) {
        if (bold.inForce && equalsNoCase(bold.field, item.RSName)) {
            item.IsBold = true;
            item.BoldValue = bold.value;
            boldMark = true;
        }
        if (filter.inForce && equalsNoCase(filter.field, item.RSName)) {
            item.IsFilter = true;
            item.FilterValue = filter.value;
            filterMark = true;
        }
    };
    // A condition whose field no column shows gets an item of its own after the columns.
    auto bindConditionOnly = [&](const Condition& c, bool mark, bool isFilter) {
        if (!c.inForce || mark) return;
        auto field = FindField(rs, c.field);
        if (!field) return;
        auto item = m_fieldMap->item(c.field);
        if (!item) item = m_fieldMap->add(c.field, ordinal, field->type());
        if (isFilter) {
            item->FilterValue = c.value;
            item->IsFilter = true;
        } else {
            item->BoldValue = c.value;
            item->IsBold = true;
        }
        item->InListHeaders = false;
        ++ordinal;
    };

    if (!m_removeUserField) {
        const int32_t fieldCount = fields->count();
        for (int32_t i = 0; i < fieldCount; ++i) takeRowRole(*fields->item(i));
        bold = parseCondition(m_boldCondition);
        filter = parseCondition(m_filterCondition);

        auto headers = m_list->columnHeaders();
        const int32_t headerCount = headers->count();
        for (int32_t h = 1; h <= headerCount; ++h) {
            // A failure abandons the rest of this column: what it added stays, and the ordinal
            // is not advanced, so the next bound column takes the same one.
            try {
                auto header = headers->item(h);
                const Text key = header->key();
                if (key.empty()) continue;
                const bool iconColumn = toUpper(tagText(header->tag())) == u"ICON";
                auto names = FieldsOfColumnKey(key, rs);
                int32_t n = 0;
                for (const Variant& name : *names) {
                    ++n;
                    auto item = m_fieldMap->add(name.text(), ordinal, fields->item(name)->type());
                    markConditions(*item);
                    if (!iconColumn) break;
                    if (n == 1) item->IsIconic = true;
                }
                ++ordinal;
            } catch (const AutomationError&) {
            }
        }
        try {
            bindConditionOnly(filter, filterMark, true);
        } catch (const AutomationError&) {
        }
        try {
            bindConditionOnly(bold, boldMark, false);
        } catch (const AutomationError&) {
            // A failure here ends the binding; the fill still runs.
        }
        return;
    }

    filter = parseCondition(m_filterCondition);
    bold = parseCondition(m_boldCondition);
    try {
        const int32_t fieldCount = fields->count();
        auto headers = m_list->columnHeaders();
        for (int32_t i = 0; i < fieldCount; ++i) {
            auto f = fields->item(i);
            if (takeRowRole(*f)) continue;
            auto item = m_fieldMap->add(f->name(), ordinal, f->type());
            markConditions(*item);
            item->IsIconic = matches(m_iconFieldName, toUpper(f->name()), i);
            HeaderInit init;
            init.text = f->name();
            auto header = headers->add(init);
            header->setKey(f->name());
            ++ordinal;
        }
    } catch (const AutomationError&) {
        if (!bold.inForce && !filter.inForce) throw;
        try {
            bindConditionOnly(bold, boldMark, false);
        } catch (const AutomationError&) {
        }
    }
}

}  // namespace zt
