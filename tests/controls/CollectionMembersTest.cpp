// The members every collection publishes, seen late-bound: Item as the default member, Count, and
// the hidden enumerator a for-each asks for, with each collection's own identifiers and kinds,
// and the same refusal of a wrong argument count everywhere.

#include <gtest/gtest.h>

#include "controls/FieldNameMap.h"
#include "controls/colSelectedItems.h"
#include "platform/automation/Collection.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/recordset/Fields.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

constexpr InvokeKind kMethodOrGet = InvokeKind::Method | InvokeKind::Get;

struct Shape {
    const char* name;
    ObjectRef collection;
    int32_t countId;
    InvokeKind countKinds;
    InvokeKind itemKinds;
    Text enumName;
    int32_t count;  // what Count answers for the fixture below
};

// The number and text of the error a late-bound call raises; {0, ""} when it raises none.
std::pair<int32_t, Text> failureOf(Object& o, int32_t dispid, InvokeKind kind, Args args) {
    try {
        (void)o.invoke(dispid, kind, args);
    } catch (const AutomationError& e) {
        return {e.number(), e.description()};
    }
    return {0, Text()};
}

}  // namespace

TEST(CollectionMembers, EveryCollectionPublishesItemCountAndItsEnumeratorAlike) {
    // A keyed, multi-select list of three rows with two columns and two pictures, every row
    // selected, so that each collection holds something.
    HostSetup setup = plainSetup({{u"Country", u"fData", u""}, {u"People", u"fPeople", u""}});
    setup.multiSelect = true;
    setup.iconKeys = {u"a", u"b"};
    ControlHost h(setup);
    h.bind(makeSource({{u"KEY", 3}, {u"fData", 8}, {u"fPeople", 8}},
                      {{int32_t(1), Variant(u"x"), Variant(u"10")},
                       {int32_t(2), Variant(u"y"), Variant(u"20")},
                       {int32_t(3), Variant(u"z"), Variant(u"30")}}));
    ASSERT_EQ(h.list->rowCount(), 3);
    h.ctl->selectedItems()->SelectAll();
    auto plain = Collection::create();
    plain->add(Variant(u"one"));
    plain->add(Variant(u"two"), Text(u"k"));

    const Shape shapes[] = {
        {"Collection", plain, 2, kMethodOrGet, InvokeKind::Method, u"_NewEnum", 2},
        {"ListItems", h.list->listItems(), 1, kMethodOrGet, kMethodOrGet, u"_NewEnum", 3},
        {"ListSubItems", h.list->listItems()->item(1)->listSubItems(), 1, kMethodOrGet,
         kMethodOrGet, u"_NewEnum", 1},
        {"ColumnHeaders", h.list->columnHeaders(), 1, kMethodOrGet, kMethodOrGet, u"_NewEnum", 2},
        {"ListImages", h.icons->listImages(), 1, kMethodOrGet, kMethodOrGet, u"_NewEnum", 2},
        {"Fields", h.ctl->recordSource()->fields(), 1, InvokeKind::Get, kMethodOrGet, u"_NewEnum",
         3},
        {"FieldNameMap", h.ctl->fieldMap(), 0x68030000, InvokeKind::Get, kMethodOrGet, u"NewEnum",
         2},
        {"colSelectedItems", h.ctl->selectedItems(), 0x68030001, InvokeKind::Get, kMethodOrGet,
         u"NewEnum", 3},
    };
    const Text wrongCount = u"Wrong number of arguments for ";
    const std::pair<int32_t, Text> fine{0, Text()};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        Object& c = *s.collection;
        const DispatchTable& table = c.dispatchTable();

        const DispatchMember* item = table.find(kDispidValue, kMethodOrGet);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->name, u"Item");
        EXPECT_EQ(item->kind, s.itemKinds);
        EXPECT_FALSE(item->hidden);

        EXPECT_EQ(table.dispidOf(u"Count"), s.countId);
        const DispatchMember* count = table.find(s.countId, kMethodOrGet);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->kind, s.countKinds);
        Args none;
        EXPECT_EQ(c.invoke(s.countId, InvokeKind::Get, none), Variant(s.count));

        const DispatchMember* newEnum = table.find(kDispidNewEnum, kMethodOrGet);
        ASSERT_TRUE(newEnum);
        EXPECT_EQ(newEnum->name, s.enumName);
        EXPECT_EQ(newEnum->kind, kMethodOrGet);
        EXPECT_TRUE(newEnum->hidden);
        for (InvokeKind kind : {InvokeKind::Method, InvokeKind::Get}) {
            auto e = c.invoke(kDispidNewEnum, kind, none).objectAs<Enumerator>();
            ASSERT_TRUE(e);
            int32_t n = 0;
            while (e->next()) ++n;
            EXPECT_EQ(n, s.count);
        }

        // Only the argument count is refused here, and alike by all; an argument an enumerator
        // or Count cannot use is never ignored.
        const Variant one(int32_t(1));
        EXPECT_EQ(failureOf(c, kDispidValue, InvokeKind::Method, {}),
                  std::make_pair(err::kWrongArgumentCount, wrongCount + u"Item"));
        EXPECT_EQ(failureOf(c, kDispidValue, InvokeKind::Method, {one, one}),
                  std::make_pair(err::kWrongArgumentCount, wrongCount + u"Item"));
        EXPECT_EQ(failureOf(c, kDispidValue, InvokeKind::Method, {one}), fine);
        EXPECT_EQ(failureOf(c, s.countId, InvokeKind::Get, {one}),
                  std::make_pair(err::kWrongArgumentCount, wrongCount + u"Count"));
        EXPECT_EQ(failureOf(c, kDispidNewEnum, InvokeKind::Method, {one}),
                  std::make_pair(err::kWrongArgumentCount, wrongCount + s.enumName));
    }
}
