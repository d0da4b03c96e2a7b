// Every published member of the library's classes, called late-bound with bad arguments (wrong
// variant types, null, empty, 1 MB texts, lone surrogates, negative and huge indexes, absent
// keys, too many and too few arguments): each call gives its behaviour or a clear automation
// error, never another exception or a crash, and the control stays usable afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/FieldNameMap.h"
#include "controls/FieldNameMapItem.h"
#include "controls/colSelectedItems.h"
#include "platform/automation/Conversions.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListViewInput.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

struct BadArgs {
    const char* name;
    Args args;
};

std::vector<BadArgs> badArguments() {
    const Text huge(1 << 20, u'x');
    const Text loneHigh(1, u'\xD800');
    const Text loneLow = u"a" + Text(1, u'\xDC00') + u"b";
    const ObjectRef otherClass = Recordset::create();
    return {
        {"no arguments", {}},
        {"empty", {Variant()}},
        {"null", {Variant::null()}},
        {"nothing", {Variant::nothing()}},
        {"empty text", {Variant(u"")}},
        {"1 MB text", {Variant(huge)}},
        {"lone high surrogate", {Variant(loneHigh)}},
        {"lone low surrogate", {Variant(loneLow)}},
        {"absent key", {Variant(u"no such key")}},
        {"negative index", {Variant(int32_t(-1))}},
        {"zero", {Variant(int32_t(0))}},
        {"huge index", {Variant(std::numeric_limits<int32_t>::max())}},
        {"huge double", {Variant(1e308)}},
        {"not a number", {Variant(std::nan(""))}},
        {"a boolean", {Variant(true)}},
        {"a date out of range", {Variant(Date{1e9})}},
        {"an object of another class", {Variant(otherClass)}},
        {"two odd arguments", {Variant(u"x"), Variant::null()}},
        {"an index and a huge text", {Variant(int32_t(-5)), Variant(huge)}},
        {"too many arguments",
         {Variant(int32_t(1)), Variant(int32_t(2)), Variant(int32_t(3)), Variant(int32_t(4)),
          Variant(int32_t(5)), Variant(int32_t(6))}},
    };
}

const InvokeKind kKinds[] = {InvokeKind::Method, InvokeKind::Get, InvokeKind::Let, InvokeKind::Set};

// Calls every member of `target` in every kind it takes with every bad argument list; after each
// member, `usable` checks that the control still works.
void sweep(const char* className, Object& target, const std::function<void()>& usable) {
    const auto bad = badArguments();
    for (const DispatchMember& m : target.dispatchTable().members()) {
        for (InvokeKind kind : kKinds) {
            if (!hasKind(m.kind, kind)) continue;
            for (const BadArgs& b : bad) {
                SCOPED_TRACE(std::string(className) + "." + toUtf8(m.name) + " " +
                             toUtf8(zt::kindName(kind)) + " with " + b.name);
                Args args = b.args;
                try {
                    (void)target.invoke(m.dispid, kind, args);
                } catch (const AutomationError& e) {
                    EXPECT_NE(e.number(), 0);
                    EXPECT_FALSE(e.description().empty());
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "not an automation error: " << e.what();
                } catch (...) {
                    ADD_FAILURE() << "not an automation error";
                }
            }
        }
        SCOPED_TRACE(std::string(className) + "." + toUtf8(m.name) + " then normal use");
        usable();
    }
}

}  // namespace

TEST(LateBoundBadInput, EveryPublishedMemberAnswersClearlyAndLeavesTheControlUsable) {
    ControlHost h(trialbedSetup());
    // Normal use from any state the bad calls left: the test program's settings, its records,
    // a value sort, a snapshot and a selection.
    auto usable = [&] {
        ZtRowlane& c = *h.ctl;
        c.setDstListView(u"ListView1");
        c.setKeyFieldName(u"");
        c.setToolTipFieldName(u"fToolTip");
        c.setCheckFieldName(u"");
        c.setIconFieldName(u"fIcon");
        c.setNullValue(u"NET");
        c.setFilterCondition(u"");
        c.setBoldCondition(u"");
        c.setRemoveUserField(false);
        h.sink.clear();
        h.bind(trialbedSource());
        ASSERT_EQ(h.list->rowCount(), 4) << (h.sink.empty() ? "" : h.sink.back());
        c.SortOnColumn(2, false);
        EXPECT_EQ(toUtf8(h.list->rowText(0)), "Japan");  // fPIcon 8 first
        auto rs = c.recordSource();
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->recordCount(), 4);
        h.list->input().clickRow(2);
        EXPECT_EQ(c.fieldMap()->count(), 4);
    };
    usable();
    // Each object is held here: normal use rebuilds the map and may replace the collection.
    const std::shared_ptr<Object> objects[] = {
        h.ctl, h.ctl->fieldMap(), h.ctl->fieldMap()->items().front(), h.ctl->selectedItems()};
    ASSERT_TRUE(objects[3]);
    for (const auto& o : objects) sweep(toUtf8(o->typeName()).c_str(), *o, usable);
}
