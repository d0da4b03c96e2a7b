#include "platform/automation/Diagnostics.h"

#include <mutex>
#include <utility>

namespace zt {

namespace {

std::mutex& handlerLock() {
    static std::mutex m;
    return m;
}

DiagnosticHandler& installed() {
    static DiagnosticHandler h;
    return h;
}

}  // namespace

DiagnosticHandler setDiagnosticHandler(DiagnosticHandler handler) {
    std::lock_guard lock(handlerLock());
    return std::exchange(installed(), std::move(handler));
}

void reportDiagnostic(TextView source, TextView text) {
    DiagnosticHandler h;
    {
        std::lock_guard lock(handlerLock());
        h = installed();
    }
    if (!h) return;
    try {
        h(source, text);
    } catch (...) {
        // A host's handler must not change what the reporting control does.
    }
}

}  // namespace zt
