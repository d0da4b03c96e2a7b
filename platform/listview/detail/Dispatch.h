#pragma once
// What the list view classes' dispatch tables share: the builders of the automation run time and
// the reading of picture keys and texts from automation values.

#include <utility>

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/Object.h"

namespace zt::detail {

using zt::getter;
using zt::putter;

// A picture key or a text from an automation value: empty gives "", others their plain text.
inline Text textArg(const Variant& v) { return v.isEmpty() ? Text() : plainText(v); }

}  // namespace zt::detail
