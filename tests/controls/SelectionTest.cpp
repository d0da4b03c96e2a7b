// Selection tracking, driven through the list view's simulated input: the current key and
// SelectItem, the click state and DblClickOnItem, Enter, multi-select with Control-click and
// Control+A, the selected-rows collection, SelectedItem get and let, and MoveToFirst.

#include <gtest/gtest.h>

#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"
#include "tests/controls/ControlHost.h"

using namespace zt;
using namespace zt::test;

namespace {

using Events = std::vector<std::string>;

// The columns show fData and fPeople; KEY stays out of the list and appears in these tests through
// the keys that events and properties report.
HostSetup keyedSetup(bool multiSelect = false) {
    HostSetup s = plainSetup({{u"Country", u"fData", u""}, {u"People", u"fPeople", u""}});
    s.multiSelect = multiSelect;
    return s;
}

// A double click the list view raises without a click before it (as on an empty list).
void rawDoubleClick(ListView& lv) { lv.eventSource().raise(lvevent::kDblClick, u"DblClick"); }

// Row numbers here start at 1, as in clickRow, although rowFlags counts from 0.
std::vector<int32_t> selectedRows(const ListView& lv) {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < lv.rowCount(); ++r)
        if (lv.rowFlags(r).selected) out.push_back(r + 1);
    return out;
}

}  // namespace

TEST(SelectionEvents, WithoutAKeyFieldNoSelectItemAndEmptyDoubleClicks) {
    ControlHost h(trialbedSetup());
    h.bind(trialbedSource());
    // Whatever binding marked as changed is dropped, so the later check covers just the input and
    // the assignment below.
    h.site->clearChangedProperties();
    h.list->input().clickRow(2);
    h.list->input().doubleClickRow(3);
    h.list->input().doubleClickRow(3);
    h.list->input().pressKey(vk::kEnter);
    // The single click adds nothing; the three events come from the two double clicks and Enter,
    // each with an empty key.
    EXPECT_EQ(h.events, (Events{"DblClickOnItem()", "DblClickOnItem()", "DblClickOnItem()"}));
    EXPECT_EQ(h.ctl->selectedItem(), u"");
    // Without a key field the assignment is ignored: the stored value stays empty, no property
    // change is notified and the event count stays at 3.
    h.ctl->setSelectedItem(u"2");
    EXPECT_EQ(h.ctl->state().selectedItem, u"");
    EXPECT_TRUE(h.site->changedProperties().empty());
    EXPECT_EQ(h.events.size(), 3u);
}

TEST(SelectionEvents, DoubleClickOnAnEmptyListOrBeforeBinding) {
    ControlHost h(keyedSetup());
    rawDoubleClick(*h.list);
    EXPECT_EQ(h.events, (Events{"DblClickOnItem()"}));
    EXPECT_EQ(h.ctl->state().clickState, 3);
    // A source without rows gives binding nothing to select, so a double click still reports an
    // empty key afterwards.
    h.bind(makeSource({{u"KEY", 3}, {u"fData", 8}, {u"fPeople", 3}}, {}));
    h.clearRecords();
    rawDoubleClick(*h.list);
    EXPECT_EQ(h.events, (Events{"DblClickOnItem()"}));
    EXPECT_EQ(h.ctl->state().clickState, 3);
}

TEST(SelectionEvents, BindingSelectsTheFirstRowThenClicksAndDoubleClicksReportKeys) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    EXPECT_EQ(h.events, (Events{"SelectItem(10)"}));
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{1}));
    // The click state is 1 after binding, 2 after a row click and 3 after a double click; the
    // steps below follow it through these values.
    EXPECT_EQ(h.ctl->state().clickState, 1);

    // State 1: a double click the list raises without a click reports "".
    h.clearRecords();
    rawDoubleClick(*h.list);
    EXPECT_EQ(h.events, (Events{"DblClickOnItem()"}));
    EXPECT_EQ(h.ctl->state().clickState, 3);

    struct Step {
        const char* name;
        std::function<void(ListViewInput&)> input;
        Events events;
        int32_t clickState;
    };
    // The steps share one host and build on each other, so their order matters. Double clicking
    // row 2 while row 3 is current first reports SelectItem(20) from its click part, then
    // DblClickOnItem(20). The down key then moves from row 2 to row 3, which makes the last click
    // on row 3 a repeat.
    const std::vector<Step> steps = {
        {"click another row", [](ListViewInput& in) { in.clickRow(3); }, {"SelectItem(30)"}, 2},
        {"double click it",
         [](ListViewInput& in) { in.doubleClickRow(3); },
         {"DblClickOnItem(30)"},
         3},
        {"double click a third row",
         [](ListViewInput& in) { in.doubleClickRow(2); },
         {"SelectItem(20)", "DblClickOnItem(20)"},
         3},
        {"Enter leaves the click state",
         [](ListViewInput& in) { in.pressKey(vk::kEnter); },
         {"DblClickOnItem(20)"},
         3},
        {"a key move is a row click",
         [](ListViewInput& in) { in.pressKey(vk::kDown); },
         {"SelectItem(30)"},
         2},
        {"clicking the current row again raises nothing",
         [](ListViewInput& in) { in.clickRow(3); },
         {},
         2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Clearing here leaves in the record only what this step raises.
        h.clearRecords();
        s.input(h.list->input());
        EXPECT_EQ(h.events, s.events);
        EXPECT_EQ(h.ctl->state().clickState, s.clickState);
    }
    EXPECT_EQ(h.ctl->selectedItem(), u"30");
}

TEST(SelectionEvents, DoubleClickOrEnterWithoutAUsableSelectedRowReportsNothing) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    h.list->input().clickRow(2);
    h.list->input().clickEmptySpace();  // deselects every row; the click state stays armed
    // The rest depends on there being no selected row, even though the control last reported key
    // 20.
    ASSERT_EQ(h.list->selectedItem(), nullptr);
    h.clearRecords();
    rawDoubleClick(*h.list);
    // The current key is still 20, so this click counts as a change and reports 10. After the next
    // click on empty space, Enter finds no selected row and passes an empty key.
    h.list->input().clickRow(1);
    h.list->input().clickEmptySpace();
    h.list->input().pressKey(vk::kEnter);
    // A selected row the control did not make has no key.
    auto manual = h.list->listItems()->add(u"manual");
    // Selecting through the list view bypasses the control, so no SelectItem follows; Enter then
    // finds a row without a key and reports "".
    h.list->setSelectedItem(manual);
    h.list->input().pressKey(vk::kEnter);
    // Clicking empty space in single-select mode reports nothing: the current key stays 10.
    EXPECT_EQ(h.events, (Events{"DblClickOnItem()", "SelectItem(10)", "DblClickOnItem()",
                                "DblClickOnItem()"}));
}

TEST(SelectionEvents, MultiSelectControlClickAndBack) {
    ControlHost h(keyedSetup(/*multiSelect=*/true));
    h.bind(keyedTrialbedSource());
    h.clearRecords();
    // Binding has already selected row 1, so this makes two selected rows. No single key describes
    // them, and SelectItem carries "".
    h.list->input().clickRow(2, kCtrlMask);
    EXPECT_EQ(h.events, (Events{"SelectItem()"}));
    EXPECT_EQ(h.ctl->selectedItems()->Count(), 2);
    // A plain click reduces the selection to row 3, so a real key is reported again.
    h.list->input().clickRow(3);
    EXPECT_EQ(h.events, (Events{"SelectItem()", "SelectItem(30)"}));
    EXPECT_EQ(h.ctl->selectedItems()->Count(), 1);
}

TEST(SelectionEvents, ControlASelectsEveryRow) {
    ControlHost h(keyedSetup(/*multiSelect=*/true));
    h.bind(keyedTrialbedSource());
    int changed = 0;
    // The handler counts every event the collection raises, whatever its kind.
    auto c = h.ctl->selectedItems()->events()->connect([&](const Event&) { ++changed; });
    h.clearRecords();
    h.list->input().pressKey(vk::kA, kCtrlMask);
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{1, 2, 3, 4}));
    // Three rows join the selection, but the collection raises one event for the whole change.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(h.events, (Events{"SelectItem()"}));
    EXPECT_EQ(h.ctl->selectedItems()->Count(), 4);
    // Another key only makes the store stale; Control+Shift+A is not Control+A.
    h.list->input().pressKey(vk::kA, kCtrlMask | kShiftMask);
    EXPECT_EQ(changed, 2);
}

TEST(SelectedItemsCollection, ItemAddRemoveByReportedKey) {
    ControlHost h(keyedSetup(/*multiSelect=*/true));
    h.bind(makeSource(
        {{u"KEY", 3}, {u"fData", 8}},
        {{int32_t(123), Variant(u"a")}, {int32_t(7), Variant(u"b")}, {int32_t(9), Variant(u"c")}}));
    // This reference does not keep the collection alive; it relies on the control holding it, and
    // nothing below binds again.
    auto& si = *h.ctl->selectedItems();
    EXPECT_EQ(si.Count(), 1);
    // A number is a position from 1, a text is a key given without its ~. A position past the end
    // or the key of an unselected row gives "" and no error.
    EXPECT_EQ(si.Item(Variant(int32_t(1))), u"~123");
    EXPECT_EQ(si.Item(Variant(u"123")), u"~123");
    EXPECT_EQ(si.Item(Variant(int32_t(2))), u"");
    EXPECT_EQ(si.Item(Variant(u"7")), u"");

    // Add selects the row in the list view as well, and returns an empty value.
    EXPECT_TRUE(si.Add(u"7").isEmpty());
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{1, 2}));
    si.Add(u"7");  // twice: nothing changes
    EXPECT_EQ(si.Count(), 2);
    si.Remove(u"123");
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{2}));
    EXPECT_EQ(si.Count(), 1);
    si.Remove(u"123");  // absent: nothing
    si.Add(u"999");     // no such row: the entry stays until the store is rebuilt
    // This read has to come before Count. The entry ~999 can still be found here, but Count
    // answers 1 for the one selected row, and after it the entry is gone.
    EXPECT_EQ(si.Item(Variant(u"999")), u"~999");
    EXPECT_EQ(si.Count(), 1);
    EXPECT_EQ(si.Item(Variant(u"999")), u"");

    auto e = si.NewEnum();
    ASSERT_TRUE(e);
    std::vector<Text> all;
    while (auto v = e->next()) all.push_back(v->text());
    EXPECT_EQ(all, (std::vector<Text>{u"~7"}));

    // Late-bound, by the collection's identifiers.
    Args key{Variant(u"7")};
    // Identifier 0 is the default member in automation, so this is the call a host makes when it
    // indexes the collection directly.
    EXPECT_EQ(si.invoke(0, InvokeKind::Get, key), Variant(u"~7"));
    Args none;
    EXPECT_EQ(si.invoke(colSelectedItems::Dispid::Count, InvokeKind::Get, none),
              Variant(int32_t(1)));
    Args add{Variant(u"9")};
    si.invoke(colSelectedItems::Dispid::Add, InvokeKind::Method, add);
    Args remove{Variant(u"7")};
    si.invoke(colSelectedItems::Dispid::Remove, InvokeKind::Method, remove);
    // Row 2 was selected before; adding 9 and removing 7 through invoke moves the selection to row
    // 3, as the direct calls would.
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{3}));
    // The enumerator must be in the table for hosts to find it, but it is marked hidden.
    EXPECT_TRUE(si.dispatchTable().find(kDispidNewEnum, InvokeKind::Get)->hidden);
}

TEST(SelectedItemsCollection, TrapsEveryErrorOutsideMultiSelect) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    auto& si = *h.ctl->selectedItems();
    // One row is selected, yet outside multi-select the collection reads as empty.
    EXPECT_EQ(si.Count(), 0);
    EXPECT_EQ(si.Item(Variant(int32_t(1))), u"");
    EXPECT_EQ(si.NewEnum(), nullptr);
    si.Add(u"20");
    // Key 10 belongs to the selected row, so an effective Remove would deselect it; the next check
    // shows that the list is untouched.
    si.Remove(u"10");
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{1}));
    // The control's own operations let their errors through.
    try {
        si.Refresh(true);
        // FAIL is reached only if Refresh returns normally; it records the failure and leaves the
        // test.
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kNotMultiSelect);
    }
    // A collection built without a control has no list view, so Refresh reports a different error,
    // while Count still answers 0.
    colSelectedItems alone;
    try {
        alone.Refresh(false);
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kNoListView);
    }
    EXPECT_EQ(alone.Count(), 0);
}

TEST(SelectedItemProperty, LetSelectsByKeyOrStopsSilently) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    struct Case {
        const char* name;
        const char16_t* key;
        std::vector<int32_t> selected;
        Events events;
        bool notified;
        bool hideSelection;
    };
    // The cases run in order on one host. Key 99 clears the selection without an event, so the
    // current key remains 30. Assigning 30 again therefore selects row 3 once more but raises
    // nothing, since the current key has not changed.
    const std::vector<Case> cases = {
        {"a row's key", u"30", {3}, {"SelectItem(30)"}, true, false},
        {"a key no row has", u"99", {}, {}, false, false},
        {"the same key again", u"30", {3}, {}, true, false},
        {"empty", u"", {}, {"SelectItem()"}, true, true},
        {"empty again raises nothing", u"", {}, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.clearRecords();
        h.site->clearChangedProperties();
        h.ctl->setSelectedItem(c.key);
        EXPECT_EQ(selectedRows(*h.list), c.selected);
        EXPECT_EQ(h.events, c.events);
        // The assigned key is stored even when no row has it: after the second case the value is
        // 99, although no change was notified.
        EXPECT_EQ(h.ctl->state().selectedItem, c.key);
        EXPECT_EQ(!h.site->changedProperties().empty(), c.notified);
        // Among these cases only an empty key turns hideSelection on; the unknown key leaves it
        // off.
        EXPECT_EQ(h.list->hideSelection(), c.hideSelection);
    }
}

TEST(SelectedItemProperty, GetReadsTheListViewsSelectedRow) {
    ControlHost h(keyedSetup(/*multiSelect=*/true));
    h.bind(keyedTrialbedSource());
    h.list->input().clickRow(2);
    EXPECT_EQ(h.ctl->selectedItem(), u"20");
    // Rows 2 and 4 are both selected now, so the property has to choose one.
    h.list->input().clickRow(4, kCtrlMask);
    EXPECT_EQ(h.ctl->selectedItem(), u"40");  // the list view's own selected row
    h.list->input().clickEmptySpace();
    EXPECT_EQ(h.ctl->selectedItem(), u"");
}

TEST(SelectionEvents, AHostHandlerThatAssignsToItsArgumentChangesTheCurrentKey) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    // This is set after binding, so the SelectItem that binding raises is not altered.
    h.assignInSelectItem = Variant(u"77");
    h.list->input().clickRow(3);
    // SelectItem hands its argument back to the control: row 3 has key 30, but the handler's 77
    // becomes the current key.
    EXPECT_EQ(h.ctl->state().selectedKey, u"77");
    // Without this the second click would have its argument replaced too, and the record would not
    // show the row's own key.
    h.assignInSelectItem.reset();
    h.clearRecords();
    // The current key is now "77": clicking row 3 again is a change.
    h.list->input().clickRow(3);
    EXPECT_EQ(h.events, (Events{"SelectItem(30)"}));
}

TEST(SelectionEvents, AHostHandlerThatSelectsAnotherRowLeavesThatRowCurrent) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    bool redirected = false;
    // The handler is installed after binding, so the first event it sees is the one from the click
    // on row 3.
    h.onEvent = [&](const Event& e) {
        if (e.dispid != ZtRowlane::Dispid::SelectItem || redirected) return;
        // The flag must be set before the assignment, because the nested SelectItem(20) arrives
        // while setSelectedItem is still running.
        redirected = true;
        h.ctl->setSelectedItem(u"20");  // re-enters against the new current key
    };
    h.clearRecords();
    h.list->input().clickRow(3);
    // The nested call finishes inside the outer one. When the outer one resumes it must not put 30
    // back, which the checks on the row and the current key confirm.
    EXPECT_EQ(h.events, (Events{"SelectItem(30)", "SelectItem(20)"}));
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{2}));
    EXPECT_EQ(h.ctl->state().selectedKey, u"20");
    h.onEvent = nullptr;
    h.clearRecords();
    h.list->input().clickRow(2);  // already the current row: nothing to report
    EXPECT_TRUE(h.events.empty());
}

TEST(SelectionEvents, DblClickOnItemPassesACopy) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    h.onEvent = [](const Event& e) {
        // Unlike SelectItem, this event does not hand its argument back, so the assignment is lost
        // and the current key stays 20.
        if (e.dispid == ZtRowlane::Dispid::DblClickOnItem) e.args[0] = Variant(u"changed");
    };
    h.list->input().doubleClickRow(2);
    EXPECT_EQ(h.ctl->state().selectedKey, u"20");
    EXPECT_EQ(h.ctl->selectedItem(), u"20");
}

TEST(SelectionEvents, MoveToFirstReportsTheFirstRowWithoutSelectingIt) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    h.list->input().clickRow(3);
    h.clearRecords();
    // In single-select mode the first row's key is reported, but the selection stays on row 3 and
    // the click state stays at 2 from the click.
    h.ctl->MoveToFirst();
    EXPECT_EQ(h.events, (Events{"SelectItem(10)"}));
    EXPECT_EQ(selectedRows(*h.list), (std::vector<int32_t>{3}));
    EXPECT_EQ(h.ctl->state().clickState, 2);

    // In multi-select mode the same call clears the selection instead, so the reported key is
    // empty.
    ControlHost m(keyedSetup(/*multiSelect=*/true));
    m.bind(keyedTrialbedSource());
    m.list->input().clickRow(3);
    m.clearRecords();
    m.ctl->MoveToFirst();  // the emptied selection reports ""
    EXPECT_EQ(m.events, (Events{"SelectItem()"}));
    EXPECT_TRUE(selectedRows(*m.list).empty());

    ControlHost e(keyedSetup());
    e.ctl->MoveToFirst();  // no rows: nothing
    EXPECT_TRUE(e.events.empty());
}

TEST(SelectionEvents, MouseDownAsksTheListViewToRepaint) {
    ControlHost h(keyedSetup());
    h.bind(keyedTrialbedSource());
    // Binding may already have refreshed the list, so the test compares against this count and not
    // against zero.
    const int32_t before = h.list->refreshCount();
    h.list->input().clickRow(2);
    // A press on empty space with the right button must ask for a repaint as well, which brings
    // the total to two.
    h.list->input().clickEmptySpace(kRightButton);
    EXPECT_EQ(h.list->refreshCount(), before + 2);
}

TEST(SelectionEvents, CheckMarksDoNotSelect) {
    ControlHost h(plainSetup({{u"C", u"fData", u""}}, {{u"CheckFieldName", Variant(u"fPeople")}}));
    h.bind(keyedTrialbedSource());
    h.clearRecords();
    h.list->input().clickCheckBox(3);
    EXPECT_TRUE(h.events.empty());
    // Binding made row 1 current with key 10, and ticking the box in row 3 leaves it so.
    EXPECT_EQ(h.ctl->state().selectedKey, u"10");
}
