#pragma once
#pragma GCC visibility push(default)
// The window of a form. It is built once from the form: the client area from the form's extent
// (twips, 15 a pixel), the caption, the border from the form's stored BorderStyle (0 none,
// 1 fixed single, 2 sizable (the default), 3 fixed dialog, 4 fixed tool window, 5 sizable tool
// window) with MinButton, MaxButton and ControlBox, and the controls' widgets on a FormView
// (FormView.h) over the client area.
//
// Enter and Escape anywhere in the window go to Form::pressEnter / Form::pressEscape (the default
// and cancel buttons); a list view is offered them only when the form has no such button. Closing
// a form that is shown modally unloads it (Form::unload).
//
// The window refers to the form and its controls; the form must outlive it. A form with
// ShowInTaskbar = False gets a window of the X11 utility type, which task bars leave out.

#include <QDialog>
#include <vector>

#include "platform/automation/Text.h"

namespace zt {

class Form;
class ControlSite;
class ListViewWidget;
class CommandButtonWidget;
class FormView;

class FormWindow : public QDialog {
    Q_OBJECT
  public:
    explicit FormWindow(Form& form, QWidget* parent = nullptr);
    ~FormWindow() override;

    Form& form() const { return form_; }
    // The widget of the first control with this Name (without regard to case), or null; controls
    // that show nothing (image lists) have none.
    QWidget* controlWidget(TextView name) const;
    ListViewWidget* listViewWidget(TextView name) const;
    CommandButtonWidget* commandButtonWidget(TextView name) const;
    // Reads every control's properties again (captions, Enabled, Visible).
    void refreshControls();
    FormView& view() const { return *view_; }

    // The client size the form asks for, in pixels.
    QSize clientSize() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool dialogKey(int16_t keyCode);

    Form& form_;
    FormView* view_ = nullptr;
};

}  // namespace zt

#pragma GCC visibility pop
