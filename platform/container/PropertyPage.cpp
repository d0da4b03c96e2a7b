#include "platform/container/PropertyPage.h"

#include "platform/container/PropertyPageSite.h"

namespace zt {

const std::vector<ObjectRef>& PropertyPage::selectedControls() const {
    static const std::vector<ObjectRef> none;
    return site_ ? site_->selectedControls() : none;
}

ObjectRef PropertyPage::firstSelectedControl() const {
    const auto& selected = selectedControls();
    return selected.empty() ? nullptr : selected.front();
}

void PropertyPage::setChanged(bool changed) {
    if (changed_ == changed) return;
    changed_ = changed;
    if (site_ && site_->onChangedFlag) site_->onChangedFlag(*this, changed);
}

}  // namespace zt
