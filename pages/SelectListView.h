#pragma once
#pragma GCC visibility push(default)
// SelectListView ("Select field behavior"): the field behaviour page of the list control. Nine
// of the control's properties in plain fields: the key, tool-tip, check-box and icon field names,
// the null text, the filter and bold conditions (a field name, "=" and a value), whether the
// record source's fields replace the list view's columns, and whether order arrows are pictures.
//
// SelectionChanged loads the fields from the first selected control (by name, late-bound);
// ApplyChanges writes every one back through the control's own setters, changed or not. Every
// change of a text box and every click of a check box sets the page's changed flag; loading does
// not clear it, so a field whose shown value changed while loading leaves the page marked
// changed. A check box writes True only when it is checked; grayed writes False.

#include <memory>

#include "pages/PageForm.h"

namespace zt {

class CheckBox;
class Label;
class TextBox;

class SelectListView : public PageForm {
  public:
    static constexpr int32_t kWidth = 5925;
    static constexpr int32_t kHeight = 3495;

    SelectListView();
    ~SelectListView() override;
    static std::shared_ptr<SelectListView> create() { return std::make_shared<SelectListView>(); }

    void selectionChanged() override;
    void applyChanges() override;

    std::shared_ptr<Label> lblKeyFieldName, lblToolTipFieldName, lblCheckFieldName,
        lblIconFieldName, lblNullValue, lblFilterCondition, lblBoldCondition;
    std::shared_ptr<TextBox> txtKeyFieldName, txtToolTipFieldName, txtCheckFieldName,
        txtIconFieldName, txtNullValue, txtFilterCondition, txtBoldCondition;
    std::shared_ptr<CheckBox> chkRemoveUserField, chkUseGraphicOrderArrow;
};

}  // namespace zt

#pragma GCC visibility pop
