// Random use of the control: a form with a list view (random columns, keys, tags, pictures) and
// a ZtRowlane (random role properties and conditions), random record sources (every field type,
// nulls, duplicate and null keys, huge and odd texts, every cursor type), then a random sequence
// of assignments, sorts, header and row clicks, double clicks, keys, check boxes, snapshots,
// property writes and reads and DstListView changes.
//
// After every step it checks:
//   - row keys are unique, and every row's and cell's Tag is a text (or none, for a padding
//     cell);
//   - SelectItem and DblClickOnItem report a key that a row has at that moment, or "";
//   - a property written reads back the same, typed, late-bound and through a property bag;
//   - a sort keeps the multiset of rows with their marks (texts, Tags, keys, pictures, tool tips,
//     checks, bold, grey) and never loses rows;
//   - a snapshot assigned back reproduces the list (a column that shows a Boolean key field
//     may show the key's number in place of the Boolean's text, and a remembered order by such
//     a column or by a field the list holds no value of gives the same rows in another order;
//     a named Boolean key field that a condition reads loses the condition's marks), where the
//     snapshot is defined (a list that a fill built without a failure, with no check mark
//     toggled since), and keeps the picture fields unless a number that picks one by position
//     is also another one's name;
//   - the same records given as a forward-only source and as a static one, to two controls of
//     the same form, properties and history, give the same rows (texts, Tags, keys, pictures,
//     marks, selection), the same arrows, remembered order and events, the same snapshot, and
//     after the same header click the same list again. Exceptions: a role given by position
//     reads as the position of its field in the forward-only copy; and where that copy meets a
//     value its field's class cannot take, it ends there, so the forward-only list is the
//     static list of the records before that one (see twins());
//   - a list filled in source order has one row a record, and each row is the row that a fill
//     of its record alone makes (the first row of a fill is made member by member, the others
//     may be appended whole), up to the row where the fill failed.
// A broken invariant aborts with a description; sanitizers catch the rest. The number of checks
// passed is printed when the run ends.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controls/FieldNameMap.h"
#include "controls/FieldNameMapItem.h"
#include "controls/colSelectedItems.h"
#include "platform/automation/Conversions.h"
#include "platform/container/PropertyBag.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

// ---- counting and failing -------------------------------------------------------------------

std::map<std::string, unsigned long long>& passed() {
    // Never destroyed: the report runs at exit, after static objects may be gone.
    static auto* counts = new std::map<std::string, unsigned long long>;
    return *counts;
}

void reportCounts() {
    unsigned long long total = 0;
    for (const auto& [name, n] : passed()) total += n;
    std::fprintf(stderr, "invariant checks passed: %llu", total);
    for (const auto& [name, n] : passed()) std::fprintf(stderr, ", %s %llu", name.c_str(), n);
    std::fprintf(stderr, "\n");
}

std::string trace;  // the steps of the current input, for the report

[[noreturn]] void fault(const std::string& what, const std::string& detail = {}) {
    std::fprintf(stderr, "operation fault: %s\n%s\nsteps:\n%s\n", what.c_str(), detail.c_str(),
                 trace.c_str());
    std::abort();
}

void check(bool ok, const char* name, const std::string& detail = {}) {
    if (!ok) fault(name, detail);
    ++passed()[name];
}

// ---- random material -------------------------------------------------------------------------

const char16_t* const kFieldNames[] = {u"KEY",      u"fA",   u"fB",  u"fIcon", u"fData",
                                       u"CHECKBOX", u"fTip", u"f C", u"fa",    u"0"};
const int32_t kFieldTypes[] = {3, 7, 8, 11, 5, 2, 135, 202, 20, 6, 4};

Text oddText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
        case 0:
            return Text();
        case 1:
            return Text(in.ConsumeIntegralInRange<size_t>(1, 20000), u'x');  // huge
        case 2:
            return Text(1,
                        static_cast<char16_t>(0xD800 + in.ConsumeIntegralInRange<int>(0, 0x7FF)));
        case 3:
            return u"NULL";
        case 4:
            return u"1900-01-01";
        case 5:
            return decimalText(in.ConsumeIntegralInRange<int32_t>(-3, 12));
        case 6:
            return u"True";
        default: {
            Text t;
            const size_t n = in.ConsumeIntegralInRange<size_t>(0, 6);
            for (size_t i = 0; i < n; ++i)
                t.push_back(in.ConsumeBool()
                                ? static_cast<char16_t>(u'a' + in.ConsumeIntegralInRange<int>(0, 3))
                                : in.ConsumeIntegral<char16_t>());
            return t;
        }
    }
}

// A value for a field of that type: mostly small and repeating (ties, duplicate keys), sometimes
// null, empty, odd or out of range (which the field refuses).
Variant valueFor(FuzzedDataProvider& in, int32_t type) {
    const int kind = in.ConsumeIntegralInRange<int>(0, 11);
    if (kind == 0) return Variant::null();
    if (kind == 1) return Variant(oddText(in));
    if (kind == 10 && (type == 7 || type == 135)) {
        // The first and last days a date has, bare times, the days around day 0 (a negative
        // day count with a time runs the other way), the empty date and -0.
        const double days[] = {
            -657434.0, 2958465.0 + 86399.0 / 86400.0, -1.5,    -0.25,     0.0, -0.0, 0.5,
            2.0,       2.0 + 1.0 / 86400.0,           36526.0, -693593.0, 1e9};
        return Variant(Date{days[in.ConsumeIntegralInRange<size_t>(0, std::size(days) - 1)]});
    }
    if (kind == 11) {
        // At and beyond the edges of a 32-bit whole number (a key or check value must fit it).
        const int64_t wholes[] = {
            INT32_MAX, INT32_MIN, int64_t(INT32_MAX) + 1, int64_t(INT32_MIN) - 1,
            INT64_MAX, INT64_MIN};
        const double reals[] = {2147483647.4, 2147483647.5, -2147483648.5, 1e10, -0.5, 1.5};
        const size_t pick = in.ConsumeIntegralInRange<size_t>(0, 5);
        if (type == 20) return Variant(wholes[pick]);
        if (type == 5 || type == 4 || type == 6) return Variant(reals[pick]);
    }
    switch (type) {
        case 3:
        case 2:
        case 20:
            return Variant(in.ConsumeIntegralInRange<int32_t>(-3, 12));
        case 7:
        case 135: {
            const double day =
                static_cast<double>(in.ConsumeIntegralInRange<int32_t>(0, 6) + 45000);
            // Whole seconds: the plain text of a date keeps seconds.
            const double seconds =
                static_cast<double>(in.ConsumeIntegralInRange<int32_t>(0, 3) * 3600);
            return kind == 2 ? Variant(kEmptyDate) : Variant(Date{day + seconds / 86400.0});
        }
        case 11:
            return Variant(in.ConsumeBool());
        case 5:
        case 4:
        case 6:
            return Variant(static_cast<double>(in.ConsumeIntegralInRange<int32_t>(-4, 8)) / 2.0);
        default:
            return Variant(
                Text(1, static_cast<char16_t>(u'a' + in.ConsumeIntegralInRange<int>(0, 4))));
    }
}

struct SourcePlan {
    std::vector<std::pair<Text, int32_t>> fields;
    int32_t cursorType = -1;
};

// The records of a random source, kept so that the same records can be built again under
// another cursor type: one value a field (a record left pending is one more, with every field
// unset).
struct SourceData {
    std::vector<std::pair<Text, int32_t>> fields;
    std::vector<std::vector<std::optional<Variant>>> records;
    bool lastPending = false;
};

std::string describeFields(Recordset& rs) {
    std::string out;
    auto f = rs.fields();
    for (int32_t i = 0; i < f->count(); ++i)
        out += toUtf8(f->item(i)->name()) + ":" + std::to_string(f->item(i)->type()) + " ";
    return out;
}

SourceData randomData(FuzzedDataProvider& in) {
    SourceData d;
    const int nFields = in.ConsumeIntegralInRange<int>(1, 6);
    std::set<Text> names;  // field names are unique (without regard to case)
    for (int i = 0; i < nFields; ++i) {
        const Text name =
            kFieldNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kFieldNames) - 1)];
        const int32_t type =
            kFieldTypes[in.ConsumeIntegralInRange<size_t>(0, std::size(kFieldTypes) - 1)];
        if (names.insert(toUpper(name)).second) d.fields.emplace_back(name, type);
    }
    const int nRecords = in.ConsumeIntegralInRange<int>(0, 10);
    for (int r = 0; r < nRecords; ++r) {
        std::vector<std::optional<Variant>> values;
        for (const auto& f : d.fields) values.emplace_back(valueFor(in, f.second));
        d.records.push_back(std::move(values));
    }
    // Sometimes the last record is left pending, as the test program leaves it.
    d.lastPending = in.ConsumeBool() && nRecords > 0;
    return d;
}

// The record source of those records under that cursor type. A value the field refuses stays
// unset, and the same values are refused under every cursor type.
RecordsetRef buildSource(const SourceData& d, int32_t cursorType) {
    auto rs = Recordset::create();
    for (const auto& [name, type] : d.fields) rs->fields()->append(name, type, 0, -1);
    rs->open(Variant(), Variant(), cursorType);
    for (const auto& values : d.records) {
        rs->addNew();
        for (size_t i = 0; i < values.size(); ++i) {
            try {
                if (values[i]) rs->fields()->item(static_cast<int32_t>(i))->setValue(*values[i]);
            } catch (const AutomationError&) {
            }
        }
        try {
            rs->update();
        } catch (const AutomationError&) {
        }
    }
    if (d.lastPending) rs->addNew();
    return rs;
}

RecordsetRef makeRandomSource(FuzzedDataProvider& in, SourcePlan& plan) {
    const SourceData d = randomData(in);
    plan.fields = d.fields;
    const int32_t cursors[] = {-1, 0, 1, 3};
    plan.cursorType = cursors[in.ConsumeIntegralInRange<size_t>(0, 3)];
    auto rs = buildSource(d, plan.cursorType);
    trace +=
        "(source: cursor " + std::to_string(plan.cursorType) + ", " + describeFields(*rs) + ")\n";
    return rs;
}

Text roleText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
            return Text();
        case 1:
            return decimalText(in.ConsumeIntegralInRange<int32_t>(-1, 6));
        case 2:
            return u"99999999999";
        case 3:
            return oddText(in);
        default:
            return kFieldNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kFieldNames) - 1)];
    }
}

Text conditionText(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) return oddText(in);
    Text field = kFieldNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kFieldNames) - 1)];
    Text value;
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            value = decimalText(in.ConsumeIntegralInRange<int32_t>(-3, 12));
            break;
        case 1:
            value = u"NULL";
            break;
        case 2:
            value = u"2023-03-15";
            break;
        case 3:
            value = u"True";
            break;
        default:
            value = Text(1, static_cast<char16_t>(u'a' + in.ConsumeIntegralInRange<int>(0, 4)));
    }
    return field + u"=" + value;
}

Text columnKey(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
            return Text();
        case 1:
            return u"nothing";
        case 2:
            return Text(kFieldNames[in.ConsumeIntegralInRange<size_t>(
                       0, std::size(kFieldNames) - 1)]) +
                   u"+" +
                   kFieldNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kFieldNames) - 1)];
        default:
            return kFieldNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kFieldNames) - 1)];
    }
}

HostSetup randomSetup(FuzzedDataProvider& in) {
    HostSetup s;
    const int nColumns = in.ConsumeIntegralInRange<int>(0, 5);
    std::set<Text> keys;  // header keys are unique (without regard to case)
    for (int i = 0; i < nColumns; ++i) {
        const Text tags[] = {u"", u"", u"icon", u"ICON", u"d mmm yyyy", u"ww hh:nn", u"x"};
        Text key = columnKey(in);
        if (!key.empty() && !keys.insert(toUpper(key)).second) key.clear();
        s.columns.push_back({u"C" + decimalText(i), key,
                             tags[in.ConsumeIntegralInRange<size_t>(0, std::size(tags) - 1)]});
    }
    if (in.ConsumeBool()) {
        for (int i = -3; i <= 12; ++i) s.iconKeys.push_back(u"_" + decimalText(i));
        for (const char16_t* t : {u"_a", u"_b", u"_True", u"_False", u"_NULL"})
            s.iconKeys.push_back(t);
    }
    s.multiSelect = in.ConsumeBool();
    auto maybe = [&](const char16_t* name, Variant v) {
        if (in.ConsumeBool()) s.bag.set(name, std::move(v));
    };
    maybe(u"KeyFieldName", Variant(roleText(in)));
    maybe(u"ToolTipFieldName", Variant(roleText(in)));
    maybe(u"CheckFieldName", Variant(roleText(in)));
    maybe(u"IconFieldName", Variant(roleText(in)));
    maybe(u"NullValue", Variant(in.ConsumeBool() ? Text(u"NULL") : oddText(in)));
    maybe(u"FilterCondition", Variant(conditionText(in)));
    maybe(u"BoldCondition", Variant(conditionText(in)));
    maybe(u"RemoveUserField", Variant(in.ConsumeIntegralInRange<int>(0, 4) == 0));
    maybe(u"UseGraphicOrderArrow", Variant(in.ConsumeBool()));
    return s;
}

// ---- what the list shows ---------------------------------------------------------------------

std::string tagOf(const Variant& v) {
    if (v.isText()) return toUtf8(v.text());
    if (v.isNull()) return "#null";
    if (v.isEmpty()) return "";
    try {
        return "#" + toUtf8(plainText(v));
    } catch (const AutomationError&) {
        return "#?";
    }
}

// A column that shows the key field gets the key's number from a snapshot where it showed a
// Boolean's text ("True" for the key -1, "False" for 0): that text gives no whole number, so the
// snapshot keeps the key. Such a text reads here as the number it stands for.
std::string asKey(const std::string& part, const Text& key) {
    const std::string prefix = !part.empty() && part[0] == '_' ? "_" : "";
    const std::string bare = part.substr(prefix.size());
    if ((key == u"~-1" && bare == "True") || (key == u"~0" && bare == "False"))
        return prefix + toUtf8(mid(key, 2));
    return part;
}

// One row as text: every member the snapshot and a sort must keep, selection left out. Cells at
// positions in `skipCells` are left out (a check column whose value follows a toggled mark; 0 the
// row's own text and Tag); at
// positions in `keyCells` (0 the row's own) a Boolean's text reads as the key (asKey).
std::string rowLine(const ListItem& item, const std::set<int32_t>& skipCells = {},
                    const std::set<int32_t>& keyCells = {}) {
    const Text key = item.key();
    auto part = [&](int32_t at, const std::string& text) {
        return keyCells.count(at) ? asKey(text, key) : text;
    };
    const bool own = !skipCells.count(0);
    std::string line = (own ? part(0, toUtf8(item.text())) + "\x1f" + part(0, tagOf(item.tag()))
                            : std::string("\x1f")) +
                       "\x1f" + part(0, toUtf8(item.smallIcon())) + "\x1f" + toUtf8(key) + "\x1f" +
                       toUtf8(item.toolTipText()) + (item.checked() ? "\x1f+chk" : "") +
                       (item.bold() ? "\x1f+bold" : "") + (item.ghosted() ? "\x1f+ghost" : "");
    auto cells = item.listSubItems();
    for (int32_t c = 1; c <= cells->count(); ++c) {
        if (skipCells.count(c)) continue;
        auto cell = cells->item(c);
        line += "\x1e" + part(c, toUtf8(cell->text())) + "\x1f" + part(c, tagOf(cell->tag())) +
                "\x1f" + part(c, toUtf8(cell->reportIcon())) + (cell->bold() ? "\x1f+bold" : "");
    }
    return line;
}

std::vector<std::string> listLines(const ListView& lv, const std::set<int32_t>& skipCells = {},
                                   const std::set<int32_t>& keyCells = {}) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < lv.rowCount(); ++r)
        out.push_back(rowLine(*lv.itemAt(r), skipCells, keyCells));
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        std::string shown = l;
        std::replace(shown.begin(), shown.end(), '\x1f', ' ');
        std::replace(shown.begin(), shown.end(), '\x1e', '|');
        if (shown.size() > 300) shown = shown.substr(0, 300) + "...";
        out += shown + "\n";
    }
    return out;
}

// The fields and records of a record source, and the control's role properties.
std::string describe(Recordset& rs) {
    std::string out;
    auto f = rs.fields();
    for (int32_t i = 0; i < f->count(); ++i)
        out += toUtf8(f->item(i)->name()) + ":" + std::to_string(f->item(i)->type()) + " ";
    out += "\n";
    if (!(rs.bof() && rs.eof())) {
        rs.moveFirst();
        for (; !rs.eof(); rs.moveNext()) {
            for (int32_t i = 0; i < f->count(); ++i) out += tagOf(f->item(i)->value()) + " ";
            out += "\n";
        }
        rs.moveFirst();
    }
    return out;
}

// ---- the run ---------------------------------------------------------------------------------

struct Run {
    FuzzedDataProvider& in;
    ControlHost h;
    SourcePlan plan;
    size_t sinkSeen = 0;
    bool cleanFill = false;  // the list came from a fill that reported nothing to the sink
    bool toggled = false;    // a check mark was toggled since that fill

    HostSetup setup;  // what the run's form was made from, for the twins' forms

    Run(FuzzedDataProvider& input, HostSetup s) : in(input), h(s), setup(std::move(s)) {
        h.onEvent = [this](const Event& e) { onEvent(e); };
    }

    void onEvent(const Event& e) {
        if (e.args.empty() || !e.args[0].isText()) return;
        const Text key = e.args[0].text();
        if (key.empty()) {
            ++passed()["reported key is a row's key or empty"];
            return;
        }
        auto lv = h.ctl->boundListView();
        bool found = false;
        if (lv)
            for (int32_t r = 0; r < lv->rowCount() && !found; ++r)
                found = mid(lv->itemAt(r)->key(), 2) == key;
        check(found, "reported key is a row's key or empty", toUtf8(e.name) + " " + toUtf8(key));
    }

    std::string describeMap() {
        std::string out = "map:";
        for (const auto& e : h.ctl->fieldMap()->items())
            out += " " + toUtf8(e->RSName) + "@" + std::to_string(e->LVIndex) +
                   (e->InListHeaders ? "" : "-hidden") + (e->IsIconic ? "-icon" : "") +
                   (e->IsBold ? "-bold=" + toUtf8(e->BoldValue) : "") +
                   (e->IsFilter ? "-filter=" + toUtf8(e->FilterValue) : "");
        out += "\nheaders:";
        auto headers = h.list->columnHeaders();
        for (int32_t i = 1; i <= headers->count(); ++i)
            out +=
                " [" + toUtf8(headers->item(i)->key()) + " " + tagOf(headers->item(i)->tag()) + "]";
        return out + (h.list->smallIcons() ? " images" : "") + "\n";
    }

    // Whether the last operation's fill was clean: nothing new reached the diagnostic sink.
    bool sinkQuiet() {
        const bool quiet = h.sink.size() == sinkSeen;
        sinkSeen = h.sink.size();
        return quiet;
    }

    void checkKeys() {
        std::set<Text> keys;
        for (int32_t r = 0; r < h.list->rowCount(); ++r) {
            // Every Tag the fill writes is a text (a null's is the NullValue text); a padding
            // cell has none.
            auto item = h.list->itemAt(r);
            bool texts = item->tag().isText();
            auto cells = item->listSubItems();
            for (int32_t c = 1; c <= cells->count() && texts; ++c) {
                const Variant tag = cells->item(c)->tag();
                texts = tag.isText() || tag.isEmpty();
            }
            check(texts, "Tags are texts", rowLine(*item));
            const Text k = h.list->itemAt(r)->key();
            if (k.empty()) continue;
            check(keys.insert(k).second, "row keys unique", toUtf8(k));
        }
    }

    // The positions that show the key field, a role given by name (0 the row's own text, which
    // the first entry gives wherever it is shown).
    std::set<int32_t> keyCells() {
        std::set<int32_t> cells;
        const Text& key = h.ctl->keyFieldName();
        if (!h.ctl->state().hasKeyField || readsAsNumber(Variant(key))) return cells;
        const auto& entries = h.ctl->fieldMap()->items();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!equalsNoCase(entries[i]->RSName, key)) continue;
            if (entries[i]->InListHeaders) cells.insert(entries[i]->LVIndex);
            if (i == 0) cells.insert(0);
        }
        return cells;
    }

    // Cells whose text follows the check mark after a toggle: the columns of the check field.
    std::set<int32_t> checkCells() {
        std::set<int32_t> cells;
        if (!toggled || !h.ctl->state().hasCheckField) return cells;
        for (const auto& item : h.ctl->fieldMap()->items())
            if (item->InListHeaders && item->LVIndex >= 0)
                cells.insert(item->LVIndex);  // all: a numeric role; 0 the row's own text
        return cells;
    }

    // A role property that names a field of the source by name which binding gave to another
    // role (a field takes one role: key, then tool tip, then check box). A snapshot cannot keep
    // that apart once the other role has a field of its own, so such lists are left out of the
    // round trip and sort checks.
    bool rolesCollide(const Recordset* rs) {
        if (!rs) return false;
        const auto st = h.ctl->state();
        const std::pair<Text, bool> roles[] = {{h.ctl->keyFieldName(), st.hasKeyField},
                                               {h.ctl->toolTipFieldName(), st.hasToolTipField},
                                               {h.ctl->checkFieldName(), st.hasCheckField}};
        auto f = rs->fields();
        for (const auto& [name, has] : roles) {
            if (has || readsAsNumber(Variant(name))) continue;
            for (int32_t i = 0; i < f->count(); ++i)
                if (equalsNoCase(f->item(i)->name(), name)) return true;
        }
        return false;
    }

    // The types of the fields of the source bound last, by upper-cased name.
    std::map<Text, int32_t> boundTypes;

    // Whether the key field, named, is a Boolean that a condition also reads: the snapshot's
    // text field for it holds the key's number (a Boolean's text gives no key), so a refill
    // loses the marks that needed the Boolean's text.
    bool booleanKeyWithCondition() {
        const Text& key = h.ctl->keyFieldName();
        if (!h.ctl->state().hasKeyField || readsAsNumber(Variant(key))) return false;
        const auto type = boundTypes.find(toUpper(key));
        if (type == boundTypes.end() || type->second != 11) return false;
        for (const auto& e : h.ctl->fieldMap()->items())
            if (equalsNoCase(e->RSName, key) && (e->IsBold || e->IsFilter)) return true;
        return false;
    }

    void bind(RecordsetRef rs) {
        boundTypes.clear();
        if (rs) {
            auto f = rs->fields();
            for (int32_t i = 0; i < f->count(); ++i)
                boundTypes[toUpper(f->item(i)->name())] = f->item(i)->type();
        }
        sinkQuiet();
        h.bind(rs);
        cleanFill = sinkQuiet() && h.ctl->boundListView() == h.list && !rolesCollide(rs.get());
        toggled = false;
    }

    void sort(bool byClick) {
        const int32_t columns = h.list->columnHeaders()->count();
        const int32_t column = in.ConsumeIntegralInRange<int32_t>(0, columns + 1);
        const bool ascending = in.ConsumeBool();
        trace += (byClick ? "header " : "sort ") + std::to_string(column) +
                 (ascending ? " asc\n" : " desc\n");
        const auto skip = checkCells();
        const auto keys = keyCells();
        std::vector<std::string> before = listLines(*h.list, skip, keys);
        const bool bound = h.ctl->boundListView() == h.list;
        bool raised = false;
        try {
            if (byClick)
                h.list->input().clickHeader(column);
            else
                h.ctl->SortOnColumn(column, ascending);
        } catch (const AutomationError&) {
            raised = true;
        }
        if (!bound) return;
        std::vector<std::string> after = listLines(*h.list, skip, keys);
        check(raised || after.size() == before.size(), "a sort keeps every row",
              joined(before) + "----\n" + joined(after));
        if (raised) {
            cleanFill = false;
            return;
        }
        // A list that a failed fill left (a duplicate key, a picture the image list lacks) need
        // not come back row for row: its rows may not give their own values back.
        if (!cleanFill || booleanKeyWithCondition()) return;
        std::sort(before.begin(), before.end());
        std::vector<std::string> sorted = after;
        std::sort(sorted.begin(), sorted.end());
        check(sorted == before, "a sort keeps the rows with their marks",
              joined(before) + "----\n" + joined(sorted) + describeMap() + "key " +
                  toUtf8(h.ctl->keyFieldName()) + " tip " + toUtf8(h.ctl->toolTipFieldName()) +
                  " check " + toUtf8(h.ctl->checkFieldName()) + " icon " +
                  toUtf8(h.ctl->iconFieldName()) + " null " + toUtf8(h.ctl->nullValue()) + "\n");
    }

    // Whether the remembered order's column names a field whose values the list does not
    // hold: a picture entry of a list without pictures whose cell a later entry of the same
    // column writes.
    bool orderedByUnheldField() {
        const Text key = h.ctl->state().sortColumnKey;
        if (key.empty() || h.list->smallIcons()) return false;
        const auto& entries = h.ctl->fieldMap()->items();
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& e = *entries[i];
            if (!e.IsIconic || !e.InListHeaders) continue;
            bool named = false;
            for (size_t start = 0; !named;) {
                const size_t plus = key.find(u'+', start);
                named = equalsNoCase(
                    TextView(key).substr(start, plus == Text::npos ? Text::npos : plus - start),
                    e.RSName);
                if (plus == Text::npos) break;
                start = plus + 1;
            }
            if (!named) continue;
            for (size_t j = i + 1; j < entries.size(); ++j)
                if (entries[j]->InListHeaders && entries[j]->LVIndex == e.LVIndex) return true;
        }
        return false;
    }

    std::set<Text> pictureFields() {
        std::set<Text> out;
        for (const auto& e : h.ctl->fieldMap()->items())
            if (e->IsIconic) out.insert(toUpper(e->RSName));
        return out;
    }

    void roundTrip() {
        trace += "snapshot\n";
        if (h.ctl->boundListView() != h.list) return;
        RecordsetRef rs;
        try {
            rs = h.ctl->recordSource();
        } catch (const AutomationError&) {
            return;  // a stored value the field cannot take: the snapshot refuses
        }
        // The snapshot stands on its last record (on none when the list is empty).
        if (rs)
            check(rs->recordCount() == 0 ? rs->bof() && rs->eof()
                                         : rs->absolutePosition() == rs->recordCount(),
                  "a snapshot stands on its last record");
        if (!rs || !cleanFill || toggled) {
            if (rs && in.ConsumeBool()) bind(rs);
            return;
        }
        const auto keys = keyCells();
        const std::vector<std::string> before = listLines(*h.list, {}, keys);
        const std::string described =
            "before " + describeMap() + describe(*rs) + "key " + toUtf8(h.ctl->keyFieldName()) +
            " tip " + toUtf8(h.ctl->toolTipFieldName()) + " check " +
            toUtf8(h.ctl->checkFieldName()) + " null " + toUtf8(h.ctl->nullValue()).substr(0, 20) +
            "\n" + describeMap();
        // With columns made from the fields, a picture field given by a number that is also the
        // name of a shown field picks that field by name and another by position: in the
        // snapshot's order of fields no text may pick the same ones. Only then may the picture
        // fields change, and the list with them.
        const bool iconNumberIsAName = [&] {
            if (!h.ctl->removeUserField() || !readsAsNumber(Variant(h.ctl->iconFieldName())))
                return false;
            for (const auto& e : h.ctl->fieldMap()->items())
                if (equalsNoCase(e->RSName, h.ctl->iconFieldName())) return true;
            return false;
        }();
        const std::set<Text> picturesBefore = pictureFields();
        const bool keyLosesMarks = booleanKeyWithCondition();
        // A remembered text order on the Boolean key's column sorts the key's numbers that the
        // snapshot gives that column ("-1" before "0") where it sorted "False" before "True".
        const bool orderByBooleanKey = [&] {
            const Text& key = h.ctl->keyFieldName();
            const Text& column = h.ctl->state().sortColumnKey;
            if (!h.ctl->state().hasKeyField || readsAsNumber(Variant(key)) || column.empty())
                return false;
            const auto type = boundTypes.find(toUpper(key));
            return type != boundTypes.end() && type->second == 11 &&
                   equalsNoCase(TextView(column).substr(0, column.find(u'+')), key);
        }();
        bind(rs);
        const bool samePictures = pictureFields() == picturesBefore;
        check(samePictures || iconNumberIsAName,
              "a snapshot assigned back keeps the picture fields", describeMap());
        if (!samePictures) return;
        const std::vector<std::string> after = listLines(*h.list, {}, keys);
        std::string sinkAll;
        for (const auto& t : h.sink) sinkAll += t.substr(0, 200) + "\n";
        const std::string state = "after " + describeMap() + "remove " +
                                  std::to_string(h.ctl->removeUserField()) + " icon " +
                                  toUtf8(h.ctl->iconFieldName()) + " filter " +
                                  toUtf8(h.ctl->filterCondition()) + " bold " +
                                  toUtf8(h.ctl->boldCondition()) + "\nsink:\n" + sinkAll;
        // A remembered order by a field whose values the list does not hold sorts the refill
        // by what the snapshot could give that field: the same rows, in an order of their own.
        const bool orderUnheld = orderedByUnheldField() || orderByBooleanKey;
        std::vector<std::string> sortedBefore = before, sortedAfter = after;
        if (orderUnheld) {
            std::sort(sortedBefore.begin(), sortedBefore.end());
            std::sort(sortedAfter.begin(), sortedAfter.end());
        }
        if (keyLosesMarks) return;
        check(sortedAfter == sortedBefore, "a snapshot assigned back reproduces the list",
              joined(before) + "----\n" + joined(after) + "snapshot:\n" + described + state);
    }

    // What a host can see of a control and its list: the rows with their marks and selection,
    // the headers' captions and pictures (the order arrows), the role properties and the
    // remembered order, and the events since the last clearRecords.
    static std::string hostView(ControlHost& x, bool withHeaders = true) {
        std::string out = joined(listLines(*x.list));
        out += "selected:";
        for (int32_t r = 0; r < x.list->rowCount(); ++r)
            if (x.list->itemAt(r)->selected()) out += " " + std::to_string(r);
        out += "\nheaders:";
        auto headers = x.list->columnHeaders();
        for (int32_t i = 1; i <= headers->count() && withHeaders; ++i)
            out += " [" + toUtf8(headers->item(i)->text()) + " " +
                   toUtf8(headers->item(i)->icon()) + "]";
        const auto st = x.ctl->state();
        out += "\norder " + toUtf8(st.sortColumnKey) + (st.sortAscending ? " asc" : " desc") +
               " selected item " + toUtf8(x.ctl->selectedItem()) + "\nevents:";
        for (const auto& e : x.events) out += " " + e;
        return out + "\n";
    }

    static std::string roleProperties(ControlHost& x) {
        return "key " + toUtf8(x.ctl->keyFieldName()) + " tip " +
               toUtf8(x.ctl->toolTipFieldName()) + " check " + toUtf8(x.ctl->checkFieldName()) +
               " icon " + toUtf8(x.ctl->iconFieldName()) + "\n";
    }

    static std::string snapshotOf(ControlHost& x) {
        try {
            auto rs = x.ctl->recordSource();
            return rs ? describe(*rs) : std::string("nothing\n");
        } catch (const AutomationError& e) {
            return "refused " + std::to_string(e.number()) + "\n";
        }
    }

    // A list in source order (no remembered order) row by row: each row is the row that a
    // fill of its record alone makes (a fill makes its first row member by member and may make
    // the others at once). Where the fill failed, its last row is that row only if the fill of
    // the record alone fails too, with the same text (a duplicate key fails only among others).
    void rowByRow(ControlHost& x, const SourceData& d, int32_t cursorType) {
        const std::vector<std::string> lines = listLines(*x.list);
        const bool failed = !x.sink.empty();
        // (A record left pending is one more record, all of its fields unset.)
        const size_t records = d.records.size() + (d.lastPending ? 1 : 0);
        check(lines.size() <= records, "a fill makes one row a record", joined(lines));
        for (size_t r = 0; r < lines.size(); ++r) {
            SourceData one = d;
            one.records = {r < d.records.size()
                               ? d.records[r]
                               : std::vector<std::optional<Variant>>(d.fields.size())};
            one.lastPending = false;
            ControlHost c(setup);
            copyFillProperties(x, c);
            c.clearRecords();
            c.bind(buildSource(one, cursorType));
            const bool last = r + 1 == lines.size();
            if (failed && last && c.sink != x.sink) break;
            check(c.list->rowCount() == 1 && rowLine(*c.list->itemAt(0)) == lines[r],
                  "each row is the row of its record alone",
                  "row " + std::to_string(r) + ":\n" + joined({lines[r]}) + "alone:\n" +
                      joined(listLines(*c.list)) + "list:\n" + joined(lines) + "sink:\n" +
                      (x.sink.empty() ? std::string() : x.sink.back()) + "\nalone sink:\n" +
                      (c.sink.empty() ? std::string() : c.sink.back()) + "\nrecords:\n" +
                      describe(*buildSource(d, 3)) + describeMap());
        }
    }

    // Gives `to` the role, condition, NullValue and user-field properties of `from`: what a fill
    // reads besides the columns.
    static void copyFillProperties(const ControlHost& from, ControlHost& to) {
        auto& c = *to.ctl;
        c.setKeyFieldName(from.ctl->keyFieldName());
        c.setToolTipFieldName(from.ctl->toolTipFieldName());
        c.setCheckFieldName(from.ctl->checkFieldName());
        c.setIconFieldName(from.ctl->iconFieldName());
        c.setNullValue(from.ctl->nullValue());
        c.setFilterCondition(from.ctl->filterCondition());
        c.setBoldCondition(from.ctl->boldCondition());
        c.setRemoveUserField(from.ctl->removeUserField());
    }

    // A fill under a remembered text order puts each row in its place as it is made; the same
    // records filled in source order and then sorted by the list view on that column, the same
    // way, give the same rows in the same order.
    void insertedInOrder(ControlHost& x, const SourceData& d, int32_t cursorType) {
        const auto st = x.ctl->state();
        if (st.sortColumnKey.empty() || !x.list->sorted() || !x.sink.empty()) return;
        auto header = x.list->columnHeaders()->find(st.sortColumnKey);
        if (!header) return;
        ControlHost c(setup);
        copyFillProperties(x, c);
        c.ctl->setUseGraphicOrderArrow(x.ctl->useGraphicOrderArrow());
        c.clearRecords();
        c.bind(buildSource(d, cursorType));
        if (!c.sink.empty()) return;
        c.ctl->SortOnColumn(header->index(), st.sortAscending);
        check(listLines(*c.list) == listLines(*x.list),
              "a remembered text order places rows as a sort after the fill does",
              joined(listLines(*x.list)) + "----\n" + joined(listLines(*c.list)));
    }

    // The same records given as a forward-only source and as a static one, to two controls of
    // the same setup, properties and history (a first binding of the records and a sort, so
    // that the twins' binding applies a remembered order): the same list, the same events, the
    // same snapshot, and after the same sort again the same list and events.
    void twins() {
        const SourceData d = randomData(in);
        const int32_t statics[] = {-1, 1, 3};
        const int32_t staticType = statics[in.ConsumeIntegralInRange<size_t>(0, 2)];
        const int primer = in.ConsumeIntegralInRange<int>(0, 3);
        const int32_t column = in.ConsumeIntegralInRange<int32_t>(
            1, std::max<int32_t>(1, h.list->columnHeaders()->count()));
        const bool ascending = in.ConsumeBool();
        const bool sameProperties = in.ConsumeBool();
        const int32_t again = in.ConsumeIntegralInRange<int32_t>(
            1, std::max<int32_t>(1, h.list->columnHeaders()->count()));
        trace += "twins: static " + std::to_string(staticType) + ", primer " +
                 std::to_string(primer) + " column " + std::to_string(column) +
                 (ascending ? " asc" : " desc") + (sameProperties ? ", the run's properties" : "") +
                 ", then column " + std::to_string(again) + "\n";
        auto prime = [&](ControlHost& x) {
            if (sameProperties) {
                copyFillProperties(h, x);
                x.ctl->setUseGraphicOrderArrow(h.ctl->useGraphicOrderArrow());
            }
            if (primer > 0) {
                x.bind(buildSource(d, 3));
                try {
                    if (primer == 1) {
                        x.ctl->SortOnColumn(column, ascending);
                    } else {
                        x.list->input().clickHeader(column);
                        if (primer == 3) x.list->input().clickHeader(column);
                    }
                } catch (const AutomationError&) {
                }
            }
            x.clearRecords();
        };
        ControlHost a(setup), b(setup);
        prime(a);
        prime(b);
        const std::string primed = hostView(a) + roleProperties(a);
        check(primed == hostView(b) + roleProperties(b), "twins start alike");
        auto forward = buildSource(d, 0), still = buildSource(d, staticType);
        const std::string records = describe(*still);
        a.bind(forward);
        b.bind(still);
        std::string detail = "forward-only:\n" + hostView(a) + roleProperties(a) + "static:\n" +
                             hostView(b) + roleProperties(b) + "records:\n" + records + "sinks:\n";
        for (const auto& t : a.sink) detail += "F " + t.substr(0, 200) + "\n";
        for (const auto& t : b.sink) detail += "S " + t.substr(0, 200) + "\n";
        detail += "before:\n" + primed;
        if (hostView(a) != hostView(b)) {
            // The copy that sorts a forward-only source holds each value in its field's class;
            // it ends before the first record (in source order) holding a value that class
            // cannot take (a key or check text that is no whole number), where the static fill
            // fails at the first such record in sorted order. Then the forward-only list is
            // the static one of the records before that record (with the failure, if any, that
            // those records meet); with none before it, the empty list keeps the arrow of the
            // copy's order, where an empty static source shows none.
            bool shorter = false;
            if (!b.sink.empty()) {
                for (size_t k = 0; k < d.records.size() && !shorter; ++k) {
                    SourceData head = d;
                    head.records.resize(k);
                    head.lastPending = false;
                    ControlHost c(setup);
                    prime(c);
                    c.bind(buildSource(head, staticType));
                    shorter = c.sink == a.sink && hostView(c, k > 0) == hostView(a, k > 0);
                }
            }
            check(shorter, "forward-only and static twins give the same list", detail);
            return;
        }
        ++passed()["forward-only and static twins give the same list"];
        // The copy of a forward-only source rewrites a role given by position to its field's
        // position in the copy; every other property stays as the static twin has it.
        auto sameRole = [](const Text& x, const Text& y) {
            return x == y || (readsAsNumber(Variant(x)) && readsAsNumber(Variant(y)));
        };
        check(sameRole(a.ctl->keyFieldName(), b.ctl->keyFieldName()) &&
                  sameRole(a.ctl->toolTipFieldName(), b.ctl->toolTipFieldName()) &&
                  sameRole(a.ctl->checkFieldName(), b.ctl->checkFieldName()) &&
                  a.ctl->iconFieldName() == b.ctl->iconFieldName(),
              "forward-only and static twins keep the same properties", detail);
        if (primer == 0) rowByRow(b, d, staticType);
        if (primer > 0) insertedInOrder(b, d, staticType);
        check(snapshotOf(a) == snapshotOf(b),
              "forward-only and static twins give the same snapshot",
              detail + "snapshots:\n" + snapshotOf(a) + "----\n" + snapshotOf(b));
        for (ControlHost* x : {&a, &b}) {
            x->clearRecords();
            try {
                x->list->input().clickHeader(again);
            } catch (const AutomationError&) {
            }
        }
        check(hostView(a) == hostView(b), "forward-only and static twins sort alike",
              detail + "after a click on " + std::to_string(again) + ":\n" + hostView(a) +
                  "----\n" + hostView(b));
    }

    void property() {
        auto& c = *h.ctl;
        const int which = in.ConsumeIntegralInRange<int>(0, 8);
        const Text value = which == 4 && in.ConsumeBool() ? Text(u"NULL")
                           : which >= 5                   ? conditionText(in)
                                                          : roleText(in);
        trace += "property " + std::to_string(which) + " \"" + toUtf8(value).substr(0, 40) + "\"\n";
        // The list was built under the properties of its binding; a snapshot assigned back is
        // bound under the new ones.
        cleanFill = false;
        struct Prop {
            const char16_t* name;
            void (ZtRowlane::*set)(TextView);
            const Text& (ZtRowlane::*get)() const;
        };
        static const Prop props[] = {
            {u"KeyFieldName", &ZtRowlane::setKeyFieldName, &ZtRowlane::keyFieldName},
            {u"ToolTipFieldName", &ZtRowlane::setToolTipFieldName, &ZtRowlane::toolTipFieldName},
            {u"CheckFieldName", &ZtRowlane::setCheckFieldName, &ZtRowlane::checkFieldName},
            {u"IconFieldName", &ZtRowlane::setIconFieldName, &ZtRowlane::iconFieldName},
            {u"NullValue", &ZtRowlane::setNullValue, &ZtRowlane::nullValue},
            {u"FilterCondition", &ZtRowlane::setFilterCondition, &ZtRowlane::filterCondition},
            {u"BoldCondition", &ZtRowlane::setBoldCondition, &ZtRowlane::boldCondition},
        };
        if (which == 7) {
            const bool v = in.ConsumeBool();
            c.setUseGraphicOrderArrow(v);
            check(c.useGraphicOrderArrow() == v, "a property reads back as written");
            c.invoke(u"UseGraphicOrderArrow", InvokeKind::Let, Args{Variant(!v)});
            check(c.invoke(u"UseGraphicOrderArrow", InvokeKind::Get) == Variant(!v),
                  "a property reads back as written");
            return;
        }
        if (which == 8) {
            const bool v = in.ConsumeBool();
            c.setRemoveUserField(v);
            check(c.removeUserField() == v, "a property reads back as written");
            return;
        }
        const Prop& p = props[which];
        if (in.ConsumeBool()) {
            (c.*p.set)(value);
        } else {
            c.invoke(p.name, InvokeKind::Let, Args{Variant(value)});
            check(c.invoke(p.name, InvokeKind::Get) == Variant(value),
                  "a property reads back as written", toUtf8(p.name));
        }
        check((c.*p.get)() == value, "a property reads back as written", toUtf8(p.name));
    }

    // Every persisted property survives a property bag: written by this control, read by a new one.
    void bagRoundTrip() {
        trace += "property bag\n";
        PropertyBag bag;
        h.ctl->writeProperties(bag);
        // Writing properties releases the list view binding; bind it again by name.
        auto other = ZtRowlane::create();
        other->readProperties(bag);
        auto& a = *h.ctl;
        auto& b = *other;
        check(a.keyFieldName() == b.keyFieldName() &&
                  a.toolTipFieldName() == b.toolTipFieldName() &&
                  a.checkFieldName() == b.checkFieldName() &&
                  a.iconFieldName() == b.iconFieldName() && a.nullValue() == b.nullValue() &&
                  a.filterCondition() == b.filterCondition() &&
                  a.boldCondition() == b.boldCondition() &&
                  a.removeUserField() == b.removeUserField() &&
                  a.useGraphicOrderArrow() == b.useGraphicOrderArrow() &&
                  a.dstListView() == b.dstListView(),
              "properties survive a property bag");
        h.ctl->setDstListView(u"ListView1");
        cleanFill = false;
    }

    void dstListView() {
        const int which = in.ConsumeIntegralInRange<int>(0, 4);
        trace += "dstlistview " + std::to_string(which) + "\n";
        switch (which) {
            case 0:
                h.ctl->setDstListView(u"ListView1");
                break;
            case 1:
                h.ctl->setDstListView(u"Nope");
                break;
            case 2:
                h.ctl->setDstListViewObject(nullptr);
                break;
            case 3:
                h.ctl->setDstListViewObject(h.list);
                break;
            default:
                h.ctl->invoke(u"DstListView", InvokeKind::Let, Args{Variant(u"ListView1")});
        }
        cleanFill = false;
    }

    void input() {
        const int32_t rows = h.list->rowCount();
        const int32_t row = in.ConsumeIntegralInRange<int32_t>(0, rows + 1);
        const int kind = in.ConsumeIntegralInRange<int>(0, 5);
        const int16_t shift = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(0, 3));
        trace += "input " + std::to_string(kind) + " row " + std::to_string(row) + " shift " +
                 std::to_string(shift) + "\n";
        auto& input = h.list->input();
        switch (kind) {
            case 0:
                input.clickRow(row, shift);
                break;
            case 1:
                input.doubleClickRow(row, shift);
                break;
            case 2: {
                input.clickCheckBox(row);
                toggled = true;
                break;
            }
            case 3: {
                const int16_t keys[] = {vk::kEnter,  vk::kSpace,    vk::kUp,
                                        vk::kDown,   vk::kHome,     vk::kEnd,
                                        vk::kPageUp, vk::kPageDown, vk::kA};
                const int16_t k = keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
                if (k == vk::kSpace) toggled = true;
                input.pressKey(k, shift);
                break;
            }
            case 4:
                input.clickEmptySpace(1, shift);
                break;
            default:
                input.pressMouse(static_cast<int16_t>(in.ConsumeIntegralInRange<int>(1, 4)), shift);
        }
    }

    void selection() {
        const int kind = in.ConsumeIntegralInRange<int>(0, 3);
        trace += "selection " + std::to_string(kind) + "\n";
        switch (kind) {
            case 0: {
                const Text key = in.ConsumeBool()
                                     ? decimalText(in.ConsumeIntegralInRange<int32_t>(-3, 12))
                                     : oddText(in);
                h.ctl->setSelectedItem(key);
                break;
            }
            case 1: {
                const Text key = h.ctl->selectedItem();
                bool found = key.empty();
                for (int32_t r = 0; r < h.list->rowCount() && !found; ++r)
                    found = mid(h.list->itemAt(r)->key(), 2) == key;
                check(found, "SelectedItem is a row's key or empty", toUtf8(key));
                break;
            }
            case 2:
                h.ctl->MoveToFirst();
                break;
            default:
                if (auto si = h.ctl->selectedItems()) {
                    // Every selected entry names a row's key; the members never raise.
                    const int32_t n = si->Count();
                    for (int32_t i = 0; i <= n + 1; ++i) {
                        const Text key = si->Item(Variant(i));
                        bool found = key.empty();
                        for (int32_t r = 0; r < h.list->rowCount() && !found; ++r)
                            found = h.list->itemAt(r)->key() == key ||
                                    mid(h.list->itemAt(r)->key(), 2) == key;
                        check(found, "selected items name rows", toUtf8(key));
                    }
                    (void)si->Item(Variant(u"~1"));
                    si->Remove(u"nothing");
                }
        }
    }

    void step() {
        const int op = in.ConsumeIntegralInRange<int>(0, 12);
        try {
            switch (op) {
                case 0:
                case 1: {
                    trace += "bind\n";
                    bind(makeRandomSource(in, plan));
                    break;
                }
                case 2:
                    sort(false);
                    break;
                case 3:
                    sort(true);
                    break;
                case 4:
                    roundTrip();
                    break;
                case 5:
                case 6:
                    input();
                    break;
                case 7:
                    property();
                    break;
                case 8:
                    dstListView();
                    break;
                case 9:
                    selection();
                    break;
                case 10:
                    bagRoundTrip();
                    break;
                case 12:
                    twins();
                    break;
                default:
                    trace += "bind nothing\n";
                    bind(nullptr);
            }
        } catch (const AutomationError&) {
            // a clear refusal reaching the host; the control must stay usable
            cleanFill = false;
        }
        checkKeys();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(reportCounts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    trace.clear();
    Run run(in, randomSetup(in));
    run.bind(makeRandomSource(in, run.plan));
    trace += "bind\n";
    for (int i = 0; i < 40 && in.remaining_bytes() > 0; ++i) run.step();
    return 0;
}
