// The order of events that simulated input raises, with the selection as each event sees it,
// delivered to two sinks in connection order; and what keys and clicks do to the selection.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"

using namespace zt;

namespace {

// Records every event as "Name(args) sel=<selected rows>" with the sink's tag in front.
struct Recorder {
    // Both sinks of one recorder append here, so the log shows how their calls interleave as well
    // as what each of them saw.
    std::vector<std::string> log;
    // Holds the connections for the recorder's lifetime. The sinks write through a captured this,
    // so a recorder must stay at one address once attach has run.
    std::vector<EventConnection> connections;

    // Walks the rows by zero-based position and prints one-based row numbers in ascending order:
    // rows 1 and 3 selected give "1,3", no selection gives an empty string.
    static std::string selection(const ListView& lv) {
        std::string s;
        for (int32_t i = 0; i < lv.rowCount(); ++i)
            if (lv.rowFlags(i).selected) s += (s.empty() ? "" : ",") + std::to_string(i + 1);
        return s;
    }

    // The tag is copied into the sink but the list view is held by reference, so lv must outlive
    // any event the sink still receives.
    void attach(ListView& lv, const std::string& tag) {
        connections.push_back(lv.eventSource().connect([this, &lv, tag](const Event& e) {
            std::string args;
            for (const Variant& a : e.args) {
                if (!args.empty()) args += ",";
                // Objects are tried first: a row becomes its bare index and a header its index
                // after "h", so ItemClick(2) and ColumnClick(h2) can't be confused. Other values
                // fall through to plain text.
                if (auto item = a.objectAs<ListItem>())
                    args += std::to_string(item->index());
                else if (auto header = a.objectAs<ColumnHeader>())
                    args += "h" + std::to_string(header->index());
                else
                    args += toUtf8(plainText(a));
            }
            std::string entry = toUtf8(Text(e.name));
            // Events without arguments stand bare, as in "Click", with no empty parentheses.
            if (!e.args.empty()) entry += "(" + args + ")";
            // The selection is read while the event is being delivered, which is what lets a test
            // tell the state at MouseDown from the state at ItemClick. ColumnClick is logged
            // without it.
            if (e.dispid != lvevent::kColumnClick) entry += " sel=" + selection(lv);
            log.push_back(tag + entry);
        }));
    }
};

// Tests that loop over cases call SetUp again for a fresh list, since gtest itself runs it only
// once per test.
struct FourRows : ::testing::Test {
    void SetUp() override {
        lv = ListView::create();
        // The second column is needed by the case that clicks header 2.
        lv->columnHeaders()->add(u"Country");
        lv->columnHeaders()->add(u"People");
        // Row numbers used throughout follow this order: Canada 1, Germany 2, France 3, Japan 4.
        // Each begins with a different letter, so one typed letter finds one row.
        for (const char16_t* t : {u"Canada", u"Germany", u"France", u"Japan"})
            lv->listItems()->add(t);
    }
    std::shared_ptr<ListView> lv;
};

}  // namespace

// Each case prepares a selection unobserved, performs one input and compares the full log, so a
// surplus event fails as surely as an absent or misplaced one.
TEST_F(FourRows, EventOrderTable) {
    using In = ListViewInput;
    struct Case {
        const char* name;
        // Applied before the preparing clicks, because a control-click adds to the selection only
        // in multi-select mode.
        bool multi;
        std::function<void(In&)> before;  // not recorded
        std::function<void(In&)> action;
        std::vector<std::string> expected;  // as one sink sees it
    };
    // With no preparation nothing is selected, which is why these cases start with an empty
    // "sel=".
    auto none = [](In&) {};
    // MouseDown lists button, modifier mask, x and y. Button 1 is the left one and 2 the right;
    // the mask is 1 for Shift, 2 for Control and 3 for both. MouseDown sees the selection as it
    // was before the click, while ItemClick and Click see the result.
    const Case cases[] = {
        {"click",
         false,
         none,
         [](In& i) { i.clickRow(2); },
         {"MouseDown(1,0,0,0) sel=", "ItemClick(2) sel=2", "Click sel=2"}},
        {"control-click, single-select",
         false,
         [](In& i) { i.clickRow(1); },
         [](In& i) { i.clickRow(3, kCtrlMask); },
         {"MouseDown(1,2,0,0) sel=1", "ItemClick(3) sel=3", "Click sel=3"}},
        {"shift-click, single-select",
         false,
         [](In& i) { i.clickRow(1); },
         [](In& i) { i.clickRow(3, kShiftMask); },
         {"MouseDown(1,1,0,0) sel=1", "ItemClick(3) sel=3", "Click sel=3"}},
        {"double click",
         false,
         none,
         [](In& i) { i.doubleClickRow(2); },
         {"MouseDown(1,0,0,0) sel=", "ItemClick(2) sel=2", "Click sel=2",
          "MouseDown(1,0,0,0) sel=2", "DblClick sel=2"}},
        {"Enter",
         false,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.pressKey(vk::kEnter); },
         {"KeyDown(13,0) sel=2"}},
        {"header click",
         false,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.clickHeader(2); },
         {"ColumnClick(h2)"}},
        {"arrow down",
         false,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.pressKey(vk::kDown); },
         {"KeyDown(40,0) sel=2", "ItemClick(3) sel=3"}},
        {"click on empty space",
         false,
         [](In& i) { i.clickRow(2); },
         [](In& i) {
             // No row lies under this point, so no ItemClick comes; the selection is already
             // cleared when Click arrives.
             i.clickEmptySpace(kLeftButton, 0, {30, 4000});
         },
         {"MouseDown(1,0,30,4000) sel=2", "Click sel="}},

        {"click, multi-select",
         true,
         [](In& i) {
             // Starts from rows 1 and 3, so the plain click has to drop two rows, one on either
             // side of the clicked one.
             i.clickRow(1);
             i.clickRow(3, kCtrlMask);
         },
         [](In& i) { i.clickRow(2); },
         {"MouseDown(1,0,0,0) sel=1,3", "ItemClick(2) sel=2", "Click sel=2"}},
        {"control-click adds",
         true,
         [](In& i) { i.clickRow(1); },
         [](In& i) { i.clickRow(3, kCtrlMask); },
         {"MouseDown(1,2,0,0) sel=1", "ItemClick(3) sel=1,3", "Click sel=1,3"}},
        {"control-click toggles off",
         true,
         [](In& i) {
             // Control-clicking a selected row takes it out, yet ItemClick still names row 1: the
             // event reports the row that was clicked, not one that became selected.
             i.clickRow(1);
             i.clickRow(3, kCtrlMask);
         },
         [](In& i) { i.clickRow(1, kCtrlMask); },
         {"MouseDown(1,2,0,0) sel=1,3", "ItemClick(1) sel=3", "Click sel=3"}},
        {"shift-click extends from the anchor",
         true,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.clickRow(4, kShiftMask); },
         {"MouseDown(1,1,0,0) sel=2", "ItemClick(4) sel=2,3,4", "Click sel=2,3,4"}},
        {"shift-click after control-click",
         true,
         [](In& i) {
             // The control-click moves the anchor from row 1 to row 3. Shift then selects 3 to 4
             // and drops row 1; an anchor left at 1 would give 1,2,3,4.
             i.clickRow(1);
             i.clickRow(3, kCtrlMask);
         },
         [](In& i) { i.clickRow(4, kShiftMask); },
         {"MouseDown(1,1,0,0) sel=1,3", "ItemClick(4) sel=3,4", "Click sel=3,4"}},
        {"control-shift-click adds the range",
         true,
         [](In& i) {
             // Same start as the case before, but with Control held too the range 3 to 4 joins the
             // selection, so row 1 stays.
             i.clickRow(1);
             i.clickRow(3, kCtrlMask);
         },
         [](In& i) { i.clickRow(4, kCtrlMask | kShiftMask); },
         {"MouseDown(1,3,0,0) sel=1,3", "ItemClick(4) sel=1,3,4", "Click sel=1,3,4"}},
        {"double click, multi-select",
         true,
         [](In& i) {
             // The first press reduces 1,3 to row 2, so the second MouseDown already sees 2.
             // DblClick then stands in for a second ItemClick and Click.
             i.clickRow(1);
             i.clickRow(3, kCtrlMask);
         },
         [](In& i) { i.doubleClickRow(2); },
         {"MouseDown(1,0,0,0) sel=1,3", "ItemClick(2) sel=2", "Click sel=2",
          "MouseDown(1,0,0,0) sel=2", "DblClick sel=2"}},
        {"Enter, multi-select",
         true,
         [](In& i) {
             // Enter neither reduces the two selected rows to one nor raises an ItemClick.
             i.clickRow(1);
             i.clickRow(2, kCtrlMask);
         },
         [](In& i) { i.pressKey(vk::kEnter); },
         {"KeyDown(13,0) sel=1,2"}},
        {"Control+A is a key press only",
         true,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.pressKey(vk::kA, kCtrlMask); },
         {"KeyDown(65,2) sel=2"}},
        {"header click, multi-select",
         true,
         [](In& i) {
             i.clickRow(1);
             i.clickRow(2, kCtrlMask);
         },
         [](In& i) { i.clickHeader(1); },
         {"ColumnClick(h1)"}},
        {"shift-arrow extends",
         true,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.pressKey(vk::kDown, kShiftMask); },
         {"KeyDown(40,1) sel=2", "ItemClick(3) sel=2,3"}},
        {"control-arrow moves the current row only",
         true,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.pressKey(vk::kDown, kCtrlMask); },
         {"KeyDown(40,2) sel=2"}},
        {"right click selects the row under the pointer",
         false,
         [](In& i) { i.clickRow(1); },
         [](In& i) {
             // A right click on an unselected row selects it and raises ItemClick, but no Click
             // follows. The given point arrives as x and y.
             i.rightClickRow(3, 0, {60, 500});
         },
         {"MouseDown(2,0,60,500) sel=1", "ItemClick(3) sel=3"}},
        {"right click on a selection keeps it",
         true,
         [](In& i) {
             // Row 1 is already part of the selection, so nothing changes and MouseDown is the
             // only event.
             i.clickRow(1);
             i.clickRow(3, kCtrlMask);
         },
         [](In& i) { i.rightClickRow(1); },
         {"MouseDown(2,0,0,0) sel=1,3"}},
        {"type to search",
         false,
         [](In& i) { i.clickRow(1); },
         [](In& i) { i.typeToSearch(static_cast<int16_t>('G'), 0, u"g"); },
         {"KeyDown(71,0) sel=1", "ItemClick(2) sel=2"}},
        {"type to search, multi-select: the row alone",
         true,
         [](In& i) {
             // A search hit acts like a plain click on the row: 4 replaces both 1 and 3. The key
             // press still sees the old selection.
             i.clickRow(1);
             i.clickRow(3, kCtrlMask);
         },
         [](In& i) { i.typeToSearch(static_cast<int16_t>('J'), 0, u"j"); },
         {"KeyDown(74,0) sel=1,3", "ItemClick(4) sel=4"}},
        {"type to search finds nothing",
         false,
         [](In& i) { i.clickRow(1); },
         [](In& i) { i.typeToSearch(static_cast<int16_t>('X'), 0, u"x"); },
         {"KeyDown(88,0) sel=1"}},
        {"arrow right is the key press alone (the widget scrolls)",
         false,
         [](In& i) { i.clickRow(2); },
         [](In& i) { i.pressKey(vk::kRight); },
         {"KeyDown(39,0) sel=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        lv->setMultiSelect(c.multi);
        // Runs before any sink is connected, so the events of the preparation stay out of the log.
        c.before(lv->input());
        // Lives inside the loop body so that it is gone before the next SetUp replaces the list
        // view its sinks refer to.
        Recorder rec;
        rec.attach(*lv, "A:");
        rec.attach(*lv, "B:");
        c.action(lv->input());
        // Each event reaches sink A, then sink B, before the next event is raised.
        std::vector<std::string> expected;
        // A click with three events thus expects six entries in the order A, B, A, B, A, B.
        for (const auto& e : c.expected) {
            expected.push_back("A:" + e);
            expected.push_back("B:" + e);
        }
        EXPECT_EQ(rec.log, expected);
    }
}

// A key that cannot move the row raises no ItemClick, and the row it started from stays selected.
TEST_F(FourRows, KeysMoveTheSelectionWithinTheList) {
    struct Case {
        const char* name;
        int16_t key;
        int32_t startRow;  // 0: no current row
        int32_t pageRows;
        int32_t expectedRow;  // 0: no ItemClick
    };
    // Paging is cut off at the ends: from row 3 a page of 2 would reach 5 and stops at 4, from row
    // 2 upwards it would reach 0 and stops at 1.
    const Case cases[] = {
        {"down from nothing goes to the first row", vk::kDown, 0, 10, 1},
        {"up from nothing goes to the first row", vk::kUp, 0, 10, 1},
        {"end from nothing goes to the last row", vk::kEnd, 0, 10, 4},
        {"up from the first row stays", vk::kUp, 1, 10, 0},
        {"down from the last row stays", vk::kDown, 4, 10, 0},
        {"home", vk::kHome, 3, 10, 1},
        {"page down by the page", vk::kPageDown, 1, 2, 3},
        {"page down stops at the end", vk::kPageDown, 3, 2, 4},
        {"page up stops at the start", vk::kPageUp, 2, 2, 1},
        {"a letter moves nothing", static_cast<int16_t>('G'), 1, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        lv->input().setPageRows(c.pageRows);
        // Done before the sink is connected; otherwise the ItemClick of this click would be
        // mistaken for one raised by the key.
        if (c.startRow) lv->input().clickRow(c.startRow);
        int32_t clicked = 0;
        auto conn = lv->eventSource().connect([&](const Event& e) {
            if (e.dispid == lvevent::kItemClick) clicked = e.args[0].objectAs<ListItem>()->index();
        });
        lv->input().pressKey(c.key);
        EXPECT_EQ(clicked, c.expectedRow);
        int32_t selectedRow = lv->selectedItem() ? lv->selectedItem()->index() : 0;
        // When no move is expected the start row must still be selected: Down from row 4 leaves
        // clicked at 0 and the selection at 4. With no start row both are 0.
        EXPECT_EQ(selectedRow, c.expectedRow ? c.expectedRow : c.startRow);
    }
}

TEST_F(FourRows, ASinkCanSwallowAKey) {
    lv->input().clickRow(2);
    auto conn = lv->eventSource().connect([](const Event& e) {
        // The arguments can be written even through a const Event, and the input code reads the
        // key back after the sinks ran. Zero means the key has been consumed.
        if (e.dispid == lvevent::kKeyDown) e.args[0] = Variant(int16_t{0});
    });
    // Unswallowed, Down would have moved from row 2 to row 3.
    EXPECT_FALSE(lv->input().pressKey(vk::kDown));
    EXPECT_EQ(lv->selectedItem()->index(), 2);
    // Typing raises KeyDown first as well, so a swallowed key also prevents the search that would
    // have found Japan in row 4.
    lv->input().typeToSearch(static_cast<int16_t>('J'), 0, u"j");
    EXPECT_EQ(lv->selectedItem()->index(), 2);
    conn.disconnect();
    // True says that the key was not swallowed, not that the row moved: Right changes no
    // selection.
    EXPECT_TRUE(lv->input().pressKey(vk::kRight));
}

// Typing goes to the next row whose first text begins with what was typed since the last pause.
TEST_F(FourRows, TypeToSearchFindsTheNextRowByItsText) {
    struct Case {
        const char* name;
        int32_t startRow;  // 0: no current row
        const char16_t* typed;
        int32_t expectedRow;
    };
    // With the two rows added below, G matches rows 2, 5 and 6. One letter, also when repeated,
    // starts after the current row; a longer text starts at it, so "ger" stays on row 2. "germany
    // " has a trailing blank that row 2 lacks, so it goes on to row 5.
    const Case cases[] = {
        {"from nothing, the first match", 0, u"f", 3},
        {"one letter moves on to the next match", 2, u"g", 5},
        {"the same letter again and again keeps moving on", 5, u"gg", 6},
        {"and wraps past the last row", 6, u"ggg", 2},
        {"a longer text may stay on the current row", 2, u"ger", 2},
        {"a longer text goes on to the next that begins with it", 2, u"germany ", 5},
        {"case does not matter", 1, u"JAP", 4},
        {"no match leaves the row", 1, u"gx", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        lv->listItems()->add(u"germany (east)");
        lv->listItems()->add(u"Ghana");
        if (c.startRow) lv->input().clickRow(c.startRow);
        // Clearing bit 0x20 turns a lower-case letter into its key code, 'f' (0x66) into 'F'
        // (0x46), and leaves a capital as it is. This holds for letters only.
        lv->input().typeToSearch(static_cast<int16_t>(c.typed[0] & ~0x20), 0, c.typed);
        const int32_t row = lv->selectedItem() ? lv->selectedItem()->index() : 0;
        EXPECT_EQ(row, c.expectedRow);
    }
}

TEST_F(FourRows, ASinkFailureStopsTheSequenceAndReachesTheCaller) {
    std::vector<std::string> seen;
    auto conn = lv->eventSource().connect([&](const Event& e) {
        seen.push_back(toUtf8(Text(e.name)));
        // The failure comes from the first event of the click, before the row is selected, so a
        // stopped sequence leaves the selection empty.
        if (e.dispid == lvevent::kMouseDown) raiseError(err::kInvalidCall, u"Host", u"refused");
    });
    EXPECT_THROW(lv->input().clickRow(2), AutomationError);
    EXPECT_EQ(seen, std::vector<std::string>{"MouseDown"});
    EXPECT_EQ(lv->selectedItem(), nullptr);
    EXPECT_THROW(lv->input().clickRow(5), AutomationError);  // no such row: nothing is raised
    // Still the one MouseDown from the first click: the row number is checked before any event
    // goes out.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(FourRows, ARowRemovedByASinkEndsTheClick) {
    std::vector<std::string> seen;
    auto conn = lv->eventSource().connect([&](const Event& e) {
        seen.push_back(toUtf8(Text(e.name)));
        // France moves up into position 2 here. The click must notice that its own row is gone and
        // end quietly, not carry on with the row that now has that number.
        if (e.dispid == lvevent::kMouseDown) lv->listItems()->remove(Variant(int32_t{2}));
    });
    lv->input().clickRow(2);
    EXPECT_EQ(seen, std::vector<std::string>{"MouseDown"});
    EXPECT_EQ(lv->listItems()->count(), 3);
}

TEST_F(FourRows, SelectedItemFollowsTheCurrentRow) {
    auto items = lv->listItems();
    EXPECT_EQ(lv->selectedItem(), nullptr);
    lv->setSelectedItem(items->item(3));
    EXPECT_EQ(lv->selectedItem()->index(), 3);
    items->item(1)->setSelected(true);  // single-select: the row replaces the selection
    EXPECT_FALSE(items->item(3)->selected());
    EXPECT_EQ(lv->selectedItem()->index(), 1);
    // Null is a valid value and clears the selection.
    lv->setSelectedItem(nullptr);
    EXPECT_EQ(lv->selectedItem(), nullptr);

    lv->setMultiSelect(true);
    items->item(2)->setSelected(true);
    items->item(4)->setSelected(true);
    EXPECT_EQ(lv->selectedItem()->index(), 2);  // no current row: the first selected one
    // Toggles row 4 off but leaves it the current row, so selectedItem must not return it merely
    // for being current.
    lv->input().clickRow(4, kCtrlMask);         // current row 4, now deselected
    EXPECT_EQ(lv->selectedItem()->index(), 2);
    // Row 3 is now both current and selected, so it wins over row 2, though 2 comes first.
    lv->input().clickRow(3, kCtrlMask);
    EXPECT_EQ(lv->selectedItem()->index(), 3);
    lv->setMultiSelect(false);  // keeps the current row only
    EXPECT_FALSE(items->item(2)->selected());
    EXPECT_TRUE(items->item(3)->selected());
}

TEST_F(FourRows, CheckBoxesToggleByClickAndSpace) {
    std::vector<std::string> seen;
    auto conn =
        lv->eventSource().connect([&](const Event& e) { seen.push_back(toUtf8(Text(e.name))); });
    // Refused while check boxes are off, and without an event: the final list begins with the
    // MouseDown of the next, accepted click.
    EXPECT_THROW(lv->input().clickCheckBox(1), AutomationError);
    lv->setCheckboxes(true);
    lv->input().clickCheckBox(1);
    EXPECT_TRUE(lv->listItems()->item(1)->checked());
    EXPECT_EQ(lv->selectedItem(), nullptr);  // the check box does not select
    // Makes row 1 current, since Space acts on the current row.
    lv->input().clickRow(1);
    lv->input().pressKey(vk::kSpace);
    EXPECT_FALSE(lv->listItems()->item(1)->checked());
    // The first two entries come from the check box click, the next three from the row click and
    // the last two from Space. Neither way of toggling raises ItemClick.
    EXPECT_EQ(seen, (std::vector<std::string>{"MouseDown", "ItemCheck", "MouseDown", "ItemClick",
                                              "Click", "KeyDown", "ItemCheck"}));
}
