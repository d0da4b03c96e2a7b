/*
 * Holds a three-state box with its caption and alignment, and reports changes to them. Clicks, the
 * Space key and assignments through the dispatch table all end in setValue, which checks the
 * range, stores the value, reports the change and then raises Click. Loading bypasses that path:
 * initProperties and readProperties assign the fields directly and raise no Click. The dispatch
 * table leads to the same setters by name, converting each argument first.
 */
#include "platform/container/CheckBox.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/PropertyBag.h"

namespace zt {

namespace {

void checkValue(const Object& o, int32_t value) {
    if (value < 0 || value > 2)
        o.raise(err::kInvalidPropertyValue, u"Value " + decimalText(value) +
                                                u" must be 0 (cleared), 1 (checked) or 2 (grayed)");
}

void checkAlignment(const Object& o, int32_t alignment) {
    if (alignment != 0 && alignment != 1)
        o.raise(err::kInvalidPropertyValue,
                u"Alignment must be 0 (caption right of the box) or 1 (caption on the left)");
}

}  // namespace

void CheckBox::setValue(int32_t value) {
    checkValue(*this, value);
    // Setting the current value again is silent: no change report and no Click.
    if (value == value_) return;
    value_ = value;
    changed(u"Value");
    // Raised last, so a handler that reads Value gets the new one.
    raiseEvent(ctl::kClick, u"Click");
}

void CheckBox::setCaption(Text caption) {
    caption_ = std::move(caption);
    changed(u"Caption");
}

void CheckBox::setAlignment(int32_t alignment) {
    checkAlignment(*this, alignment);
    alignment_ = alignment;
    changed(u"Alignment");
}

bool CheckBox::click() {
    if (!reachable()) return false;
    // A Click handler may drop the last outside reference to this box; keep holds it alive until
    // click() returns.
    auto keep = shared_from_this();
    setValue(value_ == kChecked ? kUnchecked : kChecked);
    return true;
}

bool CheckBox::pressKey(int16_t keyCode, int16_t) {
    if (!reachable()) return false;
    // Another key on a reachable box has no effect but still returns true, so the result tells
    // reachability, not change.
    if (keyCode == ctl::kKeySpace) return click();
    return true;
}

void CheckBox::initProperties() {
    value_ = kUnchecked;
    caption_.clear();
    alignment_ = 0;
    enabled_ = visible_ = true;
}

void CheckBox::readProperties(const PropertyBag& bag) {
    // Everything is read and checked in locals before a field is assigned, so a bad Value or
    // Alignment raises with the box still as it was.
    Text caption = bag.readText(u"Caption", u"");
    int32_t value = bag.readInt32(u"Value", kUnchecked);
    checkValue(*this, value);
    int32_t alignment = bag.readInt32(u"Alignment", 0);
    checkAlignment(*this, alignment);
    bool enabled = bag.readBool(u"Enabled", true);
    bool visible = bag.readBool(u"Visible", true);
    caption_ = std::move(caption);
    value_ = value;
    alignment_ = alignment;
    enabled_ = enabled;
    visible_ = visible;
}

void CheckBox::writeProperties(PropertyBag& bag) {
    // Names and defaults here must stay equal to those in readProperties, or a saved box would
    // load differently.
    bag.write(u"Caption", caption_, Text());
    bag.write(u"Value", value_, int32_t{kUnchecked});
    bag.write(u"Alignment", alignment_, int32_t{0});
    bag.write(u"Enabled", enabled_, true);
    bag.write(u"Visible", visible_, true);
}

const std::vector<EventDecl>& CheckBox::eventTable() {
    static const std::vector<EventDecl> events{{u"Click", ctl::kClick, {}}};
    return events;
}

const DispatchTable& CheckBox::dispatchTable() const {
    using T = CheckBox;
    static const DispatchTable table(
        u"_CheckBox",
        {getter<T>(u"Value", kDispidValue, [](T& t) -> Variant { return t.value(); }),
         putter<T>(u"Value", kDispidValue, [](T& t, const Variant& v) { t.setValue(toInt32(v)); }),
         getter<T>(u"Caption", 1, [](T& t) -> Variant { return t.caption(); }),
         putter<T>(u"Caption", 1, [](T& t, const Variant& v) { t.setCaption(plainText(v)); }),
         getter<T>(u"Alignment", 2, [](T& t) -> Variant { return t.alignment(); }),
         putter<T>(u"Alignment", 2, [](T& t, const Variant& v) { t.setAlignment(toInt32(v)); }),
         getter<T>(u"Enabled", 3, [](T& t) -> Variant { return t.enabled(); }),
         putter<T>(u"Enabled", 3, [](T& t, const Variant& v) { t.setEnabled(toBool(v)); }),
         getter<T>(u"Visible", 4, [](T& t) -> Variant { return t.visible(); }),
         putter<T>(u"Visible", 4, [](T& t, const Variant& v) { t.setVisible(toBool(v)); })});
    return table;
}

}  // namespace zt
