#include "platform/container/Label.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/ControlSite.h"
#include "platform/container/PropertyBag.h"

namespace zt {

void Label::changed(TextView name) {
    if (site_) site_->propertyChanged(name);
    viewChanged();
}

void Label::setCaption(Text caption) {
    caption_ = std::move(caption);
    changed(u"Caption");
}

void Label::setAlignment(int32_t alignment) {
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
    Text caption = bag.readText(u"Caption", u"");
    int32_t alignment = bag.readInt32(u"Alignment", 0);
    if (alignment < 0 || alignment > 2)
        raise(err::kInvalidPropertyValue, u"Alignment must be 0 (left), 1 (right) or 2 (centre)");
    bool visible = bag.readBool(u"Visible", true);
    caption_ = std::move(caption);
    alignment_ = alignment;
    visible_ = visible;
}

void Label::writeProperties(PropertyBag& bag) {
    bag.write(u"Caption", caption_, Text());
    bag.write(u"Alignment", alignment_, int32_t{0});
    bag.write(u"Visible", visible_, true);
}

const DispatchTable& Label::dispatchTable() const {
    static const DispatchTable table(
        u"_Label",
        {{u"Caption", kDispidValue, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<Label&>(o).caption(); }},
         {u"Caption", kDispidValue, InvokeKind::Let, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Caption");
              static_cast<Label&>(o).setCaption(plainText(a.back()));
              return {};
          }},
         {u"Alignment", 1, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<Label&>(o).alignment(); }},
         {u"Alignment", 1, InvokeKind::Let, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Alignment");
              static_cast<Label&>(o).setAlignment(toInt32(a.back()));
              return {};
          }},
         {u"Visible", 2, InvokeKind::Get, false,
          [](Object& o, Args&) -> Variant { return static_cast<Label&>(o).visible(); }},
         {u"Visible", 2, InvokeKind::Let, false, [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"Visible");
              static_cast<Label&>(o).setVisible(toBool(a.back()));
              return {};
          }}});
    return table;
}

}  // namespace zt
