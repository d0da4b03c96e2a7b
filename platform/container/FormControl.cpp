/*
 * Turns typed characters into KeyAscii arguments and back, and gives controls their shared
 * property and event plumbing. A character travels in args, which handlers may overwrite, and is
 * read back and checked once they have run.
 */
#include "platform/container/FormControl.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/ControlSite.h"

namespace zt {

char32_t keyAsciiCharacter(const Variant& keyAscii) {
    int32_t code = toInt32(keyAscii);
    if (code == 0) return 0;
    // D800 to DFFF are halves of a UTF-16 pair, no characters by themselves.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        raiseError(err::kInvalidPropertyValue, u"KeyPress",
                   u"KeyAscii " + decimalText(code) + u" is not a character");
    return static_cast<char32_t>(code);
}

Variant keyAsciiValue(char32_t c) {
    // 0x8000 and above would turn negative as a signed 16-bit value, so they go out as Long.
    if (c <= 0x7FFF) return Variant(static_cast<int16_t>(c));
    return Variant(static_cast<int32_t>(c));
}

Text characterText(char32_t c) {
    if (c < 0x10000) return Text(1, static_cast<char16_t>(c));
    // U+1F600 leaves 0xF600 here: the high ten bits give D83D, the low ten DE00.
    c -= 0x10000;
    return Text{static_cast<char16_t>(0xD800 + (c >> 10)),
                static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

char32_t FormControl::raiseKeyPress(char32_t c) {
    Args args{keyAsciiValue(c)};
    raiseEvent(ctl::kKeyPress, u"KeyPress", args);
    return keyAsciiCharacter(args.at(0));
}

void FormControl::setVisible(bool value) {
    visible_ = value;
    changed(u"Visible");
}

void FormControl::setEnabled(bool value) {
    enabled_ = value;
    changed(u"Enabled");
}

bool FormControl::reachable() const {
    if (!enabled_) return false;
    return site_ ? site_->shown() : visible_;
}

void FormControl::changed(TextView name) {
    if (site_) site_->propertyChanged(name);
    viewChanged();
}

void FormControl::raiseEvent(int32_t dispid, TextView name, Args& args) {
    auto keep = shared_from_this();
    events_.raise(dispid, name, args);
}

}  // namespace zt
