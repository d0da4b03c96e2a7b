#pragma once
#pragma GCC visibility push(default)
// What a control implements to take part in a form's life cycle. A hosted control is an Object
// (its published interface) that also derives from HostedControl; the container finds the
// interface with dynamic_cast and drives these calls, in this order:
//
//   siteChanged(site)                    placed on the form; the site is valid from here on
//   initProperties()  or  readProperties(bag)
//                                        a new control gets its defaults; a stored one reads its
//                                        bag
//   resize()                             after placement and whenever the container resizes it
//   writeProperties(bag)                 whenever the form is saved (any number of times)
//   terminate()                          the control leaves the form (forms destroy last first)
//   siteChanged(nullptr)                 the site is gone; the control must not keep it
//
// An exception thrown by initProperties / readProperties ends the placement: the container
// terminates the control, detaches it and lets the error reach whoever added it.
// Objects that are not hosted controls (list views, image lists) sit on a form all the same;
// they simply are not called.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/automation/EventSource.h"

namespace zt {

class ControlSite;
class PropertyBag;

class HostedControl {
  public:
    virtual ~HostedControl() = default;

    virtual void siteChanged(ControlSite* site) { (void)site; }
    virtual void initProperties() {}
    virtual void readProperties(const PropertyBag& bag) { (void)bag; }
    virtual void writeProperties(PropertyBag& bag) { (void)bag; }
    virtual void resize() {}
    virtual void terminate() {}
    // The control's face: an encoded picture (PNG) a window draws stretched over the control's
    // area; empty for a control without one.
    virtual std::vector<uint8_t> facePicture() const { return {}; }
    // The control's own Visible property (a control without one is always visible). Whether it
    // is shown also depends on the frames that hold it (ControlSite::shown).
    virtual bool isVisible() const { return true; }
    // True for a control that holds other controls (a frame): form files nest their blocks in
    // its block, and their positions are relative to it.
    virtual bool isContainer() const { return false; }
    // The property pages that edit the control at design time, by class name, in the order a
    // property sheet shows them as tabs (PropertySheet.h).
    virtual std::vector<Text> propertyPageNames() const { return {}; }

    // The window layer's hook: called after anything a view of the control shows has changed
    // (a property, the caret, the items of a list), so that the view draws it again. One view at
    // a time; null when the control is not shown.
    std::function<void()> onViewChanged;

  protected:
    void viewChanged() const {
        if (onViewChanged) onViewChanged();
    }
};

}  // namespace zt

#pragma GCC visibility pop
