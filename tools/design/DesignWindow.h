#pragma once
// The design host's window: the form being designed, drawn by the form's own view (FormView, what
// a form window shows) inside a main window with a menu. At design time the controls do not act:
// they take no keyboard focus, and a transparent sheet over the form takes every mouse press,
// selects the control under it (DesignSession::clickAt) and marks it with a frame and handles; a
// double click opens the control's property sheet.
//
//   File    ▸ Save (Ctrl+S), Quit (Ctrl+Q)
//   Control ▸ Properties... (F4), About...
//
// The window refers to the session; the session must outlive it. Errors of a menu entry are
// shown in a message box and change nothing else.

#include <QMainWindow>
#include <functional>

namespace zt {
class FormView;
}

namespace zt::design {

class DesignSession;
class SelectionSheet;

class DesignWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit DesignWindow(DesignSession& session, QWidget* parent = nullptr);
    ~DesignWindow() override;

    DesignSession& session() const { return session_; }
    FormView& formView() const { return *formView_; }
    // The sheet over the form that takes the mouse (for tests: a click there is a user's click).
    QWidget& selectionSheet() const;

    // The menu entries, as the menu runs them.
    void save();
    void openProperties();
    void showAbout();

    // Opens the selected control's property sheet; by default the session's sheet in a modal
    // property sheet window (PropertySheetWindow). Tests replace it.
    std::function<void(DesignWindow&)> propertySheetOpener;

    // Redraws the selection and the status line after the session changed.
    void selectionChanged();
    // Reads every control's state into its widget again (after a property sheet applied).
    void refreshForm();

  private:
    void report(const char* what);
    void updateTitle();

    DesignSession& session_;
    FormView* formView_ = nullptr;
    SelectionSheet* sheet_ = nullptr;
};

}  // namespace zt::design
