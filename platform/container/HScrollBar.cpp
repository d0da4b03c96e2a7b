/*
 * Keeps a value inside a range whose ends may be given in either order, and moves it in response
 * to code or simulated input. Input calls and range changes clamp the value, while setValue
 * refuses one outside the range; both end in moveTo, the one place that raises Change. Since Value
 * is checked against the current range, code that needs a wider range must set Min or Max first:
 * with the defaults, Value 50000 is refused until Max is raised. Loading a stored bag assigns the
 * fields directly and raises no Change.
 */
#include "platform/container/HScrollBar.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/PropertyBag.h"

namespace zt {

// Takes 64 bits so that a sum formed by step can lie beyond the 32-bit range and still be compared
// correctly. The final cast is lossless because v is by then between two int32_t ends.
int32_t HScrollBar::clamp(int64_t v) const {
    if (v < low()) return low();
    if (v > high()) return high();
    return static_cast<int32_t>(v);
}

// An equal value returns early, so a step against the end of the range raises no event. The value
// is stored before the event, so a handler that reads Value sees the new one.
void HScrollBar::moveTo(int32_t value) {
    if (value == value_) return;
    value_ = value;
    changed(u"Value");
    raiseEvent(ctl::kChange, u"Change");
}

// The new end must be stored before clamping, because clamp reads it through low() and high().
// With Max 100 and Value 10, setting Min to 50 moves Value to 50; setting Min to 200 makes the
// range 100 to 200, and Value becomes 100.
void HScrollBar::setMin(int32_t value) {
    min_ = value;
    changed(u"Min");
    moveTo(clamp(value_));
}

void HScrollBar::setMax(int32_t value) {
    max_ = value;
    changed(u"Max");
    moveTo(clamp(value_));
}

void HScrollBar::setValue(int32_t value) {
    if (value < low() || value > high())
        raise(err::kInvalidPropertyValue, u"Value " + decimalText(value) + u" is outside " +
                                              decimalText(min_) + u" .. " + decimalText(max_));
    moveTo(value);
}

void HScrollBar::setSmallChange(int32_t value) {
    if (value < 0) raise(err::kInvalidPropertyValue, u"SmallChange cannot be negative");
    smallChange_ = value;
    changed(u"SmallChange");
}

void HScrollBar::setLargeChange(int32_t value) {
    if (value < 0) raise(err::kInvalidPropertyValue, u"LargeChange cannot be negative");
    largeChange_ = value;
    changed(u"LargeChange");
}

// Returns whether the bar could take the input, not whether the value moved: at an end of the
// range, or with direction 0, the result is still true.
bool HScrollBar::step(int direction, int32_t amount) {
    if (!reachable()) return false;
    // A Change handler may drop the last outside reference to this bar; this one keeps it alive
    // until the call is done.
    auto keep = shared_from_this();
    // A positive direction means towards Max, which lowers the value when Min exceeds Max. With
    // Min 100, Max 0, Value 50 and an amount of 5, direction 1 gives 45 and direction -1 gives 55.
    int64_t sign = max_ >= min_ ? 1 : -1;
    if (direction < 0) sign = -sign;
    if (direction != 0) moveTo(clamp(int64_t{value_} + sign * amount));
    return true;
}

bool HScrollBar::clickArrow(int direction) { return step(direction, smallChange_); }

bool HScrollBar::clickTrack(int direction) { return step(direction, largeChange_); }

bool HScrollBar::dragTo(int32_t value) {
    if (!reachable()) return false;
    auto keep = shared_from_this();
    moveTo(clamp(value));
    return true;
}

bool HScrollBar::pressKey(int16_t keyCode, int16_t) {
    switch (keyCode) {
        case ctl::kKeyLeft:
        case ctl::kKeyUp:
            return clickArrow(-1);
        case ctl::kKeyRight:
        case ctl::kKeyDown:
            return clickArrow(1);
        case ctl::kKeyPageUp:
            return clickTrack(-1);
        case ctl::kKeyPageDown:
            return clickTrack(1);
        case ctl::kKeyHome:
            // Uses min_ rather than low(), so Home goes to the Min end even when Min is the larger
            // number.
            return dragTo(min_);
        case ctl::kKeyEnd:
            return dragTo(max_);
        default:
            // Other keys move nothing, but still report whether the bar can be reached.
            return reachable();
    }
}

void HScrollBar::initProperties() {
    min_ = 0;
    max_ = 32767;
    value_ = 0;
    smallChange_ = largeChange_ = 1;
    enabled_ = visible_ = true;
}

void HScrollBar::readProperties(const PropertyBag& bag) {
    int32_t min = bag.readInt32(u"Min", 0);
    int32_t max = bag.readInt32(u"Max", 32767);
    int32_t value = bag.readInt32(u"Value", 0);
    int32_t small = bag.readInt32(u"SmallChange", 1);
    int32_t large = bag.readInt32(u"LargeChange", 1);
    bool enabled = bag.readBool(u"Enabled", true);
    bool visible = bag.readBool(u"Visible", true);
    // The ends are ordered here from the locals because low() and high() would still use the old
    // fields. Min 100, Max 0 and Value 50 pass. The fields are assigned only after both checks, so
    // a refused bag changes nothing.
    if (value < (min < max ? min : max) || value > (min < max ? max : min))
        raise(err::kInvalidPropertyValue, u"Value " + decimalText(value) + u" is outside " +
                                              decimalText(min) + u" .. " + decimalText(max));
    if (small < 0 || large < 0)
        raise(err::kInvalidPropertyValue, u"SmallChange and LargeChange cannot be negative");
    min_ = min;
    max_ = max;
    value_ = value;
    smallChange_ = small;
    largeChange_ = large;
    enabled_ = enabled;
    visible_ = visible;
}

// These defaults must stay equal to the fallbacks in readProperties, or a value left out as a
// default would come back different.
void HScrollBar::writeProperties(PropertyBag& bag) {
    bag.write(u"Min", min_, int32_t{0});
    bag.write(u"Max", max_, int32_t{32767});
    bag.write(u"Value", value_, int32_t{0});
    bag.write(u"SmallChange", smallChange_, int32_t{1});
    bag.write(u"LargeChange", largeChange_, int32_t{1});
    bag.write(u"Enabled", enabled_, true);
    bag.write(u"Visible", visible_, true);
}

const std::vector<EventDecl>& HScrollBar::eventTable() {
    static const std::vector<EventDecl> events{{u"Change", ctl::kChange, {}}};
    return events;
}

const DispatchTable& HScrollBar::dispatchTable() const {
    using T = HScrollBar;
    static const DispatchTable table(
        u"_HScrollBar",
        {getter<T>(u"Value", kDispidValue, [](T& t) -> Variant { return t.value(); }),
         putter<T>(u"Value", kDispidValue, [](T& t, const Variant& v) { t.setValue(toInt32(v)); }),
         getter<T>(u"Min", 1, [](T& t) -> Variant { return t.min(); }),
         putter<T>(u"Min", 1, [](T& t, const Variant& v) { t.setMin(toInt32(v)); }),
         getter<T>(u"Max", 2, [](T& t) -> Variant { return t.max(); }),
         putter<T>(u"Max", 2, [](T& t, const Variant& v) { t.setMax(toInt32(v)); }),
         getter<T>(u"SmallChange", 3, [](T& t) -> Variant { return t.smallChange(); }),
         putter<T>(u"SmallChange", 3, [](T& t, const Variant& v) { t.setSmallChange(toInt32(v)); }),
         getter<T>(u"LargeChange", 4, [](T& t) -> Variant { return t.largeChange(); }),
         putter<T>(u"LargeChange", 4, [](T& t, const Variant& v) { t.setLargeChange(toInt32(v)); }),
         getter<T>(u"Enabled", 5, [](T& t) -> Variant { return t.enabled(); }),
         putter<T>(u"Enabled", 5, [](T& t, const Variant& v) { t.setEnabled(toBool(v)); }),
         getter<T>(u"Visible", 6, [](T& t) -> Variant { return t.visible(); }),
         putter<T>(u"Visible", 6, [](T& t, const Variant& v) { t.setVisible(toBool(v)); })});
    return table;
}

}  // namespace zt
