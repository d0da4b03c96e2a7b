#pragma once
#pragma GCC visibility push(default)
// Simulated user input of a list view. Tests call it, and the Qt widget turns real mouse and
// keyboard input into the same calls, so a real click and a test click run the same code. Rows
// and headers are 1-based here, as in the automation interface. Shift codes: kShiftMask,
// kCtrlMask, kAltMask (ListViewEvents.h); positions are twips relative to the list area.
//
// Fixed order of what each input does (events in capitals go to every sink, in connection order;
// "selection" is the change of Selected flags and current row, notified to observers):
//
//   clickRow(r, shift)      MouseDown(1, shift, x, y); selection; ItemClick(row r); Click
//   doubleClickRow(r, s)    first press: as clickRow(r, s);
//                           second press: as secondPressOfDoubleClick(s)
//   secondPressOfDoubleClick(s)
//                           MouseDown(1, s, x, y); DblClick (the selection is not touched: the
//                           first press selected); what real input sends for the second press
//   clickEmptySpace(b, s)   MouseDown(b, s, x, y); selection (every row deselected, unless
//                           Control is held); Click (left button only)
//   rightClickRow(r, s)     MouseDown(2, s, x, y); then, when row r is not selected: selection
//                           (row r alone, the anchor) and ItemClick(row r); a selected row only
//                           becomes the current row, so a right click on a selection keeps it.
//                           No Click (the left button's event).
//   pressMouse(b, s)        MouseDown(b, s, x, y) alone: a middle press anywhere, a right press
//                           on empty space (the selection is not touched)
//   clickCheckBox(r)        MouseDown(1, 0, x, y); Checked toggled; ItemCheck(row r)
//                           (the selection is not touched; error 5 without Checkboxes)
//   clickHeader(c)          ColumnClick(header c); nothing else (no MouseDown: the header is not
//                           the list area)
//   pressKey(k, shift)      KeyDown(k, shift); then, unless a sink set KeyCode to 0:
//     Up, Down, Home, End, PageUp, PageDown: move the current row (Up/Down one row, PageUp/
//       PageDown by pageRows(), Home/End to the first/last row; from no current row every one of
//       them goes to the first row, End to the last), then selection and ItemClick(new row).
//       Nothing more when the list is empty, or when the current row does not move and it is
//       already the only selected row.
//     Space with Checkboxes on and a current row: Checked toggled; ItemCheck(current row).
//     Every other key (Enter, Control+A, Left and Right included) is the KeyDown alone: the list
//       view itself does not select all. pressKey returns false when a sink swallowed the key,
//       so the widget scrolls on Left and Right only when the key went on.
//   typeToSearch(k, s, typed)
//                           KeyDown(k, s); then, unless a sink set KeyCode to 0, the search:
//       the next row whose text (the first column) begins with `typed`, without regard to case.
//       A text of one character, or of one character typed again and again ("ggg"), looks from
//       the row after the current one, so each press moves on to the next such row; a longer text
//       looks from the current row on. The search wraps past the last row. A row found that is
//       not already the only selected current row: selection (that row alone, the anchor, as a
//       key move) and ItemClick(row). Nothing else when no row matches. The widget keeps
//       `typed`: the letters typed since the last pause (QApplication::keyboardInputInterval).
//
// Selection rules (report-style list view):
//   single-select: a click or a move selects the row alone; Control and Shift make no
//     difference.
//   multi-select:  click alone: the row alone, and it becomes the anchor;
//                  Control+click: toggles the row, which becomes the anchor;
//                  Shift+click: exactly the rows from the anchor to the row (the anchor stays);
//                  Control+Shift+click: adds the rows from the anchor to the row;
//                  keys alone: the new row alone (anchor); Shift+key: anchor to the new row;
//                  Control+key: moves the current row only (no selection change, no ItemClick).
//   The clicked or reached row becomes the current row in every case.
//
// Failures: a row or header position that does not exist is error 9 and raises nothing. A sink's
// exception stops the sequence at that event and reaches the caller; what came before it stays
// done (the Qt widget catches it at its event loop). A sink that removes the clicked row during
// MouseDown ends the click there: no selection change, no ItemClick, no Click.

#include <cstdint>

#include "platform/automation/Text.h"

namespace zt {

class ListView;

struct MousePoint {
    double x = 0;
    double y = 0;
};

class ListViewInput {
  public:
    explicit ListViewInput(ListView& view) : view_(view) {}

    void clickRow(int32_t row, int16_t shift = 0, MousePoint at = {});
    void doubleClickRow(int32_t row, int16_t shift = 0, MousePoint at = {});
    void secondPressOfDoubleClick(int16_t shift = 0, MousePoint at = {});
    void clickEmptySpace(int16_t button = 1, int16_t shift = 0, MousePoint at = {});
    void rightClickRow(int32_t row, int16_t shift = 0, MousePoint at = {});
    void pressMouse(int16_t button, int16_t shift = 0, MousePoint at = {});
    void clickCheckBox(int32_t row, MousePoint at = {});
    void clickHeader(int32_t column);
    bool pressKey(int16_t keyCode, int16_t shift = 0);
    void typeToSearch(int16_t keyCode, int16_t shift, TextView typed);

    // Rows that PageUp / PageDown move by: the widget sets the number of rows it shows (default
    // 10; below 1 counts as 1).
    int32_t pageRows() const { return pageRows_; }
    void setPageRows(int32_t rows) { pageRows_ = rows < 1 ? 1 : rows; }

  private:
    void raiseMouseDown(int16_t button, int16_t shift, MousePoint at);
    int32_t raiseKeyDown(int16_t keyCode, int16_t shift);
    void selectByPointer(int32_t row0, int16_t shift);
    void raiseItemClick(uint32_t slot);
    // The row alone selected, the anchor and current row, then ItemClick: a row chosen by a
    // right click or by typing.
    void selectOnlyAndClick(uint32_t slot);
    ListView& view_;
    int32_t pageRows_ = 10;
};

}  // namespace zt

#pragma GCC visibility pop
