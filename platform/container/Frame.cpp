/*
 * Holds a frame's caption, border style and visibility, and exposes them both to automation and to
 * the property bag of a stored form. Automation writes go through the setters, which store the
 * value and then call changed(). Loading bypasses the setters and assigns the fields directly, so
 * it makes no changed() call here. Both routes share one border check, made before anything is
 * stored.
 */
#include "platform/container/Frame.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/PropertyBag.h"

namespace zt {

namespace {

void checkBorder(const Object& o, int32_t style) {
    if (style != Frame::kBorderNone && style != Frame::kBorderSingle)
        o.raise(err::kInvalidPropertyValue, u"BorderStyle must be 0 (none) or 1 (single)");
}

}  // namespace

void Frame::setCaption(Text caption) {
    caption_ = std::move(caption);
    changed(u"Caption");
}

void Frame::setBorderStyle(int32_t style) {
    checkBorder(*this, style);
    borderStyle_ = style;
    changed(u"BorderStyle");
}

void Frame::initProperties() {
    caption_.clear();
    borderStyle_ = kBorderSingle;
    visible_ = true;
}

// Values are gathered in locals and assigned only after the border check, so a refused BorderStyle
// such as 2 leaves the caption, border and visibility as they were.
void Frame::readProperties(const PropertyBag& bag) {
    Text caption = bag.readText(u"Caption", u"");
    int32_t border = bag.readInt32(u"BorderStyle", kBorderSingle);
    checkBorder(*this, border);
    bool visible = bag.readBool(u"Visible", true);
    caption_ = std::move(caption);
    borderStyle_ = border;
    visible_ = visible;
}

// The third argument is each key's default and must agree with the fallback in readProperties and
// with initProperties.
void Frame::writeProperties(PropertyBag& bag) {
    bag.write(u"Caption", caption_, Text());
    bag.write(u"BorderStyle", borderStyle_, int32_t{kBorderSingle});
    bag.write(u"Visible", visible_, true);
}

const DispatchTable& Frame::dispatchTable() const {
    using T = Frame;
    static const DispatchTable table(
        u"_Frame",
        {getter<T>(u"Caption", kDispidValue, [](T& t) -> Variant { return t.caption(); }),
         putter<T>(u"Caption", kDispidValue,
                   [](T& t, const Variant& v) { t.setCaption(plainText(v)); }),
         getter<T>(u"BorderStyle", 1, [](T& t) -> Variant { return t.borderStyle(); }),
         putter<T>(u"BorderStyle", 1, [](T& t, const Variant& v) { t.setBorderStyle(toInt32(v)); }),
         getter<T>(u"Visible", 2, [](T& t) -> Variant { return t.visible(); }),
         putter<T>(u"Visible", 2, [](T& t, const Variant& v) { t.setVisible(toBool(v)); })});
    return table;
}

}  // namespace zt
