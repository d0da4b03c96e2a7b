/*
 * Keeps a push button's five persisted properties and turns a user's click into the Click event.
 * The setters store their value and then go through changed(), which tells the site and the view.
 * Loading through initProperties() or readProperties() stores fields directly and so reports no
 * change. Scripts reach the same getters and setters through the dispatch table.
 */
#include "platform/container/CommandButton.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/container/ControlSite.h"
#include "platform/container/PropertyBag.h"

namespace zt {

// site_ is null until the button is placed and again after it leaves its form, so a change made
// then reaches the view alone. Setting a value equal to the old one is reported too, which makes
// the form dirty.
void CommandButton::changed(TextView name) {
    if (site_) site_->propertyChanged(name);
    viewChanged();
}

void CommandButton::setCaption(Text caption) {
    caption_ = std::move(caption);
    changed(u"Caption");
}

void CommandButton::setDefault(bool value) {
    default_ = value;
    changed(u"Default");
}

void CommandButton::setCancel(bool value) {
    cancel_ = value;
    changed(u"Cancel");
}

void CommandButton::setEnabled(bool value) {
    enabled_ = value;
    changed(u"Enabled");
}

void CommandButton::setVisible(bool value) {
    visible_ = value;
    changed(u"Visible");
}

bool CommandButton::click() {
    // A user reaches only a button that is shown: its own Visible and every frame holding it.
    if (!enabled_ || (site_ && !site_->shown())) return false;
    // Holds the button while the sinks run: a handler may take it off its form.
    auto keep = shared_from_this();
    // An error thrown by a sink passes out of here, so true means that the sinks ran without one.
    events_.raise(kDispidClick, u"Click");
    return true;
}

void CommandButton::initProperties() {
    caption_.clear();
    default_ = cancel_ = false;
    enabled_ = visible_ = true;
}

void CommandButton::readProperties(const PropertyBag& bag) {
    // Read whole before anything is stored, so a bad value leaves the button as it was.
    Text caption = bag.readText(u"Caption", u"");
    bool isDefault = bag.readBool(u"Default", false);
    bool isCancel = bag.readBool(u"Cancel", false);
    bool enabled = bag.readBool(u"Enabled", true);
    bool visible = bag.readBool(u"Visible", true);
    // From here on nothing can fail on a bad value, as the bag has been read.
    caption_ = std::move(caption);
    default_ = isDefault;
    cancel_ = isCancel;
    enabled_ = enabled;
    visible_ = visible;
}

// The defaults must stay equal to those in readProperties(), or a property the bag omits as
// default would come back with another value.
void CommandButton::writeProperties(PropertyBag& bag) {
    bag.write(u"Caption", caption_, Text());
    bag.write(u"Default", default_, false);
    bag.write(u"Cancel", cancel_, false);
    bag.write(u"Enabled", enabled_, true);
    bag.write(u"Visible", visible_, true);
}

const DispatchTable& CommandButton::dispatchTable() const {
    using T = CommandButton;
    // Built on the first call and shared by all buttons. The getter and putter of a property carry
    // the same dispid, and Caption, on kDispidValue, is the default member.
    static const DispatchTable table(
        u"_CommandButton",
        {getter<T>(u"Caption", kDispidValue, [](T& o) -> Variant { return o.caption(); }),
         putter<T>(u"Caption", kDispidValue,
                   [](T& o, const Variant& v) { o.setCaption(plainText(v)); }),
         getter<T>(u"Default", 1, [](T& o) -> Variant { return o.isDefault(); }),
         putter<T>(u"Default", 1, [](T& o, const Variant& v) { o.setDefault(toBool(v)); }),
         getter<T>(u"Cancel", 2, [](T& o) -> Variant { return o.isCancel(); }),
         putter<T>(u"Cancel", 2, [](T& o, const Variant& v) { o.setCancel(toBool(v)); }),
         getter<T>(u"Enabled", 3, [](T& o) -> Variant { return o.enabled(); }),
         putter<T>(u"Enabled", 3, [](T& o, const Variant& v) { o.setEnabled(toBool(v)); }),
         getter<T>(u"Visible", 4, [](T& o) -> Variant { return o.visible(); }),
         putter<T>(u"Visible", 4, [](T& o, const Variant& v) { o.setVisible(toBool(v)); }),
         {u"Click", 5, InvokeKind::Method, false, [](Object& o, Args& a) -> Variant {
              requireArgs(a, 0, 0, u"Click");
              return static_cast<T&>(o).click();
          }}});
    return table;
}

}  // namespace zt
