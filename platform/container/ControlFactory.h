#pragma once
// Creating controls by programmatic identifier. The container knows its own classes
// ("CommandButton", "Label", and the list view layer's "ListView", "ImageList"); other classes
// are registered here by whoever provides them, or come from the platform's class registry.
// Identifiers are matched without regard to case.

#include <functional>

#include "platform/automation/Object.h"

namespace zt {

using ControlCreator = std::function<ObjectRef()>;

// Registers (or replaces) a creator for progId. A null creator removes the registration.
void registerControlClass(TextView progId, ControlCreator creator);
// True when a creator is registered here under progId.
bool isControlClassRegistered(TextView progId);
// A new object of the class: the container's own classes first, then the registered creators.
// An unknown identifier, or a creator that yields null, is error 429 naming the identifier.
ObjectRef createControl(TextView progId);

}  // namespace zt
