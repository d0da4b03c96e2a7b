#pragma once
#pragma GCC visibility push(default)
// The container's frame: a captioned border (BorderStyle 1, single) or a borderless area (0) that
// holds other controls. A control is put inside with ControlSite::setContainer (a form file nests
// its block in the frame's block); its Left and Top are then relative to the frame, and it is
// shown only while the frame is (ControlSite::shown). Removing a frame removes what it holds.
//
// Persisted under "Caption" (""), "BorderStyle" (1), "Visible" (True). A BorderStyle other than 0
// or 1 is error 380.

#include "platform/container/FormControl.h"

namespace zt {

class Frame : public FormControl {
  public:
    static constexpr int32_t kBorderNone = 0;
    static constexpr int32_t kBorderSingle = 1;

    static std::shared_ptr<Frame> create() { return std::make_shared<Frame>(); }

    const Text& caption() const { return caption_; }
    void setCaption(Text caption);
    int32_t borderStyle() const { return borderStyle_; }
    void setBorderStyle(int32_t style);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Frame"; }
    bool isContainer() const override { return true; }

    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    Text caption_;
    int32_t borderStyle_ = kBorderSingle;
};

}  // namespace zt

#pragma GCC visibility pop
