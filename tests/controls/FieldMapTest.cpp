// The field map: type reduction, case-insensitive names and the duplicate refusal, Item that never
// raises, Remove and RemoveAll, enumeration order, and the late-bound interface of map and item.

#include <gtest/gtest.h>

#include "controls/FieldNameMap.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "tests/controls/ControlHost.h"

using namespace zt;

// The three results are 3, 7 and 8: 3 stays, 7 and 135 both give 7, and the other types in the
// table give 8, numbers such as a double (5) included.
TEST(FieldMapAdd, ReducesTheTypeToItsDataClass) {
    struct Case {
        const char* name;
        int32_t type;
        int32_t expected;
    };
    const Case cases[] = {
        {"integer stays", 3, 3},   {"date", 7, 7},
        {"time stamp", 135, 7},    {"16-bit integer", 2, 8},
        {"64-bit integer", 20, 8}, {"double", 5, 8},
        {"currency", 6, 8},        {"boolean", 11, 8},
        {"wide string", 202, 8},   {"text", 8, 8},
        {"decimal", 14, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new map for each case, since they all add the name "f" and a second "f" in one map
        // would be refused.
        FieldNameMap map;
        EXPECT_EQ(map.add(u"f", 0, c.type)->DataType, c.expected);
    }
}

TEST(FieldMapAdd, NewItemStartsWithoutRoles) {
    FieldNameMap map;
    auto item = map.add(u"fData", 0, 202);
    EXPECT_EQ(item->RSName, u"fData");
    EXPECT_EQ(item->LVIndex, 0);
    // The type passed in was 202; the item keeps the reduced class, not the type it was added
    // with.
    EXPECT_EQ(item->DataType, 8);
    EXPECT_FALSE(item->IsIconic);
    EXPECT_FALSE(item->IsFilter);
    EXPECT_FALSE(item->IsBold);
    EXPECT_EQ(item->FilterValue, u"");
    EXPECT_EQ(item->BoldValue, u"");
    EXPECT_TRUE(item->InListHeaders);
    // Positions count from 1, and the lookup gives the very item that add returned, so a change
    // made through one is seen through the other.
    EXPECT_EQ(map.item(1), item);
}

TEST(FieldMapNames, AreMatchedWithoutRegardToCaseAndRefusedTwice) {
    FieldNameMap map;
    auto item = map.add(u"fData", 0, 8);
    EXPECT_EQ(map.item(u"FDATA"), item);
    EXPECT_EQ(map.item(u"fdata"), item);
    // Caught by hand rather than with EXPECT_THROW, because the error number matters too: callers
    // must be able to tell a duplicate from other failures.
    try {
        map.add(u"FDATA", 1, 3);
        FAIL() << "a second item under the capitalised name was taken";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kDuplicateKey);
    }
    // The refused add must leave no trace: still one item, with LVIndex 0 from the first add and
    // not 1 from the second.
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(map.item(u"fData")->LVIndex, 0);
    EXPECT_EQ(map.items().size(), 1u);
}

// With two items the valid positions are 1 and 2, so 0 and 3 are the nearest misses on either
// side. An index that is no name or number gives a null pointer as well, not an error.
TEST(FieldMapItem, GivesNothingForWhatItDoesNotHold) {
    FieldNameMap map;
    map.add(u"a", 0, 3);
    map.add(u"b", 1, 8);
    struct Case {
        const char* name;
        Variant index;
    };
    const Case cases[] = {
        {"absent name", Variant(u"c")},
        {"position 0", Variant(int32_t(0))},
        {"past the end", Variant(int32_t(3))},
        {"negative", Variant(int32_t(-1))},
        {"null", Variant::null()},
        {"empty", Variant()},
        {"object", Variant::nothing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.item(c.index), nullptr);
    }
    // An index may come as a 32-bit or a 16-bit integer; both are read as a position.
    EXPECT_EQ(map.item(Variant(int32_t(2)))->RSName, u"b");
    EXPECT_EQ(map.item(Variant(int16_t(1)))->RSName, u"a");
}

// Unlike item, remove throws for an absent name or position, and the count of 3 afterwards shows
// that neither refused call took anything out.
TEST(FieldMapRemove, RefusesWhatIsAbsentAndKeepsTheRestInOrder) {
    FieldNameMap map;
    map.add(u"a", 0, 3);
    map.add(u"b", 1, 8);
    map.add(u"c", 2, 7);
    EXPECT_THROW(map.remove(Variant(u"zz")), AutomationError);
    EXPECT_THROW(map.remove(Variant(int32_t(4))), AutomationError);
    EXPECT_EQ(map.count(), 3);
    map.remove(Variant(u"B"));
    ASSERT_EQ(map.count(), 2);
    // Positions close up after a removal: with b gone, c moves from 3 to 2, and once position 1
    // (a) is removed it moves to 1.
    EXPECT_EQ(map.item(2)->RSName, u"c");
    map.remove(Variant(int32_t(1)));
    ASSERT_EQ(map.count(), 1);
    EXPECT_EQ(map.item(1)->RSName, u"c");
    map.removeAll();
    EXPECT_EQ(map.count(), 0);
    map.removeAll();  // on an empty map: nothing
    EXPECT_EQ(map.count(), 0);
    // A name removed can be added again.
    map.add(u"a", 5, 3);
    // LVIndex 5 proves that this is the new item; the first "a" had 0.
    EXPECT_EQ(map.item(u"A")->LVIndex, 5);
}

TEST(FieldMapEnumeration, YieldsTheItemsInTheOrderAdded) {
    auto map = std::make_shared<FieldNameMap>();
    // The names are in neither rising nor falling order, so an enumeration that sorted them would
    // fail.
    for (const char16_t* n : {u"z", u"a", u"m"}) map->add(n, 0, 8);
    Args none;
    auto e = map->invoke(kDispidNewEnum, InvokeKind::Get, none).objectAs<Enumerator>();
    ASSERT_TRUE(e);
    std::vector<Text> names;
    while (auto v = e->next()) names.push_back(v->objectAs<FieldNameMapItem>()->RSName);
    EXPECT_EQ(names, (std::vector<Text>{u"z", u"a", u"m"}));
}

TEST(FieldMapDispatch, MapAndItemAreReachedByTheirIdentifiers) {
    auto map = std::make_shared<FieldNameMap>();
    // The arguments stand in the order of the direct add: name, LVIndex, type.
    Args add{Variant(u"fDate"), Variant(int32_t(2)), Variant(int32_t(135))};
    auto item = map->invoke(0x60030001, InvokeKind::Method, add).objectAs<FieldNameMapItem>();
    ASSERT_TRUE(item);
    Args none;
    // Identifiers belong to one object's table: 0x68030000 is the count on the map but RSName on
    // the item below.
    EXPECT_EQ(map->invoke(0x68030000, InvokeKind::Get, none), Variant(int32_t(1)));
    Args byName{Variant(u"FDATE")};
    // Identifier 0 is the default member, here the lookup by name, which ignores case for
    // late-bound callers too.
    EXPECT_EQ(map->invoke(0, InvokeKind::Get, byName).objectAs<FieldNameMapItem>(), item);
    Args absent{Variant(u"nope")};
    // An absent name gives an object value holding Nothing, the late-bound counterpart of the null
    // pointer from item.
    EXPECT_TRUE(map->invoke(0, InvokeKind::Get, absent).isNothing());

    struct Member {
        const char* name;
        int32_t dispid;
        Variant value;
    };
    const Member members[] = {
        {"DataType", 0x68030002, Variant(int32_t(202))},
        {"LVIndex", 0x68030001, Variant(int32_t(-4))},
        {"RSName", 0x68030000, Variant(u"other")},
        {"IsIconic", 0x68030003, Variant(true)},
        {"IsFilter", 0x68030007, Variant(true)},
        {"FilterValue", 0x68030006, Variant(u"x")},
        {"IsBold", 0x68030005, Variant(true)},
        {"BoldValue", 0x68030004, Variant(u"y")},
        {"InListHeaders", 0x68030008, Variant(false)},
    };
    // The loop writes to the item the map holds and leaves it changed: its RSName is "other"
    // afterwards, while the map added it as "fDate".
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        Args let{m.value};
        item->invoke(m.dispid, InvokeKind::Let, let);
        Args get;
        // Every let stores its value unchanged, with no check (202 stays 202 on the item).
        EXPECT_EQ(item->invoke(m.dispid, InvokeKind::Get, get), m.value);
    }
    // The map's slot order: Add, Item, Count, Remove, RemoveAll, NewEnum (hidden).
    const auto& slots = map->dispatchTable().members();
    std::vector<Text> order;
    for (const auto& s : slots) order.push_back(s.name);
    EXPECT_EQ(order,
              (std::vector<Text>{u"Add", u"Item", u"Count", u"Remove", u"RemoveAll", u"NewEnum"}));
    EXPECT_TRUE(slots.back().hidden);
    // RemoveAll removes each item by its RSName, so the name the map knows it by comes back first.
    item->RSName = u"fDate";
    Args removeAll;
    map->invoke(0x60030003, InvokeKind::Method, removeAll);
    EXPECT_EQ(map->count(), 0);
    Args removeAbsent{Variant(u"x")};
    // The map is empty by now, and a late-bound removal of an absent name throws just as the
    // direct call does.
    EXPECT_THROW(map->invoke(0x60030002, InvokeKind::Method, removeAbsent), AutomationError);
}

TEST(FieldMap, RemoveAllEmptiesAMapWhoseItemWasRenamed) {
    // A host renames the control's own item late-bound; the next binding still rebuilds the map.
    test::ControlHost h(test::trialbedSetup());
    h.bind(test::trialbedSource());
    // This is the item held by the control's map, not a copy, so the rename below leaves it with
    // an RSName that differs from the name it was added under.
    auto item = h.ctl->fieldMap()->items().front();
    Args rename{Variant(u"not a field")};
    item->invoke(u"RSName", InvokeKind::Let, rename);
    // Called directly here, not through invoke as in the test above, and it must empty the map
    // although the first item no longer carries its old name.
    h.ctl->fieldMap()->removeAll();
    EXPECT_EQ(h.ctl->fieldMap()->count(), 0);
    h.bind(test::trialbedSource());
    EXPECT_EQ(h.list->rowCount(), 4);
    // Four again after the second bind: no entry is left over from the first one, and the renamed
    // field is back.
    EXPECT_EQ(h.ctl->fieldMap()->count(), 4);
}
