#pragma once
#pragma GCC visibility push(default)
// The container's check box: Value 0 cleared, 1 checked, 2 grayed; Caption; Alignment 0 (box on
// the left, caption after it) or 1 (caption on the left, box on the right); Enabled, Visible.
//
// Event Click: raised whenever Value changes, by a user's click or Space (click / pressKey) and
// by code setting Value to another value. A click checks a cleared or grayed box and clears a
// checked one. A Value outside 0 .. 2 is error 380 and changes nothing.
//
// Persisted under "Caption" (""), "Value" (0), "Alignment" (0), "Enabled" (True), "Visible"
// (True).

#include "platform/container/FormControl.h"

namespace zt {

class CheckBox : public FormControl {
  public:
    static constexpr int32_t kUnchecked = 0;
    static constexpr int32_t kChecked = 1;
    static constexpr int32_t kGrayed = 2;

    static std::shared_ptr<CheckBox> create() { return std::make_shared<CheckBox>(); }

    int32_t value() const { return value_; }
    void setValue(int32_t value);
    const Text& caption() const { return caption_; }
    void setCaption(Text caption);
    int32_t alignment() const { return alignment_; }
    void setAlignment(int32_t alignment);  // 0 or 1; error 380 otherwise

    // Simulated input: a click, or a key (Space clicks); false when not reachable.
    bool click();
    bool pressKey(int16_t keyCode, int16_t shift = 0);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"CheckBox"; }
    const std::vector<EventDecl>& eventDecls() const override { return eventTable(); }
    static const std::vector<EventDecl>& eventTable();

    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    int32_t value_ = kUnchecked;
    Text caption_;
    int32_t alignment_ = 0;
};

}  // namespace zt

#pragma GCC visibility pop
