#pragma once
#pragma GCC visibility push(default)
// Creating controls by programmatic identifier, in this order: the container's own classes
// ("CommandButton", "Label", "TextBox", "ComboBox", "CheckBox", "HScrollBar", "Frame", "Image",
// and the list view layer's "ListView" / "MSComctlLib.ListView", "ImageList" /
// "MSComctlLib.ImageList"); creators registered here (tests, programs that link a
// control in); then the platform's class registry (ClassRegistry.h: built-in classes and
// in-process libraries). Identifiers are matched without regard to case.

#include <functional>

#include "platform/automation/Object.h"

namespace zt {

using ControlCreator = std::function<ObjectRef()>;

// Registers (or replaces) a creator for progId. A null creator removes the registration.
void registerControlClass(TextView progId, ControlCreator creator);
// True when a creator is registered here under progId.
bool isControlClassRegistered(TextView progId);
// A new object of the class. An unknown identifier, or a creator that yields null, is error 429
// naming the identifier (the class registry's own description when it is the one that fails).
ObjectRef createControl(TextView progId);

}  // namespace zt

#pragma GCC visibility pop
