/*
 * Owns the sites of a form's controls and takes each control through its life cycle, from place()
 * to detach(). sites_ holds the form order, while byName_ maps an upper-cased name to the sites
 * that share it, in that same order, and both must change together. Events are wired with on(),
 * and property changes come back through notifyChanged(), which marks the form dirty until save().
 * Two process-wide settings sit beside the forms: the modal presenter and the table of form
 * classes.
 */
#include "platform/container/Form.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "platform/automation/ErrorCodes.h"
#include "platform/container/CommandButton.h"
#include "platform/container/ControlFactory.h"
#include "platform/container/HostedControl.h"

namespace zt {

namespace {

// One presenter serves all forms; until one is installed it is an empty function, which
// showModal() refuses.
Form::ModalPresenter& modalPresenter() {
    static Form::ModalPresenter presenter;
    return presenter;
}

}  // namespace

Form::Form(Text name, UserMode mode) : name_(std::move(name)), mode_(mode) {}

// Errors from terminate() are swallowed here because an exception leaving a destructor would end
// the program. Call destroy() first to hear of them.
Form::~Form() {
    handlers_.clear();
    while (!sites_.empty()) detach(sites_.size() - 1, /*swallowErrors=*/true);
}

ControlSite& Form::control(size_t index) const {
    if (index >= sites_.size())
        raiseError(err::kOutOfRange, u"Container",
                   u"Control index " + decimalText(static_cast<long long>(index)) +
                       u" is outside the form's " +
                       decimalText(static_cast<long long>(sites_.size())) + u" controls");
    return *sites_[index];
}

// front() is valid because unindex() drops a name with its last site. Among controls sharing a
// name, the earliest in form order is returned.
ControlSite* Form::find(TextView name) const {
    auto it = byName_.find(toUpper(name));
    return it == byName_.end() ? nullptr : it->second.front();
}

// The name is passed separately because during a rename the site already carries its new one.
void Form::unindex(ControlSite& site, TextView name) {
    auto it = byName_.find(toUpper(name));
    if (it == byName_.end()) return;
    auto& sites = it->second;
    // Controls leave last first as a rule: look from the end.
    for (auto s = sites.rbegin(); s != sites.rend(); ++s) {
        if (*s == &site) {
            // A reverse iterator's base() lies one element past the one it refers to, so it is
            // advanced first to make erase() hit the site just found.
            sites.erase(std::next(s).base());
            break;
        }
    }
    if (sites.empty()) byName_.erase(it);
}

void Form::renamed(ControlSite& site, TextView oldName) {
    unindex(site, oldName);
    // The site joins the others of its new name in form order.
    auto& sites = byName_[toUpper(site.name())];
    // Appending would break the order: with sites A, B and C, renaming A to C must give the list
    // A, C, so it is rebuilt by walking sites_.
    std::vector<ControlSite*> ordered;
    ordered.reserve(sites.size() + 1);
    for (const auto& s : sites_)
        if (s.get() == &site || std::find(sites.begin(), sites.end(), s.get()) != sites.end())
            ordered.push_back(s.get());
    sites = std::move(ordered);
}

size_t Form::indexOf(const ControlSite& site) const {
    for (size_t i = 0; i < sites_.size(); ++i)
        if (sites_[i].get() == &site) return i;
    raiseError(err::kInvalidCall, u"Container", u"The control is not on this form");
}

ControlSite& Form::addControl(ObjectRef object, Text name, const PropertyBag* stored, Extent extent,
                              Text typeName) {
    if (!object) raiseError(err::kNoObject, u"Container", u"No control object to place");
    return place(std::move(object), std::move(name), stored, extent, std::move(typeName));
}

ControlSite& Form::addControl(TextView progId, Text name, const PropertyBag* stored,
                              Extent extent) {
    // The control is created before place() touches the form, so an unknown identifier changes
    // nothing. During siteChanged(), readProperties() and resize() the site's progId() is still
    // empty.
    ControlSite& site = place(createControl(progId), std::move(name), stored, extent, {});
    site.setProgId(Text(progId));
    return site;
}

ControlSite& Form::place(ObjectRef object, Text name, const PropertyBag* stored, Extent extent,
                         Text typeName) {
    if (extent.width < 0 || extent.height < 0)
        raiseError(err::kInvalidPropertyValue, u"Container", u"A control size cannot be negative");
    // The type name must be taken now, because the object is moved into the site on the next
    // statement.
    if (typeName.empty()) typeName = object->typeName();
    sites_.push_back(std::make_unique<ControlSite>(*this, std::move(object), std::move(name),
                                                   std::move(typeName), extent));
    // Sites are held by unique_ptr, so this reference and the pointers in byName_ stay valid when
    // sites_ grows.
    ControlSite& site = *sites_.back();
    byName_[toUpper(site.name())].push_back(&site);
    if (stored) site.properties() = *stored;
    HostedControl* control = site.control();
    // An object without the life-cycle interface is still placed, with its stored properties, but
    // gets none of the calls below.
    if (!control) return site;
    try {
        // The control learns its site first, so it can ask for its name, size and user mode while
        // it loads; resize() comes last, when its properties are set.
        control->siteChanged(&site);
        if (stored)
            control->readProperties(*stored);
        else
            control->initProperties();
        control->resize();
    } catch (...) {
        // The control is not placed: it leaves again through the end of its life cycle, and the
        // form is as it was.
        detach(sites_.size() - 1, /*swallowErrors=*/true);
        throw;
    }
    return site;
}

void Form::resizeControl(ControlSite& site, int32_t width, int32_t height) {
    site.setWidth(width);
    site.setHeight(height);
    if (site.control()) site.control()->resize();
}

void Form::save() {
    for (auto& s : sites_) {
        if (!s->control()) continue;
        // A fresh bag replaces the stored one after the control has written it in full, so an
        // error keeps that control's old properties and leaves the form dirty. Objects without the
        // life-cycle interface keep the properties they were loaded with.
        PropertyBag bag;
        s->control()->writeProperties(bag);
        s->properties() = std::move(bag);
    }
    dirty_ = false;
}

ControlSite* Form::siteOf(const Object& object) const {
    for (const auto& s : sites_)
        if (s->object().get() == &object) return s.get();
    return nullptr;
}

void Form::on(const ObjectRef& source, int32_t dispid, std::function<void(Args&)> handler) {
    EventSource* events = source ? source->events() : nullptr;
    if (!events || !handler)
        raiseError(err::kInvalidCall, u"Container", u"The object raises no events to handle");
    // The connection sees all events of the source and passes on those with the wanted dispid. It
    // is kept in handlers_ until destroy() or the destructor.
    handlers_.push_back(events->connect([dispid, handler = std::move(handler)](const Event& e) {
        if (e.dispid == dispid) handler(e.args);
    }));
}

void Form::removeControl(ControlSite& site) {
    (void)indexOf(site);  // error 5 for a site of another form
    // What the frame holds goes first, last first, as the whole form does.
    for (size_t i = sites_.size(); i-- > 0;) {
        // A nested call can remove several sites, so the index is checked again. With a frame at 0
        // holding a panel at 2 that holds a button at 1, removing the panel leaves one site, and
        // index 1 is then past the end.
        if (i >= sites_.size() || sites_[i]->container() != &site) continue;
        removeControl(*sites_[i]);
    }
    // The position is looked up afresh because the removals above may have moved the site.
    detach(indexOf(site), /*swallowErrors=*/false);
}

// An error from a control's terminate() stops the loop after that control has left; the remaining
// ones stay placed, and another call goes on with them.
void Form::destroy() {
    handlers_.clear();
    while (!sites_.empty()) detach(sites_.size() - 1, /*swallowErrors=*/false);
}

// The common end of a control's stay, used by removal, destruction and a failed place(). With
// swallowErrors false, an error from terminate() is rethrown once the control has dropped its
// site.
void Form::detach(size_t index, bool swallowErrors) {
    assert(index < sites_.size() && "control index out of range");
    // The site leaves the form before the control hears of it, so that a failing terminate()
    // cannot leave a half-removed control behind; the site object itself lives until the
    // control has been told it is gone.
    std::unique_ptr<ControlSite> site = std::move(sites_[index]);
    sites_.erase(sites_.begin() + static_cast<std::ptrdiff_t>(index));
    unindex(*site, site->name());
    // Controls the site held (only when it leaves before them) move to its own container.
    if (site->held_ != 0)
        for (auto& s : sites_)
            if (s->container_ == site.get()) {
                // If a panel in frame A holds two buttons and leaves, A's held_ goes from 1 to 3
                // here and to 2 below, when the panel's own share is taken off.
                s->container_ = site->container_;
                if (s->container_) ++s->container_->held_;
            }
    if (site->container_) --site->container_->held_;
    HostedControl* control = site->control();
    if (!control) return;
    try {
        // terminate() runs while the control still has its site; siteChanged(nullptr) follows on
        // both paths, before the site is destroyed on return.
        control->terminate();
    } catch (...) {
        control->siteChanged(nullptr);
        if (!swallowErrors) throw;
        return;
    }
    control->siteChanged(nullptr);
}

void Form::notifyChanged(ControlSite& site, TextView propertyName) {
    // Set before the callback, so a callback that saves the form leaves it not dirty.
    dirty_ = true;
    if (onPropertyChanged) onPropertyChanged(site, propertyName);
}

// Returning the former presenter lets a caller put it back later. An empty one makes showModal()
// raise an error.
Form::ModalPresenter Form::setModalPresenter(ModalPresenter presenter) {
    ModalPresenter previous = std::move(modalPresenter());
    modalPresenter() = std::move(presenter);
    return previous;
}

void Form::showModal() {
    if (!modalPresenter())
        raiseError(err::kInvalidCall, u"Container",
                   u"No window system is available to show form " + name_ + u" modally");
    if (shownModally_)
        raiseError(err::kInvalidCall, u"Container", u"Form " + name_ + u" is shown already");
    // A copy: a presenter may replace the installed one while it shows this form.
    ModalPresenter presenter = modalPresenter();
    // Guards against showing the form again from inside the presenter. It is cleared on the error
    // path too, so that the form can be shown again after a failure.
    shownModally_ = true;
    try {
        presenter(*this);
    } catch (...) {
        shownModally_ = false;
        throw;
    }
    shownModally_ = false;
}

void Form::unload() {
    if (onUnload) onUnload();
}

namespace {

// The role is a member function pointer, so Enter and Escape share one search in form order.
bool clickFirst(const std::vector<std::unique_ptr<ControlSite>>& sites,
                bool (CommandButton::*role)() const) {
    for (const auto& s : sites) {
        // The shared pointer keeps the button alive during click(). The loop returns right after
        // it, as a handler may have changed sites.
        auto button = s->objectAs<CommandButton>();
        if (button && (button.get()->*role)() && button->enabled() && button->visible())
            return button->click();
    }
    return false;
}

}  // namespace

bool Form::pressEnter() { return clickFirst(sites_, &CommandButton::isDefault); }

bool Form::pressEscape() { return clickFirst(sites_, &CommandButton::isCancel); }

namespace {

// The map is allocated and not destroyed, so a FormClassRegistration with static lifetime can
// still unregister itself while the program exits.
std::map<Text, FormCreator>& formClasses() {
    static auto* classes = new std::map<Text, FormCreator>;  // upper-cased name -> creator
    return *classes;
}

}  // namespace

void registerFormClass(TextView name, FormCreator creator) {
    if (creator)
        formClasses()[toUpper(name)] = std::move(creator);
    else
        formClasses().erase(toUpper(name));
}

// A creator that returns null ends in the same error as an unknown name, so callers get a form or
// an exception.
std::unique_ptr<Form> createForm(TextView name) {
    auto it = formClasses().find(toUpper(name));
    std::unique_ptr<Form> form = it == formClasses().end() ? nullptr : it->second();
    if (!form)
        raiseError(err::kCannotCreateObject, u"Container",
                   u"No form of class " + Text(name) + u" is known");
    return form;
}

// The name is kept because the destructor needs it to remove the class; the registration lasts as
// long as this object.
FormClassRegistration::FormClassRegistration(Text name, FormCreator creator)
    : name_(std::move(name)) {
    registerFormClass(name_, std::move(creator));
}

FormClassRegistration::~FormClassRegistration() { registerFormClass(name_, nullptr); }

}  // namespace zt
