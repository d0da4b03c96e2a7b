/*
 * Runs the property pages of a selection as one sheet on top of a page site, which holds the pages
 * and the selected controls. Opening builds the pages by name, fills the site and paints the first
 * tab; apply and close pass through to the site. Only the open flag and the current tab are kept
 * here, and listeners are told once a step has been taken.
 */
#include "platform/container/PropertySheet.h"

#include "platform/automation/ErrorCodes.h"
#include "platform/container/HostedControl.h"

namespace zt {

PropertySheet::PropertySheet() {
    site_.onChangedFlag = [this](PropertyPage&, bool) { notify(); };
}

PropertySheet::~PropertySheet() {
    // Cleared first, so the notify() inside close() cannot reach a listener while the sheet is
    // being destroyed.
    onStateChanged = nullptr;
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the page site detaches what is left.
    }
}

void PropertySheet::open(const ObjectRef& control) {
    auto* hosted = dynamic_cast<HostedControl*>(control.get());
    std::vector<Text> names = hosted ? hosted->propertyPageNames() : std::vector<Text>{};
    if (names.empty())
        raiseError(err::kInvalidCall, u"PropertySheet",
                   (control ? control->typeName() : Text(u"Nothing")) + u" has no property pages");
    open({control}, names);
}

void PropertySheet::open(std::vector<ObjectRef> controls, const std::vector<Text>& pageNames) {
    if (open_)
        raiseError(err::kInvalidCall, u"PropertySheet", u"The property sheet is open already");
    if (pageNames.empty())
        raiseError(err::kInvalidCall, u"PropertySheet", u"A property sheet needs a page");
    try {
        // Every page exists before the first one hears of the sheet.
        std::vector<std::shared_ptr<PropertyPage>> pages;
        for (const Text& name : pageNames) pages.push_back(createPropertyPage(name));
        for (auto& p : pages) site_.addPage(p);
        site_.setSelectedControls(std::move(controls));
        // Set before the first Paint, so a page that asks during it finds the sheet open.
        open_ = true;
        current_ = 0;
        site_.paint(0);
    } catch (...) {
        open_ = false;
        // A second failure while closing is swallowed, so the rethrow below still delivers the
        // first one.
        try {
            site_.close();
        } catch (...) {
        }
        site_.setSelectedControls({});
        throw;
    }
    notify();
}

PropertyPage* PropertySheet::findPage(TextView nameOrCaption) const {
    for (size_t i = 0; i < site_.pageCount(); ++i) {
        PropertyPage& p = site_.page(i);
        if (equalsNoCase(p.name(), nameOrCaption) || equalsNoCase(p.caption(), nameOrCaption))
            return &p;
    }
    return nullptr;
}

void PropertySheet::selectPage(size_t index) {
    // Called for its range check alone: a bad index throws before current_ changes.
    site_.page(index);  // error 9 outside
    current_ = index;
    site_.paint(index);
    notify();
}

void PropertySheet::apply() {
    if (!canApply()) return;
    try {
        site_.apply();
    } catch (...) {
        // Pages ahead of the failing one may have applied already, so listeners must look at
        // canApply() again.
        notify();
        throw;
    }
    notify();
}

void PropertySheet::ok() {
    apply();
    close();
}

void PropertySheet::close() {
    // Pages left behind by a failed close still get through this test and can be closed by a later
    // call.
    if (!open_ && site_.pageCount() == 0) return;
    open_ = false;
    try {
        site_.close();
    } catch (...) {
        site_.setSelectedControls({});
        notify();
        throw;
    }
    site_.setSelectedControls({});
    notify();
}

}  // namespace zt
