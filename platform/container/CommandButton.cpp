#include "platform/container/CommandButton.h"

#include "platform/automation/Conversions.h"
#include "platform/container/ControlSite.h"
#include "platform/container/PropertyBag.h"

namespace zt {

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
    caption_ = std::move(caption);
    default_ = isDefault;
    cancel_ = isCancel;
    enabled_ = enabled;
    visible_ = visible;
}

void CommandButton::writeProperties(PropertyBag& bag) {
    bag.write(u"Caption", caption_, Text());
    bag.write(u"Default", default_, false);
    bag.write(u"Cancel", cancel_, false);
    bag.write(u"Enabled", enabled_, true);
    bag.write(u"Visible", visible_, true);
}

const DispatchTable& CommandButton::dispatchTable() const {
    static const DispatchTable table(
        u"_CommandButton",
        {{u"Caption", kDispidValue, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<CommandButton&>(o).caption(); }},
         {u"Caption", kDispidValue, InvokeKind::Let, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Caption");
              static_cast<CommandButton&>(o).setCaption(plainText(a.back()));
              return {};
          }},
         {u"Default", 1, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<CommandButton&>(o).isDefault(); }},
         {u"Default", 1, InvokeKind::Let, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Default");
              static_cast<CommandButton&>(o).setDefault(toBool(a.back()));
              return {};
          }},
         {u"Cancel", 2, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<CommandButton&>(o).isCancel(); }},
         {u"Cancel", 2, InvokeKind::Let, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Cancel");
              static_cast<CommandButton&>(o).setCancel(toBool(a.back()));
              return {};
          }},
         {u"Enabled", 3, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<CommandButton&>(o).enabled(); }},
         {u"Enabled", 3, InvokeKind::Let, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Enabled");
              static_cast<CommandButton&>(o).setEnabled(toBool(a.back()));
              return {};
          }},
         {u"Visible", 4, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<CommandButton&>(o).visible(); }},
         {u"Visible", 4, InvokeKind::Let, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Visible");
              static_cast<CommandButton&>(o).setVisible(toBool(a.back()));
              return {};
          }},
         {u"Click", 5, InvokeKind::Method, false, [](Object& o, Args& a) -> Variant {
              requireArgs(a, 0, 0, u"Click");
              return static_cast<CommandButton&>(o).click();
          }}});
    return table;
}

}  // namespace zt
