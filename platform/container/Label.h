#pragma once
#pragma GCC visibility push(default)
// The container's static text: a caption with an alignment (0 left, 1 right, 2 centre) that can
// be hidden. Persisted under "Caption" (""), "Alignment" (0), "Visible" (True).

#include "platform/automation/Object.h"
#include "platform/container/HostedControl.h"

namespace zt {

class Label : public Object, public HostedControl {
  public:
    static std::shared_ptr<Label> create() { return std::make_shared<Label>(); }

    const Text& caption() const { return caption_; }
    void setCaption(Text caption);
    int32_t alignment() const { return alignment_; }
    // 0, 1 or 2; anything else is error 380.
    void setAlignment(int32_t alignment);
    bool visible() const { return visible_; }
    void setVisible(bool value);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Label"; }

    void siteChanged(ControlSite* site) override { site_ = site; }
    bool isVisible() const override { return visible_; }
    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    void changed(TextView name);
    ControlSite* site_ = nullptr;
    Text caption_;
    int32_t alignment_ = 0;
    bool visible_ = true;
};

}  // namespace zt

#pragma GCC visibility pop
