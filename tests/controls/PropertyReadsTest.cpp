// Reads of properties that take no argument, late-bound with one: each is refused (450), so that
// a host hands the argument on to the default member of the value, and nothing changes. A read
// that took the argument as a value to store would change data on a read.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "controls/FieldNameMap.h"
#include "controls/FieldNameMapItem.h"
#include "controls/colSelectedItems.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/Image.h"
#include "platform/container/Label.h"
#include "platform/container/PictureFile.h"
#include "platform/container/TextBox.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/recordset/Fields.h"
#include "tests/controls/ControlHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TinyPng.h"

using namespace zt;
using namespace zt::test;

namespace {

// Reads that take an argument by their contract: an index or key, or a field of the record source.
const std::set<Text> kIndexedReads = {u"Item", u"Fields", u"List", u"ItemData", u"SubItems"};

}  // namespace

// A host with one bound row gives the objects real state, and the dispatch table of each listed
// object then supplies the members to check. A readable member is read without an argument, read
// with one, and read again. The middle read must fail with the wrong-argument-count error, and the
// outer two must agree. Because members come from the tables, a property published later on one of
// these classes is covered without touching the test.
TEST(PropertyReads, GivenAnArgumentAreRefusedAndChangeNothing) {
    HostSetup setup = plainSetup({{u"Country", u"fData", u""}, {u"People", u"fPeople", u""}});
    setup.iconKeys = {u"a"};
    ControlHost h(setup);
    h.bind(makeSource({{u"KEY", 3}, {u"fData", 8}, {u"fPeople", 8}},
                      {{int32_t(1), Variant(u"x"), Variant(u"10")}}));
    // The lines below take row 1 and its first sub-item, so a failed bind has to stop the test
    // here.
    ASSERT_EQ(h.list->rowCount(), 1);
    RecordsetRef rs = h.ctl->recordSource();
    auto row = h.list->listItems()->item(1);
    TempFolder folder("zt-reads");
    // The temporary stream closes at the end of this statement, so the picture is completely
    // written before anything opens it.
    std::ofstream(folder / "a.png", std::ios::binary) << tinyPng(4, 4);
    auto picture = std::make_shared<PictureFile>(u"a.png", folder / "a.png");
    auto image = Image::create();
    image->setPictureFile(picture);

    // The names only label failures; the checks work from the object alone.
    const std::pair<const char*, ObjectRef> objects[] = {
        {"Recordset", rs},
        {"Field", rs->fields()->item(1)},
        {"Fields", rs->fields()},
        {"ListView", h.list},
        {"ListItems", h.list->listItems()},
        {"ListItem", row},
        {"ListSubItems", row->listSubItems()},
        {"ListSubItem", row->listSubItems()->item(1)},
        {"ColumnHeaders", h.list->columnHeaders()},
        {"ColumnHeader", h.list->columnHeaders()->item(1)},
        {"ImageList", h.icons},
        {"ListImages", h.icons->listImages()},
        {"ListImage", h.icons->item(Variant(int32_t(1)))},
        {"ZtRowlane", h.ctl},
        {"FieldNameMap", h.ctl->fieldMap()},
        {"FieldNameMapItem", h.ctl->fieldMap()->items().front()},
        {"colSelectedItems", h.ctl->selectedItems()},
        {"TextBox", TextBox::create()},
        {"ComboBox", ComboBox::create()},
        {"CheckBox", CheckBox::create()},
        {"HScrollBar", HScrollBar::create()},
        {"Frame", Frame::create()},
        {"Image", image},
        {"Label", Label::create()},
        {"CommandButton", CommandButton::create()},
        {"PictureFile", picture},
    };
    for (const auto& [className, object] : objects) {
        for (const DispatchMember& m : object->dispatchTable().members()) {
            // The exemption goes by member name alone, so a name added to kIndexedReads is skipped
            // on every class in the list.
            if (!hasKind(m.kind, InvokeKind::Get) || kIndexedReads.count(m.name)) continue;
            SCOPED_TRACE(std::string(className) + "." + toUtf8(m.name));
            Variant before;
            try {
                Args none;
                before = object->invoke(m.dispid, InvokeKind::Get, none);
            } catch (const AutomationError&) {
                continue;  // a read this state refuses anyway
            }
            Args one{Variant(int32_t(1))};
            try {
                (void)object->invoke(m.dispid, InvokeKind::Get, one);
                // This records the failure without leaving the loop, so the read below still shows
                // whether the value changed.
                ADD_FAILURE() << "the argument was taken";
            } catch (const AutomationError& e) {
                EXPECT_EQ(e.number(), err::kWrongArgumentCount) << toUtf8(e.description());
            }
            Args again;
            // This read stands outside any try block: a property that was readable before the
            // refused call must still be readable after it.
            const Variant after = object->invoke(m.dispid, InvokeKind::Get, again);
            // Values that are objects are read again but not compared; for them the test shows the
            // refusal and a working second read.
            if (!before.isObject()) {
                EXPECT_EQ(after, before);
            }
        }
    }
}
