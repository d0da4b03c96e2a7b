/*
 * Checks a collection that holds values in order and finds them by one-based position or by a key
 * that ignores case. A fixture fills it with the same three values for each test, which then works
 * through the direct methods or late-bound through invoke. Refusals are compared by error number,
 * and the contents are read back to show what a call left behind.
 */
#include <gtest/gtest.h>

#include "support/ErrorNumber.h"

#include <cmath>

#include "platform/automation/Collection.h"
#include "platform/automation/ErrorCodes.h"

using namespace zt;

namespace {

using zt::test::errorOf;

// The middle value has no key, so keyed and unkeyed values stand side by side. GoogleTest builds a
// new fixture object per test, so changes do not carry over.
class KeyedCollection : public ::testing::Test {
  protected:
    void SetUp() override {
        c->add(Variant(u"a"), Text(u"fData"));
        c->add(Variant(u"b"));
        c->add(Variant(u"c"), Text(u"fIcon"));
    }
    std::vector<Text> texts() const {
        std::vector<Text> out;
        for (const auto& v : *c) out.push_back(v.text());
        return out;
    }
    std::shared_ptr<Collection> c = Collection::create();
};

}  // namespace

TEST_F(KeyedCollection, DuplicateKeyIsRefusedAndNothingChanges) {
    try {
        c->add(Variant(u"d"), Text(u"FDATA"));
        FAIL() << "a duplicate key was accepted";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kDuplicateKey);
        EXPECT_EQ(e.source(), u"Collection");
    }
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(texts(), (std::vector<Text>{u"a", u"b", u"c"}));
    EXPECT_EQ(c->item(Variant(u"fData")).text(), u"a");
}

TEST_F(KeyedCollection, KeysAreMatchedWithoutRegardToCase) {
    EXPECT_EQ(c->item(Variant(u"FDATA")).text(), u"a");
    EXPECT_EQ(c->item(Variant(u"ficon")).text(), u"c");
    EXPECT_TRUE(c->containsKey(u"FICON"));
}

TEST_F(KeyedCollection, PositionsAreOneBasedAndRefusedOutside) {
    EXPECT_EQ(c->item(Variant(1)).text(), u"a");
    EXPECT_EQ(c->item(Variant(3)).text(), u"c");
    EXPECT_EQ(c->item(Variant(2.5)).text(), u"b");  // half to even
    struct Row {
        const char* name;
        Variant index;
        int32_t error;
    };
    // The kind of index decides the error: a number that names no position is out of range, an
    // unknown key is an invalid call, and null or an object is a type mismatch.
    const Row rows[] = {
        {"position 0", 0, err::kOutOfRange},
        {"position Count+1", 4, err::kOutOfRange},
        {"negative", -1, err::kOutOfRange},
        {"not a number", NAN, err::kOutOfRange},
        {"infinity", INFINITY, err::kOutOfRange},
        {"absent key", Variant(u"nope"), err::kInvalidCall},
        {"null", Variant::null(), err::kTypeMismatch},
        {"object", Variant::nothing(), err::kTypeMismatch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorOf([&] { c->item(row.index); }), row.error);
        EXPECT_EQ(errorOf([&] { c->remove(row.index); }), row.error);
    }
    EXPECT_EQ(c->count(), 3);
}

// Keys must follow their values when positions shift: with a gone, c moves from position 3 to 2
// and is still found as fIcon. Removing position 1 then takes b, which has no key.
TEST_F(KeyedCollection, RemoveKeepsPositionsAndKeysInStep) {
    c->remove(Variant(u"FDATA"));
    EXPECT_EQ(texts(), (std::vector<Text>{u"b", u"c"}));
    EXPECT_EQ(c->item(Variant(u"fIcon")).text(), u"c");
    EXPECT_EQ(c->item(Variant(2)).text(), u"c");
    EXPECT_FALSE(c->containsKey(u"fData"));
    c->add(Variant(u"a2"), Text(u"fdata"));  // the key is free again
    c->remove(Variant(1));
    EXPECT_EQ(texts(), (std::vector<Text>{u"c", u"a2"}));
    EXPECT_EQ(c->item(Variant(u"FICON")).text(), u"c");
    EXPECT_EQ(c->item(Variant(u"FDATA")).text(), u"a2");
}

TEST_F(KeyedCollection, LateBoundMembersAndEnumeration) {
    Args add{Variant(u"d"), Variant(u"k4")};
    c->invoke(u"Add", InvokeKind::Method, add);
    EXPECT_EQ(c->invoke(u"Count", InvokeKind::Get).int32(), 4);
    Args item{Variant(u"K4")};
    // Calls the default member by its dispatch id instead of a name; K4 finds the value stored
    // under k4.
    EXPECT_EQ(c->invoke(kDispidValue, InvokeKind::Method | InvokeKind::Get, item).text(), u"d");
    auto e = c->invoke(u"_NewEnum", InvokeKind::Get).objectAs<Enumerator>();
    ASSERT_TRUE(e);
    std::vector<Text> seen;
    while (auto v = e->next()) seen.push_back(v->text());
    EXPECT_EQ(seen, (std::vector<Text>{u"a", u"b", u"c", u"d"}));
    Args dup{Variant(u"x"), Variant(u"K4")};
    EXPECT_EQ(errorOf([&] { c->invoke(u"Add", InvokeKind::Method, dup); }), err::kDuplicateKey);
}
