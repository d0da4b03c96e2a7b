// Column binding: which fields the list's column headers bind (key and tag convention), the row
// roles by name or position, the conditions and their condition-only items, the recovery from a
// column that fails, and rebuild mode, which makes one column per field.

#include <gtest/gtest.h>

#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

// The map as "name:ordinal:type" with I (iconic), F=value, B=value and H (not in the list's
// headers), items separated by spaces.
std::string describe(const FieldNameMap& map) {
    // The marks are appended in the fixed order I, F, B, H, and the expected strings must keep to
    // it. A filter item for fToolTip at ordinal 2 reads "fToolTip:2:8:F=Canada:H". In the sources
    // used here type 3 goes with whole numbers and type 8 with texts.
    std::string out;
    for (const auto& i : map.items()) {
        if (!out.empty()) out += " ";
        out += u8(i->RSName) + ":" + std::to_string(i->LVIndex) + ":" + std::to_string(i->DataType);
        if (i->IsIconic) out += ":I";
        if (i->IsFilter) out += ":F=" + u8(i->FilterValue);
        if (i->IsBold) out += ":B=" + u8(i->BoldValue);
        if (!i->InListHeaders) out += ":H";
    }
    return out;
}

// The binding flags and the list's check boxes: "key", "tip", "check", "boxes", comma-separated.
std::string flags(const ControlHost& h) {
    // Three flags come from the control's state, while "boxes" is read from the list itself, so a
    // check field that failed to switch the list over would show up as "check" alone.
    auto s = h.ctl->state();
    std::string out;
    auto add = [&](bool on, const char* n) {
        if (!on) return;
        if (!out.empty()) out += ",";
        out += n;
    };
    add(s.hasKeyField, "key");
    add(s.hasToolTipField, "tip");
    add(s.hasCheckField, "check");
    add(h.list->checkboxes(), "boxes");
    return out;
}

// Each column is a caption, a key and a tag. Both keys name an icon field and then a text field,
// joined by +.
const std::vector<Column> kTrialbedColumns = {{u"Country", u"fIcon+fData", u"icon"},
                                              {u"People", u"fPIcon+fPeople", u"icon"}};

struct BindCase {
    const char* name;
    std::vector<Column> columns;
    std::vector<std::pair<Text, Variant>> props;
    std::string map;
    std::string flags;
};

// The source is passed as a function, so every case binds a recordset of its own to a new host and
// no headers or flags carry over.
void runBindCases(const std::vector<BindCase>& cases, RecordsetRef (*source)()) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlHost h(plainSetup(c.columns, c.props));
        h.bind(source());
        EXPECT_EQ(describe(*h.ctl->fieldMap()), c.map);
        EXPECT_EQ(flags(h), c.flags);
        // The same traces are expected from every case, including those in which a column is
        // abandoned.
        EXPECT_EQ(h.sink, kPlacementTraces);
        // All four rows are expected in the filter cases too; a filter does not lower this count.
        EXPECT_EQ(h.list->rowCount(), 4);
    }
}

RecordsetRef trialbed() { return trialbedSource(); }

}  // namespace

TEST(ColumnBinding, ListColumnModeFollowsHeaderKeysAndTags) {
    // Role properties take a field name or a zero-based position written as text: "0" picks fIcon,
    // the first field of the source. If the key and tooltip roles both name fPIcon, the key role
    // takes it and the tooltip flag stays off.
    const Text kNoKey = u"";
    // A condition is split at =, so "fData=a=b" keeps the value "a". If a column already shows the
    // field, its item is marked; otherwise an item is added with the next free ordinal, so after
    // columns 0 and 1 a filter on fToolTip gets 2 and the mark H. A filter and a bold condition on
    // the same unshown field share one item, while on different fields they take 1 and 2 after a
    // single column.
    std::vector<BindCase> cases = {
        {"the test program's form",
         kTrialbedColumns,
         {{u"KeyFieldName", Variant(kNoKey)}, {u"ToolTipFieldName", Variant(u"fToolTip")}},
         "fIcon:0:3:I fData:0:8 fPIcon:1:3:I fPeople:1:3",
         "tip"},
        {"the same key without the icon tag binds its first field as text",
         {{u"C", u"fIcon+fData", u""}},
         {},
         "fIcon:0:3",
         ""},
        {"the tag is compared without regard to case",
         {{u"C", u"fIcon+fData", u"IcOn"}},
         {},
         "fIcon:0:3:I fData:0:8",
         ""},
        {"a first part naming no field makes the next one the icon field",
         {{u"C", u"nope+fData", u"icon"}},
         {},
         "fData:0:8:I",
         ""},
        {"spaces around + bind nothing, yet the column takes its ordinal",
         {{u"C", u"fIcon + fData", u"icon"}, {u"P", u"fPeople", u""}},
         {},
         "fPeople:1:3",
         ""},
        {"a column without a key takes no ordinal",
         {{u"Blank", u"", u""}, {u"C", u"fData", u""}},
         {},
         "fData:0:8",
         ""},
        {"a key names its field without regard to case, spelled as written",
         {{u"C", u"FDATA", u""}},
         {},
         "FDATA:0:8",
         ""},
        {"a key naming no field still takes its ordinal",
         {{u"X", u"nothing", u""}, {u"C", u"fData", u""}},
         {},
         "fData:1:8",
         ""},
        {"KeyFieldName \"0\" makes the first field the key field",
         {{u"C", u"fData", u""}},
         {{u"KeyFieldName", Variant(u"0")}},
         "fData:0:8",
         "key"},
        {"KeyFieldName \"\" matches no field",
         {{u"C", u"fData", u""}},
         {{u"KeyFieldName", Variant(kNoKey)}},
         "fData:0:8",
         ""},
        {"a role given by a position beyond 32 bits matches nothing",
         {{u"C", u"fData", u""}},
         {{u"KeyFieldName", Variant(u"99999999999")}},
         "fData:0:8",
         ""},
        {"roles are tried key first",
         {{u"C", u"fData", u""}},
         {{u"KeyFieldName", Variant(u"fPIcon")}, {u"ToolTipFieldName", Variant(u"FPICON")}},
         "fData:0:8",
         "key"},
        {"a check-box field switches the list's check boxes on",
         {{u"C", u"fData", u""}},
         {{u"CheckFieldName", Variant(u"fpeople")}},
         "fData:0:8",
         "check,boxes"},
        {"the filter default \" \" is no condition",
         kTrialbedColumns,
         {{u"FilterCondition", Variant(u" ")}},
         "fIcon:0:3:I fData:0:8 fPIcon:1:3:I fPeople:1:3",
         ""},
        {"a condition without = is no condition",
         kTrialbedColumns,
         {{u"FilterCondition", Variant(u"fToolTip")}, {u"BoldCondition", Variant(u"fData")}},
         "fIcon:0:3:I fData:0:8 fPIcon:1:3:I fPeople:1:3",
         ""},
        {"a filter on a field no column shows gets an item after the columns",
         kTrialbedColumns,
         {{u"FilterCondition", Variant(u"fToolTip=Canada")}},
         "fIcon:0:3:I fData:0:8 fPIcon:1:3:I fPeople:1:3 fToolTip:2:8:F=Canada:H",
         ""},
        {"spaces around = name a field the source lacks",
         kTrialbedColumns,
         {{u"FilterCondition", Variant(u"fToolTip = Canada")}},
         "fIcon:0:3:I fData:0:8 fPIcon:1:3:I fPeople:1:3",
         ""},
        {"a condition on a shown field marks its item",
         kTrialbedColumns,
         {{u"BoldCondition", Variant(u"FDATA=Japan")}, {u"FilterCondition", Variant(u"fpicon=6")}},
         "fIcon:0:3:I fData:0:8:B=Japan fPIcon:1:3:I:F=6 fPeople:1:3",
         ""},
        {"the value ends at a second =",
         {{u"C", u"fData", u""}},
         {{u"BoldCondition", Variant(u"fData=a=b")}},
         "fData:0:8:B=a",
         ""},
        {"an empty field part binds nothing",
         {{u"C", u"fData", u""}},
         {{u"BoldCondition", Variant(u"=x")}},
         "fData:0:8",
         ""},
        {"both conditions on one unshown field share its item",
         {{u"C", u"fData", u""}},
         {{u"FilterCondition", Variant(u"fPeople=1")}, {u"BoldCondition", Variant(u"FPEOPLE=2")}},
         "fData:0:8 fPeople:1:3:F=1:B=2:H",
         ""},
        {"two unshown condition fields take the next ordinals in turn",
         {{u"C", u"fData", u""}},
         {{u"FilterCondition", Variant(u"fPeople=1")}, {u"BoldCondition", Variant(u"fIcon=2")}},
         "fData:0:8 fPeople:1:3:F=1:H fIcon:2:3:B=2:H",
         ""},
        {"a second column of the same field is abandoned and the walk goes on",
         {{u"A", u"fData", u""}, {u"B", u"FDATA", u""}, {u"C", u"fPeople", u""}},
         {},
         "fData:0:8 fPeople:1:3",
         ""},
        {"an abandoned column keeps what it added and gives its ordinal to the next",
         {{u"A", u"fIcon+fData", u"icon"},
          {u"B", u"fPIcon+fData", u"icon"},
          {u"C", u"fPeople", u""}},
         {},
         "fIcon:0:3:I fData:0:8 fPIcon:1:3:I fPeople:1:3",
         ""},
    };
    // In the last two cases a field bound twice makes its column fail. In the final one, column B
    // has already added fPIcon at ordinal 1 when fData turns out to be taken. That item stays, but
    // the ordinal is not used up, so fPeople from column C gets 1 as well.
    runBindCases(cases, &trialbed);
}

TEST(ColumnBinding, DefaultRoleNamesGiveFieldsTheirRoles) {
    // No role property is set, so the default names apply, and they match TOOLTIP, key and
    // CheckBox in any case. Role fields get no map item of their own; only the column's fData
    // does.
    ControlHost h(plainSetup({{u"C", u"fData", u""}}));
    h.bind(
        makeSource({{u"fData", 8}, {u"TOOLTIP", 8}, {u"key", 3}, {u"CheckBox", 3}},
                   {{Variant(u"a"), Variant(u"tip"), Variant(int32_t(1)), Variant(int32_t(1))}}));
    EXPECT_EQ(flags(h), "key,tip,check,boxes");
    EXPECT_EQ(describe(*h.ctl->fieldMap()), "fData:0:8");
    // The next binding without those fields resets every flag and the check boxes.
    h.bind(trialbedSource());
    EXPECT_EQ(flags(h), "");
}

TEST(ColumnBinding, ListColumnModeNeverChangesTheHeaders) {
    // The filter's field is in no column, so the map gets a third item; the headers must still be
    // the two given.
    ControlHost h(
        plainSetup(kTrialbedColumns, {{u"FilterCondition", Variant(u"fToolTip=Canada")}}));
    h.bind(trialbedSource());
    EXPECT_EQ(captions(*h.list), (std::vector<std::string>{"Country", "People"}));
    // Headers are counted from 1, and the key keeps its joined spelling after it has been split
    // for binding.
    EXPECT_EQ(h.list->columnHeaders()->item(1)->key(), u"fIcon+fData");
}

// RemoveUserField switches this mode on. Ordinals follow the order of the source's fields and skip
// those with a role: with fToolTip as the tooltip and position 4, fPIcon, as the key, the other
// three get 0, 1 and 2. A condition on a role field adds no item here, unlike in list-column mode,
// where a field outside the columns gets one marked H.
TEST(ColumnBinding, RebuildModeMakesOneColumnPerFieldWithoutARowRole) {
    struct Case {
        const char* name;
        std::vector<std::pair<Text, Variant>> props;
        std::string map;
        std::string flags;
        std::vector<std::string> headers;
    };
    const std::vector<Case> cases = {
        {"default role properties: every field its own column, no icon",
         {},
         "fIcon:0:3 fToolTip:1:8 fData:2:8 fPeople:3:3 fPIcon:4:3",
         "",
         {"fIcon", "fToolTip", "fData", "fPeople", "fPIcon"}},
        {"role fields get no column; IconFieldName names the icon field",
         {{u"ToolTipFieldName", Variant(u"fToolTip")},
          {u"IconFieldName", Variant(u"FICON")},
          {u"KeyFieldName", Variant(u"4")}},
         "fIcon:0:3:I fData:1:8 fPeople:2:3",
         "key,tip",
         {"fIcon", "fData", "fPeople"}},
        {"IconFieldName by position",
         {{u"IconFieldName", Variant(u"3")}},
         "fIcon:0:3 fToolTip:1:8 fData:2:8 fPeople:3:3:I fPIcon:4:3",
         "",
         {"fIcon", "fToolTip", "fData", "fPeople", "fPIcon"}},
        {"a condition on a role field has no effect",
         {{u"ToolTipFieldName", Variant(u"fToolTip")},
          {u"FilterCondition", Variant(u"fToolTip=Canada")},
          {u"BoldCondition", Variant(u"fdata=France")}},
         "fIcon:0:3 fData:1:8:B=France fPeople:2:3 fPIcon:3:3",
         "tip",
         {"fIcon", "fData", "fPeople", "fPIcon"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the cases are const and each of them needs the mode switch added.
        auto props = c.props;
        props.emplace_back(u"RemoveUserField", Variant(true));
        // Starts with one keyed and one blank header, so the caption check below also proves that
        // both were removed.
        ControlHost h(plainSetup({{u"Old", u"fData", u""}, {u"Older", u"", u""}}, props));
        h.bind(trialbedSource());
        EXPECT_EQ(describe(*h.ctl->fieldMap()), c.map);
        EXPECT_EQ(flags(h), c.flags);
        EXPECT_EQ(captions(*h.list), c.headers);
        // A rebuilt header carries the plain field name as both key and text.
        auto headers = h.list->columnHeaders();
        for (int32_t i = 1; i <= headers->count(); ++i)
            EXPECT_EQ(headers->item(i)->key(), headers->item(i)->text());
        EXPECT_EQ(h.list->rowCount(), 4);
    }
}
