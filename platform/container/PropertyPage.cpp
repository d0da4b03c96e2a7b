/*
 * Implements the page side of a property sheet and the registry that creates pages by class name.
 * Registration stores a creator under the upper-cased name, and createPropertyPage() looks it up
 * and calls it. A page reaches the selection and reports its changed flag through site_, which is
 * null while it is on no sheet.
 */
#include "platform/container/PropertyPage.h"

#include <map>

#include "platform/automation/ErrorCodes.h"
#include "platform/container/PropertyPageSite.h"

namespace zt {

namespace {

std::map<Text, PropertyPageCreator>& pageClasses() {
    // Created on first use and never destroyed, so static registration objects can use it during
    // both start-up and exit, whatever their order.
    static auto* classes = new std::map<Text, PropertyPageCreator>;  // upper-cased name
    return *classes;
}

}  // namespace

PropertyPage::PropertyPage(Text name, Text caption, int32_t width, int32_t height)
    : form_(std::make_unique<Form>(std::move(name), UserMode::Run)) {
    form_->setCaption(std::move(caption));
    form_->setExtent({0, 0, width, height});
}

PropertyPage::~PropertyPage() = default;

void registerPropertyPageClass(TextView name, PropertyPageCreator creator) {
    // Registering a name again replaces its creator.
    if (creator)
        pageClasses()[toUpper(name)] = std::move(creator);
    else
        pageClasses().erase(toUpper(name));
}

std::shared_ptr<PropertyPage> createPropertyPage(TextView name) {
    auto it = pageClasses().find(toUpper(name));
    std::shared_ptr<PropertyPage> page = it == pageClasses().end() ? nullptr : it->second();
    // Also reached when a registered creator returns null.
    if (!page)
        raiseError(err::kCannotCreateObject, u"PropertySheet",
                   u"No property page of class " + Text(name) + u" is known");
    return page;
}

PropertyPageRegistration::PropertyPageRegistration(Text name, PropertyPageCreator creator)
    : name_(std::move(name)) {
    registerPropertyPageClass(name_, std::move(creator));
}

PropertyPageRegistration::~PropertyPageRegistration() { registerPropertyPageClass(name_, nullptr); }

const std::vector<ObjectRef>& PropertyPage::selectedControls() const {
    // Gives the returned reference something lasting to refer to when there is no sheet.
    static const std::vector<ObjectRef> none;
    return site_ ? site_->selectedControls() : none;
}

ObjectRef PropertyPage::firstSelectedControl() const {
    const auto& selected = selectedControls();
    return selected.empty() ? nullptr : selected.front();
}

void PropertyPage::setChanged(bool changed) {
    // Setting the same value again does not call the sheet.
    if (changed_ == changed) return;
    // Stored before the callback, so a handler that asks canApply() sees the new state.
    changed_ = changed;
    if (site_ && site_->onChangedFlag) site_->onChangedFlag(*this, changed);
}

}  // namespace zt
