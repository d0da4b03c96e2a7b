// The record source snapshot (RecordSource get): fields in order with their types, the values of
// each row taken back from the list, role properties given as numbers, condition-only fields,
// nulls, and the round trip of a list through its snapshot.

#include <gtest/gtest.h>

#include <random>

#include "platform/automation/Conversions.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListViewInput.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

using I = int32_t;
const Variant kNull = Variant::null();

// "name:type" of every field.
std::string fieldsOf(const Recordset& rs) {
    std::string out;
    auto f = rs.fields();
    for (int32_t i = 0; i < f->count(); ++i) {
        if (!out.empty()) out += " ";
        out += u8(f->item(i)->name()) + ":" + std::to_string(f->item(i)->type());
    }
    return out;
}

// Every record from the first, values as plain text ("#null" for a null), fields by " ".
std::vector<std::string> recordsOf(Recordset& rs) {
    std::vector<std::string> out;
    if (rs.bof() && rs.eof()) return out;
    rs.moveFirst();
    while (!rs.eof()) {
        std::string line;
        auto f = rs.fields();
        for (int32_t i = 0; i < f->count(); ++i) {
            Variant v = f->item(i)->value();
            if (i) line += " ";
            line += v.isNull() ? "#null" : u8(plainText(v));
        }
        out.push_back(line);
        rs.moveNext();
    }
    return out;
}

std::vector<Text> pictureKeys() {
    std::vector<Text> keys;
    for (int i = 1; i <= 8; ++i) keys.push_back(u"_" + decimalText(i));
    return keys;
}

}  // namespace

TEST(Snapshot, TheTestProgramsListAndItsPosition) {
    ControlHost h(trialbedSetup());
    h.bind(trialbedSource());
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    EXPECT_EQ(fieldsOf(*rs), "fIcon:3 fData:8 fPIcon:3 fPeople:3 fToolTip:8");
    // Left on the last record added.
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->fields()->item(u"fData")->value(), Variant(u"Japan"));
    EXPECT_EQ(recordsOf(*rs),
              (std::vector<std::string>{"1 Canada 5 1234 Canada", "2 Germany 6 4567 Germany",
                                        "3 France 7 7890 France", "4 Japan 8 1234 Japan"}));
    rs->moveFirst();
    EXPECT_EQ(rs->fields()->item(0)->value().type(), Variant(int32_t(1)).type());
    // Two reads give two distinct record sources with the same content.
    auto again = h.ctl->recordSource();
    EXPECT_NE(again, rs);
    EXPECT_EQ(recordsOf(*again), recordsOf(*rs));
}

TEST(Snapshot, NothingWithoutAListViewOrAMap) {
    ControlHost h(plainSetup({{u"C", u"nothing", u""}}));
    EXPECT_EQ(h.ctl->recordSource(), nullptr);  // empty map
    h.bind(trialbedSource());
    EXPECT_EQ(h.ctl->recordSource(), nullptr);
    ControlHost g(plainSetup({{u"C", u"fData", u""}}));
    g.bind(trialbedSource());
    g.ctl->setDstListViewObject(nullptr);
    EXPECT_EQ(g.ctl->recordSource(), nullptr);
}

TEST(Snapshot, AnEmptyListGivesAnOpenSourceWithEveryField) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}}, {{u"CheckFieldName", Variant(u"fCheck")}}));
    h.bind(makeSource({{u"KEY", 3}, {u"fData", 8}, {u"fCheck", 3}}, {}));
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->isOpen());
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(fieldsOf(*rs), "fData:8 KEY:3 fCheck:3");
}

TEST(Snapshot, KeysPicturesChecksAndConditionValues) {
    HostSetup s = plainSetup({{u"Icon", u"fIcon+fData", u"icon"}, {u"P", u"fPIcon", u"icon"}},
                             {{u"CheckFieldName", Variant(u"fCheck")},
                              {u"FilterCondition", Variant(u"fFlag=1")},
                              {u"BoldCondition", Variant(u"fMark=yes")}});
    s.iconKeys = pictureKeys();
    ControlHost h(std::move(s));
    h.bind(makeSource({{u"KEY", 3},
                       {u"fIcon", 3},
                       {u"fData", 8},
                       {u"fPIcon", 3},
                       {u"fCheck", 3},
                       {u"fFlag", 3},
                       {u"fMark", 8}},
                      {{I(7), I(4), Variant(u"a"), I(5), I(1), I(1), Variant(u"no")},
                       {I(8), I(2), Variant(u"b"), I(6), I(0), I(3), Variant(u"yes")}}));
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    EXPECT_EQ(fieldsOf(*rs), "fIcon:3 fData:8 fPIcon:3 fFlag:3 fMark:8 KEY:3 fCheck:3");
    // The picture "_4" gives 4, "~7" gives 7; a ghosted row gives the filter value, a bold row the
    // bold value, and the others 0.
    EXPECT_EQ(recordsOf(*rs), (std::vector<std::string>{"4 a 5 1 0 7 1", "2 b 6 0 yes 8 0"}));
}

TEST(Snapshot, RolePropertiesGivenAsNumbersAreRewritten) {
    ControlHost h(plainSetup({{u"A", u"fA", u""}, {u"B", u"fB", u""}, {u"D", u"fD", u""}},
                             {{u"KeyFieldName", Variant(u"0")},
                              {u"ToolTipFieldName", Variant(u"1")},
                              {u"CheckFieldName", Variant(u"2")}}));
    h.bind(makeSource({{u"fK", 3}, {u"fT", 8}, {u"fC", 3}, {u"fA", 8}, {u"fB", 3}, {u"fD", 8}},
                      {{I(5), Variant(u"tip"), I(1), Variant(u"a"), I(2), Variant(u"d")}}));
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    EXPECT_EQ(fieldsOf(*rs), "fA:8 fB:3 fD:8 KEY:3 TOOLTIP:8 CHECKBOX:3");
    EXPECT_EQ(recordsOf(*rs), (std::vector<std::string>{"a 2 d 5 tip 1"}));
    EXPECT_EQ(h.ctl->keyFieldName(), u"3");
    EXPECT_EQ(h.ctl->toolTipFieldName(), u"4");
    EXPECT_EQ(h.ctl->checkFieldName(), u"5");
    // The next binding matches the roles by those positions.
    const std::string before = rows(*h.list);
    h.bind(rs);
    EXPECT_EQ(rows(*h.list), before);
}

TEST(Snapshot, ARoleNamedLikeAMappedFieldSharesIt) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}, {u"T", u"fTip", u""}},
                             {{u"ToolTipFieldName", Variant(u"FTIP")}}));
    h.bind(makeSource({{u"fData", 8}, {u"fTip", 8}}, {{Variant(u"a"), Variant(u"tip")}}));
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    EXPECT_EQ(fieldsOf(*rs), "fData:8 fTip:8");
    EXPECT_EQ(recordsOf(*rs), (std::vector<std::string>{"a tip"}));
}

TEST(Snapshot, NullsAndMissingPicturesComeBackAsStored) {
    ControlHost h(plainSetup({{u"C", u"fData", u""},
                              {u"P", u"fPIcon", u"icon"},
                              {u"N", u"fNum", u""},
                              {u"W", u"fWhen", u""}},
                             {{u"NullValue", Variant(u"NET")}}));
    h.bind(makeSource(
        {{u"fData", 8}, {u"fPIcon", 3}, {u"fNum", 3}, {u"fWhen", 7}},
        {{Variant(u"a"), I(5), kNull, kNull}, {kNull, I(6), I(2), Variant(makeDate(2024, 3, 5))}}));
    ASSERT_EQ(h.sink, kPlacementTraces);
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    // A picture column without pictures gives the cell's Tag; the null text in an integer or date
    // field is the null that the list showed; in a text field it is that text.
    EXPECT_EQ(recordsOf(*rs), (std::vector<std::string>{"a 5 #null #null", "NET 6 2 2024-03-05"}));
}

TEST(Snapshot, AStoredValueTheFieldCannotTakeFailsToTheCaller) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}, {u"W", u"fWhen", u""}}));
    h.bind(makeSource({{u"fData", 8}, {u"fWhen", 7}},
                      {{Variant(u"a"), Variant(makeDate(2024, 3, 5))}}));
    h.list->listItems()->item(1)->listSubItems()->item(1)->setTag(Variant(u"no date"));
    EXPECT_THROW(h.ctl->recordSource(), AutomationError);
}

TEST(Snapshot, RoundTripGivesTheSameList) {
    HostSetup s = plainSetup({{u"Country", u"fIcon+fData", u"icon"},
                              {u"People", u"fPIcon+fPeople", u"icon"},
                              {u"Born", u"fBorn", u"d mmm yyyy"}},
                             {{u"CheckFieldName", Variant(u"fCheck")},
                              {u"ToolTipFieldName", Variant(u"fTip")},
                              {u"NullValue", Variant(u"NET")},
                              {u"FilterCondition", Variant(u"fData=Germany")},
                              {u"BoldCondition", Variant(u"fFlag=0")}});
    s.iconKeys = pictureKeys();
    ControlHost h(std::move(s));
    h.bind(makeSource(
        {{u"KEY", 3},
         {u"fIcon", 3},
         {u"fData", 8},
         {u"fPIcon", 3},
         {u"fPeople", 3},
         {u"fBorn", 7},
         {u"fTip", 8},
         {u"fCheck", 3},
         {u"fFlag", 3}},
        {{I(10), I(1), Variant(u"Canada"), I(5), I(1234), Variant(makeDate(1867, 7, 1)),
          Variant(u"north"), I(1), I(0)},
         {I(20), I(2), Variant(u"Germany"), I(6), kNull, Variant(kEmptyDate), Variant(u"middle"),
          I(0), I(3)},
         {I(30), I(3), Variant(u"France"), I(7), I(7890), kNull, Variant(u"west"), I(-1), I(0)},
         {I(40), I(4), Variant(u"Japan"), I(8), I(1234), Variant(makeDate(2024, 2, 29, 12)),
          Variant(u"east"), I(0), I(5)}}));
    ASSERT_EQ(h.sink, kPlacementTraces);
    const std::string first = rows(*h.list);
    const std::string dump = rowsDump(*h.list);
    // Bold rows are those with fFlag 0; the snapshot must not turn the others into matches.
    EXPECT_NE(first.find("Canada tag=Canada icon=_1 key=~10 tip=north +sel +chk +bold"),
              std::string::npos)
        << first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        h.bind(h.ctl->recordSource());
        EXPECT_EQ(rows(*h.list), first);
        EXPECT_EQ(rowsDump(*h.list), dump);
        EXPECT_EQ(h.sink, kPlacementTraces);
    }
}

TEST(Snapshot, ARowWithoutAKeyGivesANullKey) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}}));
    h.bind(
        makeSource({{u"KEY", 3}, {u"fData", 8}}, {{I(7), Variant(u"a")}, {kNull, Variant(u"b")}}));
    ASSERT_EQ(h.list->rowCount(), 2);
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    EXPECT_EQ(recordsOf(*rs), (std::vector<std::string>{"a 7", "b #null"}));
}

TEST(Snapshot, ANumericRoleWhoseNameIsTakenWritesIntoTheFieldOfThatName) {
    // The key field is shown in a column named after it; KeyFieldName gives it by position.
    ControlHost h(plainSetup({{u"C", u"fData", u""}, {u"K", u"KEY", u""}},
                             {{u"KeyFieldName", Variant(u"0")}}));
    h.bind(makeSource({{u"KEY", 3}, {u"fData", 8}},
                      {{I(10), Variant(u"Canada")}, {I(20), Variant(u"Japan")}}));
    ASSERT_EQ(h.list->itemAt(0)->key(), u"~10");
    auto rs = h.ctl->recordSource();
    ASSERT_TRUE(rs);
    EXPECT_EQ(fieldsOf(*rs), "fData:8 KEY:3");
    EXPECT_EQ(recordsOf(*rs), (std::vector<std::string>{"Canada 10", "Japan 20"}));
}

TEST(Snapshot, ANumericRoleWhoseNameIsTakenStillSortsAndRebinds) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}, {u"K", u"KEY", u""}},
                             {{u"KeyFieldName", Variant(u"0")}}));
    h.bind(makeSource({{u"KEY", 3}, {u"fData", 8}},
                      {{I(10), Variant(u"Canada")}, {I(20), Variant(u"Japan")}}));
    h.ctl->SortOnColumn(2, false);  // through the snapshot and a refill
    EXPECT_EQ(rows(*h.list),
              "Japan tag=Japan key=~20 | 20 tag=20\nCanada tag=Canada key=~10 +sel | 10 tag=10\n");
    EXPECT_EQ(h.ctl->keyFieldName(), u"1");  // the position of KEY in the snapshot
    EXPECT_EQ(h.sink, kPlacementTraces);
}

TEST(Snapshot, AShownKeyColumnKeepsValuesThatAreNotWholeNumbers) {
    // The key field, given by position, is a double shown in the first column: its row keys are
    // its rounded values, and a value sort must not put those in place of the shown values.
    ControlHost h(
        plainSetup({{u"K", u"KEY", u""}, {u"N", u"fN", u""}}, {{u"KeyFieldName", Variant(u"0")}}));
    h.bind(makeSource({{u"KEY", 5}, {u"fN", 3}}, {{Variant(2.5), I(2)}, {Variant(1.0), I(1)}}));
    ASSERT_EQ(h.list->itemAt(0)->key(), u"~2");
    h.ctl->SortOnColumn(2, true);
    EXPECT_EQ(rows(*h.list), "1 tag=1 key=~1 | 1 tag=1\n2.5 tag=2.5 key=~2 +sel | 2 tag=2\n");
    EXPECT_EQ(h.sink, kPlacementTraces);
}

TEST(Snapshot, ABooleanKeyShownInAColumnKeepsEveryRowAndKey) {
    // The key field is a Boolean (keys ~-1 and ~0) that a column shows as "True" and "False";
    // the snapshot's text field cannot give the key back from those texts, so it holds the key
    // values, and a refill keeps every row and key, the column showing the numbers.
    ControlHost h(plainSetup({{u"C", u"fData", u""}, {u"K", u"KEY", u""}}));
    h.bind(makeSource({{u"fData", 8}, {u"KEY", 11}},
                      {{Variant(u"a"), Variant(true)}, {Variant(u"b"), Variant(false)}}));
    ASSERT_EQ(rows(*h.list),
              "a tag=a key=~-1 +sel | True tag=True\nb tag=b key=~0 | False tag=False\n");
    h.bind(h.ctl->recordSource());
    EXPECT_EQ(rows(*h.list), "a tag=a key=~-1 +sel | -1 tag=-1\nb tag=b key=~0 | 0 tag=0\n");
    h.ctl->SortOnColumn(2, true);
    EXPECT_EQ(rows(*h.list), "a tag=a key=~-1 +sel | -1 tag=-1\nb tag=b key=~0 | 0 tag=0\n");
    EXPECT_EQ(h.sink, kPlacementTraces);
}

// Cases the operation fuzzer found: the list assigned back from its snapshot, twice, is the list.
TEST(Snapshot, RoundTripsKeepListsWhoseFieldsServeTwoPurposes) {
    struct Case {
        const char* name;
        HostSetup setup;
        std::vector<FieldSpec> fields;
        std::vector<Record> records;
    };
    const Variant kN = Variant::null();
    std::vector<Case> cases;
    // The key field is the picture field of a picture column without pictures; the text field
    // beside it gives the row its text and Tag.
    cases.push_back(
        {"key as the picture of a column without pictures",
         plainSetup({{u"C", u"KEY+fTip", u"icon"}}, {{u"KeyFieldName", Variant(u"KEY")}}),
         {{u"KEY", 8}, {u"fTip", 8}},
         {{Variant(u"1"), kN}, {Variant(u"2"), Variant(u"b")}}});
    // A condition-only field gives the row its text when no column binds a field.
    cases.push_back({"a condition-only field as the row text",
                     plainSetup({{u"C", u"", u""}}, {{u"BoldCondition", Variant(u"fB=x")}}),
                     {{u"fB", 8}},
                     {{Variant(u"x")}, {Variant(u"1")}}});
    // A check field that is the only, condition-only field.
    cases.push_back({"a condition-only check field",
                     plainSetup({{u"C", u"", u""}}, {{u"FilterCondition", Variant(u"CHECKBOX=2")}}),
                     {{u"CHECKBOX", 5}},
                     {{Variant(2.0)}, {Variant(-0.5)}, {Variant(1.5)}, {kN}}});
    // The key given by position is named "KEY", a name a condition looks for.
    cases.push_back({"a role's own name that a condition looks for",
                     plainSetup({{u"C", u"fA", u""}}, {{u"KeyFieldName", Variant(u"1")},
                                                       {u"FilterCondition", Variant(u"KEY=7")}}),
                     {{u"fA", 8}, {u"fK", 3}},
                     {{Variant(u"a"), I(7)}, {Variant(u"b"), I(8)}}});
    // The check field given by position is named "CHECKBOX", a name a column looks for.
    cases.push_back(
        {"a role's own name that a column looks for",
         plainSetup({{u"C", u"CHECKBOX+fB", u""}}, {{u"CheckFieldName", Variant(u"1")}}),
         {{u"fB", 8}, {u"fC", 3}},
         {{Variant(u"a"), I(0)}, {Variant(u"b"), I(1)}}});
    // The key given by position is named "KEY", which a column of other values shows.
    cases.push_back({"a role whose own name a column of other values has",
                     plainSetup({{u"K", u"KEY", u""}}, {{u"KeyFieldName", Variant(u"1")}}),
                     {{u"KEY", 8}, {u"fK", 3}},
                     {{Variant(u"c"), I(2)}, {Variant(u"a"), I(3)}}});
    // The key given by position has the values of a column that is the check field by name.
    cases.push_back({"a role by position whose values another role's field shows",
                     plainSetup({{u"K", u"KEY", u""}}, {{u"KeyFieldName", Variant(u"0")},
                                                        {u"CheckFieldName", Variant(u"KEY")}}),
                     {{u"fK", 3}, {u"KEY", 3}},
                     {{I(5), I(5)}, {I(0), I(0)}}});
    // Columns made from the fields, a key by position without values and a column of nulls.
    cases.push_back(
        {"a role by position beside a column of nulls made from the fields",
         plainSetup({}, {{u"KeyFieldName", Variant(u"0")}, {u"RemoveUserField", Variant(true)}}),
         {{u"fK", 3}, {u"KEY", 7}},
         {{kN, kN}, {kN, kN}}});
    // A date field that only a condition reads, with a condition value that is no date: the
    // fill compares nulls only (a date would fail the comparison), so the snapshot gives nulls.
    cases.push_back({"a date condition whose value is no date",
                     plainSetup({{u"C", u"fA", u""}}, {{u"BoldCondition", Variant(u"fD=d")}}),
                     {{u"fA", 8}, {u"fD", 7}},
                     {{Variant(u"a"), kN}, {Variant(u"b"), kN}}});
    // The first field is a picture column's, behind a column that binds nothing, and the list
    // has no pictures: the row's text and Tag hold its value, the cell the text field's.
    cases.push_back(
        {"the first field in a picture column without pictures, behind an unbound column",
         plainSetup({{u"A", u"fNone", u""}, {u"P", u"fB+fa", u"icon"}}),
         {{u"fB", 11}, {u"fa", 8}},
         {{Variant(false), Variant(u"c")}, {Variant(true), kN}}});
    // A filter on the picture field of a column whose text field takes its Tag, no pictures: the
    // list holds nothing of the field but the grey rows.
    cases.push_back({"a condition on a picture field of a list without pictures",
                     plainSetup({{u"C", u"fIcon+fData", u"icon"}},
                                {{u"FilterCondition", Variant(u"fIcon=2023-03-15")}}),
                     {{u"fIcon", 7}, {u"fData", 8}},
                     {{Variant(Date{45000.0}), Variant(u"a")}, {kN, Variant(u"b")}}});
    // The key field is read only by a condition, and a key's text is the NullValue text.
    cases.push_back({"a condition-only key field holding the NullValue text",
                     plainSetup({{u"C", u"fB", u""}}, {{u"BoldCondition", Variant(u"KEY=NULL")},
                                                       {u"NullValue", Variant(u"-3")}}),
                     {{u"fB", 8}, {u"KEY", 3}},
                     {{Variant(u"a"), I(-3)}, {Variant(u"b"), I(1)}}});
    // Two picture fields end up in the row's own column (the first column is abandoned at its
    // second, duplicate part), no pictures: the second's values are nowhere in the list, and
    // the row's Tag is the first's; the check field is that second one.
    cases.push_back({"a second picture field in the row's own column",
                     plainSetup({{u"A", u"fA+fA", u"icon"}, {u"B", u"CHECKBOX+fData", u"ICON"}}),
                     {{u"fA", 11}, {u"CHECKBOX", 11}},
                     {{Variant(false), Variant(false)},
                      {Variant(true), Variant(true)},
                      {kN, kN},
                      {Variant(true), kN}}});
    // Columns made from the fields with the picture field given by position: the key field
    // before it is no column, and the snapshot puts it after the columns.
    auto withPictures = [](HostSetup s) {
        s.iconKeys = pictureKeys();
        return s;
    };
    cases.push_back({"a picture field by position behind a key field",
                     withPictures(plainSetup({}, {{u"IconFieldName", Variant(u"1")},
                                                  {u"RemoveUserField", Variant(true)}})),
                     {{u"KEY", 3}, {u"fIcon", 3}, {u"fData", 3}},
                     {{I(10), I(1), I(7)}, {I(20), I(2), I(8)}}});
    // The position names the key field, so no column shows pictures; in the snapshot the
    // position is a column's.
    cases.push_back({"a picture field by position that is the key field",
                     withPictures(plainSetup({}, {{u"IconFieldName", Variant(u"0")},
                                                  {u"RemoveUserField", Variant(true)}})),
                     {{u"KEY", 3}, {u"fIcon", 3}, {u"fData", 8}},
                     {{I(10), I(1), Variant(u"a")}, {I(20), I(2), Variant(u"b")}}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlHost h(std::move(c.setup));
        h.bind(makeSource(c.fields, c.records));
        const std::string first = rows(*h.list);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            h.bind(h.ctl->recordSource());
            EXPECT_EQ(rows(*h.list), first);
        }
        EXPECT_EQ(h.sink, kPlacementTraces);
    }
}

// A role given by position gets the field name "KEY", "TOOLTIP" or "CHECKBOX" in a derived
// source; here another role names a field "KEY" itself, and each keeps its own values: through
// a value sort of a static source (the snapshot), the same remembered sort of a forward-only one
// (the copy) and a snapshot assigned back.
TEST(DerivedSources, ARoleByPositionKeepsItsValuesBesideARoleNamedAfterItsField) {
    auto source = [](int32_t cursor) {
        return makeSource({{u"fData", 8}, {u"fNum", 3}, {u"fK", 3}, {u"KEY", 8}},
                          {{Variant(u"Canada"), I(3), I(10), Variant(u"north")},
                           {Variant(u"Japan"), I(1), I(20), Variant(u"east")},
                           {Variant(u"France"), I(2), I(30), Variant(u"west")}},
                          cursor);
    };
    const std::vector<std::pair<Text, Variant>> props = {{u"KeyFieldName", Variant(u"2")},
                                                         {u"ToolTipFieldName", Variant(u"KEY")}};
    const std::vector<Column> columns = {{u"C", u"fData", u""}, {u"N", u"fNum", u""}};
    ControlHost h(plainSetup(columns, props));
    h.bind(source(-1));
    const std::string original = rows(*h.list);
    ASSERT_EQ(original,
              "Canada tag=Canada key=~10 tip=north +sel | 3 tag=3\n"
              "Japan tag=Japan key=~20 tip=east | 1 tag=1\n"
              "France tag=France key=~30 tip=west | 2 tag=2\n");
    h.bind(h.ctl->recordSource());
    EXPECT_EQ(rows(*h.list), original);

    h.ctl->SortOnColumn(2, false);
    const std::string sorted =
        "Canada tag=Canada key=~10 tip=north +sel | 3 tag=3\n"
        "France tag=France key=~30 tip=west | 2 tag=2\n"
        "Japan tag=Japan key=~20 tip=east | 1 tag=1\n";
    EXPECT_EQ(rows(*h.list), sorted);
    for (const auto& [name, value] : props) h.ctl->invoke(name, InvokeKind::Let, Args{value});
    h.bind(source(0));
    EXPECT_EQ(rows(*h.list), sorted);
    EXPECT_EQ(h.sink, kPlacementTraces);

    // The other way round: the check field given by position, the key field named "CHECKBOX".
    const std::vector<std::pair<Text, Variant>> checkProps = {
        {u"KeyFieldName", Variant(u"CHECKBOX")}, {u"CheckFieldName", Variant(u"2")}};
    auto checkSource = [](int32_t cursor) {
        return makeSource({{u"fData", 8}, {u"fNum", 3}, {u"fChk", 3}, {u"CHECKBOX", 3}},
                          {{Variant(u"Canada"), I(3), I(1), I(10)},
                           {Variant(u"Japan"), I(1), I(0), I(20)},
                           {Variant(u"France"), I(2), I(1), I(30)}},
                          cursor);
    };
    ControlHost c(plainSetup(columns, checkProps));
    c.bind(checkSource(-1));
    c.ctl->SortOnColumn(2, false);
    const std::string checkSorted = rows(*c.list);
    EXPECT_EQ(checkSorted,
              "Canada tag=Canada key=~10 +sel +chk | 3 tag=3\n"
              "France tag=France key=~30 +chk | 2 tag=2\n"
              "Japan tag=Japan key=~20 | 1 tag=1\n");
    for (const auto& [name, value] : checkProps) c.ctl->invoke(name, InvokeKind::Let, Args{value});
    c.bind(checkSource(0));
    EXPECT_EQ(rows(*c.list), checkSorted);
    EXPECT_EQ(c.sink, kPlacementTraces);
}

// The snapshot (a value sort of a static source goes through it) and the forward-only copy (the
// same remembered sort of a forward-only source) build their role fields alike: for each way of
// giving the roles, both sorted lists are the same and both rewrite a role given by position to
// the same field.
TEST(DerivedSources, RoleFieldsAgreeBetweenTheSnapshotAndTheForwardOnlyCopy) {
    auto source = [](int32_t cursor) {
        return makeSource({{u"KEY", 3}, {u"fData", 8}, {u"fNum", 3}, {u"fTip", 8}, {u"fChk", 3}},
                          {{I(10), Variant(u"Canada"), I(3), Variant(u"north"), I(1)},
                           {I(20), Variant(u"Japan"), I(1), Variant(u"east"), I(0)},
                           {I(30), Variant(u"France"), I(2), Variant(u"west"), I(1)}},
                          cursor);
    };
    const std::vector<Column> plain = {{u"C", u"fData", u""}, {u"N", u"fNum", u""}};
    const std::vector<Column> keyShown = {
        {u"C", u"fData", u""}, {u"N", u"fNum", u""}, {u"K", u"KEY", u""}};
    struct Case {
        const char* name;
        std::vector<Column> columns;
        Text key, tip, check;  // "" leaves the role's default
    };
    const Case cases[] = {
        {"roles by name", plain, u"KEY", u"fTip", u"fChk"},
        {"roles by position", plain, u"0", u"3", u"4"},
        {"a tool tip named after a shown column", plain, u"KEY", u"fData", u""},
        {"a check field shown in a column", plain, u"KEY", u"", u"fNum"},
        {"a shown key column given by position", keyShown, u"0", u"fTip", u""},
        {"no key", plain, u"nothing", u"3", u"fChk"},
    };
    auto unselected = [](std::string t) {
        for (size_t at; (at = t.find(" +sel")) != std::string::npos;) t.erase(at, 5);
        return t;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<Text, Variant>> props;
        for (auto [name, value] : {std::pair{u"KeyFieldName", c.key},
                                   {u"ToolTipFieldName", c.tip},
                                   {u"CheckFieldName", c.check}})
            if (!value.empty()) props.emplace_back(name, Variant(value));
        ControlHost h(plainSetup(c.columns, props));
        auto roles = [&] {
            return u8(h.ctl->keyFieldName() + u" " + h.ctl->toolTipFieldName() + u" " +
                      h.ctl->checkFieldName());
        };
        auto restoreRoles = [&] {
            for (const auto& [name, value] : props) {
                Args a{value};
                h.ctl->invoke(name, InvokeKind::Let, a);
            }
        };
        h.bind(source(-1));
        const std::string original = rows(*h.list);
        h.ctl->SortOnColumn(2, false);
        const std::string viaSnapshot = unselected(rows(*h.list));
        const std::string snapshotRoles = roles();
        ASSERT_EQ(viaSnapshot.substr(0, viaSnapshot.find(' ')), "Canada");

        restoreRoles();
        h.bind(source(0));
        EXPECT_EQ(unselected(rows(*h.list)), viaSnapshot);
        EXPECT_EQ(roles(), snapshotRoles);

        // And the snapshot of the unsorted list binds back to the same list.
        ControlHost r(plainSetup(c.columns, props));
        r.bind(source(-1));
        ASSERT_EQ(rows(*r.list), original);
        r.bind(r.ctl->recordSource());
        EXPECT_EQ(rows(*r.list), original);
    }
}

namespace {

// A list of random records (nulls among them) after random host changes: header clicks, rows
// removed, rows added by the host (into the places of removed ones, so list order, the order the
// rows were made and the order they are kept in all differ), texts, Tags and keys written.
struct RandomList {
    explicit RandomList(uint32_t seed, int rows = 0)
        : h(plainSetup({{u"Name", u"fName", u""},
                        {u"Count", u"fCount", u""},
                        {u"When", u"fWhen", u"d mmm yyyy"}})),
          rng(seed) {
        std::vector<Record> records;
        const int n = rows > 0 ? rows : 40 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            auto maybe = [&](Variant v) { return rng() % 6 == 0 ? kNull : v; };
            const Text name = u"n" + decimalText(static_cast<int64_t>(rng() % 30)) +
                              (rng() % 3 == 0 ? Text(u"-a-longer-name") : Text());
            records.push_back({maybe(Variant(I(1000 + i))), maybe(Variant(name)),
                               maybe(Variant(I(static_cast<int32_t>(rng() % 50) - 10))),
                               maybe(Variant(makeDate(1990 + static_cast<int>(rng() % 30),
                                                      1 + static_cast<int>(rng() % 12),
                                                      1 + static_cast<int>(rng() % 28))))});
        }
        h.bind(makeSource({{u"KEY", 3}, {u"fName", 8}, {u"fCount", 3}, {u"fWhen", 7}}, records));
    }

    int32_t pick() { return 1 + static_cast<int32_t>(rng() % h.list->listItems()->count()); }

    void change() {
        auto items = h.list->listItems();
        switch (rng() % 7) {
            case 0:
            case 1:
                h.list->input().clickHeader(1 + static_cast<int32_t>(rng() % 3));
                break;
            case 2:
                if (items->count() > 1) items->remove(Variant(pick()));
                break;
            case 3: {
                auto row = items->add(u"host" + decimalText(static_cast<int64_t>(rng() % 9)));
                row->listSubItems()->add(decimalText(static_cast<int64_t>(rng() % 100)));
                row->listSubItems()->add(u"2001-02-03");
                if (rng() % 2) row->setTag(Variant(row->text()));
                if (rng() % 2) row->listSubItems()->item(1)->setTag(Variant(I(rng() % 100)));
                if (rng() % 2)
                    row->listSubItems()->item(2)->setTag(Variant(makeDate(2001, 2, 3)));
                break;
            }
            case 4: {
                auto row = items->item(pick());
                if (rng() % 2)
                    row->setText(u"edited" + decimalText(static_cast<int64_t>(rng() % 9)));
                else
                    row->setTag(rng() % 2 ? Variant(u"tag") : Variant(I(rng() % 9)));
                break;
            }
            case 5: {
                const int32_t n = 1 + static_cast<int32_t>(rng() % 2);
                auto cell = items->item(pick())->listSubItems()->item(n);
                const uint32_t kind = rng() % 3;
                if (kind == 0)
                    cell->setText(u"shown only");
                else if (n == 1)  // a Tag read as a number that is not its canonical text
                    cell->setTag(kind == 1 ? Variant(u" 42") : Variant(I(7)));
                else
                    cell->setTag(kind == 1 ? Variant(u"2020-01-02")
                                           : Variant(makeDate(2020, 1, 2, 3)));
                break;
            }
            default: {
                auto row = items->item(pick());
                row->setKey(rng() % 3 ? u"~" + decimalText(static_cast<int64_t>(5000 + rng() % 100000))
                                      : Text());
                break;
            }
        }
    }

    // The records a plain reading of the list gives, row by row in list order: each field from
    // its row or cell Tag through the field's own conversion (a null where the Tag marks one in
    // an integer or date field), the key without its "~".
    std::vector<std::string> expected(const Recordset& like) {
        auto rs = Recordset::create();
        auto likeFields = like.fields();
        for (int32_t i = 0; i < likeFields->count(); ++i)
            rs->fields()->append(likeFields->item(i)->name(), likeFields->item(i)->type());
        rs->open();
        auto items = h.list->listItems();
        for (int32_t r = 1; r <= items->count(); ++r) {
            auto row = items->item(r);
            rs->addNew();
            for (int32_t i = 0; i < likeFields->count(); ++i) {
                auto f = rs->fields()->item(i);
                const Text name = f->name();
                Variant v;
                bool nullTag = false;
                if (name == u"KEY") {
                    const Text key = row->key();
                    v = key.empty() ? kNull : Variant(key.substr(1));
                } else if (name == u"fName") {
                    v = row->tag();
                    nullTag = row->nullTag();
                } else {
                    auto cell = row->listSubItems()->item(name == u"fCount" ? 1 : 2);
                    v = cell->tag();
                    nullTag = cell->nullTag();
                }
                f->setValue(nullTag && f->type() != 8 ? kNull : v);
            }
            rs->update();
        }
        return recordsOf(*rs);
    }

    ControlHost h;
    std::mt19937 rng;
};

}  // namespace

// The snapshot reads the rows in the order the list keeps them, not in list order: whatever the
// order, every record is the row at its position, read plainly.
TEST(Snapshot, RecordsFollowListOrderAfterSortsRemovalsAndHostEdits) {
    for (uint32_t seed = 1; seed <= 26; ++seed) {
        SCOPED_TRACE(seed);
        // (Two lists longer than the blocks the rows are read in.)
        RandomList l(seed, seed > 24 ? 700 : 0);
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            l.change();
            auto rs = l.h.ctl->recordSource();
            ASSERT_TRUE(rs);
            ASSERT_EQ(fieldsOf(*rs), "fName:8 fCount:3 fWhen:7 KEY:3");
            // The last record is current, as after a copy made in list order.
            EXPECT_EQ(rs->absolutePosition(), rs->recordCount());
            EXPECT_EQ(recordsOf(*rs), l.expected(*rs));
        }
    }
}

// Of two values the snapshot cannot take, the one reported is the first in list order, whatever
// order the rows are kept in.
TEST(Snapshot, TheFirstFailureInListOrderIsTheOneReported) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        ControlHost h(plainSetup({{u"C", u"fData", u""}, {u"W", u"fWhen", u""}}));
        std::vector<Record> records;
        for (int i = 0; i < 6; ++i)
            records.push_back({Variant(I(i)), Variant(makeDate(2024, 3, 1 + i))});
        h.bind(makeSource({{u"fData", 3}, {u"fWhen", 7}}, records));
        // A date sort descending puts the last made row first.
        if (reversed) {
            h.list->input().clickHeader(2);
            h.list->input().clickHeader(2);
            ASSERT_EQ(h.list->listItems()->item(1)->text(), u"5");
        }
        auto items = h.list->listItems();
        items->item(2)->listSubItems()->item(1)->setTag(Variant(u"first bad"));
        items->item(5)->listSubItems()->item(1)->setTag(Variant(u"second bad"));
        try {
            h.ctl->recordSource();
            ADD_FAILURE() << "no failure";
        } catch (const AutomationError& e) {
            EXPECT_NE(u8(e.description()).find("first bad"), std::string::npos)
                << u8(e.description());
        }
    }
}
