// The control object: binding the destination list view by name and by object, the RecordSource
// entry point's error trap, persistence, the fixed size, the published interface reached
// late-bound by identifier, and a host that creates the control from the class registry.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "controls/LibraryObjects.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Diagnostics.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"
#include "support/TempFolder.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

// Keeps order and duplicates, so a test can count notifications. Placing a control with a
// DstListView already records one, which is why most callers clear the site's list first.
std::vector<std::string> changed(const ControlSite& site) {
    std::vector<std::string> out;
    for (const auto& n : site.changedProperties()) out.push_back(u8(n));
    return out;
}

// The header keys name fields of both trialbed sources. No header has a tag, and DstListView is
// left for the ControlHost constructor to fill in as "ListView1".
HostSetup twoTextColumns() {
    return plainSetup({{u"Country", u"fData", u""}, {u"People", u"fPeople", u""}});
}

}  // namespace

// The assignment raises no error to the caller: the failure shows up only as a text in the sink.
// The control's state, field map and rows must be the same as before the attempt.
TEST(RecordSourceAssignment, WithoutAListViewEndsInTheSinkAndChangesNothing) {
    HostSetup s = twoTextColumns();
    s.bag.set(u"DstListView", Variant(u""));
    ControlHost h(std::move(s));
    ASSERT_EQ(h.ctl->boundListView(), nullptr);
    // A copy, since auto drops any reference, so the later assignment cannot alter what it is
    // compared with.
    const auto before = h.ctl->state();
    // Placement has already left its own traces in the sink, and the exact comparison below would
    // trip over them.
    h.clearRecords();
    h.bind(trialbedSource());
    EXPECT_EQ(h.sink, (std::vector<std::string>{"ZtADOControls.ZtRowlane DstListView not set"}));
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.list->rowCount(), 0);
    EXPECT_EQ(h.ctl->fieldMap()->count(), 0);
    const auto after = h.ctl->state();
    EXPECT_EQ(after.clickState, before.clickState);
    EXPECT_EQ(after.hasToolTipField, before.hasToolTipField);
    EXPECT_EQ(after.selectedKey, before.selectedKey);
    // Nothing as the record source is refused the same way.
    h.ctl->setRecordSource(RecordsetRef());
    // The sink was not cleared in between, so the first refusal is still there and the second
    // follows it.
    EXPECT_EQ(h.sink, (std::vector<std::string>{"ZtADOControls.ZtRowlane DstListView not set",
                                                "ZtADOControls.ZtRowlane DstListView not set"}));
}

// A full binding comes first, so there is something to lose. Assigning nothing takes the rows from
// 4 to 0 and empties the map, while both headers stay and hasToolTipField keeps the answer found
// for the previous source.
TEST(RecordSourceAssignment, NothingEmptiesRowsAndMapButKeepsHeadersAndFlags) {
    ControlHost h(trialbedSetup());
    h.bind(trialbedSource());
    ASSERT_EQ(h.list->rowCount(), 4);
    ASSERT_TRUE(h.ctl->state().hasToolTipField);
    h.clearRecords();
    h.ctl->setRecordSource(RecordsetRef());
    EXPECT_EQ(h.list->rowCount(), 0);
    EXPECT_EQ(h.list->columnHeaders()->count(), 2);
    EXPECT_EQ(h.ctl->fieldMap()->count(), 0);
    EXPECT_TRUE(h.ctl->state().hasToolTipField);
    EXPECT_TRUE(h.sink.empty());
    EXPECT_TRUE(h.events.empty());  // no key field: the SelectedItem setter is ignored
}

// The setters only store their values; the list is rebuilt from them when a record source is
// assigned. The dump taken before the five changes must therefore equal the one taken after them.
TEST(RecordSourceAssignment, FieldBehaviourChangesWaitForTheNextAssignment) {
    ControlHost h(trialbedSetup());
    h.bind(trialbedSource());
    const std::string before = rowsDump(*h.list);
    h.ctl->setNullValue(u"nil");
    h.ctl->setKeyFieldName(u"fIcon");
    h.ctl->setBoldCondition(u"fData=Canada");
    h.ctl->setFilterCondition(u"fData=Japan");
    h.ctl->setRemoveUserField(true);
    EXPECT_EQ(rowsDump(*h.list), before);
    // Each of the two column keys names two fields, fIcon+fData and fPIcon+fPeople, which makes
    // four map entries.
    EXPECT_EQ(h.ctl->fieldMap()->count(), 4);
    h.bind(trialbedSource());
    // Now the fields make the columns (the key and tool tip fields take their roles), Canada is
    // bold and Japan ghosted.
    EXPECT_EQ(captions(*h.list), (std::vector<std::string>{"fData", "fPeople", "fPIcon"}));
    // With fIcon as the key field, a row's key is "~" followed by its value, so icon 1 gives "~1".
    // FilterCondition does not remove the matching row: Japan stays in the list, ghosted and grey,
    // with its cells grey as well.
    EXPECT_EQ(rows(*h.list),
              "Canada tag=Canada key=~1 tip=Canada +sel +bold | 1234 tag=1234 +bold | 5 tag=5 "
              "+bold\n"
              "Germany tag=Germany key=~2 tip=Germany | 4567 tag=4567 | 6 tag=6\n"
              "France tag=France key=~3 tip=France | 7890 tag=7890 | 7 tag=7\n"
              "Japan tag=Japan key=~4 tip=Japan +ghost +grey | 1234 tag=1234 +grey | 8 tag=8 "
              "+grey\n");
}

// At run time the stored name and the binding may disagree: the property answers "Nope" while the
// control still works with ListView1. The change is notified all the same.
TEST(DstListViewByName, RunTimeKeepsTheEarlierBindingForANameThatMatchesNothing) {
    ControlHost h(twoTextColumns());
    ASSERT_EQ(h.ctl->boundListView(), h.list);
    EXPECT_EQ(h.list->view(), kViewReport);
    h.site->clearChangedProperties();
    h.ctl->setDstListView(u"Nope");
    EXPECT_EQ(h.ctl->dstListView(), u"Nope");
    EXPECT_EQ(h.ctl->boundListView(), h.list);
    EXPECT_EQ(changed(*h.site), (std::vector<std::string>{"DstListView"}));
}

// In contrast to run time, an unknown name is not kept here but replaced by an empty text. The
// host gets a single notification for the whole assignment, although the value finally stored is
// not the one passed in.
TEST(DstListViewByName, DesignTimeResetsANameThatMatchesNothing) {
    HostSetup s = twoTextColumns();
    s.mode = UserMode::Design;
    ControlHost h(std::move(s));
    EXPECT_EQ(h.ctl->dstListView(), u"ListView1");
    EXPECT_EQ(h.ctl->boundListView(), nullptr);  // design time names, never binds
    h.site->clearChangedProperties();
    h.ctl->setDstListView(u"Nope");
    EXPECT_EQ(h.ctl->dstListView(), u"");
    EXPECT_EQ(changed(*h.site), (std::vector<std::string>{"DstListView"}));
}

// The form's control is "ListView1". The name "listview1" is stored as given but binds nothing,
// whereas getColumnList finds the same list view in either letter case and returns null for an
// unknown name.
TEST(DstListViewByName, IsCaseSensitiveWhileGetColumnListIsNot) {
    HostSetup s = twoTextColumns();
    s.bag.set(u"DstListView", Variant(u"listview1"));
    ControlHost h(std::move(s));
    EXPECT_EQ(h.ctl->dstListView(), u"listview1");
    EXPECT_EQ(h.ctl->boundListView(), nullptr);
    EXPECT_EQ(h.ctl->getColumnList(u"LISTVIEW1"), h.list->columnHeaders());
    EXPECT_EQ(h.ctl->getColumnList(u"ListView2"), nullptr);
    auto names = h.ctl->setControlsList();
    // Of the controls on the form only the list view is listed; the ZtRowlane itself is left out.
    // The returned collection is indexed from 1.
    ASSERT_EQ(names->count(), 1);
    EXPECT_EQ(names->item(Variant(int32_t(1))), Variant(u"ListView1"));
    h.clearRecords();
    h.bind(trialbedSource());
    EXPECT_EQ(h.sink, (std::vector<std::string>{"ZtADOControls.ZtRowlane DstListView not set"}));
}

// The last argument of addControl makes the form report a Recordset under the type name
// "ListView". The name and the type name then both match, but the object is no list view, so the
// setter must raise an error instead of binding it.
TEST(DstListViewByName, AControlTypedListViewThatIsNoListViewIsATypeMismatch) {
    ControlHost h(twoTextColumns());
    h.form.addControl(Recordset::create(), u"Fake", nullptr, {}, u"ListView");
    try {
        h.ctl->setDstListView(u"Fake");
        // FAIL returns from the test at once, so reaching this line cannot be mistaken for the
        // expected error.
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kTypeMismatch);
    }
    // The failed assignment leaves the earlier binding in place.
    EXPECT_EQ(h.ctl->boundListView(), h.list);
}

// Both assignments clear the name and the binding, but they differ in the selection collection: an
// object of another type leaves it in place, while nothing drops it, so selectedItems becomes
// null.
TEST(DstListViewByObject, ANonListViewOrNothingUnbinds) {
    ControlHost h(twoTextColumns());
    h.site->clearChangedProperties();
    h.ctl->setDstListViewObject(Recordset::create());
    EXPECT_EQ(h.ctl->dstListView(), u"");
    EXPECT_EQ(h.ctl->boundListView(), nullptr);
    EXPECT_NE(h.ctl->selectedItems(), nullptr);

    h.ctl->setDstListViewObject(h.list);
    // Binding by object takes the name from the form, so the property reads as if it had been
    // assigned by name.
    EXPECT_EQ(h.ctl->dstListView(), u"ListView1");
    EXPECT_EQ(h.ctl->boundListView(), h.list);
    EXPECT_EQ(h.ctl->selectedItems()->lvContra(), h.list);

    h.ctl->setDstListViewObject(nullptr);
    EXPECT_EQ(h.ctl->dstListView(), u"");
    EXPECT_EQ(h.ctl->boundListView(), nullptr);
    EXPECT_EQ(h.ctl->selectedItems(), nullptr);
    // One notification for each of the three assignments, including the two that unbind.
    EXPECT_EQ(changed(*h.site),
              (std::vector<std::string>{"DstListView", "DstListView", "DstListView"}));

    // Binding by name again creates a new selection collection (rather than handing the list view
    // to nothing) and the control works as before.
    h.ctl->setDstListView(u"ListView1");
    ASSERT_NE(h.ctl->selectedItems(), nullptr);
    EXPECT_EQ(h.ctl->selectedItems()->lvContra(), h.list);
    // This source has a "KEY" field, which matches the control's default key field name. Row 2
    // holds key 20, so the click must report the text "20" as the selected item.
    h.bind(keyedTrialbedSource());
    h.list->input().clickRow(2);
    EXPECT_EQ(h.ctl->selectedItem(), u"20");
}

// Rebinding must detach the handlers from the old list view. The test sends input to the old list
// and expects silence, then clicks in the new one to show that the listener does work.
TEST(DstListViewByObject, ReleasedListViewNoLongerReachesTheHandlers) {
    ControlHost h(plainSetup({{u"Country", u"fData", u""}}));
    h.bind(keyedTrialbedSource());
    // This list view is never added to the form, so it can only be bound as an object.
    auto other = ListView::create();
    other->columnHeaders()->add(u"Country", u"fData");
    h.ctl->setDstListViewObject(other);
    int selectionChanges = 0;
    // Connected after the rebinding, so it listens to the collection that now serves the new list
    // view.
    auto c = h.ctl->selectedItems()->events()->connect([&](const Event&) { ++selectionChanges; });
    h.clearRecords();
    // A double click, a header click and Ctrl+A on the old list: input that would otherwise raise
    // an event, sort the rows or change the selection.
    h.list->input().doubleClickRow(2);
    h.list->input().clickHeader(1);
    h.list->input().pressKey(vk::kA, kCtrlMask);
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(selectionChanges, 0);
    EXPECT_EQ(h.ctl->selectedItems()->lvContra(), other);
    // The row is added by hand, since the record source was bound while the first list was the
    // target. One click on it must count as exactly one selection change.
    other->listItems()->add(u"x");
    other->input().clickRow(1);
    EXPECT_EQ(selectionChanges, 1);
}

// The property texts differ in their defaults: FilterCondition starts as one space, but
// BoldCondition as an empty text. Both count as default values when the form is saved.
TEST(Persistence, ABagWithOnlyDstListViewGivesTheDefaults) {
    HostSetup s = twoTextColumns();
    s.bag.set(u"dstlistview", Variant(u"ListView1"));
    ControlHost h(std::move(s));
    EXPECT_EQ(h.ctl->keyFieldName(), u"KEY");
    EXPECT_EQ(h.ctl->toolTipFieldName(), u"TOOLTIP");
    EXPECT_EQ(h.ctl->checkFieldName(), u"CHECKBOX");
    EXPECT_EQ(h.ctl->iconFieldName(), u"ICON");
    EXPECT_EQ(h.ctl->nullValue(), u"NULL");
    EXPECT_EQ(h.ctl->filterCondition(), u" ");
    EXPECT_EQ(h.ctl->boldCondition(), u"");
    EXPECT_FALSE(h.ctl->removeUserField());
    EXPECT_FALSE(h.ctl->useGraphicOrderArrow());
    EXPECT_EQ(h.ctl->dstListView(), u"ListView1");
    EXPECT_EQ(h.ctl->boundListView(), h.list);
    // Reading binds by name (which notifies), then leaves its trace.
    EXPECT_EQ(changed(*h.site), (std::vector<std::string>{"DstListView"}));
    EXPECT_EQ(h.sink.front(), "UserControl_ReadProperties:DstListView:ListView1");
}

// The form is built by hand because ControlHost always passes a property bag. Without a bag the
// control counts as new: it takes its defaults, has no DstListView and notifies nobody.
TEST(Persistence, ANewControlGetsTheDefaultsWithoutNotification) {
    Form form(u"f", UserMode::Run);
    auto ctl = ZtRowlane::create();
    ControlSite& site = form.addControl(ctl, u"ZtRowlane1");
    EXPECT_EQ(ctl->keyFieldName(), u"KEY");
    EXPECT_EQ(ctl->filterCondition(), u" ");
    EXPECT_EQ(ctl->nullValue(), u"NULL");
    EXPECT_EQ(ctl->dstListView(), u"");
    EXPECT_TRUE(site.changedProperties().empty());
    form.save();
    EXPECT_TRUE(site.properties().empty());  // every value is its default
}

// Saving writes the properties in the control's own fixed order and spelling, whatever the order
// and letter case of the bag they were read from. It also releases the list view, which the second
// half checks together with the omission of defaults.
TEST(Persistence, WritingKeepsTheOrderOmitsDefaultsAndUnbinds) {
    HostSetup s = twoTextColumns();
    // Every property away from its default, keys in another order and letter case.
    s.bag.set(u"boldcondition", Variant(u"fData=Canada"));
    s.bag.set(u"FILTERCONDITION", Variant(u"fData=Japan"));
    s.bag.set(u"UseGraphicOrderArrow", Variant(true));
    s.bag.set(u"nullvalue", Variant(u"NET"));
    s.bag.set(u"selecteditem", Variant(u"7"));
    s.bag.set(u"iconfieldname", Variant(u"fIcon"));
    s.bag.set(u"dstlistview", Variant(u"ListView1"));
    s.bag.set(u"removeuserfield", Variant(true));
    s.bag.set(u"checkfieldname", Variant(u"c"));
    s.bag.set(u"tooltipfieldname", Variant(u"fToolTip"));
    s.bag.set(u"keyfieldname", Variant(u""));
    ControlHost h(std::move(s));
    // The list has no rows yet, so the stored selection is held in the state as it was read.
    EXPECT_EQ(h.ctl->state().selectedItem, u"7");
    EXPECT_TRUE(h.list->columnHeaderIcons() == nullptr);  // arrows cleared before the mode came
    // Removes the placement traces, so that only the trace of writing is compared below.
    h.sink.clear();
    h.form.save();
    std::vector<std::string> keys;
    for (const auto& e : h.site->properties().entries()) keys.push_back(u8(e.key));
    EXPECT_EQ(keys, (std::vector<std::string>{"KeyFieldName", "ToolTipFieldName", "CheckFieldName",
                                              "RemoveUserField", "DstListView", "IconFieldName",
                                              "SelectedItem", "NullValue", "UseGraphicOrderArrow",
                                              "FilterCondition", "BoldCondition"}));
    // An empty key field name is written because it differs from the default "KEY"; leaving it out
    // would bring "KEY" back on the next load.
    EXPECT_EQ(h.site->properties().read(u"KeyFieldName"), Variant(u""));
    EXPECT_EQ(h.sink,
              (std::vector<std::string>{"UserControl_WriteProperties:DstListViewListView1"}));
    // Saving clears the control's binding, but the selection collection keeps its reference to the
    // list view.
    EXPECT_EQ(h.ctl->boundListView(), nullptr);
    EXPECT_EQ(h.ctl->selectedItems()->lvContra(), h.list);

    // Defaults are omitted.
    ControlHost d(twoTextColumns());
    // With every other property at its default, only DstListView differs and is stored.
    d.form.save();
    std::vector<std::string> written;
    for (const auto& e : d.site->properties().entries()) written.push_back(u8(e.key));
    EXPECT_EQ(written, (std::vector<std::string>{"DstListView"}));
}

// Saving unbinds the list view, so later input must not reach the control. The rows stay in the
// list, and assigning the name again restores the handlers without a new record source.
TEST(Persistence, AfterWritingClicksNoLongerSortOrReport) {
    ControlHost h(plainSetup({{u"Icon", u"fIcon", u""}, {u"Country", u"fData", u""}}));
    h.bind(keyedTrialbedSource());
    h.form.save();
    h.clearRecords();
    const std::string before = rowsDump(*h.list);
    h.list->input().clickHeader(1);
    // Country is not in order in the source: Germany stands before France. A sort by this column
    // would therefore show in the rows and not pass unnoticed.
    h.list->input().clickHeader(2);
    h.list->input().doubleClickRow(3);
    h.list->input().pressKey(vk::kEnter);
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(captions(*h.list), (std::vector<std::string>{"Icon", "Country"}));
    EXPECT_EQ(h.ctl->state().sortColumnKey, u"");
    // Assigning DstListView binds it again.
    h.ctl->setDstListView(u"ListView1");
    h.list->input().doubleClickRow(3);
    // Row 3 still has key 30 from the binding before the save. Only the last event is checked,
    // since the double click may raise others before it.
    EXPECT_EQ(h.events.back(), "DblClickOnItem(30)");
}

// The host may ask for a larger size, for zero or for one twip off; the control always ends at 500
// by 500. Setting its own size back must not leave a second resize trace.
TEST(ControlSize, IsAlwaysFiveHundredTwips) {
    ControlHost h(twoTextColumns());
    EXPECT_EQ(h.site->width(), 500);
    EXPECT_EQ(h.site->height(), 500);
    for (auto [w, ht] : {std::pair{3000, 1200}, {0, 0}, {499, 501}}) {
        // Cleared on each pass, so the comparison counts the traces of a single resize.
        h.sink.clear();
        h.form.resizeControl(*h.site, w, ht);
        EXPECT_EQ(h.site->width(), 500);
        EXPECT_EQ(h.site->height(), 500);
        EXPECT_EQ(h.sink, (std::vector<std::string>{"UserControl_Resize"}));
    }
}

// None of this needs a form: the pictures belong to a freshly created control, and the type
// information comes from static functions of the class.
TEST(ControlParts, OrderArrowPicturesAndTypeInformation) {
    auto ctl = ZtRowlane::create();
    auto il = ctl->imageList1();
    ASSERT_EQ(il->count(), 2);
    EXPECT_EQ(il->keyAt(1), u"DESK");
    EXPECT_EQ(il->keyAt(2), u"ASK");
    EXPECT_GT(il->picture(1).width, 0);
    EXPECT_FALSE(ctl->image1().empty());
    EXPECT_EQ(ZtRowlane::propertyPages(), (std::vector<Text>{u"PageListView", u"SelectListView"}));
    // The last branch takes every property not named above it, so a newly published one fails here
    // unless it belongs to "Field behavior" and the SelectListView page, or gets a branch of its
    // own.
    for (const auto& p : ZtRowlane::propertyInfo()) {
        SCOPED_TRACE(u8(p.name));
        if (p.name == u"DstListView") {
            EXPECT_EQ(p.category, u"Controls");
            EXPECT_EQ(p.page, u"PageListView");
        } else if (p.name == u"UseGraphicOrderArrow") {
            EXPECT_EQ(p.category, u"Misc");
            EXPECT_EQ(p.page, u"");
        } else if (p.name == u"RemoveUserField") {
            EXPECT_EQ(p.category, u"Field behavior");
            EXPECT_EQ(p.page, u"");
        } else {
            EXPECT_EQ(p.category, u"Field behavior");
            EXPECT_EQ(p.page, u"SelectListView");
        }
    }
    const auto& ev = ZtRowlane::eventTable();
    // Both the order and the identifiers matter, since a late-bound host receives an event by its
    // number.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].name, u"DblClickOnItem");
    EXPECT_EQ(ev[0].dispid, 1);
    EXPECT_EQ(ev[1].name, u"SelectItem");
    EXPECT_EQ(ev[1].dispid, 2);
}

// ---- The published interface, late-bound ----------------------------------------------------

namespace {

constexpr InvokeKind kGet = InvokeKind::Get;
constexpr InvokeKind kLet = InvokeKind::Let;
constexpr InvokeKind kSet = InvokeKind::Set;
constexpr InvokeKind kMethod = InvokeKind::Method;

// One published name. Each of its kinds is a member of its own in the dispatch table, so a
// property with Get and Let stands for two entries under the same dispid, and hidden must hold for
// both.
struct Published {
    const char16_t* name;
    int32_t dispid;
    std::vector<InvokeKind> kinds;
    bool hidden;
    bool notifies;
};

// The whole _ZtRowlane interface, as hosts rely on it.
const std::vector<Published>& publishedMembers() {
    // Built on the first call and shared afterwards. DstListView takes Let for a name and Set for
    // an object, so it has three kinds. The identifier of ShowAbout, written as an unsigned
    // number, does not fit int32_t and needs the cast, because braces reject narrowing; it becomes
    // -552.
    static const std::vector<Published> m{
        {u"m_listL", 0x40030035, {kGet, kSet}, false, false},
        {u"ShowAbout", static_cast<int32_t>(0xFFFFFDD8), {kMethod}, true, false},
        {u"SelectedItems", 0x68030038, {kGet}, false, false},
        {u"RecordSource", 0x68030037, {kSet, kGet}, false, false},
        {u"DstListView", 0x68030036, {kLet, kSet, kGet}, false, true},
        {u"SortOnColumn", 0x60030048, {kMethod}, false, false},
        {u"KeyFieldName", 0x68030035, {kGet, kLet}, false, true},
        {u"ToolTipFieldName", 0x68030034, {kGet, kLet}, false, true},
        {u"CheckFieldName", 0x68030033, {kGet, kLet}, false, true},
        {u"setControlsList", 0x6003004D, {kMethod}, true, false},
        {u"getColumnList", 0x6003004E, {kMethod}, true, false},
        {u"RemoveUserField", 0x68030032, {kGet, kLet}, false, true},
        {u"IconFieldName", 0x68030031, {kGet, kLet}, false, true},
        {u"SelectedItem", 0x68030030, {kGet, kLet}, false, true},
        {u"NullValue", 0x6803002F, {kGet, kLet}, false, true},
        {u"MoveToFirst", 0x60030053, {kMethod}, false, false},
        {u"UseGraphicOrderArrow", 0x6803002E, {kGet, kLet}, false, true},
        {u"FilterCondition", 0x6803002D, {kGet, kLet}, false, true},
        {u"BoldCondition", 0x6803002C, {kGet, kLet}, false, true},
    };
    return m;
}

// Takes the arguments by value, so whatever the member writes back into them is lost. A test that
// needs the written-back value must call invoke with its own Args.
Variant call(Object& o, int32_t id, InvokeKind k, Args args = {}) { return o.invoke(id, k, args); }

}  // namespace

// Checks both directions. Each expected pair of dispid and kind is looked up and counted, and the
// total must equal the size of the table: 19 names with their kinds make 33 entries, so an
// unlisted extra member fails the last line.
TEST(PublishedInterface, TableMatchesIdentifiersKindsAndHiddenFlags) {
    auto ctl = ZtRowlane::create();
    const DispatchTable& table = ctl->dispatchTable();
    EXPECT_EQ(table.interfaceName(), u"_ZtRowlane");
    size_t entries = 0;
    for (const auto& p : publishedMembers()) {
        SCOPED_TRACE(u8(p.name));
        for (InvokeKind k : p.kinds) {
            const DispatchMember* m = table.find(p.dispid, k);
            ASSERT_NE(m, nullptr) << "kind " << u8(kindName(k));
            EXPECT_EQ(m->name, p.name);
            EXPECT_EQ(m->hidden, p.hidden);
            ++entries;
        }
    }
    EXPECT_EQ(table.members().size(), entries);  // nothing beyond the table
}

// Runs through the interface by number alone, in an order that matters: the simple properties are
// tried first and put back, then the list view and the record source are bound, and the selection
// and sorting steps use the rows this gives.
TEST(PublishedInterface, EveryMemberIsReachedByIdentifier) {
    ControlHost h(plainSetup({{u"Icon", u"fIcon", u""}, {u"Country", u"fData", u""}}));
    ZtRowlane& c = *h.ctl;
    using D = ZtRowlane::Dispid;

    // Properties: let by identifier, read back by identifier, and the notification under the
    // property's own name for those that notify.
    struct PropertyCase {
        const char16_t* name;
        int32_t dispid;
        Variant value;
    };
    const PropertyCase props[] = {
        {u"KeyFieldName", D::KeyFieldName, Variant(u"K")},
        {u"ToolTipFieldName", D::ToolTipFieldName, Variant(u"T")},
        {u"CheckFieldName", D::CheckFieldName, Variant(u"C")},
        {u"RemoveUserField", D::RemoveUserField, Variant(true)},
        {u"IconFieldName", D::IconFieldName, Variant(u"I")},
        {u"NullValue", D::NullValue, Variant(u"N")},
        {u"UseGraphicOrderArrow", D::UseGraphicOrderArrow, Variant(true)},
        {u"FilterCondition", D::FilterCondition, Variant(u"a=b")},
        {u"BoldCondition", D::BoldCondition, Variant(u"c=d")},
    };
    // Each pass clears the site's list first, so exactly one notification, under the property's
    // own name, must come from its Let.
    for (const auto& p : props) {
        SCOPED_TRACE(u8(p.name));
        h.site->clearChangedProperties();
        call(c, p.dispid, kLet, {p.value});
        EXPECT_EQ(call(c, p.dispid, kGet), p.value);
        EXPECT_EQ(changed(*h.site), (std::vector<std::string>{u8(p.name)}));
    }
    // The trial values would spoil the binding below; with "K" as the key field, for example, the
    // source's KEY field would not be found. Everything is blanked first, then the two properties
    // whose default is not blank get it back.
    for (const auto& p : props)
        call(
            c, p.dispid, kLet,
            {p.dispid == D::RemoveUserField || p.dispid == D::UseGraphicOrderArrow ? Variant(false)
                                                                                   : Variant(u"")});
    call(c, D::KeyFieldName, kLet, {Variant(u"KEY")});
    call(c, D::FilterCondition, kLet, {Variant(u" ")});

    // m_listL: the slot the control never touches.
    auto coll = Collection::create();
    call(c, D::m_listL, kSet, {Variant(coll)});
    EXPECT_EQ(call(c, D::m_listL, kGet).objectAs<Collection>(), coll);

    // DstListView: let, set, get; both assignments notify.
    h.site->clearChangedProperties();
    call(c, D::DstListView, kLet, {Variant(u"ListView1")});
    call(c, D::DstListView, kSet, {Variant(h.list)});
    EXPECT_EQ(call(c, D::DstListView, kGet), Variant(u"ListView1"));
    EXPECT_EQ(changed(*h.site), (std::vector<std::string>{"DstListView", "DstListView"}));

    // RecordSource set and get, as the test program calls it.
    call(c, D::RecordSource, kSet, {Variant(keyedTrialbedSource())});
    EXPECT_EQ(h.list->rowCount(), 4);
    // Get does not return the six-field source that was assigned but a record set reduced to the
    // two column fields and the key.
    auto snapshot = call(c, D::RecordSource, kGet).objectAs<Recordset>();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fields()->count(), 3);  // fIcon, fData, KEY

    EXPECT_EQ(call(c, D::SelectedItems, kGet).objectAs<colSelectedItems>(), c.selectedItems());

    // SelectedItem let and get; the let notifies.
    h.site->clearChangedProperties();
    // The key field holds integers, yet the selected item is passed and returned as text.
    call(c, D::SelectedItem, kLet, {Variant(u"30")});
    EXPECT_EQ(call(c, D::SelectedItem, kGet), Variant(u"30"));
    EXPECT_EQ(changed(*h.site), (std::vector<std::string>{"SelectedItem"}));

    // The second argument false asks for descending order, so the icons run 4, 3, 2, 1.
    // MoveToFirst goes by the order in the list, not in the source, and therefore reports key 40,
    // which belongs to icon 4.
    call(c, D::SortOnColumn, kMethod, {Variant(int32_t(1)), Variant(false)});
    EXPECT_EQ(rowTexts(*h.list).front(), "4");
    h.clearRecords();
    call(c, D::MoveToFirst, kMethod);
    EXPECT_EQ(h.events, (std::vector<std::string>{"SelectItem(40)"}));

    auto names = call(c, D::setControlsList, kMethod).objectAs<Collection>();
    ASSERT_TRUE(names);
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(call(c, D::getColumnList, kMethod, {Variant(u"listview1")}).objectAs<ColumnHeaders>(),
              h.list->columnHeaders());
    // An unknown name gives an object variant holding nothing, not an error.
    EXPECT_TRUE(call(c, D::getColumnList, kMethod, {Variant(u"none")}).isNothing());

    // No window system to show the about box: a clear automation error, not "member not found".
    try {
        call(c, D::ShowAbout, kMethod);
        FAIL() << "ShowAbout returned";
    } catch (const AutomationError& e) {
        EXPECT_NE(e.number(), err::kMemberNotFound);
        EXPECT_FALSE(e.description().empty());
    }
}

// The descending sort was chosen for the first source and must carry over to the next one. The
// arguments live in a named variable because the setter replaces the record source in them, and
// the test reads it back afterwards.
TEST(PublishedInterface, RecordSourceSetPassesAForwardOnlyCopyBackByReference) {
    ControlHost h(plainSetup({{u"Icon", u"fIcon", u""}, {u"Country", u"fData", u""}}));
    h.bind(keyedTrialbedSource());
    h.ctl->SortOnColumn(1, false);
    auto forwardOnly = keyedTrialbedSource(0);
    Args args{Variant(forwardOnly)};
    h.ctl->invoke(ZtRowlane::Dispid::RecordSource, InvokeKind::Set, args);
    auto after = args[0].objectAs<Recordset>();
    ASSERT_TRUE(after);
    EXPECT_NE(after, forwardOnly);  // the sorted copy replaced the caller's reference
    EXPECT_EQ(after->sort(), u"[fIcon] DESC");
    EXPECT_EQ(rowTexts(*h.list), (std::vector<std::string>{"4", "3", "2", "1"}));
}

// ---- A host that creates the control from the class registry ---------------------------------

TEST(RegisteredServer, CreatedByProgIdUsedReleasedAndUnregistered) {
    const std::string lib = ZT_CONTROLS_LIBRARY;
    const TempFolder dir("zt-controls-registry");
    const auto regFile = dir / "classes.reg";
    // Points the class registry at a file in the temporary folder, so registering and
    // unregistering here leaves the usual one alone.
    setClassRegistryPath(regFile.string());

    registerServerLibrary(lib);
    auto entry = findRegisteredClass(u"ZtADOControls.ZtRowlane");
    ASSERT_TRUE(entry);
    // The entry stores the resolved path, so the expected path has to be resolved too, or a
    // symbolic link would make them differ.
    EXPECT_EQ(entry->library, std::filesystem::canonical(lib).string());

    // RTLD_NOLOAD loads nothing: it yields a handle only if the library is already in the process.
    // A successful call still adds a reference, which the dlclose below gives back.
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    {
        // The block bounds the lifetime of every object created from the library; the checks after
        // it need all of them released.
        ObjectRef obj = createObject(u"ZtADOControls.ZtRowlane");
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->typeName(), u"ZtRowlane");
        EXPECT_EQ(canUnload(), inproc::kFalse);
        // Use it late-bound: bind a list view by object and a record source, read a property.
        auto lv = ListView::create();
        lv->columnHeaders()->add(u"Country", u"fData");
        Args setList{Variant(lv)};
        obj->invoke(ZtRowlane::Dispid::DstListView, InvokeKind::Set, setList);
        Args setRs{Variant(trialbedSource())};
        obj->invoke(ZtRowlane::Dispid::RecordSource, InvokeKind::Set, setRs);
        EXPECT_EQ(rowTexts(*lv),
                  (std::vector<std::string>{"Canada", "Germany", "France", "Japan"}));
        // A collection the host keeps holds the library too.
        Args none;
        Variant selected = obj->invoke(ZtRowlane::Dispid::SelectedItems, InvokeKind::Get, none);
        // The control's own reference goes first, so what still holds the library now is the
        // collection in the variant.
        obj.reset();
        EXPECT_EQ(canUnload(), inproc::kFalse);
    }
    // The collection was released with the block. The count of live objects and the library's own
    // answer must agree before the handle is closed.
    EXPECT_EQ(LibraryObject::live(), 0);
    EXPECT_EQ(canUnload(), inproc::kOk);
    dlclose(handle);

    unregisterServerLibrary(lib);
    EXPECT_FALSE(findRegisteredClass(u"ZtADOControls.ZtRowlane"));
    try {
        createObject(u"ZtADOControls.ZtRowlane");
        FAIL() << "created after unregistering";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kCannotCreateObject);
    }
    setClassRegistryPath("");
}

// A host sees the control's diagnostic texts through the process's handler, named after the
// control; a typo in DstListView leaves a trace there. A handler that throws changes nothing.
TEST(Diagnostics, AHostSeesTheControlsTextsByItsName) {
    // Declared outside the block because the handler refers to it, and the handler stays installed
    // for the whole process until it is replaced further down.
    std::vector<std::string> seen;
    setDiagnosticHandler(
        [&](TextView source, TextView text) { seen.push_back(u8(source) + ": " + u8(text)); });
    {
        HostSetup s = twoTextColumns();
        // Two letters are swapped, so the name matches no control. The binding fails without an
        // error, and the trace of reading the properties shows the name that was used.
        s.bag.set(u"DstListView", Variant(u"ListVeiw1"));
        ControlHost h(std::move(s));
        h.bind(trialbedSource());
        EXPECT_EQ(h.list->rowCount(), 0);
        EXPECT_EQ(seen, (std::vector<std::string>{
                            "ZtRowlane1: UserControl_ReadProperties:DstListView:ListVeiw1",
                            "ZtRowlane1: UserControl_Resize",
                            "ZtRowlane1: ZtADOControls.ZtRowlane DstListView not set"}));
        // The control's own observer sees the same texts.
        EXPECT_EQ(h.sink,
                  (std::vector<std::string>{"UserControl_ReadProperties:DstListView:ListVeiw1",
                                            "UserControl_Resize",
                                            "ZtADOControls.ZtRowlane DstListView not set"}));
    }
    // Replaces the recording handler with one that throws on each text. Placement and binding both
    // send texts through it, and the four rows show that the exception did not stop them.
    setDiagnosticHandler([](TextView, TextView) { throw std::runtime_error("handler failed"); });
    ControlHost h(twoTextColumns());
    h.bind(trialbedSource());
    EXPECT_EQ(h.list->rowCount(), 4);
    // Installing an empty handler returns the previous one, which must be the throwing handler set
    // above. It also leaves no handler behind for the tests that follow.
    EXPECT_EQ(setDiagnosticHandler({}) != nullptr, true);
}
