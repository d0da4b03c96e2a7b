#pragma once
#pragma GCC visibility push(default)
// The container's horizontal scroll bar: Min, Max, Value, SmallChange (arrows and arrow keys),
// LargeChange (the track and PageUp / PageDown), Enabled, Visible. Min may exceed Max (Min still
// stands on the left and Max on the right); Value always lies between them.
//
// Event Change: raised whenever Value changes, by a user (clickArrow, clickTrack, dragTo,
// pressKey) or by code (setting Value, or Min / Max moving the range past it, which brings Value
// to the nearer end). A Value outside Min .. Max is error 380 and changes nothing, as is a
// negative SmallChange or LargeChange.
//
// Persisted under "Min" (0), "Max" (32767), "Value" (0), "SmallChange" (1), "LargeChange" (1),
// "Enabled" (True), "Visible" (True); reading refuses a Value outside the stored range (380).

#include "platform/container/FormControl.h"

namespace zt {

class HScrollBar : public FormControl {
  public:
    static std::shared_ptr<HScrollBar> create() { return std::make_shared<HScrollBar>(); }

    int32_t min() const { return min_; }
    void setMin(int32_t value);
    int32_t max() const { return max_; }
    void setMax(int32_t value);
    int32_t value() const { return value_; }
    void setValue(int32_t value);
    int32_t smallChange() const { return smallChange_; }
    void setSmallChange(int32_t value);
    int32_t largeChange() const { return largeChange_; }
    void setLargeChange(int32_t value);

    // Simulated input; false and nothing done when the bar is not reachable. direction > 0 is
    // towards Max (the right arrow, the track right of the thumb), < 0 towards Min.
    bool clickArrow(int direction);
    bool clickTrack(int direction);
    // The thumb dragged to a value (brought inside the range).
    bool dragTo(int32_t value);
    // Left / Up and Right / Down: an arrow; PageUp / PageDown: the track; Home / End: Min / Max.
    bool pressKey(int16_t keyCode, int16_t shift = 0);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"HScrollBar"; }
    const std::vector<EventDecl>& eventDecls() const override { return eventTable(); }
    static const std::vector<EventDecl>& eventTable();

    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    int32_t low() const { return min_ < max_ ? min_ : max_; }
    int32_t high() const { return min_ < max_ ? max_ : min_; }
    int32_t clamp(int64_t v) const;
    void moveTo(int32_t value);  // Value and Change when it differs
    bool step(int direction, int32_t amount);

    int32_t min_ = 0;
    int32_t max_ = 32767;
    int32_t value_ = 0;
    int32_t smallChange_ = 1;
    int32_t largeChange_ = 1;
};

}  // namespace zt

#pragma GCC visibility pop
