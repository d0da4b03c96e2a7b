#pragma once
#pragma GCC visibility push(default)
// PageListView ("Select ListView"): the column editor page of the list control. It chooses the
// control's destination list view among the list views of the host form and edits that list
// view's own column headers one at a time, live: caption, field name (and the text field name of
// an icon column), alignment, width, format, and which column's field is the key, the tool tip or
// the check box. Applying writes DstListView and the three role fields to the control.
//
// A column's key is its field name, or for an icon column the icon field name, "+" and the text
// field name; its tag is "icon" for an icon column, otherwise an optional format text (the
// convention the control's column binding reads).
//
// The page works on the first selected control and reaches its members by name (late-bound):
// setControlsList, getColumnList, DstListView, CheckFieldName, ToolTipFieldName, KeyFieldName,
// RemoveUserField. Every field of the page is one of the container's form controls, and every
// behaviour is a handler of their events, so a user's typing and clicking (or a test's simulated
// input) runs exactly the page's routines:
//
//   cmbListView Change / Click ........ changed flag, LoadColumns
//   scrColumns Change ................. ShowColumn(value)
//   txtColumnCaption, txtFieldName, txtTxtFielName, txtFormat, txtWidth Change,
//   cmbAlign Change / Click ........... StoreColumn
//   chkIsKey / chkIstooltip / chkIscheckbox Click ... the other two enabled exactly when this one
//                                       is not checked, then StoreColumn
//   chIsIconic Click .................. icon fields shown or format field shown, then StoreColumn
//   txtWidth KeyPress ................. only control characters, digits, "," and "." pass
//   btnInsert / btnRemove Click ....... a new column after the current one / the current one gone
//
// StoreColumn stops silently at its first error (a duplicate key, say): what it set before stays.
// ShowColumn skips a step that fails and goes on with the next.

#include <memory>

#include "pages/PageForm.h"

namespace zt {

class CheckBox;
class ColumnHeaders;
class ComboBox;
class CommandButton;
class Frame;
class HScrollBar;
class Label;
class TextBox;

class PageListView : public PageForm {
  public:
    static constexpr int32_t kWidth = 5505;
    static constexpr int32_t kHeight = 3885;
    // The width of a column the page inserts, in twips.
    static constexpr double kNewColumnWidth = 1400;

    PageListView();
    ~PageListView() override;
    static std::shared_ptr<PageListView> create() { return std::make_shared<PageListView>(); }

    // The piece numbered n (from 0) of a key split at "+", empty pieces skipped; "" when the key
    // has fewer pieces.
    static Text KeyPart(TextView key, int n);

    // Page events.
    void initialize() override;
    void selectionChanged() override;
    void applyChanges() override;
    void paint() override;
    void terminate() override;

    // The page's state, for tests and tools.
    const std::shared_ptr<ColumnHeaders>& columns() const { return m_columns; }
    const Text& checkField() const { return m_checkField; }
    const Text& keyField() const { return m_keyField; }
    const Text& toolTipField() const { return m_toolTipField; }

    // The controls, under the names the page gives them on its form.
    std::shared_ptr<Frame> Frame1, grColumns;
    std::shared_ptr<Label> lblDstListView, lblIndex, lblColumnCaption, lblFieldName, lblAlignment,
        Label2, lblFormat, lblTxtFieldName;
    std::shared_ptr<ComboBox> cmbListView, cmbAlign;
    std::shared_ptr<TextBox> txtIndex, txtColumnCaption, txtFieldName, txtWidth, txtFormat,
        txtTxtFielName;
    std::shared_ptr<HScrollBar> scrColumns;
    std::shared_ptr<CommandButton> btnInsert, btnRemove;
    std::shared_ptr<CheckBox> chkIsKey, chkIstooltip, chkIscheckbox, chIsIconic;

  private:
    void StoreColumn();
    void ShowColumn(int32_t index);
    void LoadColumns();
    void comboChanged();
    void roleClicked(CheckBox& clicked, CheckBox& other1, CheckBox& other2);
    void iconClicked();
    void insertColumn();
    void removeColumn();

    std::shared_ptr<ColumnHeaders> m_columns;
    Text m_checkField;
    Text m_keyField;
    Text m_toolTipField;
    bool m_loading = false;
};

}  // namespace zt

#pragma GCC visibility pop
