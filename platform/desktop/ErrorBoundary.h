#pragma once
#pragma GCC visibility push(default)
// The boundary between Qt's event loop and the automation world. Every Qt handler of this layer
// that calls into a list view, a control or an event sink runs its work through guard(): an
// automation error (or any other exception) raised there stops that piece of work and goes to the
// boundary handler instead of unwinding into the event loop, which would end the program.
//
// The default handler writes the error to standard error with qWarning; a host or a test may
// install its own. The handler itself must not throw.

#include <functional>

#include "platform/automation/AutomationError.h"

namespace zt {

struct BoundaryError {
    int32_t number = 0;  // the automation error number, or 0 for a non-automation failure
    Text source;
    Text description;
};

using BoundaryErrorHandler = std::function<void(const BoundaryError&)>;

// Installs the handler for every guard() of the process; returns the previous one. A null handler
// restores the default.
BoundaryErrorHandler setBoundaryErrorHandler(BoundaryErrorHandler handler);

// Hands a caught failure to the handler; called by guard().
void reportBoundaryError(const BoundaryError& error) noexcept;
// Reports the exception being handled (call only inside a catch block).
void reportCurrentException() noexcept;

// Runs work; returns true when it finished, false when it failed (the failure was reported).
template <class F>
bool guard(F&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        reportCurrentException();
    }
    return false;
}

}  // namespace zt

#pragma GCC visibility pop
