#pragma once
// The number of the automation error a piece of test code raises, for tests that check refusals.

#include <cstdint>

#include "platform/automation/AutomationError.h"

namespace zt::test {

// Runs f and returns the number of the automation error it raises, or 0 when it raises none.
template <class F>
int32_t errorOf(F&& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace zt::test
