#pragma once
#pragma GCC visibility push(default)
// The widgets of a form's controls on one plain widget: what a form window shows in its client
// area and what a property sheet shows on a page's tab. One widget a control, placed at its
// site's extent (15 twips a pixel) in form order (later controls above earlier ones); the widget
// of a control inside a frame is a child of the frame's widget, placed relative to it:
//
//   ListView        ListViewWidget        CommandButton   CommandButtonWidget
//   Label           LabelWidget           TextBox         TextBoxWidget
//   ComboBox        ComboBoxWidget        CheckBox        CheckBoxWidget
//   HScrollBar      HScrollBarWidget      Frame           FrameWidget
//   Image           ImageWidget           ImageList       nothing (not shown at run time)
//   anything else   ControlPanelWidget
//
// The view refers to the form and its controls; the form must outlive it.

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/automation/Text.h"

namespace zt {

class Form;
class ControlSite;
class ListViewWidget;
class CommandButtonWidget;

class FormView : public QWidget {
    Q_OBJECT
  public:
    // dialogKey: what a list view hands on (Enter, Escape) when its form has a default or cancel
    // button; may be null.
    FormView(Form& form, QWidget* parent, std::function<bool(int16_t)> dialogKey = {});
    ~FormView() override;

    Form& form() const { return form_; }
    // The widget of the first control with this Name (without regard to case), or null; controls
    // that show nothing (image lists) have none.
    QWidget* controlWidget(TextView name) const;
    ListViewWidget* listViewWidget(TextView name) const;
    CommandButtonWidget* commandButtonWidget(TextView name) const;
    // Reads every control's properties again (the form controls also do so by themselves).
    void refreshControls();
    // The size the form asks for, in pixels: its extent, or the controls' bounds without one.
    QSize formSize() const;

  private:
    QWidget* makeWidget(ControlSite& site, QWidget* parent);

    Form& form_;
    std::function<bool(int16_t)> dialogKey_;
    std::vector<std::pair<const ControlSite*, QWidget*>> widgets_;
};

}  // namespace zt

#pragma GCC visibility pop
