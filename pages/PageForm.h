#pragma once
#pragma GCC visibility push(default)
// The common part of the control's property pages: placing the container's controls on the
// page's form (PropertyPage::form, in twips, frames holding their controls), the wiring of the
// page's routines to those controls' events, and the members of the control being edited,
// reached by name (late-bound, through its dispatch table), as a page reaches any control.

#include <functional>
#include <memory>

#include "platform/container/Form.h"
#include "platform/container/PropertyPage.h"

namespace zt {

class PageForm : public PropertyPage {
  public:
    PageForm(Text name, Text caption, int32_t width, int32_t height);
    ~PageForm() override;

  protected:
    // Places a new control of class T on the page's form, inside `container` when given.
    template <class T>
    std::shared_ptr<T> place(Text name, Extent extent, const ObjectRef& container = nullptr) {
        ControlSite* holder = container ? form().siteOf(*container) : nullptr;
        return form().add<T>(std::move(name), extent, holder);
    }
    // Runs handler at every event `dispid` of a control of the page.
    void on(const ObjectRef& source, int32_t dispid, std::function<void(Args&)> handler);

    // The first selected control: error 91 when the sheet selected none.
    ObjectRef control() const;
    Variant get(TextView property) const;
    void let(TextView property, Variant value) const;
    Variant call(TextView method, Args args = {}) const;
};

}  // namespace zt

#pragma GCC visibility pop
