#pragma once
#pragma GCC visibility push(default)
// The common part of the container's own form controls (TextBox, ComboBox, CheckBox, HScrollBar,
// Frame, Image): the site, the property-changed notification, Visible and Enabled, and the event
// source. Each control keeps its own dispatch table, persistence and simulated input.
//
// Simulated input (typing, key presses, clicks) is what a user can do, so it reaches only a
// control that is shown (its own Visible and that of every frame holding it) and enabled: on any
// other control it does nothing and returns false. Code (the typed API and the dispatch table)
// works on every control, shown or not.
//
// Events of the form controls, one set of identifiers for all of them:
//   Click -600, KeyPress(KeyAscii) -603 (KeyAscii by reference: a handler that sets it to 0
//   discards the character, one that sets another character types that one), Change 1.

#include "platform/automation/EventSource.h"
#include "platform/container/HostedControl.h"

namespace zt {

namespace ctl {
inline constexpr int32_t kClick = -600;
inline constexpr int32_t kKeyPress = -603;
inline constexpr int32_t kChange = 1;

// Key codes of the simulated key presses (the platform's virtual key codes).
inline constexpr int16_t kKeyBack = 8;
inline constexpr int16_t kKeyTab = 9;
inline constexpr int16_t kKeyReturn = 13;
inline constexpr int16_t kKeyEscape = 27;
inline constexpr int16_t kKeySpace = 32;
inline constexpr int16_t kKeyPageUp = 33;
inline constexpr int16_t kKeyPageDown = 34;
inline constexpr int16_t kKeyEnd = 35;
inline constexpr int16_t kKeyHome = 36;
inline constexpr int16_t kKeyLeft = 37;
inline constexpr int16_t kKeyUp = 38;
inline constexpr int16_t kKeyRight = 39;
inline constexpr int16_t kKeyDown = 40;
inline constexpr int16_t kKeyDelete = 46;
// Shift state of a key press: 1 Shift, 2 Control, 4 Alt.
inline constexpr int16_t kShift = 1;
inline constexpr int16_t kCtrl = 2;
}  // namespace ctl

class FormControl : public Object, public HostedControl {
  public:
    bool visible() const { return visible_; }
    void setVisible(bool value);
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);

    // True when simulated input reaches the control: enabled and shown on its form (a control
    // on no form counts as shown when its own Visible is set).
    bool reachable() const;

    EventSource* events() override { return &events_; }
    void siteChanged(ControlSite* site) override { site_ = site; }
    bool isVisible() const override { return visible_; }

  protected:
    // After a persisted property changed: the container's notification, then the view.
    void changed(TextView name);
    ControlSite* site() const { return site_; }
    // Raises an event with the control held alive: a handler may take it off its form.
    void raiseEvent(int32_t dispid, TextView name, Args& args);
    void raiseEvent(int32_t dispid, TextView name, Args&& args = {}) {
        raiseEvent(dispid, name, args);
    }

    // KeyPress(KeyAscii) for a typed character: the character to type, or 0 when a handler
    // discarded it.
    char32_t raiseKeyPress(char32_t c);

    bool visible_ = true;
    bool enabled_ = true;
    EventSource events_;

  private:
    ControlSite* site_ = nullptr;
};

// The character a KeyAscii value names; 0 stays 0; error 380 for a code that is no character.
char32_t keyAsciiCharacter(const Variant& keyAscii);
// A character as KeyAscii passes it: Integer when it fits 16 bits, else Long.
Variant keyAsciiValue(char32_t c);
// The UTF-16 units of one character.
Text characterText(char32_t c);

}  // namespace zt

#pragma GCC visibility pop
