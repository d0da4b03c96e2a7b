#pragma once
#pragma GCC visibility push(default)
// The container's push button: a caption, the dialog roles Default (Enter clicks it) and Cancel
// (Escape clicks it), Enabled and Visible, and the event Click. Persisted in its property bag
// under "Caption" (""), "Default" (False), "Cancel" (False), "Enabled" (True), "Visible" (True).

#include "platform/automation/EventSource.h"
#include "platform/container/HostedControl.h"

namespace zt {

class CommandButton : public Object, public HostedControl {
  public:
    static constexpr int32_t kDispidClick = -600;

    static std::shared_ptr<CommandButton> create() { return std::make_shared<CommandButton>(); }

    const Text& caption() const { return caption_; }
    void setCaption(Text caption);
    bool isDefault() const { return default_; }
    void setDefault(bool value);
    bool isCancel() const { return cancel_; }
    void setCancel(bool value);
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool visible() const { return visible_; }
    void setVisible(bool value);

    // A user's click: raises Click when the button is enabled and shown (ControlSite::shown: a
    // button in a hidden frame cannot be clicked); returns whether it did. A sink's error
    // reaches the caller.
    bool click();

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"CommandButton"; }
    EventSource* events() override { return &events_; }

    void siteChanged(ControlSite* site) override { site_ = site; }
    bool isVisible() const override { return visible_; }
    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    void changed(TextView name);
    ControlSite* site_ = nullptr;
    Text caption_;
    bool default_ = false;
    bool cancel_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    EventSource events_;
};

}  // namespace zt

#pragma GCC visibility pop
