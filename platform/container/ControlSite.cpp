/*
 * Links one control object to its form: it holds the object, its name, its extent and its place in
 * the chain of containers. Questions about the form's controls or mode are passed to the Form, and
 * property changes go the other way, from control to form. Position and visibility on the form are
 * found by walking container_ upwards until it is null.
 */
#include "platform/container/ControlSite.h"

#include <utility>

#include "platform/automation/ErrorCodes.h"
#include "platform/container/Form.h"
#include "platform/container/HostedControl.h"
#include "platform/container/PictureFile.h"
#include "platform/listview/ListView.h"

namespace zt {

// control_ borrows from object_, which must be initialized first because the parameter has been
// moved from by then. It is null for an object that is no HostedControl.
ControlSite::ControlSite(Form& form, ObjectRef object, Text name, Text typeName, Extent extent)
    : form_(form),
      object_(std::move(object)),
      control_(dynamic_cast<HostedControl*>(object_.get())),
      name_(std::move(name)),
      typeName_(std::move(typeName)),
      extent_(extent) {
    if (auto list = objectAs<ListView>()) list->setName(name_);
}

// name_ must hold the new name before renamed() runs, since the form files the site under name()
// and needs the old one to find the former entry.
void ControlSite::setName(Text name) {
    Text old = std::exchange(name_, std::move(name));
    form_.renamed(*this, old);
    if (auto list = objectAs<ListView>()) list->setName(name_);
}

size_t ControlSite::index() const { return form_.indexOf(*this); }

bool ControlSite::ambientUserMode() const { return form_.isRunTime(); }

size_t ControlSite::parentControlCount() const { return form_.controlCount(); }

ControlSite& ControlSite::parentControl(size_t index) const { return form_.control(index); }

void ControlSite::setWidth(int32_t twips) {
    if (twips < 0)
        raiseError(err::kInvalidPropertyValue, u"Container", u"A width cannot be negative");
    extent_.width = twips;
}

void ControlSite::setHeight(int32_t twips) {
    if (twips < 0)
        raiseError(err::kInvalidPropertyValue, u"Container", u"A height cannot be negative");
    extent_.height = twips;
}

// All checks come before the first write, so a refused container leaves the site where it was.
// Null puts the control on the form itself.
void ControlSite::setContainer(ControlSite* container) {
    if (container) {
        if (&container->form_ != &form_)
            raiseError(err::kInvalidCall, u"Container",
                       u"The container of " + name_ + u" must be on the same form");
        if (!container->control() || !container->control()->isContainer())
            raiseError(err::kInvalidCall, u"Container",
                       container->name_ + u" cannot hold other controls");
        // The walk starts at the container itself, so it catches both a site placed in itself and
        // one placed in something it holds. Without it, formExtent() and shown() could loop
        // forever.
        for (const ControlSite* c = container; c; c = c->container_)
            if (c == this)
                raiseError(err::kInvalidCall, u"Container",
                           name_ + u" cannot be placed inside itself");
    }
    // held_ must match the number of sites pointing here, because Form::detach() skips its search
    // for held controls when it is 0.
    if (container_) --container_->held_;
    container_ = container;
    if (container_) ++container_->held_;
}

// A control at left 100 in a frame at 200, itself in a frame at 1000, gives left 1300. Width and
// height stay the control's own.
Extent ControlSite::formExtent() const {
    Extent e = extent_;
    for (const ControlSite* c = container_; c; c = c->container_) {
        e.left += c->extent_.left;
        e.top += c->extent_.top;
    }
    return e;
}

bool ControlSite::shown() const {
    for (const ControlSite* c = this; c; c = c->container_)
        if (c->control_ && !c->control_->isVisible()) return false;
    return true;
}

void ControlSite::propertyChanged(TextView propertyName) {
    // Trimming happens in blocks: at 512 names the oldest 256 go and the new one makes 257, so the
    // vector is not shifted on each change.
    if (changed_.size() >= 2 * kKeptChangedProperties)
        changed_.erase(changed_.begin(),
                       changed_.end() - static_cast<std::ptrdiff_t>(kKeptChangedProperties));
    changed_.emplace_back(propertyName);
    form_.notifyChanged(*this, propertyName);
}

}  // namespace zt
