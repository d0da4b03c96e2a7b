#pragma once
// The property sheet as scripts reach it, and the host's modal presenter.
//
// PropertySheet(ctl) opens the control's property sheet headless and gives a SheetObject:
//   Item(i or name) (default member; i 0-based, name a page's class name or caption) -> a page,
//   Count, Page (the shown tab, 0-based), SelectPage(i or name), CanApply, Apply, OK, Cancel,
//   IsOpen. A page (PageObject): Name, Caption, Changed, and one read-only member per control
//   name giving the control, so that `type p.txtNullValue "NET"` reaches the page's field.
//
// The modal presenter prints a form shown modally (the about box) instead of showing it:
//   form frmAbout "About ZtADOControls"
//     lblTitle "ZtADOControls"
//     cmdOK "OK"
// one line per control with a caption or text, in form order, then presses Enter (the default
// button) and, when the form did not unload itself, ends the show.

#include <iosfwd>
#include <memory>

#include "platform/automation/Object.h"
#include "platform/container/Form.h"
#include "platform/container/PropertySheet.h"

namespace zt::script {

class SheetObject : public Object {
  public:
    // Opens the sheet for the control (the sheet's errors reach the caller).
    explicit SheetObject(const ObjectRef& control);
    ~SheetObject() override;
    PropertySheet& sheet() { return sheet_; }

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"PropertySheet"; }

  private:
    PropertySheet sheet_;
};

// A page of an open sheet; it fails cleanly (error 91) once the sheet is closed.
class PageObject : public Object {
  public:
    PageObject(std::shared_ptr<SheetObject> sheet, size_t index);
    PropertyPage& page() const;

    const DispatchTable& dispatchTable() const override { return table_; }
    Text typeName() const override { return u"PropertyPage"; }

  private:
    std::shared_ptr<SheetObject> sheet_;
    size_t index_;
    DispatchTable table_;
};

// The text lines a modal show of the form prints (see above).
void printForm(const Form& form, std::ostream& out);
// Shows a form by printing it, then closes it with Enter.
Form::ModalPresenter printingPresenter(std::ostream& out);

}  // namespace zt::script
