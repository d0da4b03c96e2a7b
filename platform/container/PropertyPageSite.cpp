#include "platform/container/PropertyPageSite.h"

#include <algorithm>

#include "platform/automation/ErrorCodes.h"

namespace zt {

PropertyPageSite::~PropertyPageSite() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the pages are detached all the same.
        for (auto& p : pages_) p->site_ = nullptr;
        pages_.clear();
    }
}

void PropertyPageSite::addPage(std::shared_ptr<PropertyPage> page) {
    if (!page) raiseError(err::kInvalidCall, u"PropertyPageSite", u"No property page to add");
    if (page->site_)
        raiseError(err::kInvalidCall, u"PropertyPageSite", u"The page is on a sheet already");
    page->site_ = this;
    pages_.push_back(page);
    try {
        page->initialize();
        if (!selected_.empty()) page->selectionChanged();
    } catch (...) {
        pages_.pop_back();
        page->site_ = nullptr;
        throw;
    }
}

PropertyPage& PropertyPageSite::page(size_t index) const {
    if (index >= pages_.size())
        raiseError(err::kOutOfRange, u"PropertyPageSite",
                   u"Page index " + decimalText(static_cast<long long>(index)) + u" out of range");
    return *pages_[index];
}

void PropertyPageSite::setSelectedControls(std::vector<ObjectRef> controls) {
    selected_ = std::move(controls);
    // A copy of the list: a page may close the sheet from its handler.
    auto pages = pages_;
    for (auto& p : pages)
        if (p->site_ == this) p->selectionChanged();
}

void PropertyPageSite::paint(size_t index) { page(index).paint(); }

bool PropertyPageSite::canApply() const {
    return std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return p->changed(); });
}

void PropertyPageSite::apply() {
    auto pages = pages_;
    for (auto& p : pages) {
        if (p->site_ != this || !p->changed()) continue;
        p->applyChanges();
        p->setChanged(false);
    }
}

void PropertyPageSite::close() {
    // Each page is detached before its Terminate, so that a failure leaves no page half-closed;
    // the pages before the failing one stay on the sheet for a later close().
    while (!pages_.empty()) {
        std::shared_ptr<PropertyPage> p = pages_.back();
        pages_.pop_back();
        try {
            p->terminate();
        } catch (...) {
            p->site_ = nullptr;
            throw;
        }
        p->site_ = nullptr;
    }
}

}  // namespace zt
