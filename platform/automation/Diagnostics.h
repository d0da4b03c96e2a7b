#pragma once
#pragma GCC visibility push(default)
// Diagnostic texts: what a control notes about its own work (the list view its DstListView names
// as the form is read, an error its RecordSource trap caught) without showing or logging anything
// itself. They go to the handler a host installed for the process, with the name of the object
// that reported them (its name on the form, else its programmatic identifier); without a handler
// they are discarded. A single control can also be watched on its own
// (ZtRowlane::setDiagnosticObserver).
//
// The handler runs on the thread that reports, inside the control's work: it should note the text
// and return. An exception it throws is swallowed, so a failing handler never changes what the
// control does.

#include <functional>

#include "platform/automation/Text.h"

namespace zt {

using DiagnosticHandler = std::function<void(TextView source, TextView text)>;

// Installs the process's handler (an empty one removes it); returns the one it replaces.
DiagnosticHandler setDiagnosticHandler(DiagnosticHandler handler);

// Hands text to the installed handler, if any.
void reportDiagnostic(TextView source, TextView text);

}  // namespace zt

#pragma GCC visibility pop
