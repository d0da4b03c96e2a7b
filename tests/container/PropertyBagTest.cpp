/*
 * Checks a keyed store of variants that leaves out values equal to their default. The write tests
 * call write or set and then look at contains, size and entries to see what was kept and in which
 * place. The read tests cover lookup without regard to case, the fallback to a default and the
 * error for text that is no number. The last test joins both halves by copying one bag into
 * another through reads and writes.
 */
#include <gtest/gtest.h>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/PropertyBag.h"

using namespace zt;

namespace {

struct DefaultRow {
    const char* name;
    Variant value;
    Variant defaultValue;
    bool stored;
};

TEST(PropertyBagWrite, OmitsValuesEqualToTheirDefault) {
    // Numbers are compared by value across their types, so int16 5 equals int32 5 and int32 2
    // equals 2.0, and none of them is stored. Texts are compared exactly, so "key" against "KEY"
    // is stored, and zero against an empty text counts as different.
    const DefaultRow rows[] = {
        {"equal texts", Text(u"KEY"), Text(u"KEY"), false},
        {"texts differing in case", Text(u"key"), Text(u"KEY"), true},
        {"one space against empty", Text(u" "), Text(u""), true},
        {"false against false", false, false, false},
        {"true against false", true, false, true},
        {"16-bit against 32-bit", int16_t{5}, int32_t{5}, false},
        {"whole against double", int32_t{2}, 2.0, false},
        {"zero against empty text", int32_t{0}, Text(u""), true},
        {"empty against no default", Variant(), Variant(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PropertyBag bag;
        bag.write(u"P", row.value, row.defaultValue);
        // Written as P and looked up as p, so this also relies on keys matching in either case.
        EXPECT_EQ(bag.contains(u"p"), row.stored);
        // Whatever was omitted reads back as the value all the same.
        EXPECT_TRUE(PropertyBag::sameValue(bag.read(u"P", row.defaultValue), row.value));
    }
}

TEST(PropertyBagWrite, ADefaultValueDropsWhatWasStored) {
    PropertyBag bag;
    bag.set(u"NullValue", Text(u"NET"));
    // Skipping the write would not be enough here: the bag would keep NET, and a later read would
    // return that instead of the default.
    bag.write(u"NULLVALUE", Text(u"NULL"), Text(u"NULL"));
    EXPECT_FALSE(bag.contains(u"NullValue"));
}

TEST(PropertyBagWrite, KeepsFirstPlaceAndTakesTheLatestSpelling) {
    PropertyBag bag;
    bag.set(u"a", 1);
    bag.set(u"b", 2);
    // Matches the entry "a", so the size stays 2 and index 0 is kept, while the key becomes "A"
    // and the value 3.
    bag.set(u"A", 3);
    ASSERT_EQ(bag.size(), 2u);
    EXPECT_EQ(bag.entries()[0].key, u"A");
    EXPECT_EQ(bag.entries()[0].value, Variant(3));
    EXPECT_EQ(bag.entries()[1].key, u"b");
}

TEST(PropertyBagWrite, KeysAfterARemovedOneStayReachableInTheirPlaces) {
    PropertyBag bag;
    for (int i = 0; i < 5; ++i) bag.set(u"k" + decimalText(i), i);
    // Takes out the second of five entries, so k2, k3 and k4 move from indexes 2, 3 and 4 to 1, 2
    // and 3. Lookup by key must follow that shift.
    ASSERT_TRUE(bag.remove(u"K1"));
    EXPECT_FALSE(bag.remove(u"k1"));
    bag.set(u"K3", 30);  // replaces in place, after the removal moved it
    bag.set(u"k5", 5);
    const char16_t* keys[] = {u"k0", u"k2", u"K3", u"k4", u"k5"};
    const int values[] = {0, 2, 30, 4, 5};
    ASSERT_EQ(bag.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bag.entries()[i].key, keys[i]);
        EXPECT_EQ(bag.readInt32(keys[i], -1), values[i]);
    }
    EXPECT_EQ(bag.readInt32(u"k1", -1), -1);
}

TEST(PropertyBagRead, MatchesKeysWithoutRegardToCaseAndYieldsDefaults) {
    PropertyBag bag;
    bag.set(u"tooltipfieldname", Text(u"fToolTip"));
    bag.set(u"dstlistview", Text(u"ListView1"));
    bag.set(u"removeuserfield", true);
    EXPECT_EQ(bag.readText(u"ToolTipFieldName", u"TOOLTIP"), u"fToolTip");
    EXPECT_EQ(bag.readText(u"DSTLISTVIEW"), u"ListView1");
    EXPECT_TRUE(bag.readBool(u"RemoveUserField", false));
    EXPECT_EQ(bag.readText(u"KeyFieldName", u"KEY"), u"KEY");
    EXPECT_EQ(bag.readText(u"FilterCondition", u" "), u" ");
    EXPECT_EQ(bag.read(u"Missing", 7), Variant(7));
    EXPECT_EQ(bag.readInt32(u"Missing", 7), 7);
}

TEST(PropertyBagRead, AValueOfTheWrongKindIsATypeMismatch) {
    PropertyBag bag;
    bag.set(u"Count", Text(u"many"));
    try {
        // The key exists, so the default 0 must not hide the bad value; defaults stand in for
        // missing keys.
        bag.readInt32(u"count", 0);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kTypeMismatch);
    }
}

TEST(PropertyBagRoundTrip, WrittenAndReadBackIsTheSame) {
    // A control with eleven properties writes them against their defaults; a second control reads
    // them back and writes again: the two bags agree and only non-defaults were stored.
    struct Prop {
        const char16_t* key;
        Variant value;
        Variant defaultValue;
    };
    const Prop props[] = {
        {u"KeyFieldName", Text(u""), Text(u"KEY")},
        {u"ToolTipFieldName", Text(u"fToolTip"), Text(u"TOOLTIP")},
        {u"CheckFieldName", Text(u"CHECKBOX"), Text(u"CHECKBOX")},
        {u"RemoveUserField", false, false},
        {u"DstListView", Text(u"ListView1"), Text(u"")},
        {u"IconFieldName", Text(u"fIcon"), Text(u"ICON")},
        {u"SelectedItem", Text(u""), Text(u"")},
        {u"NullValue", Text(u"NET"), Text(u"NULL")},
        {u"UseGraphicOrderArrow", true, false},
        {u"FilterCondition", Text(u" "), Text(u" ")},
        {u"BoldCondition", Text(u"fData=Japan"), Text(u"")},
    };
    PropertyBag first;
    for (const auto& p : props) first.write(p.key, p.value, p.defaultValue);
    // Four of the eleven equal their defaults and are left out: CheckFieldName, RemoveUserField,
    // SelectedItem and FilterCondition.
    EXPECT_EQ(first.size(), 7u);

    PropertyBag second;
    for (const auto& p : props) {
        Variant read = first.read(toLower(p.key), p.defaultValue);
        EXPECT_TRUE(PropertyBag::sameValue(read, p.value)) << toUtf8(p.key);
        second.write(toUpper(p.key), read, p.defaultValue);
    }
    // The second bag was written with upper-case keys, so equality has to ignore how the keys are
    // spelled.
    EXPECT_EQ(first, second);
}

}  // namespace
