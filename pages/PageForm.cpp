/*
 * Gives property pages short calls for handling events on their form and for reaching the edited
 * control by member name. get, let and call look up the first selected control each time, so they
 * follow a changed selection and raise its error when there is none.
 */
#include "pages/PageForm.h"

#include "platform/automation/ErrorCodes.h"

namespace zt {

PageForm::PageForm(Text name, Text caption, int32_t width, int32_t height)
    : PropertyPage(std::move(name), std::move(caption), width, height) {}

PageForm::~PageForm() = default;

void PageForm::on(const ObjectRef& source, int32_t dispid, std::function<void(Args&)> handler) {
    form().on(source, dispid, std::move(handler));
}

ObjectRef PageForm::control() const {
    ObjectRef c = firstSelectedControl();
    if (!c) raiseError(err::kNoObject, name(), u"No control is selected");
    return c;
}

Variant PageForm::get(TextView property) const {
    return control()->invoke(property, InvokeKind::Get);
}

void PageForm::let(TextView property, Variant value) const {
    control()->invoke(property, InvokeKind::Let, {std::move(value)});
}

Variant PageForm::call(TextView method, Args args) const {
    return control()->invoke(method, InvokeKind::Method, args);
}

}  // namespace zt
