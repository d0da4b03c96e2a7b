/*
 * Keeps a label's caption, alignment and visibility and reports changes to them. The setters,
 * called from C++ or through the dispatch table, store the value and then go through changed().
 * The bag methods touch the fields directly, so loading and initialising raise no notifications.
 */
#include "platform/container/Label.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/ControlSite.h"
#include "platform/container/PropertyBag.h"

namespace zt {

void Label::changed(TextView name) {
    // The site is null until siteChanged() supplies one; viewChanged() runs either way.
    if (site_) site_->propertyChanged(name);
    viewChanged();
}

void Label::setCaption(Text caption) {
    caption_ = std::move(caption);
    changed(u"Caption");
}

void Label::setAlignment(int32_t alignment) {
    // Checked before the assignment, so a rejected 3 leaves the old alignment in place and
    // notifies nobody.
    if (alignment < 0 || alignment > 2)
        raise(err::kInvalidPropertyValue, u"Alignment must be 0 (left), 1 (right) or 2 (centre)");
    alignment_ = alignment;
    changed(u"Alignment");
}

void Label::setVisible(bool value) {
    visible_ = value;
    changed(u"Visible");
}

void Label::initProperties() {
    caption_.clear();
    alignment_ = 0;
    visible_ = true;
}

void Label::readProperties(const PropertyBag& bag) {
    // Everything is read and checked before any field is assigned, so a failure leaves the label
    // unchanged.
    Text caption = bag.readText(u"Caption", u"");
    int32_t alignment = bag.readInt32(u"Alignment", 0);
    if (alignment < 0 || alignment > 2)
        raise(err::kInvalidPropertyValue, u"Alignment must be 0 (left), 1 (right) or 2 (centre)");
    bool visible = bag.readBool(u"Visible", true);
    caption_ = std::move(caption);
    alignment_ = alignment;
    visible_ = visible;
}

// These defaults must match readProperties(), because a value equal to its default is left out of
// the bag.
void Label::writeProperties(PropertyBag& bag) {
    bag.write(u"Caption", caption_, Text());
    bag.write(u"Alignment", alignment_, int32_t{0});
    bag.write(u"Visible", visible_, true);
}

const DispatchTable& Label::dispatchTable() const {
    using T = Label;
    // Built once and shared by all labels; the lambdas receive the object as an argument.
    static const DispatchTable table(
        u"_Label",
        {getter<T>(u"Caption", kDispidValue, [](T& o) -> Variant { return o.caption(); }),
         putter<T>(u"Caption", kDispidValue,
                   [](T& o, const Variant& v) { o.setCaption(plainText(v)); }),
         getter<T>(u"Alignment", 1, [](T& o) -> Variant { return o.alignment(); }),
         putter<T>(u"Alignment", 1, [](T& o, const Variant& v) { o.setAlignment(toInt32(v)); }),
         getter<T>(u"Visible", 2, [](T& o) -> Variant { return o.visible(); }),
         putter<T>(u"Visible", 2, [](T& o, const Variant& v) { o.setVisible(toBool(v)); })});
    return table;
}

}  // namespace zt
