#pragma once
#pragma GCC visibility push(default)
// The window of a property sheet (PropertySheet.h): one tab per page, each showing the page's
// form (FormView), and the buttons OK, Cancel and Apply. The sheet stays the source of truth:
// showing a tab is PropertySheet::selectPage (the page's Paint), Apply is enabled exactly while
// PropertySheet::canApply, and the buttons run ok(), cancel() and apply(). Closing the window is
// Cancel. Build the window for a sheet that is open; it must not outlive the sheet.

#include <QDialog>
#include <vector>

#include "platform/automation/Object.h"

class QPushButton;
class QTabWidget;

namespace zt {

class PropertySheet;
class FormView;

class PropertySheetWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PropertySheetWindow(PropertySheet& sheet, QWidget* parent = nullptr);
    ~PropertySheetWindow() override;

    PropertySheet& sheet() const { return sheet_; }
    QTabWidget* tabs() const { return tabs_; }
    FormView* pageView(size_t index) const { return views_.at(index); }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* applyButton() const { return apply_; }

  protected:
    void reject() override;

  private:
    void refresh();
    // Deletes the pages' views: a view must go before the page whose form it shows, which the
    // sheet destroys when it closes.
    void releaseViews();
    PropertySheet& sheet_;
    QTabWidget* tabs_;
    std::vector<FormView*> views_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

// Opens the control's property sheet in a modal window and returns when it is closed. Errors of
// the pages while the sheet opens reach the caller; those of its buttons go to the error boundary.
void showPropertySheet(const ObjectRef& control, QWidget* parent = nullptr);

}  // namespace zt

#pragma GCC visibility pop
