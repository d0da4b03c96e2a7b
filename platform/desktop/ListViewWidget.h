#pragma once
#pragma GCC visibility push(default)
// The list view widget: a report view (ReportView.h: rows of one height under a header, nothing
// kept per row) over a ListViewModel. It draws the model and turns real input into the
// simulated-input calls of the list view (ListViewInput.h), so a real click runs exactly the code a
// test click runs:
//
//   left press on a row           clickRow(row, shift, point); on its check box (Checkboxes on)
//                                 clickCheckBox(row, point)
//   double click on a row         the first press arrived as a press (clickRow); the second one
//                                 completes doubleClickRow: MouseDown(1, shift, x, y), DblClick
//   press on empty space          clickEmptySpace(button, shift, point), any button
//   right press on a row          rightClickRow(row, shift, point)
//   press of another button on a row   nothing (the list view has no such input)
//   header click                  clickHeader(column)
//   printable character           typeToSearch(virtual key, shift, the characters typed since
//                                 the last pause of QApplication::keyboardInputInterval), without
//                                 Control or Alt (Space with Checkboxes on is a key press)
//   key press                     pressKey(virtual key, shift); Tab moves the focus as usual.
//                                 Left and Right then scroll the columns by one step when the
//                                 list view let the key go on, towards the key's side (from
//                                 right to left the last columns are at the left).
//                                 Enter and Escape without Shift, Control or Alt are first
//                                 offered to the dialog keys handler (the form's default and
//                                 cancel buttons); only when it declines do they reach the list
//                                 view.
// Shift state: Shift 1, Control 2, Alt 4; points are twips relative to the list area.
// While the widget has the focus, the current row has a focus frame (the style's focus
// rectangle around the first cell, or the whole row with FullRowSelect). The view scrolls to the
// current row when input moved it; when a removal or the host's code moves it, the view stays
// where it is (EnsureVisible scrolls). With small icons, every row is as high as a picture.
//
// The widget never selects on its own: its selection and current index are copied from the list
// view whenever the model reports a selection change or a reset (the row itself, column 0, is
// what a report view without full-row select highlights; with FullRowSelect, the whole row). With
// HideSelection on, the selection is not drawn while the widget has no focus. GridLines draws a
// light line under every row and at the right of every column. A header the user drags wider writes
// its new Width back to the column header. Screen readers read the rows as a table, with the
// list view's selection.
//
// Failures: any automation error an event sink raises while input is forwarded is caught here and
// goes to the boundary handler (ErrorBoundary.h); it never reaches Qt's event loop.

#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "platform/desktop/ReportView.h"

namespace zt {

class ListView;
class ListViewModel;

// The virtual key code of a Qt key (13 Enter, 38 Up, 65 'A', 112 F1 ...), or 0 for a key the
// list view has no code for.
int16_t virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// Shift 1, Control 2, Alt 4.
int16_t shiftStateOf(Qt::KeyboardModifiers modifiers);

class ListViewWidget : public ReportView {
    Q_OBJECT
  public:
    explicit ListViewWidget(std::shared_ptr<ListView> list, QWidget* parent = nullptr);
    ~ListViewWidget() override;

    ListView& listView() const;
    ListViewModel& listModel() const { return *model_; }

    // Enter (13) and Escape (27) go here first; returning true consumes the key.
    std::function<bool(int16_t keyCode)> dialogKeyHandler;

    // The rectangle of a row in viewport coordinates (the whole row, every column).
    QRect rowRect(int row) const;

    // The list view's selection, for screen readers.
    bool isRowSelected(int row) const override;
    QList<int> selectedRows() const override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const override;

  private:
    void syncSelection();
    void applyHeaderWidths(int column);
    void applyProperties();
    bool onCheckBox(const QModelIndex& index, const QPoint& pos);
    void updatePageRows();

    ListViewModel* model_;
    bool applyingWidths_ = false;
    bool rowsHoldIcons_ = false;  // rows sized for the small icons' pictures
    int inputDepth_ = 0;          // input being forwarded to the list view (InputScope)
    struct InputScope;
    QString typed_;             // type-to-search: the characters since the last pause
    QElapsedTimer typedClock_;  // since the last character
    class Delegate;
};

}  // namespace zt

#pragma GCC visibility pop
