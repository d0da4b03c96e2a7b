/*
 * Turns one user gesture into changes of the view's ListData and into events for the connected
 * sinks. Except for a header click, a gesture raises MouseDown or KeyDown first; sinks run inside
 * that call, so rows are looked up again, or state is first read, after it returns. A selection
 * change goes to the data, then to the observers, and last to the sinks as ItemClick where the
 * gesture raises it, so a sink finds the new selection in place.
 */
#include "platform/listview/ListViewInput.h"

#include <algorithm>

#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewErrors.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewObserver.h"
#include "platform/listview/detail/ListData.h"

namespace zt {

using detail::kNoSlot;

namespace {
// Makes a new ListItem on each call, built from the row's reference rather than its position,
// since positions shift when other rows come and go.
std::shared_ptr<ListItem> handle(ListView& view, uint32_t slot) {
    return std::make_shared<ListItem>(view.data(), view.data()->refOf(slot));
}
void notifySelection(detail::ListData& d) {
    d.notify([](ListViewObserver& o) { o.selectionChanged(); });
}
}  // namespace

void ListViewInput::raiseMouseDown(int16_t button, int16_t shift, MousePoint at) {
    Args args{Variant(button), Variant(shift), Variant(at.x), Variant(at.y)};
    view_.eventSource().raise(lvevent::kMouseDown, u"MouseDown", args);
}

void ListViewInput::selectByPointer(int32_t row0, int16_t shift) {
    auto& d = *view_.data();
    uint32_t slot = d.slotAt(row0);
    if (!d.multiSelect()) {
        d.selectOnly(slot);
        d.setAnchor(slot);
    } else if (shift & kShiftMask) {
        uint32_t anchor = d.anchorSlot();
        if (anchor == kNoSlot) {
            anchor = slot;
            d.setAnchor(slot);
        }
        // The anchor stays put, so successive Shift+clicks pivot on it: with the anchor at 2, a
        // click at 5 selects 2 to 5 and a later one at 0 selects 0 to 2.
        d.selectRange(d.positionOfSlot(anchor), row0, (shift & kCtrlMask) != 0);
    } else if (shift & kCtrlMask) {
        d.setSelected(slot, !d.isSelected(slot));
        d.setAnchor(slot);
    } else {
        d.selectOnly(slot);
        d.setAnchor(slot);
    }
    d.setCurrent(slot);
    notifySelection(d);
}

void ListViewInput::raiseItemClick(uint32_t slot) {
    Args itemArgs{Variant(handle(view_, slot))};
    view_.eventSource().raise(lvevent::kItemClick, u"ItemClick", itemArgs);
}

void ListViewInput::selectOnlyAndClick(uint32_t slot) {
    auto& d = *view_.data();
    d.selectOnly(slot);
    d.setAnchor(slot);
    d.setCurrent(slot);
    notifySelection(d);
    raiseItemClick(slot);
}

void ListViewInput::clickRow(int32_t row, int16_t shift, MousePoint at) {
    auto& d = *view_.data();
    // Taken before the event: a bad position fails here with nothing raised, and the reference
    // lets find() tell afterwards whether the row still exists.
    RowRef ref = d.refOf(d.slotOfIndex(row));
    raiseMouseDown(kLeftButton, shift, at);
    // A sink may have removed the row meanwhile; the click then ends here.
    if (!d.find(ref)) return;
    // The position is worked out afresh because a sink may have shifted the rows: if it removed
    // row 2 while row 5 was clicked, the 0-based position is now 3, not 4.
    selectByPointer(d.positionOfSlot(ref.slot), shift);
    raiseItemClick(ref.slot);
    view_.eventSource().raise(lvevent::kClick, u"Click");
}

void ListViewInput::doubleClickRow(int32_t row, int16_t shift, MousePoint at) {
    clickRow(row, shift, at);
    secondPressOfDoubleClick(shift, at);
}

void ListViewInput::secondPressOfDoubleClick(int16_t shift, MousePoint at) {
    raiseMouseDown(kLeftButton, shift, at);
    view_.eventSource().raise(lvevent::kDblClick, u"DblClick");
}

void ListViewInput::clickEmptySpace(int16_t button, int16_t shift, MousePoint at) {
    auto& d = *view_.data();
    raiseMouseDown(button, shift, at);
    if (!(shift & kCtrlMask)) {
        d.selectOnly(kNoSlot);
        notifySelection(d);
    }
    if (button == kLeftButton) view_.eventSource().raise(lvevent::kClick, u"Click");
}

void ListViewInput::rightClickRow(int32_t row, int16_t shift, MousePoint at) {
    auto& d = *view_.data();
    RowRef ref = d.refOf(d.slotOfIndex(row));
    raiseMouseDown(kRightButton, shift, at);
    if (!d.find(ref)) return;
    if (d.isSelected(ref.slot)) {
        d.setCurrent(ref.slot);
        notifySelection(d);
        return;
    }
    selectOnlyAndClick(ref.slot);
}

void ListViewInput::pressMouse(int16_t button, int16_t shift, MousePoint at) {
    raiseMouseDown(button, shift, at);
}

void ListViewInput::clickCheckBox(int32_t row, MousePoint at) {
    auto& d = *view_.data();
    // Looked up before the check box test, so a bad position is reported as such even when no
    // check boxes are shown; both refusals come before MouseDown.
    uint32_t slot = d.slotOfIndex(row);
    if (!d.checkboxes())
        detail::ListData::fail(lverr::kInvalidCall, u"The list view shows no check boxes");
    RowRef ref = d.refOf(slot);
    raiseMouseDown(kLeftButton, 0, at);
    if (!d.find(ref)) return;
    // The flag is read after MouseDown, so the toggle starts from what a sink left: a box it has
    // just checked is unchecked here.
    d.setRowFlag(ref.slot, detail::kBitChecked, !(d.rowInSlot(ref.slot).bits & detail::kBitChecked));
    Args args{Variant(handle(view_, ref.slot))};
    view_.eventSource().raise(lvevent::kItemCheck, u"ItemCheck", args);
}

void ListViewInput::clickHeader(int32_t column) {
    auto header = view_.columnHeaders()->item(column);
    Args args{Variant(header)};
    view_.eventSource().raise(lvevent::kColumnClick, u"ColumnClick", args);
}

int32_t ListViewInput::raiseKeyDown(int16_t keyCode, int16_t shift) {
    Args args{Variant(keyCode), Variant(shift)};
    view_.eventSource().raise(lvevent::kKeyDown, u"KeyDown", args);
    // pressKey acts on this value, not on the code pressed: a sink that turns 40 into 38 makes the
    // current row move up instead of down.
    return args[0].isEmpty() ? 0 : toInt32(args[0]);  // a sink may change it; 0 swallows it
}

void ListViewInput::typeToSearch(int16_t keyCode, int16_t shift, TextView typed) {
    if (raiseKeyDown(keyCode, shift) == 0 || typed.empty()) return;
    auto& d = *view_.data();
    const int32_t n = d.rowCount();
    if (n == 0) return;
    const bool repeated =
        std::all_of(typed.begin(), typed.end(), [&](char16_t c) { return c == typed[0]; });
    const Text prefix = toUpper(repeated ? typed.substr(0, 1) : typed);
    const uint32_t cur = d.currentSlot();
    const int32_t from = cur == kNoSlot ? -1 : d.positionOfSlot(cur);
    // One character moves on from the current row; a longer text may stay on it.
    const int32_t start = from < 0 ? 0 : (repeated ? from + 1 : from);
    // start may equal n, which the remainder wraps to 0. With five rows and the current one at 3,
    // a single letter tries 4, 0, 1, 2, 3 and a longer text 3, 4, 0, 1, 2.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t row0 = (start + k) % n;
        const uint32_t slot = d.slotAt(row0);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // begins-with test.
        if (toUpper(handle(view_, slot)->text()).rfind(prefix, 0) != 0) continue;
        if (row0 == from && d.isSelected(slot) && d.selectedCount() == 1) return;
        selectOnlyAndClick(slot);
        return;
    }
}

bool ListViewInput::pressKey(int16_t keyCode, int16_t shift) {
    const int32_t key = raiseKeyDown(keyCode, shift);
    if (key == 0) return false;

    auto& d = *view_.data();
    if (key == vk::kSpace) {
        uint32_t cur = d.currentSlot();
        if (!d.checkboxes() || cur == kNoSlot) return true;
        d.setRowFlag(cur, detail::kBitChecked, !(d.rowInSlot(cur).bits & detail::kBitChecked));
        Args itemArgs{Variant(handle(view_, cur))};
        view_.eventSource().raise(lvevent::kItemCheck, u"ItemCheck", itemArgs);
        return true;
    }
    bool nav = key == vk::kUp || key == vk::kDown || key == vk::kHome || key == vk::kEnd ||
               key == vk::kPageUp || key == vk::kPageDown;
    int32_t n = d.rowCount();
    if (!nav || n == 0) return true;

    uint32_t cur = d.currentSlot();
    // -1 stands for no current row and never equals a target, so a first move is not mistaken for
    // one that stays in place.
    int32_t from = cur == kNoSlot ? -1 : d.positionOfSlot(cur);
    int32_t to = 0;
    switch (key) {
        case vk::kUp:
            to = from < 0 ? 0 : std::max(0, from - 1);
            break;
        case vk::kDown:
            to = from < 0 ? 0 : std::min(n - 1, from + 1);
            break;
        case vk::kHome:
            to = 0;
            break;
        case vk::kEnd:
            to = n - 1;
            break;
        case vk::kPageUp:
            to = from < 0 ? 0 : std::max(0, from - pageRows_);
            break;
        case vk::kPageDown:
            // Clamped to the last row: from position 3, with 10 page rows and 8 rows in the list,
            // min(7, 13) gives 7.
            to = from < 0 ? 0 : std::min(n - 1, from + pageRows_);
            break;
        default:
            break;
    }
    uint32_t target = d.slotAt(to);
    bool shiftKey = (shift & kShiftMask) != 0;
    bool ctrlKey = (shift & kCtrlMask) != 0;

    if (d.multiSelect() && ctrlKey && !shiftKey) {
        d.setCurrent(target);
        notifySelection(d);
        return true;
    }
    if (d.multiSelect() && shiftKey) {
        if (to == from) return true;
        uint32_t anchor = d.anchorSlot();
        if (anchor == kNoSlot) {
            anchor = target;
            d.setAnchor(target);
        }
        d.selectRange(d.positionOfSlot(anchor), to, ctrlKey);
    } else {
        // Staying in place is not enough to stop: Up on the first row does nothing while that row
        // alone is selected, but selects it again after a Control+click has deselected it.
        if (to == from && d.isSelected(target) && d.selectedCount() == 1) return true;
        d.selectOnly(target);
        d.setAnchor(target);
    }
    d.setCurrent(target);
    notifySelection(d);
    raiseItemClick(target);
    return true;
}

}  // namespace zt
